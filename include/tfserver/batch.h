// ITFBatch: many calls on a server object's tag file as one transaction. A
// face of the server object (QueryInterface for IID_ITFBatch); a host that
// never asks for it sees every call commit on its own, as always.
//
//   Begin, then any calls of the server object and of the engineering
//   objects under it, then Commit (all of them land) or Abandon (none does).
//
// Until Commit, other connections and processes see nothing of the batch; a
// process killed inside it leaves the file as the last commit left it. A call
// of the batch that fails ordinarily (a duplicate key) keeps the batch open;
// a storage failure (disk full, I/O error) rolls the whole batch back at
// once, and every later call of the batch that reaches the database fails
// with it, as Commit does. Close, an Open, Create and the object's release
// with a batch open abandon it. Failures are described by ITFLastFailure.
#pragma once

#include "tfplatform/com/dispatch.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
struct ITFBatch : IDispatch {
  // Opens a batch and takes the tag file's write lock, waiting for another
  // writer as every write does. E_NOTAGFILEOPEN without an open tag file,
  // E_UNEXPECTED when a batch is open, E_DATABASEERROR when the lock cannot
  // be taken (another writer holds it past the wait, the file is read-only).
  STDMETHOD(Begin)() = 0;
  // Commits the batch; the batch is over either way. E_UNEXPECTED without a
  // batch; E_DATABASEERROR when the commit fails or a storage failure rolled
  // the batch back before: then nothing of the batch is in the file.
  STDMETHOD(Commit)() = 0;
  // Rolls the batch back: the file holds what it held before Begin. S_FALSE
  // when no batch is open (nothing to undo, as after a failed Commit).
  STDMETHOD(Abandon)() = 0;
  // Whether a batch is open. E_POINTER for a null pVal.
  STDMETHOD(get_Active)(VARIANT_BOOL* pVal) = 0;

 protected:
  ~ITFBatch() = default;
};
TF_DECLARE_INTERFACE_ID(ITFBatch, "EE2965C8-33C9-417D-BB20-AA298280BD76")

// The dispatch identifiers, as GetIDsOfNames answers them.
constexpr DISPID DISPID_TFBATCHBEGIN = 1;
constexpr DISPID DISPID_TFBATCHCOMMIT = 2;
constexpr DISPID DISPID_TFBATCHABANDON = 3;
constexpr DISPID DISPID_TFBATCHACTIVE = 4;
// NOLINTEND(readability-identifier-naming)
