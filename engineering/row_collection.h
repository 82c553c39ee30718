// RowCollection: the part every collection of the engineering model shares
// (resources, blocks, connections). A collection stands for the rows of one
// table, read through one record cursor; it makes one object per row, on
// first demand, and hands out that same object for that row from then on
// (kept by the row's key in an ObjectList). A position is turned into a key
// through the cursor when it is asked for, so positions follow the table as
// it stands now.
//
// The functions that take the cursor raise tf::dao::DaoError as the engine
// does; the interface operation that calls them turns it into its status.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "engineering/call_failures.h"
#include "engineering/collection_enumerator.h"
#include "engineering/object_list.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/status.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfserver/status_codes.h"

namespace tfs {

template <class Object, class RecordSet>
class RowCollection : public EnumSource {
 public:
  using Row = typename RecordSet::RowType;

  // An object unlisted by Delete going away.
  void ForgetObject(Object* object) noexcept { objects_.Forget(object); }

 protected:
  explicit RowCollection(std::string Row::*key) noexcept : key_(key) {}
  ~RowCollection() = default;

  // The backing cursor, open; null when the collection reaches no table.
  virtual RecordSet* Rows() = 0;
  // A new object for the row with `key`, linked to this collection, with a
  // reference for the caller; null when memory runs out.
  virtual tf::ComPtr<Object> MakeObject(const std::string& key) = 0;

  // The object kept for `key`, else a new one kept from now on; null when
  // memory runs out.
  tf::ComPtr<Object> ObjectFor(const std::string& key) {
    if (Object* found = objects_.Find(key)) return tf::ComPtr<Object>(found);
    tf::ComPtr<Object> made = MakeObject(key);
    if (made) objects_.Insert(key, made.Get());
    return made;
  }

  // The object of the row at `position` (from 0): E_INVALIDARG when no row
  // stands there or the cursor refuses the position.
  HRESULT ObjectAtPosition(RecordSet& rows, long position, tf::ComPtr<Object>& object) {
    if (position < 0 || position >= rows.GetRecordCount()) return E_INVALIDARG;
    try {
      rows.SetAbsolutePosition(position);
    } catch (const tf::dao::DaoError&) {
      return E_INVALIDARG;
    }
    object = ObjectFor(rows.*key_);
    return object ? S_OK : E_OUTOFMEMORY;
  }

  // The object of the first row that `filter` matches: S_FALSE when none does.
  HRESULT ObjectMatching(RecordSet& rows, std::string_view filter, tf::ComPtr<Object>& object) {
    if (!rows.FindFirst(filter)) return S_FALSE;
    object = ObjectFor(rows.*key_);
    return object ? S_OK : E_OUTOFMEMORY;
  }

  // Count: the rows of the backing table, in one operation. `missing` when
  // the collection reaches no table (detached, or no tag file open).
  HRESULT CountRows(LONG* count, HRESULT missing, FailureRecord* failures) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    try {
      RecordSet* rows = Rows();
      if (rows == nullptr) return missing;
      tf::dao::OperationScope scope(rows->GetDatabase());
      const long counted = rows->GetRecordCount();
      scope.Commit();
      *count = counted;
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, failures);
    }
  }

  // _NewEnum: the object of every row is made (so that each row's object
  // exists before the enumerator hands it out), then an enumerator over the
  // rows as they stand at each of its calls. E_INVALIDARG when the cursor
  // refuses to move, E_ENTRYNOTFOUND when an object cannot be made.
  HRESULT NewEnumerator(RecordSet& rows, IUnknown** enumerator) {
    if (rows.GetRecordCount() > 0) {
      try {
        rows.MoveFirst();
      } catch (const tf::dao::DaoError&) {
        return E_INVALIDARG;
      }
      while (!rows.IsEOF()) {
        if (!ObjectFor(rows.*key_)) return E_ENTRYNOTFOUND;
        try {
          rows.MoveNext();
        } catch (const tf::dao::DaoError&) {
          return E_INVALIDARG;
        }
      }
    }
    CollectionEnumerator* made = CollectionEnumerator::Create(this);
    if (made == nullptr) return E_OUTOFMEMORY;
    *enumerator = made;
    return S_OK;
  }

  // _NewEnum as one operation: NewEnumerator on the backing table, the
  // enumerator handed out once the operation committed. `missing` when the
  // collection reaches no table.
  HRESULT EnumerateRows(IUnknown** enumerator, HRESULT missing, FailureRecord* failures) {
    if (enumerator == nullptr) return E_POINTER;
    *enumerator = nullptr;
    try {
      RecordSet* rows = Rows();
      if (rows == nullptr) return missing;
      tf::dao::OperationScope scope(rows->GetDatabase());
      IUnknown* made = nullptr;
      const HRESULT hr = NewEnumerator(*rows, &made);
      if (FAILED(hr)) return hr;
      tf::ComPtr<IUnknown> held = tf::ComPtr<IUnknown>::Adopt(made);
      scope.Commit();
      *enumerator = held.Detach();
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, failures);
    }
  }

  // --- EnumSource
  long EnumCount() noexcept override {
    try {
      RecordSet* rows = Rows();
      if (rows == nullptr) return 0;
      tf::dao::OperationScope scope(rows->GetDatabase());
      const long count = rows->GetRecordCount();
      scope.Commit();
      return count;
    } catch (...) {
      return 0;
    }
  }

  HRESULT EnumItem(long position, IDispatch** item) noexcept override {
    *item = nullptr;
    try {
      RecordSet* rows = Rows();
      if (rows == nullptr) return E_FAIL;
      tf::dao::OperationScope scope(rows->GetDatabase());
      tf::ComPtr<Object> object;
      const HRESULT hr = ObjectAtPosition(*rows, position, object);
      if (FAILED(hr)) return hr;
      scope.Commit();
      *item = object->Automation();
      (*item)->AddRef();
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }

  ObjectList<Object> objects_;

 private:
  std::string Row::*key_;
};

}  // namespace tfs
