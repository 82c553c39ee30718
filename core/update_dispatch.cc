// The dispatch tables of the tree-editing faces IUpdate and IUpdate2.
#include "core/server_dispatch_tables.h"

namespace {

using tf::DispatchDefault;
using tf::DispatchGet;
using tf::DispatchMethod;
using tf::DispatchPut;

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
constexpr tf::DispatchMember<IUpdate> kUpdateMembers[] = {
    DispatchMethod<&IUpdate::GetEntries>("GetEntries", 1).Optional(2).Optional(3, DispatchDefault::Long(0)).Result(),
    DispatchMethod<&IUpdate::ChangePos>("ChangePos", 2).Optional(1),
    DispatchMethod<&IUpdate::GetPos>("GetPos", 3).Optional(1).Result(),
    DispatchGet<&IUpdate::get_Visible>("Visible", 4),
    DispatchPut<&IUpdate::put_Visible>("Visible", 4),
    DispatchGet<&IUpdate::get_Connection>("Connection", 5),
    DispatchPut<&IUpdate::put_Connection>("Connection", 5),
    DispatchMethod<&IUpdate::GetConnections>("GetConnections", 6).Result(),
    DispatchMethod<&IUpdate::CreateDatabase>("CreateDatabase", 7).Boolean(1),
    DispatchMethod<&IUpdate::AddNewBlock>("AddNewBlock", 8),
    DispatchMethod<&IUpdate::AddNewSymbol>("AddNewSymbol", 9),
    DispatchMethod<&IUpdate::Delete>("Delete", 10),
    DispatchGet<&IUpdate::get_AccessRights>("AccessRights", 11),
    DispatchPut<&IUpdate::put_AccessRights>("AccessRights", 11),
    DispatchGet<&IUpdate::get_Address>("Address", 12),
    DispatchPut<&IUpdate::put_Address>("Address", 12),
};

// Keeps DISPIDs 1 to 3 and 6 to 10 at the same numbers as IUpdate. It has no property accessors: 4
// and 5 are GetProperties and PutProperties, and 11 to 13 run the update cycle, so a caller
// binding by number must know which face it holds. Argument indices count from 0: Optional(1) and
// Optional(2) mark the unnamed VARIANT parameters the server methods ignore, and Boolean(1) marks
// CreateDatabase's VARIANT_BOOL.
constexpr tf::DispatchMember<IUpdate2> kUpdate2Members[] = {
    DispatchMethod<&IUpdate2::GetEntries>("GetEntries", 1).Optional(2).Optional(3, DispatchDefault::Long(0)).Result(),
    DispatchMethod<&IUpdate2::ChangePos>("ChangePos", 2).Optional(1),
    DispatchMethod<&IUpdate2::GetPos>("GetPos", 3).Optional(1).Result(),
    DispatchMethod<&IUpdate2::GetProperties>("GetProperties", 4).Optional(1),
    DispatchMethod<&IUpdate2::PutProperties>("PutProperties", 5).Optional(1),
    DispatchMethod<&IUpdate2::GetConnections>("GetConnections", 6).Result(),
    DispatchMethod<&IUpdate2::CreateDatabase>("CreateDatabase", 7).Boolean(1),
    DispatchMethod<&IUpdate2::AddNewBlock>("AddNewBlock", 8),
    DispatchMethod<&IUpdate2::AddNewSymbol>("AddNewSymbol", 9),
    DispatchMethod<&IUpdate2::Delete>("Delete", 10),
    DispatchMethod<&IUpdate2::ClearUpdateFlags>("ClearUpdateFlags", 11),
    DispatchMethod<&IUpdate2::DeleteRelicts>("DeleteRelicts", 12),
    DispatchMethod<&IUpdate2::CreateLookUpTable>("CreateLookUpTable", 13),
};
// NOLINTEND(readability-identifier-naming)

}  // namespace

// A function-local static constexpr table is built at compile time, so no static initialization
// order applies. The reference stays valid for the life of the program.
template <>
const tf::DispatchTable<IUpdate>& tf::DispatchTableOf<IUpdate>() noexcept {
  static constexpr DispatchTable<IUpdate> kTable(kUpdateMembers);
  return kTable;
}

// The same for IUpdate2, over its own member list.
template <>
const tf::DispatchTable<IUpdate2>& tf::DispatchTableOf<IUpdate2>() noexcept {
  static constexpr DispatchTable<IUpdate2> kTable(kUpdate2Members);
  return kTable;
}
