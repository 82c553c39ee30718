// The registry file: reading it (through a cache that is never stale) and
// changing it (under the lock file, written atomically).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/registry/registry_format.h"
#include "platform/registry/registry_tree.h"

namespace tf::registry {

// The registry as the file held it at one moment; never changes.
struct Snapshot {
  std::shared_ptr<const Tree> tree;
  FILETIME modified{};  // the file's last change; zero when there is no file
};

// TFSERVER_REGISTRY when set and not empty, else /etc/tfserver/registry.
std::string RegistryPath();

// The registry as the file holds it now. A missing or empty file is an empty
// registry. ERROR_BADDB when the file does not parse (then `failure`, when
// given, says where and why), ERROR_ACCESS_DENIED when it cannot be read for
// its permissions, ERROR_CANTREAD for any other failure.
LONG ReadRegistry(Snapshot& out, ParseFailure* failure = nullptr);

// What UpdateRegistry would meet on its way to replacing the file, looked at
// without writing anything: ERROR_ACCESS_DENIED when the file has no write
// permission or its folder cannot be written, ERROR_CANTWRITE when neither the
// folder nor its parent exists, else ERROR_SUCCESS.
LONG ProbeRegistryWrite();

// Carries out one change: under the exclusive lock on "<file>.lock", reads the
// file as it stands, runs `change` on a copy of its tree and, when that
// succeeds and sets `changed`, replaces the file by a new one (written beside
// it, synced, renamed over it). So concurrent writers in any process apply
// their changes one after the other and lose none.
//
// Fails without running `change` when the file cannot be read or does not
// parse (never overwriting it), and with ERROR_ACCESS_DENIED when it has no
// write permission. The folder is made when missing, if its parent exists
// (else ERROR_CANTWRITE).
using Change = std::function<LONG(Tree& tree, bool& changed)>;
LONG UpdateRegistry(const Change& change);

}  // namespace tf::registry
