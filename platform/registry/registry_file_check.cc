// CheckRegistryFile: the registry file's state for a person's message.
#include "registry_store.h"
#include "tfplatform/registry/registry_file.h"

namespace tf {

RegistryFileReport CheckRegistryFile() {
  RegistryFileReport report;
  report.path = registry::RegistryPath();
  registry::Snapshot snapshot;
  registry::ParseFailure failure;
  report.readStatus = registry::ReadRegistry(snapshot, &failure);
  if (report.readStatus == ERROR_BADDB) {
    report.line = failure.line;
    report.problem = std::move(failure.problem);
  }
  report.writeStatus = registry::ProbeRegistryWrite();
  return report;
}

}  // namespace tf
