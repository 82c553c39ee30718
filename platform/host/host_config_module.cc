/*
 * Holds the module's single static class object and the two counters that decide DllCanUnloadNow:
 * live HostConfiguration objects, counted through ModuleObjectCreated and ModuleObjectDestroyed
 * from that class's constructor and destructor, and pending LockServer(TRUE) calls.
 * DllGetClassObject hands out the static factory only for CLSID_DistributionConfiguration, and
 * CreateInstance then builds a new object and queries it for the requested interface.
 */
#include "platform/host/host_config_module.h"

#include <atomic>
#include <new>

#include "platform/host/host_configuration.h"
#include "tfplatform/activation/class_factory.h"

namespace tf::host {
namespace {

std::atomic<long> g_live_objects{0};
std::atomic<long> g_server_locks{0};

// The one class object of the module: static, so its references keep nothing
// alive; LockServer keeps the module loaded.
class ConfigurationClassFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppvObject = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  // AddRef and Release return fixed counts and never delete, because the factory is a static
  // object that lasts as long as the module.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) HostConfiguration();
    if (object == nullptr) return E_OUTOFMEMORY;
    // The new object starts with one reference, and a successful QueryInterface adds a second.
    // Release drops the first, so a failed query brings the count to 0, the object deletes itself,
    // and *ppvObject stays null.
    const HRESULT hr = object->QueryInterface(riid, ppvObject);
    object->Release();
    return hr;
  }

  STDMETHODIMP LockServer(BOOL fLock) override {
    // An unlock without a matching lock is ignored, so the count never goes below 0.
    if (fLock)
      ++g_server_locks;
    else if (g_server_locks > 0)
      --g_server_locks;
    return S_OK;
  }
};

ConfigurationClassFactory g_class_factory;

}  // namespace

void ModuleObjectCreated() { ++g_live_objects; }
void ModuleObjectDestroyed() { --g_live_objects; }

}  // namespace tf::host

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (rclsid != CLSID_DistributionConfiguration) return CLASS_E_CLASSNOTAVAILABLE;
  return tf::host::g_class_factory.QueryInterface(riid, ppv);
}

HRESULT DllCanUnloadNow() { return tf::host::g_live_objects == 0 && tf::host::g_server_locks == 0 ? S_OK : S_FALSE; }
