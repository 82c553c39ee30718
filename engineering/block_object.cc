/*
 * Implements the COM block object of a resource's block collection: it reads and writes one
 * block's Block row and the Size of its top-level Structure row. Each property call runs through
 * FinishCall with the resource's failure record. OnBlockRows finds the block's row by name_ in the
 * resource's shared record sets, and when asked its top-level Structure row too, inside an
 * operation scope; it then runs the work and commits only on success. A block whose row has
 * vanished detaches itself: it leaves the collection and invalidates its interface container, and
 * Resource() then answers null, so calls that need it fail with E_FAIL. Delete and Update put
 * their several writes in one write transaction so they land together.
 */
#include "engineering/block_object.h"

#include <new>
#include <utility>

#include "engineering/block_rows.h"
#include "engineering/blocks_collection.h"
#include "engineering/call_failures.h"
#include "engineering/date_argument.h"
#include "engineering/interface_container.h"
#include "engineering/resource_object.h"
#include "store/table_names.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/lock_wait.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/schema.h"
#include "tfplatform/dao/write_transaction.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using store::BlockRow;

// Noted when IsValidDateArgument refuses a date, in put_TimeStamp and in Update.
constexpr const char* kInvalidDate = "the date is not finite or lies outside the years 100 to 9999";

}  // namespace

// Failures come back as an empty pointer instead of an exception.
tf::ComPtr<CTFBlock> CTFBlock::Create(CTFBlocks* collection, const std::string& name) noexcept {
  tf::ComPtr<CTFBlock> block;
  try {
    block = tf::ComPtr<CTFBlock>::Adopt(new CTFBlock(collection, name));
  } catch (...) {
    return {};
  }
  block->root_ = InterfaceContainer::CreateRoot(block.Get());
  // Detaching clears collection_, so the destructor of the dropped block does not call
  // ForgetObject on the collection.
  if (!block->root_) {
    block->DetachFromCollection();
    return {};
  }
  return block;
}

CTFBlock::CTFBlock(CTFBlocks* collection, std::string name) noexcept
    : name_(std::move(name)), collection_(collection) {}

// The collection is told first, before DetachFromCollection cuts the link and invalidates the root
// container a client may still hold.
CTFBlock::~CTFBlock() {
  if (collection_ != nullptr) collection_->ForgetObject(this);
  DetachFromCollection();
}

STDMETHODIMP CTFBlock::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  // All three identifiers hand out the same ITFBlock2 pointer, and each hand-out adds its own
  // reference.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITFBlock2) {
    *ppvObject = static_cast<ITFBlock2*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTFBlock::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) CTFBlock::Release() {
  const ULONG left = --references_;
  // `left` is taken before the deletion, so the return does not read the freed object.
  if (left == 0) delete this;
  return left;
}

void CTFBlock::DetachFromCollection() noexcept {
  detached_ = true;
  collection_ = nullptr;
  // A container a client still holds stays, invalid, without its links.
  if (root_) root_->Invalidate();
  root_.Reset();
}

// Unlike DetachFromCollection alone, this also makes the collection forget the object. It is used
// when the block finds its row gone and after a delete.
void CTFBlock::DetachSelf() noexcept {
  if (collection_ != nullptr) collection_->ForgetObject(this);
  DetachFromCollection();
}

// A detached block has no resource; every call that needs the database starts from this null.
CTFResource* CTFBlock::Resource() const noexcept { return IsDetached() ? nullptr : collection_->Resource(); }

// On a hit the Block set stands on the block's row. On a miss the cause is noted before
// DetachSelf, because afterwards Resource() is null and no failure record can be reached.
bool CTFBlock::FindBlockRowOrDetach(CBlockRecordSet& blocks) {
  if (blocks.FindFirst(BlockRowFilter(name_))) return true;
  if (FailureRecord* failures = FailuresOf(Resource())) {
    failures->NoteCause("the block '" + name_ + "' no longer exists");
  }
  DetachSelf();
  return false;
}

