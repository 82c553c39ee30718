#include "namespace/create_lookup_table.h"

#include <chrono>
#include <new>
#include <string>
#include <vector>

#include "namespace/block_expansion.h"
#include "namespace/lookup_entry_writer.h"
#include "namespace/runtime_name_grammar.h"
#include "session/tag_file_session.h"
#include "store/data_types.h"
#include "store/lookup_table.h"
#include "store/resource_record_set.h"
#include "store/row_reader.h"
#include "store/table_layout.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/write_transaction.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using lookup_table::BlockExpander;
using lookup_table::LookupEntryWriter;
using lookup_table::ResourceContext;

bool IsBlockSymbol(BYTE data_type) { return data_type == kDataTypeDb || data_type == TYPE_STRUCT; }

void WriteSymbolEntry(const ResourceContext& context, const store::TagListRow& symbol, LookupEntryWriter& writer) {
  std::string& runtime_name = writer.runtime_name;
  runtime_name.clear();
  runtime_name::AppendRuntimeNameHead(runtime_name, context.symbolic, symbol.m_Connection);
  runtime_name += symbol.m_Address;
  const std::string_view server =
      context.symbolic ? runtime_name::EntryServerName(*context.distribution, symbol.m_Address) : context.vext_server;
  runtime_name::AppendAttributePart(runtime_name, symbol.m_Access, symbol.m_EULo, symbol.m_EUHi);

  std::string& element_name = writer.element_name;
  element_name.assign(context.resource_id);
  element_name += '\\';
  element_name += symbol.m_SymbolName;
  writer.Write(server);
}

// One pass over the resource's Tag List; block symbols are expanded from its
// Structure table as they come. The tables are read inside `write`, which
// holds the lock and writes only the Lookup Table.
void WriteResourceEntries(const tf::dao::WriteTransaction& write, tf::dao::Database* database,
                          const ResourceContext& context, LookupEntryWriter& writer) {
  store::RowReader<store::TagListRow> symbols(
      write, *database,
      "SELECT * FROM " + store::BracketedTableName(store::ResourceTable::kTagList, context.resource_id),
      CTagListRecordSet(database).Bindings());
  BlockExpander blocks(write, database, context, writer);
  store::TagListRow symbol;
  for (; !symbols.AtEnd(); symbols.MoveNext()) {
    symbols.Read(symbol);
    if (IsBlockSymbol(symbol.m_DataType)) {
      blocks.Expand(symbol);
    } else {
      WriteSymbolEntry(context, symbol, writer);
    }
  }
}

// What a generation could not read: one text per resource left out.
using Damage = std::vector<std::string>;

// Writes every resource's entries, each resource all or nothing: a resource
// whose tables cannot be read (dropped, or a column renamed outside the
// system) leaves no entries and is noted in `damage`, and the next one is
// taken. A storage failure, which ends the whole write, is raised, and so is
// a Resource table that cannot be read.
void GenerateEntries(tf::dao::Database* database, const DistributionTable& distribution,
                     const tf::dao::WriteTransaction& whole, Damage& damage, long& resource_count) {
  // The write lock is held already: a resource's savepoint never waits.
  constexpr std::chrono::milliseconds kHeld{0};
  LookupEntryWriter writer(database);
  CResourceRecordSet resources(database);
  resources.Open("SELECT * FROM " + std::string(store::kResourceTableName), /*forwardOnly=*/true);
  const std::string_view vext_server = runtime_name::EntryServerName(distribution, runtime_name::kVextProbe);
  std::string resource_id;
  for (; !resources.IsEOF(); resources.MoveNext()) {
    ++resource_count;
    resource_id = resources.m_ResourceID;
    // A Resource ID is a result of MakeSafeName; one holding a closing
    // bracket (a hand-edited file) cannot name its tables in SQL text without
    // changing what the text says, so its tables are not read.
    if (resource_id.find(']') != std::string::npos) {
      damage.push_back(resource_id + ": the Resource ID cannot name a table");
      continue;
    }
    ResourceContext context;
    context.resource_id = resource_id;
    context.symbolic = runtime_name::IsSymbolicVextPath(resources.m_VextPath);
    context.distribution = &distribution;
    context.vext_server = vext_server;
    try {
      tf::dao::WriteTransaction resource_write(*database, kHeld);
      WriteResourceEntries(resource_write, database, context, writer);
      resource_write.Commit();
    } catch (const tf::dao::DaoError& error) {
      if (!whole.IsIntact()) throw;
      damage.push_back(resource_id + ": " + error.what());
    }
  }
  writer.Finish();
}

void TraceDamage(const TagFileSession& session, const Damage& damage) {
  for (const std::string& text : damage) {
    WriteTrace(session.TraceFile(), "  CreateLookUpTable: resource left out: %ws\n", tf::Utf8ToWide(text).c_str());
  }
}

}  // namespace

HRESULT CreateLookUpTable(TagFileSession& session, std::chrono::milliseconds lock_wait) noexcept {
  tf::dao::Database* database = session.Database();
  if (database == nullptr) return S_OK;
  try {
    Damage damage;
    long resource_count = 0;
    {
      // The write lock is taken before anything is read, and the old table
      // is replaced in the same transaction: other connections see the old
      // table or the new one, never both or neither.
      tf::dao::WriteTransaction whole(*database, lock_wait);
      if (store::HasTable(*database, store::kLookupTableName)) database->DeleteTableDef(store::kLookupTableName);
      {
        CLookupTable table(database);
        const HRESULT created = table.CreateTable(store::kLookupTableName);
        if (FAILED(created)) {
          WriteTrace(session.TraceFile(), "  CreateLookUpTable: the Lookup Table cannot be created: %X\n",
                     static_cast<unsigned>(created));
          return E_DATABASEERROR;
        }
      }
      GenerateEntries(database, session.Distribution(), whole, damage, resource_count);
      TraceDamage(session, damage);
      // Not one resource could be read: the old table stays, which serves
      // at least what it served before.
      if (resource_count > 0 && damage.size() == static_cast<std::size_t>(resource_count)) {
        session.Failures().NoteCause("no resource's tables can be read: " + damage.front());
        return E_DATABASEERROR;
      }
      whole.Commit();
    }
    return damage.empty() ? S_OK : S_FALSE;
  } catch (const tf::dao::DaoError& error) {
    WriteTrace(session.TraceFile(), "  CDaoException: %ws\n", tf::Utf8ToWide(error.what()).c_str());
    session.Failures().NoteCause(error);
    return E_DATABASEERROR;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_DATABASEERROR;
  }
}

}  // namespace tfs
