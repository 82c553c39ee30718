// IUpdate and IUpdate2 on the server object: the update cycle is the name
// space's; the tree cursor, the element properties and the tree mutations
// are not provided.
#include "core/not_provided.h"
#include "core/tag_file_server.h"
#include "namespace/create_lookup_table.h"
#include "namespace/update_cycle.h"

namespace tfs {

STDMETHODIMP CTagFileServer2::ClearUpdateFlags() {
  return failures_.Finish("ClearUpdateFlags", update_cycle::ClearUpdateFlags(Session()));
}
STDMETHODIMP CTagFileServer2::DeleteRelicts(BSTR sResource) {
  return failures_.Finish("DeleteRelicts", update_cycle::DeleteRelicts(Session(), sResource));
}
STDMETHODIMP CTagFileServer2::CreateLookUpTable() {
  return failures_.Finish("CreateLookUpTable", tfs::CreateLookUpTable(Session()));
}

STDMETHODIMP CTagFileServer2::GetEntries(BSTR, LONG, VARIANT, LONG, INSEntries** pBrowseObject) {
  return failures_.Finish("GetEntries", NotProvided(pBrowseObject));
}
HRESULT CTagFileServer2::TreeChangePos(BSTR, VARIANT, LONG) noexcept {
  return failures_.Finish("ChangePos", NotProvided());
}
HRESULT CTagFileServer2::TreeGetPos(BSTR, VARIANT, BSTR* FullPath) noexcept {
  return failures_.Finish("GetPos", NotProvided(FullPath));
}
STDMETHODIMP CTagFileServer2::get_Visible(VisibleConstants*) { return failures_.Finish("get_Visible", NotProvided()); }
STDMETHODIMP CTagFileServer2::put_Visible(VisibleConstants) { return failures_.Finish("put_Visible", NotProvided()); }
STDMETHODIMP CTagFileServer2::get_Connection(BSTR* pVal) {
  return failures_.Finish("get_Connection", NotProvided(pVal));
}
STDMETHODIMP CTagFileServer2::put_Connection(BSTR) { return failures_.Finish("put_Connection", NotProvided()); }
STDMETHODIMP CTagFileServer2::GetConnections(VARIANT*) { return failures_.Finish("GetConnections", NotProvided()); }
STDMETHODIMP CTagFileServer2::CreateDatabase(BSTR, VARIANT_BOOL) {
  return failures_.Finish("CreateDatabase", NotProvided());
}
STDMETHODIMP CTagFileServer2::AddNewBlock(BSTR) { return failures_.Finish("AddNewBlock", NotProvided()); }
STDMETHODIMP CTagFileServer2::AddNewSymbol(BSTR, BSTR, BSTR, AccessConstants) {
  return failures_.Finish("AddNewSymbol", NotProvided());
}
STDMETHODIMP CTagFileServer2::Delete(BSTR) { return failures_.Finish("Delete", NotProvided()); }
STDMETHODIMP CTagFileServer2::get_AccessRights(AccessConstants*) {
  return failures_.Finish("get_AccessRights", NotProvided());
}
STDMETHODIMP CTagFileServer2::put_AccessRights(AccessConstants) {
  return failures_.Finish("put_AccessRights", NotProvided());
}
STDMETHODIMP CTagFileServer2::get_Address(BSTR* pVal) { return failures_.Finish("get_Address", NotProvided(pVal)); }
STDMETHODIMP CTagFileServer2::put_Address(BSTR) { return failures_.Finish("put_Address", NotProvided()); }
STDMETHODIMP CTagFileServer2::GetProperties(BSTR, VARIANT, LONG, VARIANT, VARIANT*, VARIANT*) {
  return failures_.Finish("GetProperties", NotProvided());
}
STDMETHODIMP CTagFileServer2::PutProperties(BSTR, VARIANT, LONG, VARIANT, VARIANT, VARIANT*) {
  return failures_.Finish("PutProperties", NotProvided());
}

}  // namespace tfs
