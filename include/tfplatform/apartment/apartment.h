// Apartments: a thread calls CoInitialize or CoInitializeEx before it uses
// the component runtime and CoUninitialize as often when it is done.
//
// A thread is in at most one apartment at a time: single-threaded (one
// apartment per thread) or the process's multithreaded apartment. The first
// thread of the process that enters a single-threaded apartment is the main
// single-threaded apartment; classes registered with the threading model
// "Single" are created only on that thread. When that thread leaves its
// apartment for the last time, the next thread to enter a single-threaded
// apartment becomes the main one.
#pragma once

#include "tfplatform/com/status.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
enum COINIT : DWORD {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
};

extern "C" {
// The same as CoInitializeEx(reserved, COINIT_APARTMENTTHREADED).
HRESULT CoInitialize(void* reserved);
// S_OK when the thread enters an apartment, S_FALSE when it is already in one
// of the same kind (the call is counted all the same), RPC_E_CHANGED_MODE when
// it is in one of the other kind (not counted), E_INVALIDARG for unknown flags.
HRESULT CoInitializeEx(void* reserved, DWORD coinit);
// Undoes one successful CoInitialize(Ex); the last one takes the thread out of
// its apartment. Without a matching call it does nothing.
void CoUninitialize();
}
// NOLINTEND(readability-identifier-naming)

namespace tf::apartment {

enum class Kind { kNone, kSingleThreaded, kMultiThreaded };

// The apartment of the calling thread.
Kind Current();
// Whether the calling thread is the process's main single-threaded apartment.
bool IsMainSingleThreaded();

}  // namespace tf::apartment

TFPLATFORM_EXPORTS_END