// On success the resource's Structure set stands on the block's top-level row, which get_Size,
// put_Size and Update then read and write through StructureRows().
bool CTFBlock::FindTopLevelRowOrDetach(CTFResource& resource, const CBlockRecordSet& blocks) {
  if (FindTopLevelRow(resource.StructureRows(), name_, blocks.m_SymbolName)) return true;
  if (FailureRecord* failures = resource.Failures()) {
    failures->NoteCause("the block '" + name_ + "' has no top-level row in the Structure table");
  }
  DetachSelf();
  return false;
}

// Works on whatever row the Structure set stands on, so the top-level row must have been found
// first. An unchanged size writes nothing, and an exception abandons the pending edit before it is
// rethrown.
void CTFBlock::WriteSize(CTFResource& resource, LONG size) {
  CStructureRecordSet& rows = resource.StructureRows();
  if (rows.m_Size == size) return;
  try {
    rows.Edit();
    rows.m_Size = size;
    rows.m_Updated = 1;
    rows.Update();
  } catch (...) {
    AbandonEdit(rows);
    throw;
  }
}

STDMETHODIMP CTFBlock::get_BlockType(BSTR* pVal) {
  return FinishCall(FailuresOf(Resource()), "ITFBlock2::get_BlockType", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = tf::Utf8ToBstr(name_);
    if (*pVal == nullptr) return E_OUTOFMEMORY;
    // The name is handed out even by a detached block, which still answers E_FAIL.
    return IsDetached() ? E_FAIL : S_OK;
  });
}

// Shared body of the property calls. It answers E_FAIL without a resource, and E_FAIL, with the
// block detached, when the Block row or the required top-level row is gone. Otherwise it answers
// the work's own failure, or the status CaughtStatus gives for an exception with E_DATABASEERROR
// as fallback. The scope commits only after the work succeeds.
template <class Work>
HRESULT CTFBlock::OnBlockRows(FailureRecord* failures, bool top_level_row, Work&& work) {
  CTFResource* resource = Resource();
  if (resource == nullptr) return E_FAIL;
  try {
    tf::dao::OperationScope scope(resource->GetDatabase());
    CBlockRecordSet& blocks = resource->BlockRows();
    if (!FindBlockRowOrDetach(blocks)) return E_FAIL;
    if (top_level_row && !FindTopLevelRowOrDetach(*resource, blocks)) return E_FAIL;
    const HRESULT hr = work(*resource, blocks);
    if (FAILED(hr)) return hr;
    scope.Commit();
    return hr;
  } catch (...) {
    return CaughtStatus(E_DATABASEERROR, failures);
  }
}

STDMETHODIMP CTFBlock::get_TimeStamp(DATE* pVal) {
  FailureRecord* const failures = FailuresOf(Resource());
  return FinishCall(failures, "ITFBlock2::get_TimeStamp", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = 0.0;
    DATE stamp = 0.0;
    // The stamp is copied out only on success, so *pVal stays 0 on any failure.
    const HRESULT hr = OnBlockRows(failures, false, [&](CTFResource&, CBlockRecordSet& blocks) {
      stamp = blocks.m_TimeStamp;
      return S_OK;
    });
    if (SUCCEEDED(hr)) *pVal = stamp;
    return hr;
  });
}

STDMETHODIMP CTFBlock::put_TimeStamp(DATE newVal) {
  FailureRecord* const failures = FailuresOf(Resource());
  return FinishCall(failures, "ITFBlock2::put_TimeStamp", [&]() -> HRESULT {
    // Checked before the date, so a detached block answers E_FAIL rather than E_INVALIDARG.
    if (Resource() == nullptr) return E_FAIL;
    if (!IsValidDateArgument(newVal)) {
      if (failures != nullptr) failures->NoteCause(kInvalidDate);
      return E_INVALIDARG;
    }
    return OnBlockRows(failures, false, [&](CTFResource&, CBlockRecordSet& blocks) {
      // Skipped only when the column holds a value equal to newVal.
      if (!blocks.IsFieldNull(&BlockRow::m_TimeStamp) && blocks.m_TimeStamp == newVal) return S_OK;
      try {
        blocks.Edit();
        blocks.m_TimeStamp = newVal;
        // Written also over a null stamp that reads as the same date.
        blocks.SetFieldNull(&BlockRow::m_TimeStamp, false);
        blocks.SetFieldDirty(&BlockRow::m_TimeStamp);
        blocks.Update();
      } catch (...) {
        AbandonEdit(blocks);
        throw;
      }
      return S_OK;
    });
  });
}

