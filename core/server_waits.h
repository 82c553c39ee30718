// The pauses of the server core and the shutdown of the engine access layer
// that the last server object (and DllCanUnloadNow) performs.
//
// The pauses are part of the module's behaviour toward its hosts: after the
// engine is shut down the thread waits 250 ms before the module may be
// unloaded, and closing a tag file waits 100 ms before its cursors go. Tests
// replace the pause with a hook so that they neither sleep nor time anything.
#pragma once

#include <chrono>

namespace tfs {

inline constexpr std::chrono::milliseconds kEngineShutdownWait{250};
inline constexpr std::chrono::milliseconds kCloseWait{100};

// Pauses the calling thread for `duration`, or calls the hook instead.
void ServerWait(std::chrono::milliseconds duration) noexcept;

using ServerWaitHook = void (*)(std::chrono::milliseconds duration);
// Replaces the pause by `hook` (null restores sleeping); returns the hook
// that was set. Set it while no server object is at work.
ServerWaitHook SetServerWaitHook(ServerWaitHook hook) noexcept;

// Shuts the engine access layer down (every workspace still open is closed,
// with its databases and record sets; the engine starts afresh on its next
// use), then waits kEngineShutdownWait.
void ShutdownEngineAndWait() noexcept;

}  // namespace tfs
