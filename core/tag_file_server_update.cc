// IUpdate and IUpdate2 on the server object: the update cycle is the name
// space's; the tree cursor, the element properties and the tree mutations
// are not provided.
#include "core/not_provided.h"
#include "core/tag_file_server.h"
#include "namespace/create_lookup_table.h"
#include "namespace/update_cycle.h"

namespace tfs {

STDMETHODIMP CTagFileServer2::ClearUpdateFlags() { return update_cycle::ClearUpdateFlags(Session()); }
STDMETHODIMP CTagFileServer2::DeleteRelicts(BSTR sResource) {
  return update_cycle::DeleteRelicts(Session(), sResource);
}
STDMETHODIMP CTagFileServer2::CreateLookUpTable() { return tfs::CreateLookUpTable(Session()); }

STDMETHODIMP CTagFileServer2::GetEntries(BSTR, LONG, VARIANT, LONG, INSEntries** pBrowseObject) {
  return NotProvided(pBrowseObject);
}
HRESULT CTagFileServer2::TreeChangePos(BSTR, VARIANT, LONG) noexcept { return NotProvided(); }
HRESULT CTagFileServer2::TreeGetPos(BSTR, VARIANT, BSTR* FullPath) noexcept { return NotProvided(FullPath); }
STDMETHODIMP CTagFileServer2::get_Visible(VisibleConstants*) { return NotProvided(); }
STDMETHODIMP CTagFileServer2::put_Visible(VisibleConstants) { return NotProvided(); }
STDMETHODIMP CTagFileServer2::get_Connection(BSTR* pVal) { return NotProvided(pVal); }
STDMETHODIMP CTagFileServer2::put_Connection(BSTR) { return NotProvided(); }
STDMETHODIMP CTagFileServer2::GetConnections(VARIANT*) { return NotProvided(); }
STDMETHODIMP CTagFileServer2::CreateDatabase(BSTR, VARIANT_BOOL) { return NotProvided(); }
STDMETHODIMP CTagFileServer2::AddNewBlock(BSTR) { return NotProvided(); }
STDMETHODIMP CTagFileServer2::AddNewSymbol(BSTR, BSTR, BSTR, AccessConstants) { return NotProvided(); }
STDMETHODIMP CTagFileServer2::Delete(BSTR) { return NotProvided(); }
STDMETHODIMP CTagFileServer2::get_AccessRights(AccessConstants*) { return NotProvided(); }
STDMETHODIMP CTagFileServer2::put_AccessRights(AccessConstants) { return NotProvided(); }
STDMETHODIMP CTagFileServer2::get_Address(BSTR* pVal) { return NotProvided(pVal); }
STDMETHODIMP CTagFileServer2::put_Address(BSTR) { return NotProvided(); }
STDMETHODIMP CTagFileServer2::GetProperties(BSTR, VARIANT, LONG, VARIANT, VARIANT*, VARIANT*) { return NotProvided(); }
STDMETHODIMP CTagFileServer2::PutProperties(BSTR, VARIANT, LONG, VARIANT, VARIANT, VARIANT*) { return NotProvided(); }

}  // namespace tfs
