// CVariantEnumerator: an IEnumVARIANT over a fixed list of variants that it
// owns, so it outlives whatever handed it out. Clones share the (immutable)
// list and keep their own position. Counted in the module's object count.
#pragma once

#include <memory>
#include <vector>

#include "session/module_count.h"
#include "tfplatform/com/dispatch.h"
#include "tfplatform/com/unique_variant.h"

namespace tfs {

class CVariantEnumerator final : public IEnumVARIANT {
 public:
  using Items = std::vector<tf::Variant>;

  // A new enumerator over a deep copy of `items`, at its start, with one
  // reference for the caller. E_OUTOFMEMORY when the copy or the object
  // cannot be made (`out` is then null). E_POINTER for a null out.
  static HRESULT Create(const Items& items, IEnumVARIANT** out) noexcept;

  // --- IUnknown: IUnknown and IEnumVARIANT.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // --- IEnumVARIANT
  // Copies up to celt items into rgVar (overwritten, not cleared); S_OK when
  // celt were copied, else S_FALSE. pCeltFetched may be null. A copy that
  // fails clears what this call copied: E_OUTOFMEMORY, nothing fetched.
  STDMETHODIMP Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
  // S_OK when celt items were passed over, S_FALSE when the end came first.
  STDMETHODIMP Skip(ULONG celt) override;
  STDMETHODIMP Reset() override;
  // A new enumerator over the same items at the same position.
  STDMETHODIMP Clone(IEnumVARIANT** ppEnum) override;

 private:
  CVariantEnumerator(std::shared_ptr<const Items> items, std::size_t position) noexcept
      : items_(std::move(items)), position_(position) {}
  ~CVariantEnumerator() = default;
  static HRESULT Make(std::shared_ptr<const Items> items, std::size_t position, IEnumVARIANT** out) noexcept;

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  std::shared_ptr<const Items> items_;
  std::size_t position_;
};

}  // namespace tfs
