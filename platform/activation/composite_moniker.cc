// Generic composites: a sequence of two or more monikers, none of them a
// composite, each naming something inside what the ones before it name.
#include <new>
#include <string>
#include <vector>

#include "platform/activation/moniker_base.h"
#include "tfplatform/com/no_throw.h"
#include "tfplatform/com/task_mem.h"

namespace tf::moniker {
namespace {

using PartList = std::vector<ComPtr<IMoniker>>;

// Keeps a flat, fixed list of parts: CreateGenericComposite splices any platform composite into
// its parts, and it only builds one from two non-null monikers, so a composite never holds another
// composite and always has at least two parts.
class CompositeMoniker final : public MonikerBase {
 public:
  // parts_ is const, so the reference Parts() returns stays valid and unchanged for as long as
  // this object lives.
  explicit CompositeMoniker(PartList parts) : MonikerBase(MKSYS_GENERICCOMPOSITE), parts_(std::move(parts)) {}

  const PartList& Parts() const { return parts_; }

  // The rightmost part binds, with everything before it as its left.
  STDMETHODIMP BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvResult) override {
    // The out pointer is cleared before the context is checked, so a caller sees null on every
    // failure after this point.
    if (ppvResult == nullptr) return E_POINTER;
    *ppvResult = nullptr;
    if (pbc == nullptr) return E_INVALIDARG;
    return NoThrow([&] {
      ComPtr<IMoniker> left;
      // For parts [A, B, C] and a left L, the left becomes the composite [L, A, B], and C binds
      // with it; with no left it is just [A, B].
      if (HRESULT hr = LeftOfLast(pmkToLeft, left); FAILED(hr)) return hr;
      return parts_.back()->BindToObject(pbc, left.Get(), riid, ppvResult);
    });
  }

  STDMETHODIMP ParseDisplayName(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR pszDisplayName, ULONG* pchEaten,
                                IMoniker** ppmkOut) override {
    if (pchEaten == nullptr || ppmkOut == nullptr) return E_POINTER;
    *pchEaten = 0;
    *ppmkOut = nullptr;
    return NoThrow([&] {
      ComPtr<IMoniker> left;
      if (HRESULT hr = LeftOfLast(pmkToLeft, left); FAILED(hr)) return hr;
      return parts_.back()->ParseDisplayName(pbc, left.Get(), pszDisplayName, pchEaten, ppmkOut);
    });
  }

  STDMETHODIMP GetTimeOfLastChange(IBindCtx* pbc, IMoniker* pmkToLeft, FILETIME* pFileTime) override {
    if (pFileTime == nullptr) return E_POINTER;
    return NoThrow([&] {
      ComPtr<IMoniker> left;
      if (HRESULT hr = LeftOfLast(pmkToLeft, left); FAILED(hr)) return hr;
      return parts_.back()->GetTimeOfLastChange(pbc, left.Get(), pFileTime);
    });
  }

  // The display names of the parts, one after the other.
  STDMETHODIMP GetDisplayName(IBindCtx* pbc, IMoniker*, LPOLESTR* ppszDisplayName) override {
    if (ppszDisplayName == nullptr) return E_POINTER;
    *ppszDisplayName = nullptr;
    return NoThrow([&] {
      std::wstring text;
      for (const auto& part : parts_) {
        LPOLESTR name = nullptr;
        // Each part is named with no left of its own; the first part that fails ends the whole
        // call with its error, and each name is freed as soon as it is appended.
        if (HRESULT hr = part->GetDisplayName(pbc, nullptr, &name); FAILED(hr)) return hr;
        if (name != nullptr) text += name;
        CoTaskMemFree(name);
      }
      *ppszDisplayName = TaskMemStrDup(text.data(), text.size());
      return *ppszDisplayName != nullptr ? S_OK : E_OUTOFMEMORY;
    });
  }

  // Enumerators of monikers are not offered.
  STDMETHODIMP Enum(BOOL, IEnumMoniker** ppenumMoniker) override {
    if (ppenumMoniker == nullptr) return E_POINTER;
    *ppenumMoniker = nullptr;
    return E_NOTIMPL;
  }

  bool Equals(MonikerBase& other) override {
    // The cast takes `other` to be a CompositeMoniker; parts are compared pairwise and in order,
    // so the same parts in another order are unequal.
    const PartList& theirs = static_cast<CompositeMoniker&>(other).parts_;
    if (theirs.size() != parts_.size()) return false;
    for (std::size_t i = 0; i < parts_.size(); ++i)
      if (parts_[i]->IsEqual(theirs[i].Get()) != S_OK) return false;
    return true;
  }

  DWORD HashValue() override {
    DWORD hash = 0;
    for (const auto& part : parts_) {
      DWORD one = 0;
      // The part's result code is ignored; a failing part adds 0, since `one` starts at 0. Parts
      // hashing 2 then 5 give 0*31+2 = 2, then 2*31+5 = 67.
      part->Hash(&one);
      hash = hash * 31 + one;
    }
    return hash;
  }

 private:
  // `outer` followed by every part but the last.
  HRESULT LeftOfLast(IMoniker* outer, ComPtr<IMoniker>& left) const {
    ComPtr<IMoniker> inner;
    // With two parts the left is just the first part, since a composite must have at least two
    // parts.
    if (parts_.size() == 2) {
      inner = parts_.front();
    } else {
      // Here parts_ has at least three entries, so the composite of all but the last still has two
      // or more.
      auto* rest = new (std::nothrow) CompositeMoniker(PartList(parts_.begin(), parts_.end() - 1));
      if (rest == nullptr) return E_OUTOFMEMORY;
      inner = ComPtr<IMoniker>::Adopt(rest);
    }
    if (outer == nullptr) {
      left = std::move(inner);
      return S_OK;
    }
    // Composing with the outer moniker splices both sides into one flat list.
    return CreateGenericComposite(outer, inner.Get(), left.Put());
  }

  const PartList parts_;
};

// A platform composite contributes each of its parts; any other moniker, including a composite
// from elsewhere, is kept as a single part.
void AppendParts(IMoniker* moniker, PartList& parts) {
  MonikerBase* own = AsPlatformMoniker(moniker);
  if (own != nullptr && own->Kind() == MKSYS_GENERICCOMPOSITE) {
    const PartList& inner = static_cast<CompositeMoniker*>(own)->Parts();
    parts.insert(parts.end(), inner.begin(), inner.end());
  } else {
    parts.emplace_back(moniker);
  }
}

}  // namespace
}  // namespace tf::moniker

// When one argument is null the other is returned with an added reference; when both are null the
// result is null and the call still succeeds.
extern "C" HRESULT CreateGenericComposite(IMoniker* pmkFirst, IMoniker* pmkRest, IMoniker** ppmkComposite) {
  using namespace tf::moniker;
  if (ppmkComposite == nullptr) return E_INVALIDARG;
  *ppmkComposite = nullptr;
  if (pmkFirst == nullptr || pmkRest == nullptr) {
    IMoniker* only = pmkFirst != nullptr ? pmkFirst : pmkRest;
    if (only != nullptr) only->AddRef();
    *ppmkComposite = only;
    return S_OK;
  }
  return tf::NoThrow([&] {
    PartList parts;
    AppendParts(pmkFirst, parts);
    AppendParts(pmkRest, parts);
    // For [A, B] and C the new list is [A, B, C]; both inputs are non-null here, so it holds at
    // least two parts.
    auto* composite = new (std::nothrow) CompositeMoniker(std::move(parts));
    if (composite == nullptr) return E_OUTOFMEMORY;
    *ppmkComposite = composite;
    return S_OK;
  });
}
