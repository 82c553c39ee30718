#include "core/server_waits.h"

#include <atomic>
#include <thread>

#include "tfplatform/dao/engine.h"

namespace tfs {

namespace {

std::atomic<ServerWaitHook> g_wait_hook{nullptr};

}  // namespace

void ServerWait(std::chrono::milliseconds duration) noexcept {
  if (ServerWaitHook hook = g_wait_hook.load()) {
    hook(duration);
    return;
  }
  std::this_thread::sleep_for(duration);
}

ServerWaitHook SetServerWaitHook(ServerWaitHook hook) noexcept { return g_wait_hook.exchange(hook); }

void ShutdownEngineAndWait() noexcept {
  try {
    tf::dao::Engine::Instance().Shutdown();
  } catch (...) {
    // A workspace that fails to close stays as it is; the module goes on.
  }
  ServerWait(kEngineShutdownWait);
}

}  // namespace tfs
