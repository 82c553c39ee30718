/*
 * Implements a resource's block collection. get_Item and Add run inside an operation scope on the
 * resource's database and work through the resource's Block and Structure cursors. Every public
 * call takes its failure record once at the start and ends through FinishCall. A block object is
 * made only when both its Block row and its top-level Structure row exist, and it is listed under
 * its Block Type. Add makes the object before touching the database, has AddRows write both rows
 * and list it, and unlists and detaches it if anything fails. Detaching from the resource, or
 * destroying the collection, detaches every listed object.
 */
#include "engineering/blocks_collection.h"

#include <new>

#include "engineering/block_rows.h"
#include "engineering/call_failures.h"
#include "engineering/date_argument.h"
#include "engineering/item_argument.h"
#include "engineering/lookup_name.h"
#include "engineering/resource_object.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/lock_wait.h"
#include "tfplatform/dao/write_transaction.h"
#include "tfserver/constants.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using store::BlockRow;
using store::StructureRow;

// A block's top-level row has no address and no connection of its own.
constexpr const char* kNoAddress = "---";

}  // namespace

tf::ComPtr<CTFBlocks> CTFBlocks::Create(CTFResource* resource) noexcept {
  return tf::ComPtr<CTFBlocks>::Adopt(new (std::nothrow) CTFBlocks(resource));
}

// The base collection keys its rows and listed objects on the Block row's Block Type column.
CTFBlocks::CTFBlocks(CTFResource* resource) noexcept : RowCollection(&BlockRow::m_BlockType), resource_(resource) {}

// Block objects link back here without a reference, so each one is detached before the collection
// goes and none keeps a pointer to freed memory.
CTFBlocks::~CTFBlocks() { objects_.DetachAll(); }

STDMETHODIMP CTFBlocks::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITFBlocks2) {
    *ppvObject = static_cast<ITFBlocks2*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTFBlocks::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) CTFBlocks::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// Null once DetachFromResource ran; the callers below dereference it only after they have checked
// resource_.
CBlockRecordSet* CTFBlocks::Rows() { return resource_ != nullptr ? &resource_->BlockRows() : nullptr; }

void CTFBlocks::DetachFromResource() noexcept {
  resource_ = nullptr;
  objects_.DetachAll();
}

// Leaves the Block cursor on the key's row and the Structure cursor on its top-level row,
// preferring the row whose Symbol Name matches the Block row's. A missing row answers null without
// throwing, which get_Item reports as E_ENTRYNOTFOUND.
tf::ComPtr<CTFBlock> CTFBlocks::MakeObject(const std::string& key) {
  if (resource_ == nullptr) return {};
  CBlockRecordSet& blocks = resource_->BlockRows();
  if (!blocks.FindFirst(BlockRowFilter(key))) return {};
  if (!FindTopLevelRow(resource_->StructureRows(), key, blocks.m_SymbolName)) return {};
  tf::ComPtr<CTFBlock> made = CTFBlock::Create(this, key);
  // A throw keeps running out of memory apart from a missing row; the catch in get_Item turns it
  // into E_OUTOFMEMORY through CaughtStatus.
  if (!made) throw std::bad_alloc();
  return made;
}

STDMETHODIMP CTFBlocks::get_Count(LONG* pVal) {
  FailureRecord* const failures = FailuresOf(resource_);
  return FinishCall(failures, "ITFBlocks2::get_Count", [&]() { return CountRows(pVal, E_FAIL, failures); });
}

STDMETHODIMP CTFBlocks::get_Item(VARIANT varIndexOrName, ITFBlock2** pVal) {
  FailureRecord* const failures = FailuresOf(resource_);
  return FinishCall(failures, "ITFBlocks2::get_Item", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    ItemArgument argument;
    const HRESULT read = ReadItemArgument(varIndexOrName, argument);
    if (FAILED(read)) return read;
    if (resource_ == nullptr) return E_FAIL;
    // Indices are 1-based. An index of 0 or below is refused before any database work.
    if (argument.by_index && argument.index < 1) return E_INVALIDARG;
    try {
      tf::dao::OperationScope scope(resource_->GetDatabase());
      CBlockRecordSet& rows = *Rows();
      if (argument.by_index) {
        // Example: with 3 rows, index 3 gives position 2 and is accepted, while index 4 gives
        // position 3, which is not below 3, so it answers E_INVALIDARG.
        const long position = argument.index - 1;
        if (position >= rows.GetRecordCount()) return E_INVALIDARG;
        try {
          rows.SetAbsolutePosition(position);
        } catch (const tf::dao::DaoError&) {
          // A positioning error from the engine is reported as a bad index, not as a database
          // error.
          return E_INVALIDARG;
        }
      } else if (!rows.FindFirst(BlockRowFilter(LookupName(argument.name)))) {
        if (failures != nullptr) failures->NoteCause("no block has the type '" + argument.name + "'");
        return E_ENTRYNOTFOUND;
      }
      // The key is the Block Type stored in the row, not the caller's text, so the listed object
      // is keyed by the stored spelling.
      const std::string key = rows.m_BlockType;
      tf::ComPtr<CTFBlock> found = ObjectFor(key);
      if (!found) {
        if (failures != nullptr) {
          failures->NoteCause("the block '" + key + "' has no top-level row in the Structure table");
        }
        return E_ENTRYNOTFOUND;
      }
      // The scope commits before the reference is handed over, so a failing commit hands the
      // caller nothing.
      scope.Commit();
      *pVal = found.Detach();
      return S_OK;
    } catch (...) {
      // Any throw, including one from MakeObject through ObjectFor, becomes E_OUTOFMEMORY or
      // E_DATABASEERROR, and its message is noted as the cause.
      return CaughtStatus(E_DATABASEERROR, failures);
    }
  });
}

