// The mapping descriptions the mapping figures import: the data set of a
// size exported as a JSON mapping file, made once and kept in the data folder.
#pragma once

#include <filesystem>
#include <string>

#include "bench/harness.h"

namespace bench {

std::filesystem::path MappingDescription(const RunSettings& settings, const std::string& size);

}  // namespace bench
