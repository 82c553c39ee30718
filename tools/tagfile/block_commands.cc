// blocks, block add|get|set|delete and member add: the data blocks of one
// resource through its blocks collection (ITFBlocks2) and the block objects
// (ITFBlock2), and a block's members through its interface (ITFInterface2).
// Commands that change the file write through the opened server object, each
// change one operation, and close it.
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tfplatform/com/date.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/iso_date.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/resource_objects.h"
#include "tools/tagfile/resource_target.h"
#include "tools/tagfile/symbol_objects.h"
#include "tools/tagfile/symbol_report.h"
#include "tools/tagfile/symbol_values.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// The resource is reached first and its blocks collection through it; only the collection's
// pointer outlives this call.
tf::ComPtr<ITFBlocks2> OpenBlocks(ModuleSession& session, ResourceTarget& target) {
  tf::ComPtr<ITFResource2> resource = OpenTargetResource(session, target);
  return BlocksOf(resource.Get(), target.resource, session.Engineer());
}

// An absent --time gives no date, while a present one must parse as an ISO date, or the command
// stops with a usage error quoting the text.
std::optional<DATE> DateOption(const Arguments& args) {
  std::optional<std::string> text = args.Value("--time");
  if (!text) return std::nullopt;
  std::optional<DATE> date = ParseIsoDate(*text);
  if (!date) ThrowUsage("option --time needs a date such as 2026-12-16T09:30:00, not '" + *text + "'");
  return date;
}

// An absent option is not an error here; a present one must be a whole number of at least minimum,
// checked by ParseWhole.
std::optional<LONG> SizeOption(const Arguments& args, const char* option, LONG minimum) {
  std::optional<std::string> text = args.Value(option);
  if (!text) return std::nullopt;
  return ParseWhole(option, *text, minimum);
}

// One member that `member add` appends, as the options give it.
struct MemberSpec {
  // The kind follows from which one of --type, --struct or --block was given.
  enum class Kind { kTerminal, kStruct, kBlock };
  Kind kind = Kind::kTerminal;
  std::string name;
  LONG level = 0;
  LONG offset = 0;
  LONG size = 0;
  LONG data_type = 0;     // for a terminal member
  std::string type_name;  // the structure's or the called block's type
  std::optional<std::string> connection;
  std::vector<std::pair<LONG, LONG>> dimensions;
};

const char* KindWord(MemberSpec::Kind kind) {
  switch (kind) {
    case MemberSpec::Kind::kStruct:
      return "struct";
    case MemberSpec::Kind::kBlock:
      return "block";
    default:
      return "terminal";
  }
}

MemberSpec MemberFromOptions(const Invocation& call) {
  MemberSpec member;
  member.name = call.args.Positionals()[3];
  // Each required option must be present and at least its minimum; a missing one names the option
  // in the usage error.
  const auto required = [&](const char* option, LONG minimum) {
    std::optional<LONG> value = SizeOption(call.args, option, minimum);
    if (!value) ThrowUsage(std::string("member add needs ") + option);
    return *value;
  };
  // Level 1 is the block's own row: a member sits below it.
  member.level = required("--level", 2);
  member.offset = required("--offset", 0);
  member.size = required("--size", 0);
  const std::optional<std::string> type = call.args.Value("--type");
  const std::optional<std::string> structure = call.args.Value("--struct");
  const std::optional<std::string> block = call.args.Value("--block");
  // Each optional counts as 0 or 1, so giving none of the three fails, and so does giving two or
  // three.
  if (int{type.has_value()} + int{structure.has_value()} + int{block.has_value()} != 1) {
    ThrowUsage("member add needs exactly one of --type, --struct and --block");
  }
  if (type) {
    member.data_type = ParseDataType("--type", *type);
  } else {
    member.kind = structure ? MemberSpec::Kind::kStruct : MemberSpec::Kind::kBlock;
    member.type_name = structure ? *structure : *block;
    // Structure and block members are recorded with TYPE_STRUCT as their data type; only a
    // terminal takes the parsed --type.
    member.data_type = TYPE_STRUCT;
  }
  member.connection = call.args.Value("--connection");
  // A called block is reached over its own connection.
  if (member.kind == MemberSpec::Kind::kBlock && member.connection) {
    ThrowUsage("option --connection does not go with --block");
  }
  if (std::optional<std::string> dims = call.args.Value("--dims")) {
    member.dimensions = ParseDimensions("--dims", *dims);
  }
  return member;
}

