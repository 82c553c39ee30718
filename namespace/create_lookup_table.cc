#include "namespace/create_lookup_table.h"

#include <string>

#include "core/tag_file_server.h"
#include "namespace/block_expansion.h"
#include "namespace/lookup_entry_writer.h"
#include "namespace/runtime_name_grammar.h"
#include "store/data_types.h"
#include "store/lookup_table.h"
#include "store/resource_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/dao/operation_scope.h"

namespace {

using lookup_table::BlockExpander;
using lookup_table::LookupEntryWriter;
using lookup_table::ResourceContext;

bool IsBlockSymbol(BYTE dataType) { return dataType == kDataTypeDb || dataType == TYPE_STRUCT; }

void WriteSymbolEntry(const ResourceContext& context, const store::TagListRow& symbol, LookupEntryWriter& writer) {
  std::string& runtimeName = writer.runtimeName;
  runtimeName.clear();
  runtime_name::AppendRuntimeNameHead(runtimeName, context.symbolic, symbol.m_Connection);
  runtimeName += symbol.m_Address;
  const std::string_view server =
      context.symbolic ? runtime_name::EntryServerName(*context.distribution, symbol.m_Address) : context.vextServer;
  runtime_name::AppendAttributePart(runtimeName, symbol.m_Access, symbol.m_EULo, symbol.m_EUHi);

  std::string& elementName = writer.elementName;
  elementName.assign(context.resourceId);
  elementName += '\\';
  elementName += symbol.m_SymbolName;
  writer.Write(server);
}

// One pass over the resource's Tag List; block symbols are expanded from its
// Structure table as they come.
void WriteResourceEntries(tf::dao::Database* database, const ResourceContext& context, LookupEntryWriter& writer) {
  CTagListRecordSet symbols(database);
  symbols.Open("SELECT * FROM " + store::BracketedTableName(store::ResourceTable::kTagList, context.resourceId),
               /*forwardOnly=*/true);
  BlockExpander blocks(database, context, writer);
  for (; !symbols.IsEOF(); symbols.MoveNext()) {
    if (IsBlockSymbol(symbols.m_DataType)) {
      blocks.Expand(symbols);
    } else {
      WriteSymbolEntry(context, symbols, writer);
    }
  }
}

void GenerateEntries(tf::dao::Database* database, const DistributionTable& distribution) {
  LookupEntryWriter writer(database);
  CResourceRecordSet resources(database);
  resources.Open("SELECT * FROM " + std::string(store::kResourceTableName), /*forwardOnly=*/true);
  const std::string_view vextServer = runtime_name::EntryServerName(distribution, runtime_name::kVextProbe);
  std::string resourceId;
  for (; !resources.IsEOF(); resources.MoveNext()) {
    resourceId = resources.m_ResourceID;
    // A Resource ID is a result of MakeSafeName; one holding a closing
    // bracket (a hand-edited file) cannot name its tables in SQL text without
    // changing what the text says, so its tables are not read.
    if (resourceId.find(']') != std::string::npos) continue;
    ResourceContext context;
    context.resourceId = resourceId;
    context.symbolic = runtime_name::IsSymbolicVextPath(resources.m_VextPath);
    context.distribution = &distribution;
    context.vextServer = vextServer;
    WriteResourceEntries(database, context, writer);
  }
}

}  // namespace

HRESULT CreateLookUpTable(CTagFileServer2& server) noexcept {
  tf::dao::Database* database = server.Database();
  if (database == nullptr) return S_OK;
  try {
    // The rows are committed together when the outermost operation returns.
    tf::dao::OperationScope scope(database);
    try {
      database->DeleteTableDef(store::kLookupTableName);
    } catch (...) {
      // A missing table (or any other failure to drop it) is no failure here.
    }
    {
      CLookupTable table(database);
      (void)table.CreateTable(store::kLookupTableName);
    }
    GenerateEntries(database, server.Distribution());
  } catch (...) {
    // Ends the generation; what was written stays.
  }
  return S_OK;
}
