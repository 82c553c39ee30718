// Bind contexts. A context is used by one binding operation on one thread at
// a time; only its reference count is atomic.
#include "tfplatform/activation/bind_ctx.h"

#include <atomic>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "tfplatform/activation/persist.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/no_throw.h"

namespace tf {
namespace {

// Keeps bound objects in a vector, named parameters in a map and a copy of three BIND_OPTS fields;
// GetRunningObjectTable and EnumObjectParam are refused with E_NOTIMPL.
class BindContext final : public IBindCtx {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IBindCtx) {
      *ppv = static_cast<IBindCtx*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  STDMETHODIMP RegisterObjectBound(IUnknown* punk) override {
    if (punk == nullptr) return E_INVALIDARG;
    return NoThrow([&] {
      // Duplicates are kept: an object registered twice stays in the list twice and needs two
      // revokes.
      bound_.emplace_back(punk);
      return S_OK;
    });
  }

  STDMETHODIMP RevokeObjectBound(IUnknown* punk) override {
    if (punk == nullptr) return E_INVALIDARG;
    for (auto it = bound_.begin(); it != bound_.end(); ++it) {
      if (it->Get() == punk) {
        // Moved out before erase, so its release happens when `released` leaves scope, after the
        // vector has already been updated.
        ComPtr<IUnknown> released = std::move(*it);
        bound_.erase(it);
        return S_OK;
      }
    }
    return MK_E_NOTBOUND;
  }

  STDMETHODIMP ReleaseBoundObjects() override {
    // Released after the list is emptied: a release may come back here.
    std::vector<ComPtr<IUnknown>> released;
    // After the swap bound_ is empty; the old entries are released when `released` is destroyed on
    // return.
    released.swap(bound_);
    return S_OK;
  }

  // Only the fields of BIND_OPTS are kept; a larger structure's further
  // fields are ignored.
  STDMETHODIMP SetBindOptions(BIND_OPTS* pbindopts) override {
    if (pbindopts == nullptr) return E_POINTER;
    // A structure smaller than BIND_OPTS is refused; the size itself is not stored.
    if (pbindopts->cbStruct < sizeof(BIND_OPTS)) return E_INVALIDARG;
    options_.grfFlags = pbindopts->grfFlags;
    options_.grfMode = pbindopts->grfMode;
    options_.dwTickCountDeadline = pbindopts->dwTickCountDeadline;
    return S_OK;
  }

  STDMETHODIMP GetBindOptions(BIND_OPTS* pbindopts) override {
    if (pbindopts == nullptr) return E_POINTER;
    if (pbindopts->cbStruct < sizeof(BIND_OPTS)) return E_INVALIDARG;
    pbindopts->grfFlags = options_.grfFlags;
    pbindopts->grfMode = options_.grfMode;
    pbindopts->dwTickCountDeadline = options_.dwTickCountDeadline;
    return S_OK;
  }

  STDMETHODIMP GetRunningObjectTable(IRunningObjectTable** pprot) override {
    if (pprot == nullptr) return E_POINTER;
    *pprot = nullptr;
    return E_NOTIMPL;
  }

  STDMETHODIMP RegisterObjectParam(LPOLESTR pszKey, IUnknown* punk) override {
    if (pszKey == nullptr || punk == nullptr) return E_INVALIDARG;
    return NoThrow([&] {
      // A key already present has its object replaced; the old one is held in `replaced` and
      // released only after the map holds the new one.
      ComPtr<IUnknown> replaced = std::exchange(parameters_[pszKey], ComPtr<IUnknown>(punk));
      return S_OK;
    });
  }

  STDMETHODIMP GetObjectParam(LPOLESTR pszKey, IUnknown** ppunk) override {
    if (ppunk == nullptr) return E_POINTER;
    *ppunk = nullptr;
    if (pszKey == nullptr) return E_INVALIDARG;
    return NoThrow([&] {
      const auto it = parameters_.find(pszKey);
      // A missing key leaves *ppunk null and returns E_FAIL.
      if (it == parameters_.end()) return E_FAIL;
      it->second.CopyTo(ppunk);
      return S_OK;
    });
  }

  STDMETHODIMP EnumObjectParam(IEnumString** ppenum) override {
    if (ppenum == nullptr) return E_POINTER;
    *ppenum = nullptr;
    return E_NOTIMPL;
  }

  STDMETHODIMP RevokeObjectParam(LPOLESTR pszKey) override {
    if (pszKey == nullptr) return E_INVALIDARG;
    return NoThrow([&] {
      const auto it = parameters_.find(pszKey);
      // A missing key is not an error: S_FALSE.
      if (it == parameters_.end()) return S_FALSE;
      ComPtr<IUnknown> released = std::move(it->second);
      parameters_.erase(it);
      return S_OK;
    });
  }

 private:
  // Private, so the object is deleted only by Release when the count reaches zero.
  ~BindContext() = default;

  std::atomic<ULONG> references_{1};
  // Defaults: no flags, STGM_READWRITE mode, no deadline.
  BIND_OPTS options_{sizeof(BIND_OPTS), 0, STGM_READWRITE, 0};
  std::vector<ComPtr<IUnknown>> bound_;
  // Keyed by the key text copied from pszKey and compared exactly, case included.
  std::map<std::wstring, ComPtr<IUnknown>> parameters_;
};

}  // namespace
}  // namespace tf

// A null ppbc gives E_INVALIDARG; otherwise *ppbc is nulled first, so a nonzero reserved or a
// failed allocation leaves it null.
extern "C" HRESULT CreateBindCtx(DWORD reserved, IBindCtx** ppbc) {
  if (ppbc == nullptr) return E_INVALIDARG;
  *ppbc = nullptr;
  if (reserved != 0) return E_INVALIDARG;
  *ppbc = new (std::nothrow) tf::BindContext();
  return *ppbc != nullptr ? S_OK : E_OUTOFMEMORY;
}