STDMETHODIMP CTFBlocks::_NewEnum(IUnknown** ppEnum) {
  FailureRecord* const failures = FailuresOf(resource_);
  return FinishCall(failures, "ITFBlocks2::_NewEnum", [&]() { return EnumerateRows(ppEnum, E_FAIL, failures); });
}

// Expects resource_ to be non-null, which Add checks. Both rows go through one WriteTransaction
// that commits only at the end, so a throw anywhere leaves neither row written. AbandonEdit
// cancels a half-built AddNew before rethrowing, so the cursor's next edit starts clean.
void CTFBlocks::AddRows(const std::string& block_type, DATE time_stamp, const std::string& tag_name, LONG size,
                        CTFBlock* block) {
  tf::dao::WriteTransaction write(*resource_->GetDatabase(), tf::dao::StandardLockWait());
  CBlockRecordSet& blocks = *Rows();
  try {
    blocks.AddNew();
    blocks.m_BlockType = block_type;
    blocks.m_SymbolName = tag_name;
    blocks.m_TimeStamp = time_stamp;
    // Stored also when it is the date zero.
    blocks.SetFieldNull(&BlockRow::m_TimeStamp, false);
    blocks.SetFieldDirty(&BlockRow::m_TimeStamp);
    blocks.Update();
  } catch (...) {
    AbandonEdit(blocks);
    throw;
  }
  CStructureRecordSet& members = resource_->StructureRows();
  const LONG id = NextStructureId(members, 0);
  try {
    members.AddNew();
    members.m_ID = id;
    members.m_Level = 1;
    members.m_SymbolName = tag_name;
    members.m_DataType = static_cast<BYTE>(TYPE_BLOCK);
    members.m_BlockType = block_type;
    members.m_Size = size;
    members.m_Offset = 0;
    members.m_ArrayDims = 0;
    members.m_Address = kNoAddress;
    members.m_Connection = kNoAddress;
    members.m_Access = static_cast<BYTE>(ACCESS_BOTH);
    members.m_Visible = static_cast<BYTE>(ITEM_VISIBLE);
    members.m_Updated = 1;
    // Zeros are stored as zeros (EUHi and EULo stay null).
    for (auto column : {&StructureRow::m_ID, &StructureRow::m_Level, &StructureRow::m_Size, &StructureRow::m_Offset}) {
      members.SetFieldNull(column, false);
      members.SetFieldDirty(column);
    }
    members.SetFieldNull(&StructureRow::m_ArrayDims, false);
    members.SetFieldDirty(&StructureRow::m_ArrayDims);
    members.Update();
  } catch (...) {
    AbandonEdit(members);
    throw;
  }
  // An object still listed under this key stands for a row that is gone
  // (the insert above found the key free): it must not take the new row.
  if (CTFBlock* stale = objects_.Find(block_type)) stale->DetachFromCollection();
  // The object is listed before the commit; if the commit throws, the catch in Add unlists it
  // again.
  objects_.Insert(block_type, block);
  write.Commit();
}

// The checks run in order: output pointer, resource, non-empty Block Type, then a valid date. Only
// after all of them pass is the object made.
STDMETHODIMP CTFBlocks::Add(BSTR bstrBlockType, DATE dateTimeStamp, BSTR bstrTagName, LONG lSize, ITFBlock2** ppBlock) {
  FailureRecord* const failures = FailuresOf(resource_);
  return FinishCall(failures, "ITFBlocks2::Add", [&]() -> HRESULT {
    if (ppBlock == nullptr) return E_POINTER;
    *ppBlock = nullptr;
    if (resource_ == nullptr) return E_FAIL;
    std::string block_type;
    try {
      block_type = LookupName(tf::BstrToUtf8(bstrBlockType));
      if (block_type.empty()) {
        if (failures != nullptr) failures->NoteCause("the block type is empty once its blanks are dropped");
        return E_INVALIDARG;
      }
      if (!IsValidDateArgument(dateTimeStamp)) {
        if (failures != nullptr) failures->NoteCause("the date is not finite or lies outside the years 100 to 9999");
        return E_INVALIDARG;
      }
      const std::string tag_name = tf::BstrToUtf8(bstrTagName);
      tf::ComPtr<CTFBlock> made = CTFBlock::Create(this, block_type);
      // The object is made before the transaction, so running out of memory leaves the database
      // untouched.
      if (!made) return E_OUTOFMEMORY;
      try {
        tf::dao::OperationScope scope(resource_->GetDatabase());
        // AddRows opens its own write transaction inside this operation scope; if it throws,
        // neither of them commits.
        AddRows(block_type, dateTimeStamp, tag_name, lSize, made.Get());
        scope.Commit();
      } catch (...) {
        // The rows are gone with the failure: so is the object.
        if (objects_.Find(block_type) == made.Get()) objects_.Unlist(block_type, false);
        made->DetachFromCollection();
        // Rethrown to the outer catch, which turns it into a status and notes its cause.
        throw;
      }
      *ppBlock = made.Detach();
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, failures);
    }
  });
}

}  // namespace tfs
