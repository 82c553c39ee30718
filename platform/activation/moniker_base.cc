/*
 * Supplies the behaviour shared by the platform's file, item and composite monikers. It keeps an
 * atomic reference count that starts at one and serves every moniker interface from the single
 * IMoniker pointer. IMoniker operations whose answer does not depend on the kind are answered
 * here, while equality and hashing come from each subclass's Equals and HashValue, reached through
 * IsEqual, IsRunning and Hash. A private interface identifier lets AsPlatformMoniker recognise a
 * platform moniker and cast back to MonikerBase. Free helpers compare and hash text without regard
 * to case, read bind options and bind a left moniker to an item container.
 */
#include "platform/activation/moniker_base.h"

#include "tfplatform/com/text.h"

namespace tf::moniker {
namespace {

// Answered only by the platform's own monikers, so that one can tell them
// from monikers implemented elsewhere.
constexpr IID kIidPlatformMoniker = MakeGuid("B1316044-7C21-4230-AE09-2AB27B03AC95");

}  // namespace

STDMETHODIMP MonikerBase::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  // IMoniker derives from IPersistStream, IPersist and IUnknown in one chain, so one cast serves
  // all five identifiers, including the private one that AsPlatformMoniker casts back from.
  if (riid == IID_IUnknown || riid == IID_IPersist || riid == IID_IPersistStream || riid == IID_IMoniker ||
      riid == kIidPlatformMoniker) {
    *ppv = static_cast<IMoniker*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) MonikerBase::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) MonikerBase::Release() {
  const ULONG left = --references_;
  // The destructor is virtual, so deleting through MonikerBase also runs the subclass's
  // destructor.
  if (left == 0) delete this;
  return left;
}

// Any kind other than file or item reports the composite moniker's class.
STDMETHODIMP MonikerBase::GetClassID(CLSID* pClassID) {
  if (pClassID == nullptr) return E_POINTER;
  *pClassID = kind_ == MKSYS_FILEMONIKER   ? CLSID_FileMoniker
              : kind_ == MKSYS_ITEMMONIKER ? CLSID_ItemMoniker
                                           : CLSID_CompositeMoniker;
  return S_OK;
}

// Monikers never change after they are made.
STDMETHODIMP MonikerBase::IsDirty() { return S_FALSE; }
STDMETHODIMP MonikerBase::Load(IStream*) { return E_NOTIMPL; }
STDMETHODIMP MonikerBase::Save(IStream*, BOOL) { return E_NOTIMPL; }
STDMETHODIMP MonikerBase::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

