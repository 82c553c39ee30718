// The host's configuration object: binding a distribution configuration file
// (".dcf") by its file type gives an object that answers IHostConfiguration.
//
// The class lives in the module tfhostconfig.so, which registers itself
// (DllRegisterServer) under HKEY_CLASSES_ROOT:
//   .dcf                                      @ = "TessaroNet.DistributionConfiguration"
//   TessaroNet.DistributionConfiguration      CLSID, CurVer = "...Configuration.1"
//   TessaroNet.DistributionConfiguration.1    CLSID
//   CLSID\{3096B907-...}                      ProgID, VersionIndependentProgID,
//                                             InprocServer32 = the module's path,
//                                             ThreadingModel "Single"
// The object also answers IPersistFile: Load reads the file (its text format
// is in the README, "Distribution configuration file").
#pragma once

#include "tfplatform/com/status.h"
#include "tfplatform/com/unknown.h"
#include "tfplatform/com/variant.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
struct IHostConfiguration : IUnknown {
  // The table named TableName as a variant holding a two-dimensional array
  // whose first dimension runs over the rows and whose second over the
  // columns; each element is a variant holding a text. The caller clears
  // *Table.
  //
  // Table names compare without regard to ASCII case. Both dimensions start
  // at 0; a table without rows is an array of 0 rows and 0 columns.
  // Fails with E_POINTER for a null argument (*Table is then untouched when
  // Table is null, else empty), E_UNEXPECTED before a file is loaded,
  // E_INVALIDARG for a table the file does not hold, E_OUTOFMEMORY.
  STDMETHOD(GetTable)(LPCOLESTR TableName, VARIANT* Table) = 0;

 protected:
  ~IHostConfiguration() = default;
};
TF_DECLARE_INTERFACE_ID(IHostConfiguration, "7443749B-A675-4823-BE13-353C2C5E122E")

// The class of the configuration object, registered for the extension ".dcf".
inline constexpr CLSID CLSID_DistributionConfiguration = ::tf::MakeGuid("3096B907-CBA4-4DC2-BDB7-B41FFB542B64");
inline constexpr const char kDistributionConfigurationProgId[] = "TessaroNet.DistributionConfiguration";
inline constexpr const char kDistributionConfigurationProgIdVersioned[] = "TessaroNet.DistributionConfiguration.1";
inline constexpr const char kDistributionConfigurationExtension[] = ".dcf";

// What IPersistFile::Load of the configuration object answers besides S_OK:
// a file that does not parse (the object keeps what it held before).
constexpr HRESULT HOSTCONFIG_E_SYNTAX = TF_HR(0x8007000D);  // as ERROR_INVALID_DATA
// A file that does not exist: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); one
// that may not be read (or is a folder): E_ACCESSDENIED; any other read
// failure: E_FAIL.
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
