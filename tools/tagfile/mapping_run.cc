/*
 * Drives a mapping run as a description sink. Start clears the update flags. Each OnResource first
 * finishes the previous resource, then adds or updates the named one, stamps it, builds its symbol
 * and block mappers and rewrites its connections. OnSymbol and OnBlock hand their items to the
 * mappers of the current resource, so they rely on current_, which is only set once an OnResource
 * has run. OnEnd finishes the last resource and makes the Lookup Table. The prior file view
 * decides, for each resource, connection and block, whether it existed before the run, and all
 * counts go into summary_.
 */
#include "tools/tagfile/mapping_run.h"

#include <algorithm>
#include <utility>

#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tools/mapping/input_error.h"
#include "tools/tagfile/resource_objects.h"
#include "tools/tagfile/symbol_objects.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// The tag file keeps an empty text as null.
bool SameText(const mapping::OptionalText& wanted, const std::string& stored) {
  // A null text and "" both match a stored "".
  return wanted.value_or(std::string()) == stored;
}

// A null text is written as "".
tf::Bstr TextArgument(const mapping::OptionalText& text) { return BstrFromUtf8(text.value_or(std::string())); }

}  // namespace

MappingRun::MappingRun(ITFEngineer2* server, IUpdate2* update, PriorTagFile& prior, DATE run_stamp)
    : server_(server), update_(update), prior_(prior), run_stamp_(run_stamp), resources_(ResourcesOf(server)) {}

void MappingRun::Start() { ThrowIfFailed(update_->ClearUpdateFlags(), "cannot clear the update flags", server_); }

void MappingRun::OnResource(const mapping::ResourceDescription& resource, const mapping::InputPlace& place) {
  // The duplicate check runs before FinishResource, so a repeated name throws while the earlier
  // resource is still current.
  if (!resource_names_.insert(resource.name).second) {
    throw mapping::InputError(place, "the resource " + resource.name + " is given twice");
  }
  // The previous resource's block deletions and symbol sweep must run before current_ is replaced,
  // because they use that resource's own mappers.
  FinishResource();
  Current current;
  current.name = resource.name;
  // A resource the file held before is updated; any other resource is added.
  current.prior = prior_.Resource(resource.name);
  if (current.prior) {
    current.resource = FindResource(resources_.Get(), resource.name, "the tag file", server_);
    UpdateResource(current.resource.Get(), resource);
  } else {
    current.resource = AddResource(resource, place);
    ++summary_.resources.added;
  }
  // Both added and updated resources are stamped.
  ThrowIfFailed(current.resource->put_TimeStamp(run_stamp_),
                "cannot stamp the resource " + resource.name + " with the run's time", server_);
  // had_symbols is false for a new resource or one that held no symbols, so the mapper then adds
  // symbols without looking them up first.
  current.symbols.emplace(SymbolTableOf(current.resource.Get(), resource.name, server_), resource.name,
                          current.prior && current.prior->has_symbols, run_stamp_, server_);
  current.blocks.emplace(BlocksOf(current.resource.Get(), resource.name, server_), resource.name, run_stamp_, server_);
  // Must be set before WriteConnections, which reads current_.
  current_ = std::move(current);
  WriteConnections(resource, place);
}

tf::ComPtr<ITFResource2> MappingRun::AddResource(const mapping::ResourceDescription& resource,
                                                 const mapping::InputPlace& place) {
  const std::string what = "cannot add the resource " + resource.name;
  tf::ComPtr<ITFResource2> added;
  ThrowIfFailed(resources_->Add(BstrFromUtf8(resource.name).Get(), TextArgument(resource.vext_path).Get(),
                                TextArgument(resource.dcom_address).Get(), TextArgument(resource.instance_name).Get(),
                                VARIANT{}, added.Put()),
                what, server_);
  if (!added) ThrowStatus(E_POINTER, what, server_);
  const ResourceProperties stored = ReadProperties(added.Get(), server_);
  // If the stored name differs, an input error is thrown, but the resource remains added.
  if (stored.name != resource.name) {
    throw mapping::InputError(place, "the resource name " + resource.name + " holds characters a resource name " +
                                         "cannot hold (the tag file would call it " + stored.name + ")");
  }
  // Adding made a moniker of the DCOM address and instance name; the input's
  // own stands, none included, so that a description reads back as it was.
  if (!SameText(resource.moniker, stored.moniker)) {
    ThrowIfFailed(added->put_Moniker(TextArgument(resource.moniker).Get()), what, server_);
  }
  if (!SameText(resource.version, stored.version)) {
    ThrowIfFailed(added->put_Version(TextArgument(resource.version).Get()), what, server_);
  }
  // put_Default is only called when the input wants the default and the stored mark is not already
  // true.
  if (resource.is_default && !MarkIsTrue(stored.default_mark)) {
    ThrowIfFailed(added->put_Default(BstrFromUtf8(resource.name).Get()), what, server_);
  }
  return added;
}

