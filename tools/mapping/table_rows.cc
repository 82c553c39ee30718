/*
 * Wraps one snapshot reader over a built SELECT. Each text it reads is checked for UTF-8; a bad
 * one raises ExportError naming the table, the row's key and the column.
 */
#include "tools/mapping/table_rows.h"

#include "tfplatform/text/utf8.h"
#include "tools/mapping/tag_file_export.h"

namespace mapping {

TableRows::TableRows(const tf::dao::ReadSnapshot& snapshot, tf::dao::Database& database, std::string table,
                     std::string_view columns, int key_column, std::string_view where)
    : table_(std::move(table)), key_column_(key_column) {
  // The bracketed form has no escape: a name holding a bracket (which no
  // name the server makes holds) is refused rather than placed into SQL.
  if (table_.find_first_of("[]") != std::string::npos) {
    throw ExportError(ExportError::Kind::kBadText, "the table name \"" + table_ + "\" holds a bracket");
  }
  // The columns and the where clause are placed into the SQL as given; only the table name is
  // bracketed.
  std::string source = "SELECT " + std::string(columns) + " FROM [" + table_ + "]";
  if (!where.empty()) source += " WHERE " + std::string(where);
  rows_ = std::make_unique<tf::dao::SnapshotReader>(snapshot, database, source);
}

std::string_view TableRows::Text(int column) {
  const std::string_view text = rows_->GetText(column);
  if (!tf::text::IsValidUtf8(text)) ThrowBadText(column);
  return text;
}

// A null column resets the optional, so null stays distinct from the empty text; a present value
// reuses the existing buffer.
void TableRows::ReadText(int column, OptionalText& out) {
  if (rows_->IsNull(column)) {
    out.reset();
    return;
  }
  const std::string_view text = Text(column);
  if (out) {
    out->assign(text);
  } else {
    out.emplace(text);
  }
}

void TableRows::ThrowBadText(int column) {
  const std::string field = rows_->Field(column).name;
  const std::string key_field = rows_->Field(key_column_).name;
  std::string key;
  // A text or memo key is quoted in the message, and any other key is read as an integer, giving
  // either "= 'A'" or "= 12".
  if (rows_->Field(key_column_).type == tf::dao::FieldType::kText ||
      rows_->Field(key_column_).type == tf::dao::FieldType::kMemo) {
    key = "'" + std::string(rows_->GetText(key_column_)) + "'";
  } else {
    key = std::to_string(rows_->GetInteger(key_column_));
  }
  throw ExportError(ExportError::Kind::kBadText, "the table " + table_ + ", row " + key_field + " = " + key + ": the " +
                                                     field + " is no UTF-8 text");
}

}  // namespace mapping
