// CTFBlocks: a resource's blocks collection (ITFBlocks2). It links back to
// its resource without a reference; without it (the resource detached)
// every call fails with E_FAIL. Its operations are not offered yet:
// E_NOTIMPL, outs set to null.
#pragma once

#include "engineering/dispatch_tables.h"
#include "session/module_count.h"
#include "tfplatform/com/com_ptr.h"
#include "tfserver/blocks.h"

namespace tfs {

class CTFResource;

class CTFBlocks final : public tf::DualInterface<ITFBlocks2> {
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

  // The resource is detached: the back link goes.
  void DetachFromResource() noexcept { resource_ = nullptr; }
  CTFResource* Resource() const noexcept { return resource_; }

 private:
  explicit CTFBlocks(CTFResource* resource) noexcept : resource_(resource) {}
  ~CTFBlocks() = default;

  // E_FAIL without the resource, else E_NOTIMPL.
  HRESULT NotOffered() const noexcept { return resource_ == nullptr ? E_FAIL : E_NOTIMPL; }

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  CTFResource* resource_;  // no reference
};

}  // namespace tfs
