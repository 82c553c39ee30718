// A minimal host: enters an apartment, loads the tag-file server module,
// makes a server object through the module's class object and asks it for the
// name-space interface.
//
// Usage: tfhost [MODULE]   (MODULE: the path of ovtagsrv.so)
#include <dlfcn.h>

#include <cstdio>

#include "tfplatform/activation/activation.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/com/guid.h"
#include "tfserver/tfserver.h"

#ifndef TFHOST_SERVER_MODULE
#define TFHOST_SERVER_MODULE "ovtagsrv.so"
#endif

namespace {

int Fail(const char* what, HRESULT status) {
  std::fprintf(stderr, "tfhost: %s failed (0x%08X)\n", what, static_cast<unsigned>(status));
  return 1;
}

int UseServer(const char* module_path) {
  void* module = ::dlopen(module_path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "tfhost: cannot load %s: %s\n", module_path, ::dlerror());
    return 1;
  }
  auto get_class_object = reinterpret_cast<LPFNGETCLASSOBJECT>(::dlsym(module, "DllGetClassObject"));
  if (get_class_object == nullptr) {
    std::fprintf(stderr, "tfhost: %s exports no DllGetClassObject\n", module_path);
    return 1;
  }
  IClassFactory* factory = nullptr;
  HRESULT status = get_class_object(CLSID_TagFileServer, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(status)) return Fail("DllGetClassObject", status);
  INSInfo2* server = nullptr;
  status = factory->CreateInstance(nullptr, IID_INSInfo2, reinterpret_cast<void**>(&server));
  factory->Release();
  if (FAILED(status)) return Fail("CreateInstance", status);
  std::printf("server object %s from %s\n", tf::GuidToString(CLSID_TagFileServer).c_str(), module_path);
  server->Release();
  // The module stays loaded: the process ends here.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const HRESULT status = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(status)) return Fail("CoInitializeEx", status);
  const int result = UseServer(argc > 1 ? argv[1] : TFHOST_SERVER_MODULE);
  CoUninitialize();
  return result;
}
