// The command line of tfgenerate: the data set's size and the counts that
// change it, read into a DataSetSpec.
#pragma once

#include "generator/data_set.h"
#include "tools/tagfile/arguments.h"

namespace dataset {

// The options tfgenerate takes besides the common ones (--json, --help).
tagfile::OptionSpec GenerateOptions();

// --size S|M|L, then --seed, --resources, --symbolic, --symbols, --blocks and
// --members over that size's counts. Throws a usage ToolError for a missing or
// unknown size, a count that is no whole number, or more symbolic resources
// than resources.
DataSetSpec SpecFromArguments(const tagfile::Arguments& args);

}  // namespace dataset
