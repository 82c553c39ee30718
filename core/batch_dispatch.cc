// The dispatch table of ITFBatch.
#include "core/server_dispatch_tables.h"

namespace {

using tf::DispatchGet;
using tf::DispatchMethod;

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
constexpr tf::DispatchMember<ITFBatch> kBatchMembers[] = {
    DispatchMethod<&ITFBatch::Begin>("Begin", DISPID_TFBATCHBEGIN),
    DispatchMethod<&ITFBatch::Commit>("Commit", DISPID_TFBATCHCOMMIT),
    DispatchMethod<&ITFBatch::Abandon>("Abandon", DISPID_TFBATCHABANDON),
    DispatchGet<&ITFBatch::get_Active>("Active", DISPID_TFBATCHACTIVE).Boolean(0),
};
// NOLINTEND(readability-identifier-naming)

}  // namespace

// Each call returns the same table: the function-local static is constexpr, so it is built at
// compile time from kBatchMembers and needs no first-call initialization or guard.
template <>
const tf::DispatchTable<ITFBatch>& tf::DispatchTableOf<ITFBatch>() noexcept {
  static constexpr DispatchTable<ITFBatch> kTable(kBatchMembers);
  return kTable;
}
