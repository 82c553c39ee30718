#include "tfplatform/apartment/apartment.h"

#include <mutex>
#include <optional>
#include <thread>

namespace tf::apartment {
namespace {

std::mutex g_mutex;
// The thread of the main single-threaded apartment, while it is in it.
std::optional<std::thread::id> g_main_thread;

// The calling thread's apartment: its kind and how many successful
// CoInitialize(Ex) calls are not yet undone.
struct ThreadApartment {
  Kind kind = Kind::kNone;
  unsigned count = 0;

  // A thread that ends inside its apartment leaves it, so that the main
  // apartment is never held by a thread identifier that may be reused.
  ~ThreadApartment() {
    if (count != 0) Leave();
  }

  void Leave() {
    if (kind == Kind::kSingleThreaded) {
      std::lock_guard lock(g_mutex);
      if (g_main_thread == std::this_thread::get_id()) g_main_thread.reset();
    }
    kind = Kind::kNone;
    count = 0;
  }
};

thread_local ThreadApartment t_apartment;

}  // namespace

Kind Current() { return t_apartment.kind; }

bool IsMainSingleThreaded() {
  if (t_apartment.kind != Kind::kSingleThreaded) return false;
  std::lock_guard lock(g_mutex);
  return g_main_thread == std::this_thread::get_id();
}

}  // namespace tf::apartment

using tf::apartment::Kind;

extern "C" HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

extern "C" HRESULT CoInitializeEx(void*, DWORD coinit) {
  constexpr DWORD kKnown = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;
  if ((coinit & ~kKnown) != 0) return E_INVALIDARG;
  const Kind kind = (coinit & COINIT_APARTMENTTHREADED) != 0 ? Kind::kSingleThreaded : Kind::kMultiThreaded;
  auto& apartment = tf::apartment::t_apartment;
  if (apartment.count != 0) {
    if (apartment.kind != kind) return RPC_E_CHANGED_MODE;
    ++apartment.count;
    return S_FALSE;
  }
  apartment.kind = kind;
  apartment.count = 1;
  if (kind == Kind::kSingleThreaded) {
    std::lock_guard lock(tf::apartment::g_mutex);
    if (!tf::apartment::g_main_thread) tf::apartment::g_main_thread = std::this_thread::get_id();
  }
  return S_OK;
}

extern "C" void CoUninitialize() {
  auto& apartment = tf::apartment::t_apartment;
  if (apartment.count == 0) return;
  if (--apartment.count == 0) apartment.Leave();
}
