// The tree edits of IUpdate and IUpdate2 at the tree cursor (AddNewBlock,
// AddNewSymbol, Delete), and CreateDatabase, which closes the tag file,
// writes its copies and opens it again.
#include <new>
#include <string>

#include "core/tag_file_deletion.h"
#include "core/tag_file_server.h"
#include "editing/database_copies.h"
#include "editing/tree_mutations.h"
#include "tfplatform/activation/file_path.h"
#include "tfplatform/com/text.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

// Runs `edit`, which turns its text arguments to UTF-8: E_OUTOFMEMORY when
// that fails.
template <typename Edit>
HRESULT WithTexts(Edit&& edit) noexcept {
  try {
    return edit();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace

STDMETHODIMP CTagFileServer2::AddNewBlock(BSTR Name) {
  return failures_.Finish("AddNewBlock",
                          WithTexts([&] { return AddNode(Session(), tree_cursor_.Text(), tf::BstrToUtf8(Name)); }));
}

STDMETHODIMP CTagFileServer2::AddNewSymbol(BSTR Name, BSTR Address, BSTR Connection, AccessConstants Access) {
  return failures_.Finish("AddNewSymbol", WithTexts([&] {
                            LeafColumns leaf;
                            leaf.address = tf::BstrToUtf8(Address);
                            leaf.connection = tf::BstrToUtf8(Connection);
                            leaf.access = Access;
                            return AddLeaf(Session(), tree_cursor_.Text(), tf::BstrToUtf8(Name), leaf);
                          }));
}

STDMETHODIMP CTagFileServer2::Delete(BSTR Name) {
  return failures_.Finish(
      "Delete", WithTexts([&] { return DeleteElement(Session(), tree_cursor_.Text(), tf::BstrToUtf8(Name)); }));
}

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

}  // namespace tfs
