// The dispatch tables of ITFEngineer2, IControlEngine and ITFLastFailure.
#include "core/server_dispatch_tables.h"

namespace {

using tf::DispatchGet;
using tf::DispatchMethod;
using tf::DispatchPut;

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
constexpr tf::DispatchMember<ITFEngineer2> kEngineerMembers[] = {
    DispatchGet<&ITFEngineer2::get_TagFile>("TagFile", 1),     DispatchPut<&ITFEngineer2::put_TagFile>("TagFile", 1),
    DispatchGet<&ITFEngineer2::get_Resources>("Resources", 2), DispatchMethod<&ITFEngineer2::Open>("Open", 3),
    DispatchMethod<&ITFEngineer2::Create>("Create", 4),        DispatchMethod<&ITFEngineer2::Close>("Close", 5),
};

// IControlEngine's four methods use the literal identifiers 1 to 4, in the order the header lists
// for this interface.
constexpr tf::DispatchMember<IControlEngine> kControlEngineMembers[] = {
    DispatchMethod<&IControlEngine::AddControlEngine>("AddControlEngine", 1),
    DispatchMethod<&IControlEngine::EditControlEngine>("EditControlEngine", 2),
    DispatchMethod<&IControlEngine::DeleteControlEngine>("DeleteControlEngine", 3),
    DispatchMethod<&IControlEngine::SetAsDefaultControlEngine>("SetAsDefaultControlEngine", 4),
};

// The one read-only property; LastFailureFace resolves the same name to the same identifier in its
// own GetIDsOfNames and Invoke.
constexpr tf::DispatchMember<ITFLastFailure> kLastFailureMembers[] = {
    DispatchGet<&ITFLastFailure::get_LastFailureText>("LastFailureText", DISPID_TFLASTFAILURETEXT),
};
// NOLINTEND(readability-identifier-naming)

}  // namespace

// kEngineerMembers lists TagFile twice, as a get and a put under one name and identifier 1, so
// both accessors share a dispatch identifier; the other members run 2 to 5.
template <>
const tf::DispatchTable<ITFEngineer2>& tf::DispatchTableOf<ITFEngineer2>() noexcept {
  static constexpr DispatchTable<ITFEngineer2> kTable(kEngineerMembers);
  return kTable;
}

template <>
const tf::DispatchTable<IControlEngine>& tf::DispatchTableOf<IControlEngine>() noexcept {
  static constexpr DispatchTable<IControlEngine> kTable(kControlEngineMembers);
  return kTable;
}

// Like the other specializations, a static constexpr table built from its member array, so the
// returned reference stays valid for the whole program.
template <>
const tf::DispatchTable<ITFLastFailure>& tf::DispatchTableOf<ITFLastFailure>() noexcept {
  static constexpr DispatchTable<ITFLastFailure> kTable(kLastFailureMembers);
  return kTable;
}
