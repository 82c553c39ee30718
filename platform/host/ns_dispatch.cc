// The dispatch tables of INSInfo2 and INSEntries.
#include "tfplatform/host/ns_dispatch.h"

namespace {

using tf::DispatchDefault;
using tf::DispatchGet;
using tf::DispatchMethod;

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
constexpr tf::DispatchMember<INSInfo2> kNsInfoMembers[] = {
    DispatchMethod<&INSInfo2::GetNSEntries>("GetNSEntries", 1)
        .Optional(2)
        .Optional(3, DispatchDefault::Long(0))
        .Result(),
    DispatchMethod<&INSInfo2::ChangePos>("ChangePos", 2).Optional(1),
    DispatchMethod<&INSInfo2::GetPos>("GetPos", 3).Optional(1).Result(),
    DispatchMethod<&INSInfo2::LookupVar>("LookupVar", 4).Optional(1),
    DispatchMethod<&INSInfo2::GetDescription>("GetDescription", 5).Optional(1),
    DispatchMethod<&INSInfo2::QueryAttributeIDs>("QueryAttributeIDs", 6).Optional(1),
    DispatchMethod<&INSInfo2::GetRuntimeName>("GetRuntimeName", 7).Optional(1),
    DispatchMethod<&INSInfo2::GetElementName>("GetElementName", 8).Optional(2, DispatchDefault::Long(0)),
    DispatchMethod<&INSInfo2::AdviseDataChange>("AdviseDataChange", 9)
        .Optional(0, DispatchDefault::Long(0))
        .Optional(1)
        .Optional(2)
        .Result(),
    DispatchMethod<&INSInfo2::UnadviseDataChange>("UnadviseDataChange", 10),
};

// Count is read through DISPID 1. Item uses DISPID_VALUE, the default member, so a caller can
// index the collection directly. _NewEnum uses DISPID_NEWENUM, the identifier through which
// automation clients enumerate a collection.
constexpr tf::DispatchMember<INSEntries> kNsEntriesMembers[] = {
    DispatchGet<&INSEntries::get_Count>("Count", 1),
    DispatchGet<&INSEntries::get_Item>("Item", DISPID_VALUE),
    DispatchMethod<&INSEntries::_NewEnum>("_NewEnum", DISPID_NEWENUM).Result(),
};
// NOLINTEND(readability-identifier-naming)

}  // namespace

// Specialises the table lookup for INSInfo2. The table is a function-local static constexpr, so it
// exists before the first call, and the returned reference stays valid for the life of the
// program.
template <>
const tf::DispatchTable<INSInfo2>& tf::DispatchTableOf<INSInfo2>() noexcept {
  static constexpr DispatchTable<INSInfo2> kTable(kNsInfoMembers);
  return kTable;
}

// Does the same for INSEntries, built from its own member list.
template <>
const tf::DispatchTable<INSEntries>& tf::DispatchTableOf<INSEntries>() noexcept {
  static constexpr DispatchTable<INSEntries> kTable(kNsEntriesMembers);
  return kTable;
}
