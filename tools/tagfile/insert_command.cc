// insert: a new symbol or block member through ITFInterface2's InsertSymbol,
// as an engineering tool inserts one. The element's place comes from its
// full element name alone; the container it is called on only reaches the
// tag file, so any block of the named resource serves. A resource without a
// block gets a block for the call that is removed again, the three calls in
// one batch of the server object: the file never shows that block.
#include <optional>
#include <string>
#include <vector>

#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/batch.h"
#include "tools/tagfile/attribute_ids.h"
#include "tools/tagfile/attribute_report.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_error.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/resource_objects.h"
#include "tools/tagfile/symbol_objects.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// The block type of the block made for the call; the resource has no other
// block it could meet.
constexpr const char* kCallBlockType = "TAGFILE_INSERT";

// The resource an element name starts with: the text before its first
// separator (\, / or .), none for a name without one.
std::optional<std::string> ResourceOfName(const std::string& name) {
  const std::size_t separator = name.find_first_of("\\/.");
  if (separator == std::string::npos || separator == 0) return std::nullopt;
  return name.substr(0, separator);
}

// The first block of the collection that hands out an object; null for none.
tf::ComPtr<ITFBlock2> AnyBlock(ITFBlocks2* blocks, const std::string& resource, ITFEngineer2* server) {
  LONG count = 0;
  ThrowIfFailed(blocks->get_Count(&count), "cannot count the blocks of the resource " + resource, server);
  for (LONG i = 1; i <= count; ++i) {
    tf::Variant index(i);
    tf::ComPtr<ITFBlock2> block;
    if (SUCCEEDED(blocks->get_Item(*index, block.Put())) && block) return block;
  }
  return nullptr;
}

tf::ComPtr<ITFInterface2> InterfaceOf(ITFBlock2* block, const std::string& what, ITFEngineer2* server) {
  tf::ComPtr<ITFInterface2> container;
  ThrowIfFailed(block->get_Interface(container.Put()), "cannot reach the interface of " + what, server);
  if (!container) ThrowStatus(E_POINTER, "cannot reach the interface of " + what, server);
  return container;
}

struct Inserted {
  HRESULT status = S_OK;
  tf::Variant errors;
  std::optional<ToolError> failure;
  std::string block;        // the block type whose interface was used
  bool call_block = false;  // made for the call and removed again
};

void CallInsertSymbol(ITFInterface2* container, const std::string& name,
                      const std::vector<AttributeAssignment>& assignments, ITFEngineer2* server, Inserted& inserted) {
  const tf::Bstr element = BstrFromUtf8(name);
  auto [ids, values] = AssignmentArrays(assignments);
  inserted.status = container->InsertSymbol(element.Get(), *ids, *values, inserted.errors.Put());
  if (FAILED(inserted.status)) inserted.failure = StatusError(inserted.status, "cannot insert " + name, server);
}

// Through a block made for the call, inside one batch: the block's rows are
// gone again when the batch commits. What InsertSymbol left stays, as it
// stays through any other block.
void InsertThroughCallBlock(ITFBlocks2* blocks, const std::string& resource, const std::string& name,
                            const std::vector<AttributeAssignment>& assignments, ITFEngineer2* server,
                            Inserted& inserted) {
  tf::ComPtr<ITFBatch> batch;
  ThrowIfFailed(server->QueryInterface(IID_ITFBatch, batch.PutVoid()), "the server object has no ITFBatch", server);
  ThrowIfFailed(batch->Begin(), "cannot start a batch on the tag file", server);
  const std::string what = "a block for the call in the resource " + resource;
  {
    const tf::Bstr block_type = BstrFromUtf8(kCallBlockType);
    const tf::Bstr no_tag = BstrFromUtf8("");
    tf::ComPtr<ITFBlock2> block;
    ThrowIfFailed(blocks->Add(block_type.Get(), 0.0, no_tag.Get(), 0, block.Put()), "cannot add " + what, server);
    if (!block) ThrowStatus(E_POINTER, "cannot add " + what, server);
    CallInsertSymbol(InterfaceOf(block.Get(), what, server).Get(), name, assignments, server, inserted);
    ThrowIfFailed(block->Delete(), "cannot remove " + what, server);
  }
  ThrowIfFailed(batch->Commit(), "cannot commit the insert", server);
  inserted.block = kCallBlockType;
  inserted.call_block = true;
}

}  // namespace

int RunInsert(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, 2);
  const std::string& name = call.args.Positionals()[1];
  const std::optional<std::string> resource = ResourceOfName(name);
  if (!resource) ThrowUsage("NAME names an element below its resource (PLC1\\Motor, PLC1\\DB1\\a), not '" + name + "'");
  std::vector<AttributeAssignment> assignments;
  for (const std::string& set : call.args.Values("--set")) assignments.push_back(ParseAttributeAssignment(set));

  ModuleSession session(call.module_path);
  session.Open(path);
  ITFEngineer2* server = session.Engineer();
  Inserted inserted;
  {
    tf::ComPtr<ITFResources2> resources = ResourcesOf(server);
    tf::ComPtr<ITFResource2> found = FindResource(resources.Get(), *resource, path, server);
    tf::ComPtr<ITFBlocks2> blocks = BlocksOf(found.Get(), *resource, server);
    if (tf::ComPtr<ITFBlock2> block = AnyBlock(blocks.Get(), *resource, server)) {
      inserted.block = ReadBlock(block.Get(), server).block_type;
      const std::string what = "the block " + inserted.block + " of the resource " + *resource;
      CallInsertSymbol(InterfaceOf(block.Get(), what, server).Get(), name, assignments, server, inserted);
    } else {
      InsertThroughCallBlock(blocks.Get(), *resource, name, assignments, server, inserted);
    }
  }
  session.CloseAfterWriting(path);
  const std::vector<AttributeOutcome> outcomes = WriteOutcomes(assignments, *inserted.errors);
  if (call.json) {
    Json document = WriteReportJson(path, name, inserted.status, outcomes);
    document["block"] = inserted.block;
    document["blockForTheCall"] = inserted.call_block;
    if (inserted.failure) {
      document["error"] = ErrorJson(inserted.failure->what(), inserted.failure->Status());
      inserted.failure->SetInJsonDocument();
    }
    call.out << JsonText(document);
  } else {
    call.out << "through the interface of the block " << PlainText(inserted.block)
             << (inserted.call_block ? " (made for the call and removed again)" : "") << '\n';
    PrintWriteReport(call.out, inserted.status, outcomes);
  }
  if (inserted.failure) throw *inserted.failure;
  return 0;
}

}  // namespace tagfile
