// The table of class objects registered in code: one per process, shared by
// every apartment, guarded by a lock. References are released outside the
// lock, since a release may run any code.
#include "platform/activation/registered_classes.h"

#include <mutex>
#include <vector>

#include "tfplatform/activation/activation.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/com/no_throw.h"

namespace tf::activation {
namespace {

struct Registration {
  DWORD cookie;
  CLSID clsid;
  DWORD context;
  DWORD flags;
  ComPtr<IUnknown> object;
};

struct Table {
  std::mutex mutex;
  DWORD next_cookie = 1;
  std::vector<Registration> entries;  // in the order of registration
};

Table& TheTable() {
  // Never destroyed: a module may revoke its class objects from its own
  // static destructors, after this file's would have run.
  static Table* table = new Table;
  return *table;
}

}  // namespace

bool FindRegisteredClassObject(REFCLSID clsid, DWORD dwClsContext, ComPtr<IUnknown>& object) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  for (auto it = table.entries.begin(); it != table.entries.end(); ++it) {
    if (it->clsid != clsid || (it->context & dwClsContext) == 0) continue;
    object = it->object;
    // A single-use registration serves one request, then is hidden; its
    // cookie stays valid for CoRevokeClassObject.
    if ((it->flags & (REGCLS_MULTIPLEUSE | REGCLS_MULTI_SEPARATE)) == 0) it->context = 0;
    return true;
  }
  return false;
}

}  // namespace tf::activation

extern "C" HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags,
                                         DWORD* lpdwRegister) {
  if (lpdwRegister == nullptr || pUnk == nullptr) return E_INVALIDARG;
  *lpdwRegister = 0;
  if (tf::apartment::Current() == tf::apartment::Kind::kNone) return CO_E_NOTINITIALIZED;
  return tf::NoThrow([&] {
    auto& table = tf::activation::TheTable();
    tf::ComPtr<IUnknown> object(pUnk);
    std::lock_guard lock(table.mutex);
    const DWORD cookie = table.next_cookie++;
    if (table.next_cookie == 0) table.next_cookie = 1;  // 0 is never a cookie
    table.entries.push_back({cookie, rclsid, dwClsContext, flags, std::move(object)});
    *lpdwRegister = cookie;
    return S_OK;
  });
}

extern "C" HRESULT CoRevokeClassObject(DWORD dwRegister) {
  auto& table = tf::activation::TheTable();
  tf::ComPtr<IUnknown> released;  // destroyed after the lock
  std::lock_guard lock(table.mutex);
  for (auto it = table.entries.begin(); it != table.entries.end(); ++it) {
    if (it->cookie != dwRegister) continue;
    released = std::move(it->object);
    table.entries.erase(it);
    return S_OK;
  }
  return CO_E_OBJNOTREG;
}