// The dimensions as the append operations take them: one row of (low, high)
// per dimension; empty for none.
tf::Variant DimensionsVariant(const std::vector<std::pair<LONG, LONG>>& dimensions) {
  // An empty variant is passed when --dims was not given.
  if (dimensions.empty()) return tf::Variant();
  // The array has one row per dimension and two columns: for dimensions {(0,9),(1,3)}, row 0 holds
  // 0 and 9, and row 1 holds 1 and 3.
  tf::SafeArray array = tf::SafeArray::Create2D(VT_I4, 0, static_cast<ULONG>(dimensions.size()), 0, 2);
  if (!array) throw std::bad_alloc();
  for (std::size_t i = 0; i < dimensions.size(); ++i) {
    LONG bounds[2] = {dimensions[i].first, dimensions[i].second};
    for (LONG j = 0; j < 2; ++j) {
      LONG indices[2] = {static_cast<LONG>(i), j};
      ThrowIfFailed(SafeArrayPutElement(array.Get(), indices, &bounds[j]), "cannot build the array of dimensions");
    }
  }
  return tf::Variant(std::move(array));
}

Json MemberJson(const MemberSpec& member) {
  Json dims = Json::array();
  // Each dimension becomes a two-element JSON array [low, high].
  for (const auto& [low, high] : member.dimensions) dims.push_back({low, high});
  const bool terminal = member.kind == MemberSpec::Kind::kTerminal;
  // typeName is null when DataTypeName has no name for the code, and blockType is null for a
  // terminal.
  const std::string type_name = DataTypeName(member.data_type);
  return {{"name", member.name},
          {"kind", KindWord(member.kind)},
          {"level", member.level},
          {"offset", member.offset},
          {"size", member.size},
          {"dataType", member.data_type},
          {"typeName", type_name.empty() ? Json() : Json(type_name)},
          {"blockType", terminal ? Json() : Json(member.type_name)},
          {"connection", member.connection ? Json(*member.connection) : Json()},
          {"dims", std::move(dims)}};
}

}  // namespace

int RunBlocks(const Invocation& call) {
  ResourceTarget target = ResourceTargetOf(call, 2);
  ModuleSession session(call.module_path);
  session.Open(target.path);
  // Blocks are copied into plain properties inside the inner scope, so the COM pointers are
  // released before the session closes.
  std::vector<BlockProperties> listed;
  {
    tf::ComPtr<ITFBlocks2> blocks = OpenBlocks(session, target);
    for (const tf::ComPtr<ITFBlock2>& block : AllBlocks(blocks.Get(), target.resource, session.Engineer())) {
      listed.push_back(ReadBlock(block.Get(), session.Engineer()));
    }
  }
  session.Close();
  if (call.json) {
    Json array = Json::array();
    for (const BlockProperties& block : listed) array.push_back(BlockJson(block));
    Json document = TargetDocument(target);
    document["blocks"] = std::move(array);
    call.out << JsonText(document);
  } else if (listed.empty()) {
    // An empty resource prints a sentence instead of an empty table.
    call.out << "the resource " << PlainText(target.resource) << " has no blocks\n";
  } else {
    PrintBlocks(call.out, listed);
  }
  return 0;
}

