// IUpdate2's update cycle on the server object: ClearUpdateFlags,
// DeleteRelicts and CreateLookUpTable. Each returns S_OK in every case, also
// without an open tag file (then it does nothing); a failure inside is not
// reported.
#include <string>

#include "core/tag_file_server.h"
#include "namespace/create_lookup_table.h"
#include "namespace/update_cycle.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/operation_scope.h"

STDMETHODIMP CTagFileServer2::ClearUpdateFlags() {
  tf::dao::Database* database = Database();
  if (database == nullptr) return S_OK;
  try {
    tf::dao::OperationScope scope(database);
    update_cycle::ClearUpdateFlags(*database);
  } catch (...) {
    // Nothing to report.
  }
  return S_OK;
}

STDMETHODIMP CTagFileServer2::DeleteRelicts(BSTR sResource) {
  tf::dao::Database* database = Database();
  if (database == nullptr) return S_OK;
  try {
    const std::string resource = tf::BstrToUtf8(sResource);
    tf::dao::OperationScope scope(database);
    update_cycle::DeleteRelicts(*database, resource);
  } catch (...) {
    // Nothing to report.
  }
  return S_OK;
}

STDMETHODIMP CTagFileServer2::CreateLookUpTable() { return ::CreateLookUpTable(*this); }
