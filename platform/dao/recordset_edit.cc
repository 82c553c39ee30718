// Adding, changing and deleting rows through a record set.
#include <sqlite3.h>

#include <string>

#include "platform/dao/recordset_state.h"

namespace tf::dao {

using rs::Way;

namespace {

[[noreturn]] void ReadOnly() {
  ThrowDaoError(ErrorNumber::kReadOnly, "Cannot update. Database or object is read-only.");
}

// The INSERT (or UPDATE by rowid) of the written columns, made once per set
// of columns: a loop that adds rows one by one builds no SQL text.
const std::string& WriteSql(Recordset::State& s, bool insert, const std::vector<int>& written) {
  const rs::Plan& plan = *s.plan;
  std::uint64_t mask = 0;
  const bool cacheable = plan.fields.size() < 64;
  if (cacheable) {
    for (int field : written) mask |= std::uint64_t{1} << field;
    mask |= insert ? std::uint64_t{1} << 63 : 0;
    auto found = s.write_sql.find(mask);
    if (found != s.write_sql.end()) return found->second;
  }
  std::string sql;
  if (insert) {
    sql = "INSERT INTO " + plan.quoted_table;
    if (written.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      std::string values;
      for (std::size_t i = 0; i < written.size(); ++i) {
        sql += i == 0 ? " (" : ", ";
        sql += QuoteIdentifier(plan.fields[static_cast<std::size_t>(written[i])].name);
        values += i == 0 ? "?" : ", ?";
      }
      sql += ") VALUES (" + values + ")";
    }
  } else {
    sql = "UPDATE " + plan.quoted_table + " SET ";
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (i > 0) sql += ", ";
      sql += QuoteIdentifier(plan.fields[static_cast<std::size_t>(written[i])].name) + " = ?";
    }
    // The rowid after the change: it is the key itself when the key is an
    // auto-number that was set.
    sql += " WHERE rowid = ? RETURNING rowid";
  }
  if (!cacheable) {
    s.scratch_sql = std::move(sql);
    return s.scratch_sql;
  }
  return s.write_sql.emplace(mask, std::move(sql)).first->second;
}

}  // namespace

bool Recordset::CanAppend() const {
  const State& s = *state_;
  return s.connection != nullptr && s.connection->IsOpen() && !s.connection->IsReadOnly() && !s.forward_only;
}

int Recordset::EditMode() const { return state_->edit_mode; }

void Recordset::AddNew() {
  State& s = *state_;
  s.Live();
  if (!CanAppend()) ReadOnly();
  s.buffer.assign(s.plan->fields.size(), Value());
  s.dirty.assign(s.plan->fields.size(), 0);
  s.edit_mode = 1;
}

void Recordset::Edit() {
  State& s = *state_;
  s.Live();
  if (!CanAppend()) ReadOnly();
  s.CancelEdit();
  s.RequireCurrent();
  const std::size_t count = s.plan->fields.size();
  std::vector<Value> values;
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) values.push_back(GetValue(static_cast<int>(i)));
  s.buffer = std::move(values);
  s.dirty.assign(count, 0);
  s.edit_rowid = s.window.Rowid(s.current);
  s.edit_mode = 2;
}

void Recordset::CancelUpdate() {
  state_->Live();
  state_->CancelEdit();
}

void Recordset::Update() {
  State& s = *state_;
  Connection& conn = s.Live();
  if (s.edit_mode == 0) ThrowDaoError(rs::kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
  const rs::Plan& plan = *s.plan;
  std::vector<int>& written = s.written;
  written.clear();
  for (std::size_t i = 0; i < s.dirty.size(); ++i) {
    if (s.dirty[i] != 0) written.push_back(static_cast<int>(i));
  }

  if (s.edit_mode == 1) {
    const std::string& sql = WriteSql(s, true, written);
    conn.BeginWriteIfNeeded();
    Statement statement = conn.Prepare(sql);
    for (std::size_t i = 0; i < written.size(); ++i) {
      statement.BindValueInPlace(static_cast<int>(i) + 1, s.buffer[static_cast<std::size_t>(written[i])]);
    }
    statement.Run();
    s.last_modified = sqlite3_last_insert_rowid(conn.Handle());
    s.has_last_modified = true;
    s.CancelEdit();
    // The current row stays the one before. A set that was empty stands
    // after its new row: no longer before the start, still at the end.
    if (s.bof && s.eof) s.bof = false;
    return;
  }

  if (written.empty()) {
    s.CancelEdit();
    return;
  }
  const std::string& sql = WriteSql(s, false, written);
  conn.BeginWriteIfNeeded();
  std::int64_t rowid = 0;
  bool found = false;
  {
    Statement statement = conn.Prepare(sql);
    int next = 1;
    for (int field : written) statement.BindValueInPlace(next++, s.buffer[static_cast<std::size_t>(field)]);
    statement.BindInteger(next, s.edit_rowid);
    if (statement.Step()) {
      found = true;
      rowid = statement.ColumnInteger(0);
      statement.Run();
    }
  }
  s.CancelEdit();
  if (!found) {
    // Deleted by another path since Edit.
    s.DropWindow();
    s.deleted = true;
    ThrowDaoError(ErrorNumber::kRecordDeleted, "Record is deleted.");
  }
  s.last_modified = rowid;
  s.has_last_modified = true;
  // The edited row stays current, at its new place in the order: the next
  // move starts from its key as it stands now.
  const rs::Stamp stamp = s.Now();
  Statement statement = conn.Prepare(plan.select + " WHERE rowid = ?");
  statement.BindInteger(1, rowid);
  s.incoming.Clear(plan.FetchWidth());
  if (statement.Step()) s.incoming.AppendFrom(statement.get());
  statement.Reset();
  if (s.incoming.empty()) {
    // A trigger removed it again; stand where it was, on a deleted row.
    s.DropWindow();
    s.deleted = true;
    return;
  }
  s.LandOne(stamp);
}

void Recordset::Delete() {
  State& s = *state_;
  Connection& conn = s.Live();
  if (!CanAppend()) ReadOnly();
  s.CancelEdit();
  if (s.bof || s.eof) ThrowDaoError(ErrorNumber::kNoCurrentRecord, "No current record.");
  if (s.deleted) ThrowDaoError(ErrorNumber::kRecordDeleted, "Record is deleted.");
  const std::int64_t rowid = s.KeyBlock().Rowid(s.KeyRow());
  conn.BeginWriteIfNeeded();
  Statement statement = conn.Prepare("DELETE FROM " + s.plan->quoted_table + " WHERE rowid = ?");
  statement.BindInteger(1, rowid);
  statement.Run();
  const bool gone = sqlite3_changes(conn.Handle()) == 0;
  // Either way the row is no more; its key stays for the next move.
  s.DropWindow();
  s.deleted = true;
  if (gone) ThrowDaoError(ErrorNumber::kRecordDeleted, "Record is deleted.");
}

}  // namespace tf::dao
