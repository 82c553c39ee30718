// Text from the command line or a tag file, made safe for a terminal: the
// plain-text output of every command passes what it echoes through PlainText,
// so a name can neither move the cursor, change colours nor clear the screen.
#pragma once

#include <string>
#include <string_view>

namespace tagfile {

// `text` with every control character (C0, DEL) as \xHH, every C1 control
// (U+0080 to U+009F) as \uHHHH and every byte that is no UTF-8 as \xHH; the
// rest as it is. Backslashes stay single (they separate the elements of
// names), so the form is for people: --json gives the exact text.
std::string PlainText(std::string_view text);

}  // namespace tagfile
