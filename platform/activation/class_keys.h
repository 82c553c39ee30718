// The registry's class entries under HKEY_CLASSES_ROOT, as activation and
// file monikers read them.
#pragma once

#include <string>
#include <string_view>

#include "tfplatform/com/guid.h"

namespace tf::activation {

enum class ThreadingModel {
  kSingle,  // the value "Single", a missing value and any unknown value
  kApartment,
  kFree,
  kBoth,
  kNeutral,
};

struct InprocServer {
  std::string path;  // the module's path, as registered
  ThreadingModel threading = ThreadingModel::kSingle;
};

// CLSID\{clsid}\InprocServer32; REGDB_E_CLASSNOTREG when the key or its
// module path is missing.
HRESULT ReadInprocServer(REFCLSID clsid, InprocServer& server);
// <ProgID>\CLSID, following <ProgID>\CurVer when the ProgID names no class
// itself; CO_E_CLASSSTRING when no class is found or the name cannot be a
// ProgID (it holds a key separator "\", say).
HRESULT ReadClassOfProgId(std::string_view prog_id, CLSID& clsid);
// CLSID\{clsid}\ProgID; REGDB_E_CLASSNOTREG when missing.
HRESULT ReadProgIdOfClass(REFCLSID clsid, std::string& prog_id);
// The class registered for a file extension (with its dot, ".ssd"): the key's
// default value is a ProgID, read as ReadClassOfProgId does.
// MK_E_INVALIDEXTENSION when there is none.
HRESULT ReadClassOfExtension(std::string_view extension, CLSID& clsid);

}  // namespace tf::activation
