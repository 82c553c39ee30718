#include "namespace/block_expansion.h"

#include "namespace/runtime_name_grammar.h"
#include "store/data_types.h"
#include "store/sql_text.h"
#include "store/table_names.h"

namespace tfs::lookup_table {

namespace {

template <class Row>
std::span<const store::ColumnBinding<Row>> BindingsOf(const store::CRecordSet<Row>& record_class) {
  return record_class.Bindings();
}

}  // namespace

ArrayBoundsReader::ArrayBoundsReader(const tf::dao::WriteTransaction& write, tf::dao::Database* database,
                                     std::string_view resource_id)
    : write_(write),
      database_(database),
      source_("SELECT * FROM " + store::BracketedTableName(store::ResourceTable::kBounds, resource_id)) {}

std::int64_t ArrayBoundsReader::ElementCount(LONG id) {
  // The rows of "SELECT * FROM [Bounds <id>] WHERE ID=<id>", taken from one
  // walk over the whole table in key order.
  if (bounds_ == nullptr) {
    bounds_ = std::make_unique<store::RowReader<store::BoundsRow>>(write_, *database_, source_,
                                                                   BindingsOf(CBoundsRecordSet(database_)));
    if (!bounds_->AtEnd()) bounds_->Read(row_);
  }
  low_.clear();
  high_.clear();
  if (bounds_->AtEnd() || row_.m_ID != id) {
    filter_.assign("[ID] = ");
    runtime_name::AppendInteger(filter_, id);
    if (!bounds_->FindFirst(filter_)) return runtime_name::ElementCount(low_, high_);
    bounds_->Read(row_);
  }
  while (!bounds_->AtEnd() && row_.m_ID == id) {
    low_.push_back(row_.m_LowBound);
    high_.push_back(row_.m_HighBound);
    bounds_->MoveNext();
    if (!bounds_->AtEnd()) bounds_->Read(row_);
  }
  return runtime_name::ElementCount(low_, high_);
}

BlockExpander::BlockExpander(const tf::dao::WriteTransaction& write, tf::dao::Database* database,
                             const ResourceContext& context, LookupEntryWriter& writer)
    : context_(context),
      writer_(writer),
      structure_(write, *database,
                 "SELECT * FROM " + store::BracketedTableName(store::ResourceTable::kStructure, context.resource_id),
                 BindingsOf(CStructureRecordSet(database))),
      bounds_(write, database, context.resource_id) {}

void BlockExpander::Expand(const store::TagListRow& block) {
  filter_.assign("[Symbol Name]='");
  filter_ += QuoteSqlText(block.m_SymbolName);
  filter_ += "' AND [Level] = 1";
  // No level-1 row: the block contributes nothing (the walk stays where it
  // was, and the next block searches its own row).
  if (!structure_.FindFirst(filter_)) return;

  path_.assign(context_.resource_id);
  path_ += '\\';
  path_ += block.m_SymbolName;
  cuts_.clear();
  offsets_.clear();
  std::int64_t running_offset = 0;
  const std::string_view block_address = runtime_name::BlockAddress(block.m_BlockType, block.m_Address);

  structure_.MoveNext();
  if (!structure_.AtEnd()) structure_.Read(member_);
  while (!structure_.AtEnd() && member_.m_Level > 1) {
    // A structured member writes no entry; its members follow it.
    if (member_.m_DataType != TYPE_STRUCT) WriteMember(block_address, running_offset);

    // Tree step from the row just handled (m) to the next.
    member_name_.assign(member_.m_SymbolName);
    LONG level = member_.m_Level;
    const LONG offset = member_.m_Offset;
    structure_.MoveNext();
    if (structure_.AtEnd()) break;
    structure_.Read(member_);
    if (member_.m_Level > level) {
      // m has members: they lie inside it.
      cuts_.push_back(path_.size());
      offsets_.push_back(offset);
      path_ += '\\';
      path_ += member_name_;
      running_offset += offset;
    } else {
      // Leave as many structured members as the level drops; never more than
      // were entered (a tree whose levels jump by more than one).
      while (member_.m_Level < level && member_.m_Level > 1 && !cuts_.empty()) {
        path_.resize(cuts_.back());
        cuts_.pop_back();
        running_offset -= offsets_.back();
        offsets_.pop_back();
        --level;
      }
    }
  }
}

void BlockExpander::WriteMember(std::string_view block_address, std::int64_t running_offset) {
  const store::StructureRow& member = member_;
  std::string& runtime_name = writer_.runtime_name;
  runtime_name.clear();
  runtime_name::AppendRuntimeNameHead(runtime_name, context_.symbolic, member.m_Connection);
  const std::size_t address_start = runtime_name.size();
  if (context_.symbolic) {
    runtime_name += member.m_Address;
  } else {
    std::optional<std::int64_t> elements;
    if (member.m_ArrayDims > 0 && tfs::RuntimeToken(member.m_DataType) != nullptr) {
      elements = bounds_.ElementCount(member.m_ID);
    }
    if (!runtime_name::AppendMemberAddress(runtime_name, block_address, member.m_DataType,
                                           running_offset + member.m_Offset, member.m_Size, elements)) {
      // A member without a runtime token: one that stands for another symbol
      // carries its own address (as browsing shows it); any other such code
      // has no address and so no entry.
      if (member.m_DataType != TYPE_SYMBOL) return;
      runtime_name += member.m_Address;
    }
  }
  const std::string_view server =
      context_.symbolic
          ? runtime_name::EntryServerName(*context_.distribution, std::string_view(runtime_name).substr(address_start))
          : context_.vext_server;
  runtime_name::AppendAttributePart(runtime_name, member.m_Access, member.m_EULo, member.m_EUHi);

  std::string& element_name = writer_.element_name;
  element_name.assign(path_);
  element_name += '\\';
  element_name += member.m_SymbolName;
  writer_.Write(server);
}

}  // namespace tfs::lookup_table