STDMETHODIMP CTFBlock::get_TagName(BSTR* pVal) {
  FailureRecord* const failures = FailuresOf(Resource());
  return FinishCall(failures, "ITFBlock2::get_TagName", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    std::string name;
    const HRESULT hr = OnBlockRows(failures, false, [&](CTFResource&, CBlockRecordSet& blocks) {
      name = blocks.m_SymbolName;
      return S_OK;
    });
    if (FAILED(hr)) return hr;
    *pVal = tf::Utf8ToBstr(name);
    return *pVal != nullptr ? S_OK : E_OUTOFMEMORY;
  });
}

STDMETHODIMP CTFBlock::put_TagName(BSTR newVal) {
  FailureRecord* const failures = FailuresOf(Resource());
  return FinishCall(failures, "ITFBlock2::put_TagName", [&]() -> HRESULT {
    return OnBlockRows(failures, false, [&](CTFResource&, CBlockRecordSet& blocks) {
      // Unlike Update, this call does not single out a null newVal.
      const std::string name = tf::BstrToUtf8(newVal);
      // Byte for byte: the column's collation would take "db" for "DB".
      if (blocks.m_SymbolName == name) return S_OK;
      try {
        blocks.Edit();
        blocks.m_SymbolName = name;
        blocks.Update();
      } catch (...) {
        AbandonEdit(blocks);
        throw;
      }
      return S_OK;
    });
  });
}

STDMETHODIMP CTFBlock::get_Size(LONG* pVal) {
  FailureRecord* const failures = FailuresOf(Resource());
  return FinishCall(failures, "ITFBlock2::get_Size", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = 0;
    LONG size = 0;
    // true asks OnBlockRows for the top-level Structure row, whose Size is the block's size.
    const HRESULT hr = OnBlockRows(failures, true, [&](CTFResource& resource, CBlockRecordSet&) {
      size = resource.StructureRows().m_Size;
      return S_OK;
    });
    if (SUCCEEDED(hr)) *pVal = size;
    return hr;
  });
}

STDMETHODIMP CTFBlock::put_Size(LONG newVal) {
  FailureRecord* const failures = FailuresOf(Resource());
  return FinishCall(failures, "ITFBlock2::put_Size", [&]() -> HRESULT {
    return OnBlockRows(failures, true, [&](CTFResource& resource, CBlockRecordSet&) {
      WriteSize(resource, newVal);
      return S_OK;
    });
  });
}

STDMETHODIMP CTFBlock::get_Interface(ITFInterface2** pVal) {
  return FinishCall(FailuresOf(Resource()), "ITFBlock2::get_Interface", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    // The same root container is handed out on each call, with a new reference.
    if (IsDetached() || !root_) return E_FAIL;
    *pVal = root_.Get();
    (*pVal)->AddRef();
    return S_OK;
  });
}

STDMETHODIMP CTFBlock::get_Resource(ITFResource2** pVal) {
  return FinishCall(FailuresOf(Resource()), "ITFBlock2::get_Resource", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    CTFResource* resource = Resource();
    if (resource == nullptr) return E_FAIL;
    *pVal = resource;
    (*pVal)->AddRef();
    return S_OK;
  });
}

