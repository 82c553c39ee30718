// CoGetClassObject and CoCreateInstance: classes registered in code first,
// then in-process servers registered in the registry.
#include "tfplatform/activation/activation.h"

#include "platform/activation/class_keys.h"
#include "platform/activation/loaded_modules.h"
#include "platform/activation/registered_classes.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/no_throw.h"

namespace tf::activation {
namespace {

HRESULT GetClassObject(REFCLSID rclsid, DWORD dwClsContext, REFIID riid, void** ppv) {
  if (apartment::Current() == apartment::Kind::kNone) return CO_E_NOTINITIALIZED;
  if (ComPtr<IUnknown> object; FindRegisteredClassObject(rclsid, dwClsContext, object))
    return object->QueryInterface(riid, ppv);
  if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  InprocServer server;
  if (HRESULT hr = ReadInprocServer(rclsid, server); FAILED(hr)) return hr;
  // The objects of a "Single" class assume that one thread, the main
  // apartment's, runs all of the class's code.
  const bool single = server.threading == ThreadingModel::kSingle;
  if (single && !apartment::IsMainSingleThreaded()) return RPC_E_WRONG_THREAD;
  return GetClassObjectFromModule(server.path, single, rclsid, riid, ppv);
}

}  // namespace
}  // namespace tf::activation

// Remote activation is not offered: pServerInfo is not used.
extern "C" HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, COSERVERINFO*, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_INVALIDARG;
  *ppv = nullptr;
  const HRESULT hr = tf::NoThrow([&] { return tf::activation::GetClassObject(rclsid, dwClsContext, riid, ppv); });
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

extern "C" HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  tf::ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, factory.PutVoid());
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}