void MappingRun::UpdateResource(ITFResource2* resource, const mapping::ResourceDescription& wanted) {
  const std::string what = "cannot change the resource " + wanted.name;
  const ResourceProperties stored = ReadProperties(resource, server_);
  bool changed = false;
  // Compares one text, writes it through the given setter only when it differs, and records that
  // something changed.
  const auto write = [&](const mapping::OptionalText& text, const std::string& current,
                         HRESULT (STDMETHODCALLTYPE ITFResource2::*put)(BSTR)) {
    if (SameText(text, current)) return;
    ThrowIfFailed((resource->*put)(TextArgument(text).Get()), what, server_);
    changed = true;
  };
  write(wanted.vext_path, stored.vext_path, &ITFResource2::put_VextPath);
  write(wanted.dcom_address, stored.dcom_address, &ITFResource2::put_DCOMAddress);
  write(wanted.instance_name, stored.instance_name, &ITFResource2::put_InstanceName);
  // Last: a new DCOM address or instance name may have renewed the moniker.
  write(wanted.moniker, ReadProperties(resource, server_).moniker, &ITFResource2::put_Moniker);
  write(wanted.version, stored.version, &ITFResource2::put_Version);
  // A resource stops being the default only when another becomes it.
  if (wanted.is_default && !MarkIsTrue(stored.default_mark)) {
    ThrowIfFailed(resource->put_Default(BstrFromUtf8(wanted.name).Get()), what, server_);
    changed = true;
  }
  // A resource counts as updated if any write happened, and as kept otherwise.
  ++(changed ? summary_.resources.updated : summary_.resources.kept);
}

void MappingRun::WriteConnections(const mapping::ResourceDescription& resource, const mapping::InputPlace& place) {
  // This is a copy of the prior connections; for a new resource it is empty, so every connection
  // is added.
  const std::vector<mapping::ConnectionDescription> prior =
      current_->prior ? current_->prior->connections : std::vector<mapping::ConnectionDescription>();
  tf::ComPtr<ITFConnections> connections = ConnectionsOf(current_->resource.Get(), resource.name, server_);
  const std::string where = " of the resource " + resource.name;
  std::set<std::string> given;
  const mapping::ConnectionDescription* first_default = nullptr;
  // The first pass rejects duplicate names before anything is written, and it picks the first
  // connection marked default; any later defaults are ignored.
  for (const mapping::ConnectionDescription& connection : resource.connections) {
    if (!given.insert(connection.name).second) {
      throw mapping::InputError(place, "the connection " + connection.name + where + " is given twice");
    }
    if (connection.is_default && first_default == nullptr) first_default = &connection;
  }
  for (const mapping::ConnectionDescription& connection : resource.connections) {
    auto stored = std::find_if(prior.begin(), prior.end(),
                               [&](const mapping::ConnectionDescription& old) { return old.name == connection.name; });
    // For example, if the input marks A and B default and A was stored as not default, then only A
    // becomes default and counts as updated, while B is not made default.
    const bool becomes_default = &connection == first_default && (stored == prior.end() || !stored->is_default);
    tf::ComPtr<ITFConnection> object;
    if (stored == prior.end()) {
      ThrowIfFailed(connections->Add(BstrFromUtf8(connection.name).Get(), object.Put()),
                    "cannot add the connection " + connection.name + where, server_);
      ++summary_.connections.added;
    } else {
      // An existing connection counts as kept unless it becomes the default; no other property is
      // compared.
      ++(becomes_default ? summary_.connections.updated : summary_.connections.kept);
    }
    if (becomes_default) {
      // object is set only when the connection was just added; otherwise it is looked up by name.
      if (!object) object = FindConnection(connections.Get(), connection.name, resource.name, server_);
      ThrowIfFailed(object->put_Default(BstrFromUtf8(connection.name).Get()),
                    "cannot make the connection " + connection.name + " the default" + where, server_);
    }
  }
  // Prior connections that the input no longer names are deleted.
  for (const mapping::ConnectionDescription& old : prior) {
    if (given.contains(old.name)) continue;
    tf::ComPtr<ITFConnection> object = FindConnection(connections.Get(), old.name, resource.name, server_);
    ThrowIfFailed(object->Delete(), "cannot delete the connection " + old.name + where, server_);
    ++summary_.connections.removed;
  }
}

void MappingRun::OnSymbol(const mapping::SymbolDescription& symbol, const mapping::InputPlace& place) {
  current_->symbols->Write(symbol, place, summary_.symbols);
}

void MappingRun::OnBlock(const mapping::BlockDescription& block, const mapping::InputPlace& place) {
  // Block types must be unique within one resource.
  if (!current_->block_types.insert(block.block_type).second) {
    throw mapping::InputError(
        place, "the block " + block.block_type + " of the resource " + current_->name + " is given twice");
  }
  std::optional<mapping::BlockDescription> prior;
  // The prior block is only read when the prior resource lists its type; otherwise the block is
  // added.
  if (current_->prior &&
      std::ranges::find(current_->prior->block_types, block.block_type) != current_->prior->block_types.end()) {
    prior = prior_.Block(current_->name, block.block_type);
  }
  current_->blocks->Write(block, prior, place, summary_);
}

void MappingRun::FinishResource() {
  // Nothing to finish before the first resource or after a finish.
  if (!current_) return;
  if (current_->prior) {
    // Blocks the file held before but this run did not write are deleted.
    for (const std::string& block_type : current_->prior->block_types) {
      if (current_->block_types.contains(block_type)) continue;
      current_->blocks->Delete(block_type);
      ++summary_.blocks.removed;
    }
  }
  // Runs for new resources as well as prior ones.
  current_->symbols->Sweep();
  if (current_->prior)
    summary_.symbols.removed += current_->prior->mapped_symbols - current_->symbols->MappedRewritten();
  // After the reset, a second call does nothing.
  current_.reset();
}

void MappingRun::OnEnd() {
  FinishResource();
  // Made only after the last resource has been finished.
  ThrowIfFailed(update_->CreateLookUpTable(), "cannot make the Lookup Table", server_);
}

}  // namespace tagfile
