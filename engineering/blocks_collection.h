// CTFBlocks: a resource's blocks (ITFBlocks2), standing for the rows of its
// Block table (key: Block Type) read through the resource's Block cursor.
// It links back to its resource without a reference; once the resource is
// detached the link is gone, every block object it made is detached, and
// every call fails with E_FAIL.
#pragma once

#include <string>

#include "engineering/block_object.h"
#include "engineering/dispatch_tables.h"
#include "engineering/row_collection.h"
#include "session/module_count.h"
#include "store/block_record_set.h"
#include "tfplatform/com/com_ptr.h"
#include "tfserver/blocks.h"

namespace tfs {

class CTFResource;

class CTFBlocks final : public tf::DualInterface<ITFBlocks2>, public RowCollection<CTFBlock, CBlockRecordSet> {
 public:
  // One reference for the caller; null when memory runs out.
  static tf::ComPtr<CTFBlocks> Create(CTFResource* resource) noexcept;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // --- ITFBlocks2
  STDMETHODIMP _NewEnum(IUnknown** ppEnum) override;
  STDMETHODIMP get_Item(VARIANT varIndexOrName, ITFBlock2** pVal) override;
  STDMETHODIMP get_Count(LONG* pVal) override;
  STDMETHODIMP Add(BSTR bstrBlockType, DATE dateTimeStamp, BSTR bstrTagName, LONG lSize, ITFBlock2** ppBlock) override;

  // --- for the resource and the block objects
  // The resource is detached: the back link goes, and every block object
  // made is detached.
  void DetachFromResource() noexcept;
  CTFResource* Resource() const noexcept { return resource_; }
  // Null once the resource is detached.
  CBlockRecordSet* Rows() override;
  // A deleted block's object leaves the list (it detaches itself).
  void Unlist(const std::string& name) { objects_.Unlist(name, false); }

 private:
  explicit CTFBlocks(CTFResource* resource) noexcept;
  ~CTFBlocks();

  // Null when the block has no top-level Structure row (no object is made
  // for it); raises std::bad_alloc when memory runs out.
  tf::ComPtr<CTFBlock> MakeObject(const std::string& key) override;
  IUnknown* EnumOwner() noexcept override { return static_cast<ITFBlocks2*>(this); }
  // Writes the new block's two rows, all or nothing, and lists `block`.
  void AddRows(const std::string& block_type, DATE time_stamp, const std::string& tag_name, LONG size, CTFBlock* block);

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  CTFResource* resource_;  // no reference
};

}  // namespace tfs
