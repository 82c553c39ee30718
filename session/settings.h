// The settings a server object reads once, while it is constructed: the trace
// switch and the distribution table, which tells the server of the runtime
// names that begin with each prefix.
//
// Registry, under HKEY_LOCAL_MACHINE, every value read as text into a buffer
// of 255 bytes (a value that does not fit counts as missing):
//   SOFTWARE\KALVERO\TESSARO_NET\GENERAL         "INSInfoTrace": tracing is on
//       when the text's first character is "1" ("1", "10", "1 yes")
//   SOFTWARE\KALVERO\TESSARO_NET\GENERAL\PATHS   "OPC_BinPath": the OPC
//       server's program folder, holding distrconfig.dcf; only when it is
//       missing, "ORVEN_Path": the product folder, holding
//       opc2/bin/distrconfig.dcf
// A folder is used as it stands and joined to the file's name with "/".
//
// The distribution configuration is bound as a file moniker (the class
// registered for ".dcf", see tfplatform/host/configuration.h) for
// IHostConfiguration, and its table "IVAR2" read: rows in the first
// dimension, column 0 the prefix, column 1 the server name.
//
// Nothing here reports a failure: a setting that cannot be read leaves its
// part empty (tracing off, no distribution rows).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct IHostConfiguration;

namespace tfs {

// Row k: runtime names that begin with prefixes[k] are served by servers[k].
// An element of the table that cannot be read adds nothing to its list, so
// the lists may differ in length; rows past the shorter list are no rows.
struct DistributionTable {
  std::vector<std::string> prefixes;  // UTF-8
  std::vector<std::string> servers;   // UTF-8

  std::size_t RowCount() const { return prefixes.size() < servers.size() ? prefixes.size() : servers.size(); }
  bool empty() const { return prefixes.empty() && servers.empty(); }
};

struct Settings {
  bool trace_on = false;
  DistributionTable distribution;
};

// Reads the whole of the settings. Needs the calling thread to be in an
// apartment that may create the configuration class (else the table stays
// empty). Never throws.
Settings ReadSettings() noexcept;

// The steps of ReadSettings, each on its own. None throws.
bool ReadTraceSwitch() noexcept;
// The path of the distribution configuration, or none when neither folder
// value reads (or the PATHS key does not open).
std::optional<std::string> ReadDistributionConfigurationPath() noexcept;
// Binds `path` and reads its table "IVAR2"; empty when either fails.
DistributionTable LoadDistributionTable(const std::string& path) noexcept;
// Reads the table "IVAR2" of a bound configuration object.
DistributionTable ReadDistributionTable(IHostConfiguration* configuration) noexcept;

}  // namespace tfs
