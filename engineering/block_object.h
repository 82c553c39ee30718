// CTFBlock: one block of a resource (its row in the Block table and its
// top-level row in the Structure table) as an ITFBlock2 object. It keeps its
// name (the Block Type) for life and finds its rows by it at every call; it
// links back to its collection without a reference, and holds its root
// container (ITFInterface2), made with it.
//
// Detached (its block deleted, a row found missing, its resource detached
// or its tag file closed): every call fails with E_FAIL for good, its
// container tree is invalidated and released, and the link to the
// collection dropped.
#pragma once

#include <string>

#include "engineering/dispatch_tables.h"
#include "session/module_count.h"
#include "tfplatform/com/com_ptr.h"
#include "tfserver/blocks.h"

namespace tfs {

class CBlockRecordSet;
class CTFBlocks;
class FailureRecord;
class CTFResource;
class InterfaceContainer;

class CTFBlock final : public tf::DualInterface<ITFBlock2> {
 public:
  // One reference for the caller; null when memory runs out.
  static tf::ComPtr<CTFBlock> Create(CTFBlocks* collection, const std::string& name) noexcept;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // --- ITFBlock2
  STDMETHODIMP get_BlockType(BSTR* pVal) override;
  STDMETHODIMP get_TimeStamp(DATE* pVal) override;
  STDMETHODIMP put_TimeStamp(DATE newVal) override;
  STDMETHODIMP get_TagName(BSTR* pVal) override;
  STDMETHODIMP put_TagName(BSTR newVal) override;
  STDMETHODIMP get_Size(LONG* pVal) override;
  STDMETHODIMP put_Size(LONG newVal) override;
  STDMETHODIMP get_Interface(ITFInterface2** pVal) override;
  STDMETHODIMP get_Resource(ITFResource2** pVal) override;
  STDMETHODIMP Delete() override;
  STDMETHODIMP Update(DATE* pdateTimeStamp, BSTR bstrTagName, LONG lSize) override;

  // --- for the collection and the containers
  bool IsDetached() const noexcept { return detached_ || collection_ == nullptr; }
  // Detached by the collection: no call back into it.
  void DetachFromCollection() noexcept;
  IDispatch* Automation() noexcept { return static_cast<ITFBlock2*>(this); }
  const std::string& Name() const noexcept { return name_; }
  // The resource the block belongs to; null once detached.
  CTFResource* Resource() const noexcept;

 private:
  CTFBlock(CTFBlocks* collection, std::string name) noexcept;
  ~CTFBlock();

  // Detaches itself (a row found missing, the block deleted).
  void DetachSelf() noexcept;
  // Puts `blocks` on the block's row; when there is none the object
  // detaches itself and false is answered.
  bool FindBlockRowOrDetach(CBlockRecordSet& blocks);
  // Puts the resource's Structure cursor on the block's top-level row (the
  // Block cursor standing on the block's row); when there is none the
  // object detaches itself and false is answered.
  bool FindTopLevelRowOrDetach(CTFResource& resource, const CBlockRecordSet& blocks);
  // Writes Size (and marks the row updated) on the top-level row the
  // Structure cursor stands on, unless it holds `size` already.
  static void WriteSize(CTFResource& resource, LONG size);
  // Runs `work(resource, blocks)` as one operation, the Block cursor on the
  // block's row (and, with `top_level_row`, the Structure cursor on its
  // top-level row): E_FAIL once detached or when a row is gone (which
  // detaches), else what `work` answers. A property's value is handed out
  // only after the operation committed, so `work` leaves it in a local.
  template <class Work>
  HRESULT OnBlockRows(FailureRecord* failures, bool top_level_row, Work&& work);

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  std::string name_;
  CTFBlocks* collection_;  // no reference
  bool detached_ = false;
  tf::ComPtr<InterfaceContainer> root_;
};

}  // namespace tfs
