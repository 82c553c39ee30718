#include "hosting/server_class_object.h"

#include <cstdint>

#include "core/tag_file_server.h"
#include "session/module_count.h"

namespace tfs {

namespace {

class ServerClassFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppvObject = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  // A class object lives as long as the module; its count only answers.
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override { return references_ > 1 ? --references_ : 1; }

  STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
    return CTagFileServer2::CreateInstance(pUnkOuter, riid, ppvObject);
  }

  // Locks are counted apart as well, so that an unlock without its lock can
  // never take away the count of a live object and let the module go under it.
  STDMETHODIMP LockServer(BOOL fLock) override {
    if (fLock) {
      ++locks_;
      ModuleObjectCreated();
    } else if (locks_ > 0) {
      --locks_;
      ModuleObjectDestroyed();
    }
    return S_OK;
  }

 private:
  ULONG references_ = 1;
  // Class objects are called on the main apartment's thread only.
  std::int32_t locks_ = 0;
};

}  // namespace

IClassFactory* ServerClassObject() noexcept {
  static ServerClassFactory factory;
  return &factory;
}

}  // namespace tfs
