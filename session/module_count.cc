/*
 * Keeps the module's live-object count in one atomic integer that ModuleObjectToken raises and
 * lowers and any thread may read.
 */
#include "session/module_count.h"

#include <atomic>

namespace tfs {

namespace {

std::atomic<std::int32_t> g_module_objects{0};

}  // namespace

void ModuleObjectCreated() noexcept { g_module_objects.fetch_add(1, std::memory_order_relaxed); }

void ModuleObjectDestroyed() noexcept { g_module_objects.fetch_sub(1, std::memory_order_acq_rel); }

std::int32_t ModuleObjectCount() noexcept { return g_module_objects.load(std::memory_order_acquire); }

}  // namespace tfs
