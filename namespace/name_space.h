// NameSpace: the INSInfo2 face of a server object, the runtime name space of
// its tag file: name resolution, browsing and item attributes. It keeps the
// name-space position (against which relative names resolve) and the last
// browse filter, and reads everything else from the session.
#pragma once

#include <string>

#include "session/tag_file_session.h"
#include "tfplatform/host/ns_browse.h"

namespace tfs {

class NameSpace {
 public:
  // `session` outlives this object (both belong to one server object).
  explicit NameSpace(TagFileSession& session) noexcept : session_(session) {}
  NameSpace(const NameSpace&) = delete;
  NameSpace& operator=(const NameSpace&) = delete;

  // The INSInfo2 operations, each as the interface states it.
  HRESULT LookupVar(VARIANT ElementNames, VARIANT ID, LONG FullName, VARIANT* Servers, VARIANT* RuntimeNames,
                    VARIANT* Errors);
  HRESULT GetRuntimeName(VARIANT ElementNames, VARIANT ID, LONG FullName, VARIANT* RuntimeNames, VARIANT* Errors);
  HRESULT GetElementName(VARIANT RuntimeNames, VARIANT* ElementNames, LONG Reserved, VARIANT* Errors);
  HRESULT GetDescription(BSTR ElementName, VARIANT ID, LONG FullName, VARIANT AttributeIDs, VARIANT* Attributes,
                         VARIANT* Errors);
  HRESULT QueryAttributeIDs(BSTR ElementName, VARIANT ID, LONG FullName, VARIANT* AttributeIDs, VARIANT* VarTypes,
                            VARIANT* Texts);
  HRESULT GetNSEntries(BSTR Filter, LONG Ordering, VARIANT SpecType, LONG AttributeID, INSEntries** pBrowseObject);
  HRESULT ChangePos(BSTR ElementName, VARIANT ID, LONG Direction) noexcept;
  HRESULT GetPos(BSTR ElementName, VARIANT ID, BSTR* FullPath) noexcept;

  // The name-space position: elements joined by "/", empty at the root.
  std::string& Position() noexcept { return position_; }

 private:
  TagFileSession& session_;
  std::string position_;
  std::string filter_;
};

}  // namespace tfs