int RunBlockAdd(const Invocation& call) {
  ResourceTarget target = ResourceTargetOf(call, 3);
  // The options are parsed before the session opens, so a bad --time or --size stops the command
  // before the file is opened.
  const std::optional<DATE> time_stamp = DateOption(call.args);
  const std::optional<LONG> size = SizeOption(call.args, "--size", 0);
  const std::string tag_name = call.args.Value("--tag-name").value_or("");
  ModuleSession session(call.module_path);
  session.Open(target.path);
  ITFEngineer2* server = session.Engineer();
  BlockProperties added;
  {
    tf::ComPtr<ITFBlocks2> blocks = OpenBlocks(session, target);
    tf::ComPtr<ITFBlock2> block;
    const std::string what = "cannot add the block " + target.name + " to the resource " + target.resource;
    // Without --time the block is stamped with the current time, and without --size Add gets 0.
    const HRESULT status = blocks->Add(BstrFromUtf8(target.name).Get(), time_stamp.value_or(tf::Now()),
                                       BstrFromUtf8(tag_name).Get(), size.value_or(0), block.Put());
    // A success status with no block object is reported as E_POINTER.
    if (FAILED(status) || !block) ThrowStatus(FAILED(status) ? status : E_POINTER, what, server);
    // Whether Add stores the size is the server's choice; the size asked
    // for is written as its own operation.
    if (size) ThrowIfFailed(block->put_Size(*size), "added the block but cannot set its size", server);
    // The block is read back after the writes, so the report shows what the server holds.
    added = ReadBlock(block.Get(), server);
  }
  // Commands that change the file close through CloseAfterWriting with its path; the read-only
  // ones use Close.
  session.CloseAfterWriting(target.path);
  if (call.json) {
    Json document = TargetDocument(target);
    document["added"] = BlockJson(added);
    call.out << JsonText(document);
  } else {
    // The message names the block by the block type read back, not by the name given on the
    // command line.
    call.out << "added the block " << PlainText(added.block_type) << " to the resource " << PlainText(target.resource)
             << "\n\n";
    PrintBlock(call.out, added);
  }
  return 0;
}

int RunBlockGet(const Invocation& call) {
  ResourceTarget target = ResourceTargetOf(call, 3);
  ModuleSession session(call.module_path);
  session.Open(target.path);
  BlockProperties read;
  {
    tf::ComPtr<ITFBlocks2> blocks = OpenBlocks(session, target);
    tf::ComPtr<ITFBlock2> block = FindBlock(blocks.Get(), target.name, target.resource, session.Engineer());
    read = ReadBlock(block.Get(), session.Engineer());
  }
  session.Close();
  if (call.json) {
    Json document = TargetDocument(target);
    document["block"] = BlockJson(read);
    call.out << JsonText(document);
  } else {
    PrintBlock(call.out, read);
  }
  return 0;
}

int RunBlockSet(const Invocation& call) {
  ResourceTarget target = ResourceTargetOf(call, 3);
  std::optional<DATE> time_stamp = DateOption(call.args);
  const std::optional<LONG> size = SizeOption(call.args, "--size", 0);
  const std::optional<std::string> tag_name = call.args.Value("--tag-name");
  // At least one of --time, --size and --tag-name must be given.
  if (!time_stamp && !size && !tag_name) {
    ThrowUsage("nothing to set: name at least one property (tagfile block set --help lists them)");
  }
  // The JSON lists the changed keys in the fixed order tagName, size, timeStamp, whatever order
  // the options came in.
  Json changed_keys = Json::array();
  if (tag_name) changed_keys.push_back("tagName");
  if (size) changed_keys.push_back("size");
  if (time_stamp) changed_keys.push_back("timeStamp");
  ModuleSession session(call.module_path);
  session.Open(target.path);
  ITFEngineer2* server = session.Engineer();
  BlockProperties changed;
  {
    tf::ComPtr<ITFBlocks2> blocks = OpenBlocks(session, target);
    tf::ComPtr<ITFBlock2> block = FindBlock(blocks.Get(), target.name, target.resource, server);
    tf::Bstr text;
    // text stays a null BSTR unless --tag-name was given.
    if (tag_name) text = BstrFromUtf8(*tag_name);
    // A null date or text and a negative size leave their column as it is.
    ThrowIfFailed(block->Update(time_stamp ? &*time_stamp : nullptr, text.Get(), size.value_or(-1)),
                  "cannot change the block " + target.name + " of the resource " + target.resource, server);
    changed = ReadBlock(block.Get(), server);
  }
  session.CloseAfterWriting(target.path);
  if (call.json) {
    Json document = TargetDocument(target);
    document["changed"] = std::move(changed_keys);
    document["block"] = BlockJson(changed);
    call.out << JsonText(document);
  } else {
    call.out << "changed the block " << PlainText(changed.block_type) << " of the resource "
             << PlainText(target.resource) << "\n\n";
    PrintBlock(call.out, changed);
  }
  return 0;
}