STDMETHODIMP CTFBlock::Delete() {
  FailureRecord* const failures = FailuresOf(Resource());
  return FinishCall(failures, "ITFBlock2::Delete", [&]() -> HRESULT {
    CTFResource* resource = Resource();
    if (resource == nullptr) return E_FAIL;
    // The list's reference may be the last but the caller's.
    tf::ComPtr<CTFBlock> self(this);
    try {
      tf::dao::Database& database = *resource->GetDatabase();
      tf::dao::OperationScope scope(&database);
      {
        // The Block row and the whole tree go together or not at all (the
        // tree's Bounds rows follow through the relation's cascade). Ended
        // before the operation commits, so that the commit is the
        // operation's.
        tf::dao::WriteTransaction write(database, tf::dao::StandardLockWait());
        CBlockRecordSet& blocks = resource->BlockRows();
        // Looked up again under the transaction rather than through OnBlockRows, so a missing row
        // answers E_ENTRYNOTFOUND and does not detach the block.
        if (!blocks.FindFirst(BlockRowFilter(name_))) {
          if (failures != nullptr) failures->NoteCause("the block '" + name_ + "' does not exist");
          return E_ENTRYNOTFOUND;
        }
        CStructureRecordSet& members = resource->StructureRows();
        if (!FindTopLevelRow(members, name_, blocks.m_SymbolName)) {
          if (failures != nullptr) {
            failures->NoteCause("the block '" + name_ + "' has no top-level row in the Structure table");
          }
          return E_ENTRYNOTFOUND;
        }
        // The tree: the top-level row and the rows after it up to the next
        // row of level 1 or less.
        std::string range = "[ID] >= " + std::to_string(members.m_ID);
        // The range is taken before anything is deleted. Example: a top-level row 20 followed
        // later by a level-1 row 27 gives "[ID] >= 20 AND [ID] < 27"; the last tree runs to the
        // table's end.
        if (members.FindNext("[Level] <= 1")) range += " AND [ID] < " + std::to_string(members.m_ID);
        blocks.Delete();
        database.Execute("DELETE FROM " +
                             store::BracketedTableName(store::ResourceTable::kStructure, resource->Name()) + " WHERE " +
                             range,
                         tf::dao::dbFailOnError);
        write.Commit();
      }
      scope.Commit();
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, failures);
    }
    // The block is unlisted and detached only after the commit, so a failed delete leaves it
    // listed and attached.
    if (collection_ != nullptr) collection_->Unlist(name_);
    DetachSelf();
    return S_OK;
  });
}

// A negative lSize leaves the size alone, and a null pdateTimeStamp leaves the stamp alone.
STDMETHODIMP CTFBlock::Update(DATE* pdateTimeStamp, BSTR bstrTagName, LONG lSize) {
  FailureRecord* const failures = FailuresOf(Resource());
  return FinishCall(failures, "ITFBlock2::Update", [&]() -> HRESULT {
    CTFResource* resource = Resource();
    if (resource == nullptr) return E_FAIL;
    if (pdateTimeStamp != nullptr && !IsValidDateArgument(*pdateTimeStamp)) {
      if (failures != nullptr) failures->NoteCause(kInvalidDate);
      return E_INVALIDARG;
    }
    try {
      // A null text leaves the tag name as it is.
      const bool new_name = bstrTagName != nullptr;
      const std::string name = tf::BstrToUtf8(bstrTagName);
      tf::dao::Database& database = *resource->GetDatabase();
      tf::dao::OperationScope scope(&database);
      {
        // The Block row and the size change together or not at all.
        tf::dao::WriteTransaction write(database, tf::dao::StandardLockWait());
        CBlockRecordSet& blocks = resource->BlockRows();
        if (!blocks.FindFirst(BlockRowFilter(name_))) {
          if (failures != nullptr) failures->NoteCause("the block '" + name_ + "' does not exist");
          return E_ENTRYNOTFOUND;
        }
        // The top-level row is found before anything is written.
        if (lSize >= 0 && !FindTopLevelRowOrDetach(*resource, blocks)) return E_FAIL;
        // One Edit covers both Block columns, so one Update writes them together.
        if (pdateTimeStamp != nullptr || new_name) {
          try {
            blocks.Edit();
            if (pdateTimeStamp != nullptr) {
              blocks.m_TimeStamp = *pdateTimeStamp;
              blocks.SetFieldNull(&BlockRow::m_TimeStamp, false);
              blocks.SetFieldDirty(&BlockRow::m_TimeStamp);
            }
            if (new_name) blocks.m_SymbolName = name;
            blocks.Update();
          } catch (...) {
            AbandonEdit(blocks);
            throw;
          }
        }
        // The Structure set still stands on the top-level row found above, which WriteSize needs.
        if (lSize >= 0) WriteSize(*resource, lSize);
        write.Commit();
      }
      scope.Commit();
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, failures);
    }
  });
}

}  // namespace tfs
