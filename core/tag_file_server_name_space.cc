// INSInfo2 on the server object: each operation is the name space's.
#include "core/not_provided.h"
#include "core/tag_file_server.h"

namespace tfs {

// Like every name-space operation in this file, it hands its arguments unchanged to name_space_
// and passes the result through failures_.Finish under the operation's name, so the session's
// failure record reflects the latest call.
STDMETHODIMP CTagFileServer2::LookupVar(VARIANT ElementNames, VARIANT ID, LONG FullName, VARIANT* Servers,
                                        VARIANT* RuntimeNames, VARIANT* Errors) {
  return failures_.Finish("LookupVar",
                          name_space_.LookupVar(ElementNames, ID, FullName, Servers, RuntimeNames, Errors));
}

STDMETHODIMP CTagFileServer2::GetRuntimeName(VARIANT ElementNames, VARIANT ID, LONG FullName, VARIANT* RuntimeNames,
                                             VARIANT* Errors) {
  return failures_.Finish("GetRuntimeName",
                          name_space_.GetRuntimeName(ElementNames, ID, FullName, RuntimeNames, Errors));
}

// Reserved goes to the name space as given; this layer does not check it.
STDMETHODIMP CTagFileServer2::GetElementName(VARIANT RuntimeNames, VARIANT* ElementNames, LONG Reserved,
                                             VARIANT* Errors) {
  return failures_.Finish("GetElementName", name_space_.GetElementName(RuntimeNames, ElementNames, Reserved, Errors));
}

STDMETHODIMP CTagFileServer2::GetDescription(BSTR ElementName, VARIANT ID, LONG FullName, VARIANT AttributeIDs,
                                             VARIANT* Attributes, VARIANT* Errors) {
  return failures_.Finish("GetDescription",
                          name_space_.GetDescription(ElementName, ID, FullName, AttributeIDs, Attributes, Errors));
}

STDMETHODIMP CTagFileServer2::QueryAttributeIDs(BSTR ElementName, VARIANT ID, LONG FullName, VARIANT* AttributeIDs,
                                                VARIANT* VarTypes, VARIANT* Texts) {
  return failures_.Finish("QueryAttributeIDs",
                          name_space_.QueryAttributeIDs(ElementName, ID, FullName, AttributeIDs, VarTypes, Texts));
}

STDMETHODIMP CTagFileServer2::GetNSEntries(BSTR Filter, LONG Ordering, VARIANT SpecType, LONG AttributeID,
                                           INSEntries** pBrowseObject) {
  return failures_.Finish("GetNSEntries",
                          name_space_.GetNSEntries(Filter, Ordering, SpecType, AttributeID, pBrowseObject));
}

// Reached through NsInfoFace::ChangePos, which keeps INSInfo2's ChangePos apart from the tree
// cursor's; the failure record still names it "ChangePos", the name INSInfo2 callers use.
HRESULT CTagFileServer2::NsChangePos(BSTR ElementName, VARIANT ID, LONG Direction) noexcept {
  return failures_.Finish("ChangePos", name_space_.ChangePos(ElementName, ID, Direction));
}

// The name-space counterpart of TreeGetPos, reached through NsInfoFace::GetPos and recorded as
// "GetPos".
HRESULT CTagFileServer2::NsGetPos(BSTR ElementName, VARIANT ID, BSTR* FullPath) noexcept {
  return failures_.Finish("GetPos", name_space_.GetPos(ElementName, ID, FullPath));
}

// Data-change advice is not offered: every argument is ignored, nothing is written through the
// cookie pointer, and NotProvided()'s result is recorded like any other outcome.
STDMETHODIMP CTagFileServer2::AdviseDataChange(LONG, IUnknown*, IDispatch*, DWORD*) {
  return failures_.Finish("AdviseDataChange", NotProvided());
}
// No cookie is looked up; the answer is the same as AdviseDataChange's.
STDMETHODIMP CTagFileServer2::UnadviseDataChange(DWORD) {
  return failures_.Finish("UnadviseDataChange", NotProvided());
}

}  // namespace tfs
