/*
 * Passes each row, built from the two reused buffers plus a server, and the final Finish to
 * LookupTableFill.
 */
#include "namespace/lookup_entry_writer.h"

namespace tfs::lookup_table {

LookupEntryWriter::LookupEntryWriter(tf::dao::Database* database) : table_(*database) {}

void LookupEntryWriter::Write(std::string_view server) { table_.Append(element_name, runtime_name, server); }

void LookupEntryWriter::Finish() { table_.Finish(); }

}  // namespace tfs::lookup_table
