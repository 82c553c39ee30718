// CheckRegistryFile: the registry file's state for a person's message.
#include "platform/registry/registry_store.h"
#include "tfplatform/registry/registry_file.h"

namespace tf {

RegistryFileReport CheckRegistryFile() {
  RegistryFileReport report;
  report.path = registry::RegistryPath();
  registry::Snapshot snapshot;
  registry::ParseFailure failure;
  report.read_status = registry::ReadRegistry(snapshot, &failure);
  // Line and problem are taken only when ReadRegistry answers ERROR_BADDB; for any other status
  // they stay empty. The write probe runs whatever the read answered.
  if (report.read_status == ERROR_BADDB) {
    report.line = failure.line;
    report.problem = std::move(failure.problem);
  }
  report.write_status = registry::ProbeRegistryWrite();
  return report;
}

}  // namespace tf
