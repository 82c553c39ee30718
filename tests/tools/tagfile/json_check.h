// A strict check that a text is one JSON value (RFC 8259), for the tests of
// the command's --json output.
#pragma once

#include <string>
#include <string_view>

namespace tagfile_test {

// Empty when `text` is one JSON value with only white space around it; else
// what is wrong and where.
std::string JsonProblem(std::string_view text);

}  // namespace tagfile_test