STDMETHODIMP MonikerBase::BindToStorage(IBindCtx*, IMoniker*, REFIID, void** ppvObj) {
  if (ppvObj != nullptr) *ppvObj = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP MonikerBase::Reduce(IBindCtx* pbc, DWORD, IMoniker** ppmkToLeft, IMoniker** ppmkReduced) {
  // Nothing reduces further: the result is this moniker with one added reference, and ppmkToLeft
  // is left untouched.
  if (ppmkReduced == nullptr) return E_POINTER;
  *ppmkReduced = this;
  AddRef();
  return MK_S_REDUCED_TO_SELF;
}

STDMETHODIMP MonikerBase::ComposeWith(IMoniker* pmkRight, BOOL fOnlyIfNotGeneric, IMoniker** ppmkComposite) {
  if (ppmkComposite == nullptr) return E_POINTER;
  *ppmkComposite = nullptr;
  if (pmkRight == nullptr) return E_INVALIDARG;
  // None of the platform's monikers combine with another in a special way.
  if (fOnlyIfNotGeneric) return MK_E_NEEDGENERIC;
  // This moniker becomes the left part of the composite and pmkRight its right part.
  return CreateGenericComposite(this, pmkRight, ppmkComposite);
}

STDMETHODIMP MonikerBase::Enum(BOOL, IEnumMoniker** ppenumMoniker) {
  if (ppenumMoniker == nullptr) return E_POINTER;
  // A simple moniker has no parts to list.
  *ppenumMoniker = nullptr;
  return S_OK;
}

STDMETHODIMP MonikerBase::IsEqual(IMoniker* pmkOtherMoniker) {
  if (pmkOtherMoniker == nullptr) return E_INVALIDARG;
  MonikerBase* other = AsPlatformMoniker(pmkOtherMoniker);
  // A moniker implemented elsewhere is never equal to a platform moniker, and Equals is only
  // reached when both sides have the same kind.
  return other != nullptr && other->kind_ == kind_ && Equals(*other) ? S_OK : S_FALSE;
}

STDMETHODIMP MonikerBase::Hash(DWORD* pdwHash) {
  if (pdwHash == nullptr) return E_POINTER;
  *pdwHash = HashValue();
  return S_OK;
}

// Without a running object table nothing is known to run, except the object
// that the caller says has just started.
STDMETHODIMP MonikerBase::IsRunning(IBindCtx*, IMoniker*, IMoniker* pmkNewlyRunning) {
  return pmkNewlyRunning != nullptr && IsEqual(pmkNewlyRunning) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP MonikerBase::GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME* pFileTime) {
  if (pFileTime == nullptr) return E_POINTER;
  return MK_E_UNAVAILABLE;
}

STDMETHODIMP MonikerBase::Inverse(IMoniker** ppmk) {
  if (ppmk == nullptr) return E_POINTER;
  *ppmk = nullptr;
  return MK_E_NOINVERSE;
}

STDMETHODIMP MonikerBase::CommonPrefixWith(IMoniker*, IMoniker** ppmkPrefix) {
  if (ppmkPrefix != nullptr) *ppmkPrefix = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP MonikerBase::RelativePathTo(IMoniker*, IMoniker** ppmkRelPath) {
  if (ppmkRelPath != nullptr) *ppmkRelPath = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP MonikerBase::IsSystemMoniker(DWORD* pdwMksys) {
  if (pdwMksys == nullptr) return E_POINTER;
  *pdwMksys = kind_;
  return S_OK;
}

MonikerBase* AsPlatformMoniker(IMoniker* moniker) {
  void* own = nullptr;
  if (moniker == nullptr || FAILED(moniker->QueryInterface(kIidPlatformMoniker, &own)) || own == nullptr)
    return nullptr;
  // The private interface hands back the IMoniker pointer, so two casts reach the MonikerBase; the
  // reference added by QueryInterface is dropped at once, leaving the object held only by the
  // caller's moniker.
  auto* base = static_cast<MonikerBase*>(static_cast<IMoniker*>(own));
  base->Release();
  return base;
}

DWORD HashTextNoCase(std::wstring_view text) {
  DWORD hash = 2166136261u;  // FNV-1a
  for (wchar_t c : text) {
    // Characters are upper-cased before mixing, so texts that EqualNoCase calls equal hash alike,
    // for example "Doc" and "DOC".
    hash ^= static_cast<DWORD>(ToUpper(c));
    hash *= 16777619u;
  }
  return hash;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToUpper(a[i]) != ToUpper(b[i])) return false;
  return true;
}

DWORD BindSpeed(IBindCtx* pbc) {
  // cbStruct is set so the context fills a plain BIND_OPTS; with no context, or options that
  // cannot be read, the speed is indefinite.
  BIND_OPTS options{sizeof(BIND_OPTS), 0, STGM_READWRITE, 0};
  if (pbc != nullptr && SUCCEEDED(pbc->GetBindOptions(&options)) && options.dwTickCountDeadline != 0)
    return BINDSPEED_MODERATE;
  return BINDSPEED_INDEFINITE;
}

DWORD BindMode(IBindCtx* pbc) {
  BIND_OPTS options{sizeof(BIND_OPTS), 0, STGM_READWRITE, 0};
  if (pbc == nullptr || FAILED(pbc->GetBindOptions(&options))) return STGM_READWRITE;
  return options.grfMode;
}

HRESULT BindContainer(IBindCtx* pbc, IMoniker* left, ComPtr<IOleItemContainer>& container) {
  // The left moniker is bound with no moniker to its own left, so it must name its object by
  // itself.
  HRESULT hr = left->BindToObject(pbc, nullptr, IID_IOleItemContainer, container.PutVoid());
  if (hr == E_NOINTERFACE) return MK_E_INTERMEDIATEINTERFACENOTSUPPORTED;
  if (FAILED(hr)) return hr;
  if (!container) return E_UNEXPECTED;
  pbc->RegisterObjectBound(container.Get());
  return S_OK;
}

}  // namespace tf::moniker
