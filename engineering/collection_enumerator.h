// The enumerator every collection of the engineering model hands out: an
// IEnumVARIANT that reads its collection's rows as they stand at each call
// (no copy is taken), handing out each row's object through its automation
// interface.
#pragma once

#include "session/module_count.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/dispatch.h"

namespace tfs {

// What an enumerator reads of its collection.
class EnumSource {
 public:
  // The collection's identity: the enumerator holds a reference on it.
  virtual IUnknown* EnumOwner() noexcept = 0;
  // The rows there are now (0 when the collection reaches no table).
  virtual long EnumCount() noexcept = 0;
  // The object of the row at `position` (from 0) through its automation
  // interface, with a reference for the caller; a failure when there is no
  // such row or its object cannot be made.
  virtual HRESULT EnumItem(long position, IDispatch** item) noexcept = 0;

 protected:
  ~EnumSource() = default;
};

class CollectionEnumerator final : public IEnumVARIANT {
 public:
  // A new enumerator at `position` with one reference for the caller; null
  // when memory runs out.
  static CollectionEnumerator* Create(EnumSource* source, unsigned long position = 0) noexcept;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // Hands out min(celt, rows left) objects as VT_DISPATCH variants; S_FALSE
  // when fewer than celt were there. E_POINTER for a null array, and for a
  // null pCeltFetched unless celt is 1.
  STDMETHODIMP Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
  // Past the end: stays at the end, S_FALSE.
  STDMETHODIMP Skip(ULONG celt) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumVARIANT** ppEnum) override;

 private:
  CollectionEnumerator(EnumSource* source, unsigned long position) noexcept;
  ~CollectionEnumerator() = default;

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  EnumSource* source_;          // kept alive by owner_
  tf::ComPtr<IUnknown> owner_;  // the collection
  unsigned long position_;
};

}  // namespace tfs
