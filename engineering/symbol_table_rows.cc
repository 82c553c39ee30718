// The row operations both faces of the symbol table share.
#include <string>

#include "engineering/call_failures.h"
#include "engineering/relicts_statement.h"
#include "engineering/resource_object.h"
#include "engineering/symbol_address.h"
#include "engineering/symbol_columns.h"
#include "engineering/symbol_row.h"
#include "engineering/symbol_table_object.h"
#include "store/table_names.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using store::TagListRow;

// A column of a new row that is written even when it holds 0, so that the
// row holds the number rather than null.
template <class T>
void WriteEvenIfZero(CTagListRecordSet& rows, T TagListRow::*member) {
  // Both calls are needed so that Update writes the column even though it still holds the 0 that
  // AddNew left in it.
  rows.SetFieldNull(member, false);
  rows.SetFieldDirty(member);
}

}  // namespace

// Noting the cause is best effort. Without a failure record, or when building the text throws, the
// caller still gets E_ENTRYNOTFOUND. Callers return it before Commit, so nothing is committed.
HRESULT CTFSymbolTable::NoSuchSymbol(const std::string& name) const noexcept {
  if (FailureRecord* failures = FailuresOf(resource_)) {
    try {
      failures->NoteCause("no symbol is named '" + name + "'");
    } catch (...) {
      // The status tells enough.
    }
  }
  return E_ENTRYNOTFOUND;
}

// Commit is reached only after Update succeeds. Any throw, from the scope, the cursor or the row,
// ends in CaughtStatus with E_DATABASEERROR and the resource's failure record.
HRESULT CTFSymbolTable::InsertRow(const std::string& name, const SymbolColumns& columns) noexcept {
  try {
    tf::dao::OperationScope scope(resource_->GetDatabase());
    CTagListRecordSet& rows = resource_->TagListRows();
    try {
      rows.AddNew();
      rows.m_SymbolName = name;
      SetSymbolColumns(columns, rows);
      // This runs after SetSymbolColumns so that it normalises the address the face supplied; run
      // earlier, it would be overwritten.
      rows.m_Address = NormalizedAddress(rows.m_Address);
      rows.m_BlockType = WithoutBlanks(rows.m_BlockType);
      // Written by this update cycle: a sweep of the rows it did not write
      // keeps this one.
      rows.m_Updated = 1;
      WriteEvenIfZero(rows, &TagListRow::m_DataType);
      WriteEvenIfZero(rows, &TagListRow::m_Source);
      WriteEvenIfZero(rows, &TagListRow::m_TimeStamp);
      WriteEvenIfZero(rows, &TagListRow::m_Access);
      WriteEvenIfZero(rows, &TagListRow::m_Visible);
      WriteEvenIfZero(rows, &TagListRow::m_EUHi);
      WriteEvenIfZero(rows, &TagListRow::m_EULo);
      rows.Update();
    } catch (...) {
      // The Tag List cursor outlives this call, so the pending new row is abandoned before
      // rethrowing; otherwise the next operation would find the cursor still in AddNew.
      AbandonEdit(rows);
      throw;
    }
    scope.Commit();
    return S_OK;
  } catch (...) {
    return CaughtStatus(E_DATABASEERROR, FailuresOf(resource_));
  }
}

HRESULT CTFSymbolTable::UpdateRow(const std::string& name, const SymbolColumns& columns) noexcept {
  try {
    tf::dao::OperationScope scope(resource_->GetDatabase());
    CTagListRecordSet& rows = resource_->TagListRows();
    // FindSymbolRow leaves the cursor on the matching row, which Edit then works on; a miss
    // returns before any edit and without Commit.
    if (!FindSymbolRow(rows, name)) return NoSuchSymbol(name);
    try {
      rows.Edit();
      SetSymbolColumns(columns, rows);
      // Also when no column changes: the row was written in this cycle.
      rows.m_Updated = 1;
      rows.Update();
    } catch (...) {
      // As in InsertRow, the shared cursor must not stay in Edit mode after a failed update.
      AbandonEdit(rows);
      throw;
    }
    scope.Commit();
    return S_OK;
  } catch (...) {
    return CaughtStatus(E_DATABASEERROR, FailuresOf(resource_));
  }
}

HRESULT CTFSymbolTable::ReadRow(const std::string& name, TagListRow& row) noexcept {
  try {
    tf::dao::OperationScope scope(resource_->GetDatabase());
    CTagListRecordSet& rows = resource_->TagListRows();
    if (!FindSymbolRow(rows, name)) return NoSuchSymbol(name);
    // The record set is a TagListRow, so this copies only the current record's columns out of the
    // cursor into the caller's row.
    row = static_cast<const TagListRow&>(rows);
    scope.Commit();
    return S_OK;
  } catch (...) {
    return CaughtStatus(E_DATABASEERROR, FailuresOf(resource_));
  }
}

HRESULT CTFSymbolTable::DeleteRow(const std::string& name) noexcept {
  try {
    tf::dao::OperationScope scope(resource_->GetDatabase());
    CTagListRecordSet& rows = resource_->TagListRows();
    if (!FindSymbolRow(rows, name)) return NoSuchSymbol(name);
    // This removes the row FindSymbolRow positioned the cursor on.
    rows.Delete();
    scope.Commit();
    return S_OK;
  } catch (...) {
    return CaughtStatus(E_DATABASEERROR, FailuresOf(resource_));
  }
}

HRESULT CTFSymbolTable::DeleteMappedRowsNotStamped(DATE instant) noexcept {
  try {
    tf::dao::Database* database = resource_->GetDatabase();
    // The database pointer is used directly below, so its absence is checked here and answered
    // with E_FAIL, with no cause noted.
    if (database == nullptr) return E_FAIL;
    // A single statement deletes every row it selects from this resource's own Tag List table,
    // instead of walking the cursor.
    const std::string statement =
        DeleteRelictsStatement(store::BracketedTableName(store::ResourceTable::kTagList, resource_->Name()), instant);
    tf::dao::OperationScope scope(database);
    // dbFailOnError makes an error in the statement throw, so the scope is not committed.
    database->Execute(statement, tf::dao::dbFailOnError);
    scope.Commit();
    return S_OK;
  } catch (...) {
    return CaughtStatus(E_DATABASEERROR, FailuresOf(resource_));
  }
}

}  // namespace tfs
