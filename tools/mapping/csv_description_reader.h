// Reads the CSV mapping file: a header line naming the columns, then one row
// per resource, connection, symbol, block and member, and hands the items to
// a sink as they come (a block once its last member row is read). Every fault
// of the input throws InputError naming the file, the line where the row
// starts and, where one is at fault, the column; what the sink throws goes
// out unchanged.
#pragma once

#include <istream>
#include <string>

#include "tools/mapping/description.h"

namespace mapping {

void ReadCsvDescription(std::istream& input, const std::string& file, DescriptionSink& sink);

}  // namespace mapping
