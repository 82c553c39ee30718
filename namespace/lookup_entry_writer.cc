#include "namespace/lookup_entry_writer.h"

#include "store/table_names.h"

namespace tfs::lookup_table {

LookupEntryWriter::LookupEntryWriter(tf::dao::Database* database) : table_(database) {
  table_.Open("SELECT * FROM " + store::Bracketed(store::kLookupTableName));
}

void LookupEntryWriter::Write(std::string_view server) {
  table_.AddNew();
  table_.SetAllFieldsDirty();
  table_.SetAllFieldsNull(false);
  table_.m_ElementName.assign(element_name);
  table_.m_AbsoluteAddress.assign(runtime_name);
  if (server.empty()) {
    table_.SetFieldNull(&store::LookupTableRow::m_Server);
  } else {
    table_.m_Server.assign(server);
  }
  table_.Update();
}

}  // namespace tfs::lookup_table
