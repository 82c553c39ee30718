/*
 * Writes the blocks of one resource into the tag file. A block whose stored form matches the input
 * is only counted as kept and left untouched. Any other block has its stored copy, if there is
 * one, deleted and is then added anew with its whole member tree. Write chooses between keep,
 * update and add, Add creates the block and fetches its root interface, and AddMembers walks the
 * member tree depth first, adding struct and terminal members and counting each one in the
 * summary.
 */
#include "tools/tagfile/mapping_blocks.h"

#include <new>
#include <utility>

#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tools/mapping/input_error.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// Compared with each member's data_type: a member of this type is added as a struct, and only such
// a member may carry child members or a type name.
constexpr int kStruct = 32;

// The dimensions as the appends take them: an array of n rows (low bound,
// high bound); empty when the member is no array.
tf::Variant DimensionsArgument(const std::vector<mapping::Dimension>& dimensions) {
  // A member that is not an array passes an empty variant.
  if (dimensions.empty()) return {};
  // Row i holds dimension i, with column 0 as its low bound and column 1 as its high bound; for
  // example, dimensions 0..9 and 1..4 give the rows {0, 9} and {1, 4}.
  tf::SafeArray array = tf::SafeArray::Create2D(VT_I4, 0, static_cast<ULONG>(dimensions.size()), 0, 2);
  // A failed creation is reported as running out of memory.
  if (!array) throw std::bad_alloc();
  for (std::size_t i = 0; i < dimensions.size(); ++i) {
    LONG low_at[] = {static_cast<LONG>(i), 0};
    LONG high_at[] = {static_cast<LONG>(i), 1};
    LONG low = dimensions[i].low;
    LONG high = dimensions[i].high;
    // Each bound is placed by its {row, column} index, and any failed put is also reported as
    // running out of memory.
    if (FAILED(SafeArrayPutElement(array.Get(), low_at, &low)) ||
        FAILED(SafeArrayPutElement(array.Get(), high_at, &high))) {
      throw std::bad_alloc();
    }
  }
  return tf::Variant(std::move(array));
}

// A text argument; none stays a null BSTR (the module stores it as the empty
// text, as it stores "").
tf::Bstr OptionalBstr(const mapping::OptionalText& text) { return text ? BstrFromUtf8(*text) : tf::Bstr(); }

// The tag file keeps an empty text as null: both read back as null.
void EmptyAsNull(mapping::OptionalText& text) {
  // Only a text that is present but empty is reset; a null text and a non-empty text stay as they
  // are.
  if (text && text->empty()) text.reset();
}

// Recurses so that the texts of nested members are also normalised.
void EmptyAsNull(std::vector<mapping::MemberDescription>& members) {
  for (mapping::MemberDescription& member : members) {
    EmptyAsNull(member.type_name);
    EmptyAsNull(member.connection);
    EmptyAsNull(member.members);
  }
}

// Whether the file holds `block` as it stands: texts compared as the file
// keeps them.
bool SameBlock(const mapping::BlockDescription& block, const mapping::BlockDescription& prior) {
  // Both sides are normalised on copies, so the caller's descriptions stay unchanged; only member
  // texts are normalised, and block-level fields are compared as given, so a member connection of
  // "" in the input matches a null one in the file.
  mapping::BlockDescription stored = prior;
  mapping::BlockDescription given = block;
  EmptyAsNull(stored.members);
  EmptyAsNull(given.members);
  return stored == given;
}

}  // namespace

BlockMapper::BlockMapper(tf::ComPtr<ITFBlocks2> blocks, std::string resource, DATE run_stamp, ITFEngineer2* server)
    : blocks_(std::move(blocks)), resource_(std::move(resource)), run_stamp_(run_stamp), server_(server) {}

void BlockMapper::Write(const mapping::BlockDescription& block, const std::optional<mapping::BlockDescription>& prior,
                        const mapping::InputPlace& place, MappingSummary& summary) {
  // A kept block gets no call at all, so the properties the appends cannot write survive.
  if (prior && SameBlock(block, *prior)) {
    ++summary.blocks.kept;
    return;
  }
  if (prior) {
    // The stored block must go first because the same block type is added again right after.
    Delete(block.block_type);
    ++summary.blocks.updated;
  } else {
    ++summary.blocks.added;
  }
  // Reached both for a new block and for a changed one.
  Add(block, place, summary);
}

