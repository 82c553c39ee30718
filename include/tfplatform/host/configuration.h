// The host's configuration object: binding a distribution configuration file
// (".dcf") by its file type gives an object that answers IHostConfiguration.
#pragma once

#include "tfplatform/com/unknown.h"
#include "tfplatform/com/variant.h"

struct IHostConfiguration : IUnknown {
  // The table named TableName as a variant holding a two-dimensional array
  // whose first dimension runs over the rows and whose second over the
  // columns; each element is a variant holding a text. The caller clears
  // *Table.
  STDMETHOD(GetTable)(LPCOLESTR TableName, VARIANT* Table) = 0;

 protected:
  ~IHostConfiguration() = default;
};
TF_DECLARE_INTERFACE_ID(IHostConfiguration, "7443749B-A675-4823-BE13-353C2C5E122E")

// The class of the configuration object, registered for the extension ".dcf".
inline constexpr CLSID CLSID_DistributionConfiguration = ::tf::MakeGuid("3096B907-CBA4-4DC2-BDB7-B41FFB542B64");