int RunBlockDelete(const Invocation& call) {
  ResourceTarget target = ResourceTargetOf(call, 3);
  ModuleSession session(call.module_path);
  session.Open(target.path);
  ITFEngineer2* server = session.Engineer();
  std::string deleted;
  {
    tf::ComPtr<ITFBlocks2> blocks = OpenBlocks(session, target);
    tf::ComPtr<ITFBlock2> block = FindBlock(blocks.Get(), target.name, target.resource, server);
    // The block type is read before Delete so the report can name the deleted block.
    deleted = ReadBlock(block.Get(), server).block_type;
    ThrowIfFailed(block->Delete(), "cannot delete the block " + deleted + " of the resource " + target.resource,
                  server);
  }
  session.CloseAfterWriting(target.path);
  if (call.json) {
    Json document = TargetDocument(target);
    document["deleted"] = deleted;
    call.out << JsonText(document);
  } else {
    call.out << "deleted the block " << PlainText(deleted) << " of the resource " << PlainText(target.resource)
             << " with its members\n";
  }
  return 0;
}

int RunMemberAdd(const Invocation& call) {
  ResourceTarget target = ResourceTargetOf(call, 4);
  // The member options and the dimensions array are checked and built before the file is opened.
  const MemberSpec member = MemberFromOptions(call);
  const tf::Variant dimensions = DimensionsVariant(member.dimensions);
  ModuleSession session(call.module_path);
  session.Open(target.path);
  ITFEngineer2* server = session.Engineer();
  {
    tf::ComPtr<ITFBlocks2> blocks = OpenBlocks(session, target);
    tf::ComPtr<ITFBlock2> block = FindBlock(blocks.Get(), target.name, target.resource, server);
    // target.name is replaced with the block type read back, so later messages and the JSON
    // "block" key use it.
    target.name = ReadBlock(block.Get(), server).block_type;
    tf::ComPtr<ITFInterface2> root;
    const std::string of_block = "the block " + target.name + " of the resource " + target.resource;
    ThrowIfFailed(block->get_Interface(root.Put()), "cannot reach the interface of " + of_block, server);
    // A success status with a null interface is reported as E_POINTER.
    if (!root) ThrowStatus(E_POINTER, "cannot reach the interface of " + of_block, server);
    const tf::Bstr name = BstrFromUtf8(member.name);
    // A member without --connection passes an empty text; MemberFromOptions already refuses a
    // connection for a block member.
    const tf::Bstr connection = BstrFromUtf8(member.connection.value_or(""));
    const tf::Bstr type_name = BstrFromUtf8(member.type_name);
    HRESULT status = S_OK;
    switch (member.kind) {
      case MemberSpec::Kind::kTerminal:
        status = root->AddTerminal(name.Get(), member.level, member.offset, member.size,
                                   static_cast<DataTypeConstants>(member.data_type), connection.Get(), *dimensions);
        break;
      case MemberSpec::Kind::kStruct: {
        // AddStruct also hands back the new structure's own interface, which is released when this
        // case ends.
        tf::ComPtr<ITFInterface2> child;
        status = root->AddStruct(name.Get(), member.level, member.offset, member.size, type_name.Get(),
                                 connection.Get(), *dimensions, child.Put());
        break;
      }
      case MemberSpec::Kind::kBlock:
        // A called block takes no connection argument, matching the check in MemberFromOptions.
        status = root->AddBlock(name.Get(), member.level, member.offset, member.size, type_name.Get(), *dimensions);
        break;
    }
    ThrowIfFailed(status, "cannot add the member " + member.name + " to " + of_block, server);
  }
  session.CloseAfterWriting(target.path);
  if (call.json) {
    Json document = TargetDocument(target);
    document["block"] = target.name;
    // The added member is reported from the options as given; nothing is read back from the file.
    document["added"] = MemberJson(member);
    call.out << JsonText(document);
  } else {
    call.out << "added the member " << PlainText(member.name) << " (" << KindWord(member.kind) << ", level "
             << member.level << ", offset " << member.offset << ") to the block " << PlainText(target.name)
             << " of the resource " << PlainText(target.resource) << '\n';
  }
  return 0;
}

}  // namespace tagfile