void BlockMapper::Delete(const std::string& block_type) {
  const std::string what = "cannot delete the block " + block_type + " of the resource " + resource_;
  tf::Variant key = tf::Variant::FromUtf8(block_type);
  // A key that did not come out as a BSTR is treated as an allocation failure.
  if (key.Type() != VT_BSTR) throw std::bad_alloc();
  tf::ComPtr<ITFBlock2> found;
  ThrowIfFailed(blocks_->get_Item(*key, found.Put()), what, server_);
  // A call that succeeds but yields no block is reported as E_POINTER.
  if (!found) ThrowStatus(E_POINTER, what, server_);
  ThrowIfFailed(found->Delete(), what, server_);
}

void BlockMapper::Add(const mapping::BlockDescription& block, const mapping::InputPlace& place,
                      MappingSummary& summary) {
  const std::string what = "cannot add the block " + block.block_type + " to the resource " + resource_;
  tf::ComPtr<ITFBlock2> added;
  // The new block carries the run's time stamp, together with the input's tag name and size.
  ThrowIfFailed(blocks_->Add(BstrFromUtf8(block.block_type).Get(), run_stamp_, BstrFromUtf8(block.tag_name).Get(),
                             block.size, added.Put()),
                what, server_);
  if (!added) ThrowStatus(E_POINTER, what, server_);
  tf::ComPtr<ITFInterface2> root;
  ThrowIfFailed(added->get_Interface(root.Put()), what, server_);
  if (!root) ThrowStatus(E_POINTER, what, server_);
  // Root members start at level 2 and each level of nesting adds one; member paths start from the
  // tag name.
  AddMembers(root.Get(), block.members, 2, block.tag_name, place, summary);
}

void BlockMapper::AddMembers(ITFInterface2* container, const std::vector<mapping::MemberDescription>& members,
                             LONG level, const std::string& path, const mapping::InputPlace& place,
                             MappingSummary& summary) {
  for (const mapping::MemberDescription& member : members) {
    // For example, tag "Tank" with member "Level" gives "Tank\Level", and a child "Hi" of that
    // member gives "Tank\Level\Hi".
    const std::string member_path = path + "\\" + member.name;
    const std::string what = "cannot add the member " + member_path + " to the resource " + resource_;
    const tf::Bstr name = BstrFromUtf8(member.name);
    // Built before the branch because both the struct call and the terminal call take the
    // dimensions.
    const tf::Variant dimensions = DimensionsArgument(member.dimensions);
    if (member.data_type == kStruct) {
      tf::ComPtr<ITFInterface2> child;
      ThrowIfFailed(
          container->AddStruct(name.Get(), level, member.offset, member.size, OptionalBstr(member.type_name).Get(),
                               OptionalBstr(member.connection).Get(), *dimensions, child.Put()),
          what, server_);
      if (!child) ThrowStatus(E_POINTER, what, server_);
      // A struct is counted once, before its descendants are counted one by one.
      ++summary.members_written;
      // The recursion goes as deep as the input nests its members.
      AddMembers(child.Get(), member.members, level + 1, member_path, place, summary);
      continue;
    }
    // Throws before anything is written for this member; siblings written earlier stay in the
    // file.
    if (!member.members.empty()) {
      throw mapping::InputError(place, "the member " + member_path + " is no STRUCT and cannot hold members");
    }
    // An empty type name is allowed, because the file keeps "" as null.
    if (member.type_name && !member.type_name->empty()) {
      throw mapping::InputError(place, "the member " + member_path + " is no STRUCT and cannot name a type");
    }
    // The input's data type is cast directly to DataTypeConstants.
    ThrowIfFailed(container->AddTerminal(name.Get(), level, member.offset, member.size,
                                         static_cast<DataTypeConstants>(member.data_type),
                                         OptionalBstr(member.connection).Get(), *dimensions),
                  what, server_);
    ++summary.members_written;
  }
}

}  // namespace tagfile
