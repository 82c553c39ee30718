// Reads the JSON mapping file through a SAX parser and hands the items to a
// sink as they come: a resource when its symbols or blocks begin (or it ends),
// each symbol and each block (whole, with its members) when its object ends.
// Every fault of the input throws InputError naming the file and the JSON
// pointer of the value at fault ("/resources/0/symbols/3/dataType"), or, for
// a document that is no JSON, "line L, column C"; what the sink throws goes
// out unchanged.
#pragma once

#include <istream>
#include <string>

#include "tools/mapping/description.h"

namespace mapping {

void ReadJsonDescription(std::istream& input, const std::string& file, DescriptionSink& sink);

}  // namespace mapping
