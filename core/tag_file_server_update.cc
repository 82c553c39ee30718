// IUpdate and IUpdate2 on the server object: the update cycle is the name
// space's; the tree cursor, the element properties and the tree mutations
// are not provided.
#include "core/not_provided.h"
#include "core/tag_file_deletion.h"
#include "core/tag_file_server.h"
#include "editing/database_copies.h"
#include "namespace/create_lookup_table.h"
#include "namespace/update_cycle.h"
#include "tfplatform/activation/file_path.h"
#include "tfplatform/com/text.h"
#include "tfserver/status_codes.h"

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
STDMETHODIMP CTagFileServer2::CreateDatabase(BSTR DatabaseName, VARIANT_BOOL Size) {
  const HRESULT result = CopyTagFile(DatabaseName, Size != VARIANT_FALSE);
  // A cause number is a success code that tells a failure.
  if (result > 0) return failures_.FinishFailed("CreateDatabase", result);
  return failures_.Finish("CreateDatabase", result);
}

HRESULT CTagFileServer2::CopyTagFile(BSTR database_name, bool full_copy) noexcept {
  if (database_ == nullptr) {
    failures_.NoteCause("no tag file is open in this server object");
    return E_NOTAGFILEOPEN;
  }
  // A compaction never takes a batch halfway, and closing would drop it.
  if (batch_.IsOpen()) {
    failures_.NoteCause("a batch is open: commit or abandon it first");
    return E_CREATEDATABASEFAILED;
  }
  std::string name;
  std::string open_file;
  try {
    name = tf::BstrToUtf8(database_name);
    if (!tf::FindExistingFile(given_tag_file_path_, open_file)) open_file = given_tag_file_path_;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  CloseTagFile();
  std::string cause;
  const HRESULT result = WriteDatabaseCopies(open_file, name, full_copy, DeleteTagFile, cause);
  // The copies' result stands whatever the reopening gives.
  (void)OpenDatabase();
  if (result != S_OK) failures_.NoteCause(cause);
  return result;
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
