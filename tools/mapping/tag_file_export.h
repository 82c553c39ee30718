// Reads a tag file back as a mapping description: what `tagfile map` writes,
// as the file holds it now.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "tools/mapping/description.h"

namespace mapping {

// An export that cannot be made from what the file holds.
class ExportError : public std::runtime_error {
 public:
  enum class Kind {
    kNoSuchResource,  // the resource asked for is not in the file
    kBadText,         // a text is no UTF-8, or a resource name no table name can hold
  };
  ExportError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind GetKind() const { return kind_; }

 private:
  Kind kind_;
};

// Hands `sink` the description of the tag file at `path`, read-only through
// the engine access layer: resource by resource in the Resource table's
// order (only `resource` when given, found as the server finds a resource's
// name: without regard to ASCII case), each followed by its
// symbols in Symbol Name order and its blocks in Block Type order, then
// OnEnd. The whole export reads one state of the file, whatever other
// processes commit meanwhile.
//
// A block's tree is its top-level Structure row (Level 1, the Block Type
// byte for byte; of several, the one whose Symbol Name is the block's tag
// name, else the first) and the rows after it at Levels above 1, nested by
// Level; a member's dimensions are its Bounds rows by Dimension. A block
// without its top-level row is handed out with size 0 and no members.
//
// Raises ExportError as above, tf::dao::DaoError when the engine cannot read
// the file (missing, no database, a table missing), and what the sink
// raises. Whatever it raises, the sink got no OnEnd.
void ExportTagFile(const std::string& path, const std::optional<std::string>& resource, DescriptionSink& sink);

}  // namespace mapping
