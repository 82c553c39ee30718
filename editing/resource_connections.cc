/*
 * Reads the Connection column of each row in the Connection table of the cursor's resource into
 * `names`, turning every failure into a status code. The cursor is split first to reach the
 * resource, then the rows are read inside an operation scope that is committed only once the whole
 * table has been walked.
 */
#include "editing/resource_connections.h"

#include <new>

#include "editing/cursor_element.h"
#include "store/connection_record_set.h"
#include "store/table_names.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfserver/status_codes.h"

namespace tfs {

HRESULT ReadConnectionNames(const ElementAccess& access, std::vector<std::string>& names) noexcept {
  names.clear();
  try {
    CursorElement element;
    const HRESULT status = CursorElement::Split(access.cursor, element);
    if (FAILED(status)) return status;
    if (element.Depth() == 0) return E_WRONGLEVEL;
    if (access.database == nullptr) return E_NOTAGFILEOPEN;
    tf::dao::OperationScope scope(access.database);
    CConnectionRecordSet rows(access.database);
    rows.Open("Select * FROM " + store::BracketedTableName(store::ResourceTable::kConnection, element.ResourceId()));
    if (rows.IsEOF()) {
      if (access.failures != nullptr) {
        access.failures->NoteCause("the resource '" + element.ResourceId() + "' has no connections");
      }
      return E_FAIL;
    }
    for (; !rows.IsEOF(); rows.MoveNext()) names.push_back(rows.m_Connection);
    rows.Close();
    scope.Commit();
    return S_OK;
  } catch (const tf::dao::DaoError& error) {
    // Emptied again so that rows read before a failure partway through the table are not handed
    // out.
    names.clear();
    if (access.failures != nullptr) access.failures->NoteCause(error);
    return error.Status();
  } catch (const std::bad_alloc&) {
    names.clear();
    return E_OUTOFMEMORY;
  } catch (...) {
    names.clear();
    return E_FAIL;
  }
}

}  // namespace tfs
