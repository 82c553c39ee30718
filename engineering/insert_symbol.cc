#include "engineering/insert_symbol.h"

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engineering/caught_status.h"
#include "session/caught_failure_status.h"
#include "store/attribute_arrays.h"
#include "store/attribute_columns.h"
#include "store/bounds_writer.h"
#include "store/element_name.h"
#include "store/find_structure_path.h"
#include "store/sql_text.h"
#include "store/structure_id_shift.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/lock_wait.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/write_transaction.h"
#include "tfserver/constants.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using store::RememberedAttributes;
using store::ResourceTable;

// A failure found by a check: the call answers `status` and notes `cause`.
struct Refusal {
  HRESULT status;
  std::string cause;
};

void Note(FailureRecord* failures, const std::string& cause) {
  if (failures != nullptr) failures->NoteCause(cause);
}

// Whether a row of this Data Type holds members.
bool IsContainerType(BYTE data_type) { return data_type == TYPE_STRUCT || data_type == TYPE_BLOCK; }

// The place a new member of level `level` and offset `offset` takes below
// the container row `rows` stands on: after every member of the container
// with a smaller Offset and its subtree, before the first one with an equal
// or greater Offset. `past_last_row` tells whether the place is behind the
// table's last row (nothing has to move).
struct Place {
  LONG id = 0;
  bool past_last_row = false;
};

Place FindPlace(CStructureRecordSet& rows, LONG level, LONG offset) {
  // One past an existing ID; the table's highest ID leaves none.
  const auto after = [](LONG id) {
    if (id == std::numeric_limits<LONG>::max()) {
      throw tf::dao::DaoError(tf::dao::ErrorNumber::kGeneric, "The Structure table has no ID left above its last row.");
    }
    return id + 1;
  };
  Place place;
  place.id = after(rows.m_ID);
  rows.MoveNext();
  while (!rows.IsEOF() && rows.m_Level == level && rows.m_Offset < offset) {
    place.id = after(rows.m_ID);
    rows.MoveNext();
    // The member's own subtree goes before the new member too.
    while (!rows.IsEOF() && rows.m_Level > level) {
      place.id = after(rows.m_ID);
      rows.MoveNext();
    }
  }
  place.past_last_row = rows.IsEOF();
  return place;
}

void InsertTagListRow(tf::dao::Database& database, const std::string& resource, const std::string& name,
                      const RememberedAttributes& values) {
  CTagListRecordSet rows(&database);
  rows.Open("SELECT * FROM " + store::BracketedTableName(ResourceTable::kTagList, resource));
  try {
    rows.AddNew();
    store::SetNewTagListRow(rows, name, values);
    rows.Update();
  } catch (...) {
    AbandonEdit(rows);
    throw;
  }
}

std::optional<Refusal> InsertMember(tf::dao::Database& database, const std::string& resource,
                                    const std::vector<std::string>& path, const RememberedAttributes& values) {
  const std::string table = store::BracketedTableName(ResourceTable::kStructure, resource);
  const auto level = static_cast<LONG>(path.size() - 1);
  Place place;
  {
    CStructureRecordSet rows(&database);
    rows.Open("SELECT * FROM " + table);
    if (rows.IsEOF()) return Refusal{E_ENTRYNOTFOUND, "the Structure table of '" + resource + "' is empty"};
    const std::span<const std::string> container(path.data(), path.size() - 1);
    if (!FindStructurePath(rows, container)) {
      return Refusal{E_ENTRYNOTFOUND, "the Structure table of '" + resource + "' holds no container '" +
                                          container.back() + "' on the element's path"};
    }
    if (!IsContainerType(rows.m_DataType)) {
      return Refusal{E_INVALIDARG, "'" + container.back() + "' is an elementary member: it holds no members"};
    }
    // Checked once the place is known, so that a refused call writes
    // nothing and a missing container is told first.
    if (values.HasAnyBounds() && !values.HasBothBounds()) {
      return Refusal{E_BOUNDSINCOMPLETE, "only one of the low and the high bounds is given"};
    }
    place = FindPlace(rows, level, *values.offset);
  }
  if (!place.past_last_row) store::ShiftStructureIdsUp(database, resource, place.id);
  CStructureRecordSet rows(&database);
  rows.Open("SELECT * FROM " + table);
  try {
    rows.AddNew();
    store::SetNewStructureRow(rows, place.id, level, path.back(), values);
    rows.Update();
  } catch (...) {
    AbandonEdit(rows);
    throw;
  }
  rows.Close();
  if (values.HasBothBounds()) {
    store::WriteMemberBounds(database, resource, place.id, *values.low_bounds, *values.high_bounds);
  }
  return std::nullopt;
}

// The checks of the name and the attributes that need no row.
std::optional<Refusal> CheckRequest(const std::vector<std::string>& path, const RememberedAttributes& values) {
  if (path.size() == 2 && values.HasAnyBounds()) {
    return Refusal{E_INVALIDARG, "a symbol has no array bounds: bounds are for members of a block"};
  }
  if (path.size() > 2 && !values.offset) {
    return Refusal{E_INVALIDARG, "a member needs its Offset to find its place among its container's members"};
  }
  return std::nullopt;
}

HRESULT Insert(tf::dao::Database& database, const std::string& element_name, const VARIANT& attribute_ids,
               const VARIANT& attributes, VARIANT& errors, FailureRecord* failures) {
  store::AttributeArrays arrays;
  HRESULT status = store::ReadAttributeArrays(attribute_ids, attributes, arrays);
  if (FAILED(status)) {
    if (status == E_INVALIDARG) {
      Note(failures,
           "the attributes are no pair of arrays with the same bounds (identifiers and values), or hold a value no "
           "row can take (an engineering range or time stamp that is no number, fewer high than low bounds)");
    }
    return status;
  }
  status = store::ErrorsToVariant(arrays, errors);
  if (FAILED(status)) return status;

  std::vector<std::string> path;
  if (!SplitElementName(element_name, path)) {
    Note(failures, "the element name '" + element_name + "' cannot be split into its elements");
    return E_INVALIDITEMLEXICAL;
  }
  if (path.size() < 2) {
    Note(failures, "the element name '" + element_name + "' names no symbol or member of a resource");
    return E_FAIL;
  }
  if (std::optional<Refusal> refusal = CheckRequest(path, arrays.values)) {
    Note(failures, refusal->cause);
    return refusal->status;
  }
  const std::string resource = MakeSafeName(path.front());

  tf::dao::OperationScope scope(&database);
  HRESULT result = S_OK;
  {
    // The member row, the shift before it and its Bounds rows land
    // together or not at all.
    tf::dao::WriteTransaction write(database, tf::dao::StandardLockWait());
    std::optional<Refusal> refusal;
    if (path.size() == 2) {
      InsertTagListRow(database, resource, path.back(), arrays.values);
    } else {
      refusal = InsertMember(database, resource, path, arrays.values);
    }
    if (refusal) {
      Note(failures, refusal->cause);
      result = refusal->status;
    } else {
      write.Commit();
    }
  }
  scope.Commit();
  return result;
}

}  // namespace

HRESULT InsertSymbol(tf::dao::Database& database, const std::string& element_name, const VARIANT& attribute_ids,
                     const VARIANT& attributes, VARIANT* errors, FailureRecord* failures) noexcept {
  if (errors == nullptr) return E_POINTER;
  VariantInit(errors);
  try {
    return Insert(database, element_name, attribute_ids, attributes, *errors, failures);
  } catch (...) {
    return CaughtFailureStatus(failures);
  }
}

}  // namespace tfs
