// The floor of the export figure: a tag file's Resource, Connection, Tag
// List, Block, Structure and Bounds rows read with plain SQLite and written
// out as the JSON mapping file, with the JSON writer's escaping and layout,
// through one buffer. Its output is byte for byte the export's.
#pragma once

#include <string>

namespace bench {

// Writes the JSON description of the tag file `tag_file` to `output`.
// Throws std::runtime_error when it cannot read or write.
void DumpTagFileAsJson(const std::string& tag_file, const std::string& output);

}  // namespace bench
