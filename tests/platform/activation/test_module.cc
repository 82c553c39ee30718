// A small in-process module for the activation tests (see test_module.h).
#include "tests/platform/activation/test_module.h"

#include <atomic>
#include <new>
#include <string>

#include "tfplatform/activation/activation.h"

namespace {

// DllCanUnloadNow reads both counters: live objects of either kind, and LockServer calls net of
// unlocks.
std::atomic<int> g_live_objects{0};
std::atomic<int> g_locks{0};

// Reference counting for the module's objects, each counted as live.
template <typename Derived>
class Counted {
 public:
  // Every object of the module is counted live from construction until its destructor runs.
  Counted() { ++g_live_objects; }
  ~Counted() { --g_live_objects; }
  ULONG AddRefImpl() { return ++references_; }
  ULONG ReleaseImpl() {
    const ULONG left = --references_;
    // Deletes through the derived type so the right destructor runs, and ~Counted then lowers the
    // live count.
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 private:
  std::atomic<ULONG> references_{1};
};

class Document;

class Item final : public ITestItem, public Counted<Item> {
 public:
  Item(Document* document, std::wstring name);
  ~Item();

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITestItem) {
      *ppv = static_cast<ITestItem*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

  STDMETHODIMP GetPath(BSTR* path) override;
  STDMETHODIMP GetItem(BSTR* item) override {
    *item = SysAllocString(name_.c_str());
    return S_OK;
  }

 private:
  Document* document_;  // held: an item keeps its document alive
  std::wstring name_;
};

class Document final : public IPersistFile, public IOleItemContainer, public Counted<Document> {
 public:
  const std::wstring& Path() const { return path_; }

  // Name parsing and the container interfaces all resolve to the IOleItemContainer base and the
  // file interfaces to IPersistFile; both bases share one reference count.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPersist || riid == IID_IPersistFile) {
      *ppv = static_cast<IPersistFile*>(this);
    } else if (riid == IID_IParseDisplayName || riid == IID_IOleContainer || riid == IID_IOleItemContainer) {
      *ppv = static_cast<IOleItemContainer*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
  STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

  STDMETHODIMP GetClassID(CLSID* clsid) override {
    *clsid = kClsidTestDocument;
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  // The access mode is ignored; only the path is kept, for items to report.
  STDMETHODIMP Load(LPCOLESTR file, DWORD) override {
    if (file == nullptr) return E_POINTER;
    path_ = file;
    return S_OK;
  }
  STDMETHODIMP Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

  // One item name after any leading "!".
  STDMETHODIMP ParseDisplayName(IBindCtx*, LPOLESTR name, ULONG* eaten, IMoniker** out) override {
    *out = nullptr;
    // For "!Names!More", start skips to 1, end finds the next "!" at 6, the item is "Names" and 6
    // characters are eaten; for "!" alone start and end are both 1, which is a syntax error.
    std::wstring_view text(name);
    std::size_t start = 0;
    while (start < text.size() && text[start] == L'!') ++start;
    std::size_t end = text.find(L'!', start);
    if (end == std::wstring_view::npos) end = text.size();
    if (end == start) return MK_E_SYNTAX;
    const std::wstring item(text.substr(start, end - start));
    HRESULT hr = CreateItemMoniker(L"!", item.c_str(), out);
    if (SUCCEEDED(hr)) *eaten = static_cast<ULONG>(end);
    return hr;
  }
  STDMETHODIMP EnumObjects(DWORD, IEnumUnknown** list) override {
    *list = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP LockContainer(BOOL) override { return S_OK; }
  // Every item name but kMissingItem gets a new Item, which holds a reference to this document.
  STDMETHODIMP GetObject(LPOLESTR item, DWORD, IBindCtx*, REFIID riid, void** ppv) override {
    *ppv = nullptr;
    if (std::wstring_view(item) == kMissingItem) return MK_E_NOOBJECT;
    auto* object = new (std::nothrow) Item(this, item);
    if (object == nullptr) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
  STDMETHODIMP GetObjectStorage(LPOLESTR, IBindCtx*, REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOTIMPL;
  }
  // Every item is reported as running.
  STDMETHODIMP IsRunning(LPOLESTR) override { return S_OK; }

 private:
  std::wstring path_;
};

Item::Item(Document* document, std::wstring name) : document_(document), name_(std::move(name)) {
  // AddRef goes through one base because two bases declare it; both reach the same counter.
  static_cast<IPersistFile*>(document_)->AddRef();
}
Item::~Item() { static_cast<IPersistFile*>(document_)->Release(); }

STDMETHODIMP Item::GetPath(BSTR* path) {
  *path = SysAllocString(document_->Path().c_str());
  return S_OK;
}

// The class object lives as long as the module and is not counted.
class Factory final : public IClassFactory {
 public:
  // No reference is taken, since the static factory keeps fixed counts.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed values, so the static class object is never freed.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  // As with the items, the creation reference is dropped after QueryInterface, so the caller holds
  // the document's only reference on success.
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* document = new (std::nothrow) Document;
    if (document == nullptr) return E_OUTOFMEMORY;
    HRESULT hr = document->QueryInterface(riid, ppv);
    document->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    // TRUE adds a lock and FALSE removes one; the module stays loaded while the count is nonzero.
    g_locks += lock ? 1 : -1;
    return S_OK;
  }
};

Factory g_factory;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // Both class identifiers are served by the one factory, so either makes the same Document.
  if (clsid != kClsidTestDocument && clsid != kClsidTestFreeDocument) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  // Unloading is allowed only with no live objects and no locks.
  return g_live_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}
