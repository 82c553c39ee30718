// The dispatch tables of the engineering objects' dual interfaces.
#include "engineering/dispatch_tables.h"

namespace {

using tf::DispatchDefault;
using tf::DispatchGet;
using tf::DispatchMethod;
using tf::DispatchPut;

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
constexpr tf::DispatchMember<ITFResources2> kResourcesMembers[] = {
    DispatchMethod<&ITFResources2::_NewEnum>("_NewEnum", DISPID_NEWENUM).Result(),
    DispatchGet<&ITFResources2::get_Item>("Item", DISPID_VALUE),
    DispatchGet<&ITFResources2::get_Count>("Count", 1),
    DispatchMethod<&ITFResources2::Add>("Add", 2).Optional(4, DispatchDefault::Empty()).Result(),
    DispatchMethod<&ITFResources2::GenerateMoniker>("GenerateMoniker", 3).Result(),
};

// Each get and put pair shares one identifier, so dispatch clients see it as a single read-write
// property. Name, Blocks, SymbolTable, Engineer, Connections and SymbolTable3 have only a get and
// are therefore read-only. Delete is the only method, and it has no result.
constexpr tf::DispatchMember<ITFResource2> kResourceMembers[] = {
    DispatchGet<&ITFResource2::get_Name>("Name", 1),
    DispatchGet<&ITFResource2::get_VextPath>("VextPath", 2),
    DispatchPut<&ITFResource2::put_VextPath>("VextPath", 2),
    DispatchGet<&ITFResource2::get_DCOMAddress>("DCOMAddress", 3),
    DispatchPut<&ITFResource2::put_DCOMAddress>("DCOMAddress", 3),
    DispatchGet<&ITFResource2::get_TimeStamp>("TimeStamp", 4),
    DispatchPut<&ITFResource2::put_TimeStamp>("TimeStamp", 4),
    DispatchGet<&ITFResource2::get_Blocks>("Blocks", 5),
    DispatchGet<&ITFResource2::get_SymbolTable>("SymbolTable", 6),
    DispatchGet<&ITFResource2::get_Engineer>("Engineer", 7),
    DispatchMethod<&ITFResource2::Delete>("Delete", 8),
    DispatchGet<&ITFResource2::get_InstanceName>("InstanceName", 9),
    DispatchPut<&ITFResource2::put_InstanceName>("InstanceName", 9),
    DispatchGet<&ITFResource2::get_Moniker>("Moniker", 10),
    DispatchPut<&ITFResource2::put_Moniker>("Moniker", 10),
    DispatchGet<&ITFResource2::get_Version>("Version", 11),
    DispatchPut<&ITFResource2::put_Version>("Version", 11),
    DispatchGet<&ITFResource2::get_Default>("Default", 12),
    DispatchPut<&ITFResource2::put_Default>("Default", 12),
    DispatchGet<&ITFResource2::get_DirtyFlag>("DirtyFlag", 13),
    DispatchPut<&ITFResource2::put_DirtyFlag>("DirtyFlag", 13),
    DispatchGet<&ITFResource2::get_Connections>("Connections", 14),
    DispatchGet<&ITFResource2::get_SymbolTable3>("SymbolTable3", 15),
};

// Of the two UpdateSymbol entries, only this one carries the in-pointer and optional marks.
constexpr tf::DispatchMember<ITFSymbolTable2> kSymbolTable2Members[] = {
    DispatchMethod<&ITFSymbolTable2::_NewEnum>("_NewEnum", DISPID_NEWENUM).Result(),
    DispatchGet<&ITFSymbolTable2::get_Resource>("Resource", 1),
    DispatchMethod<&ITFSymbolTable2::AddSymbol>("AddSymbol", 2),
    DispatchMethod<&ITFSymbolTable2::UpdateSymbol>("UpdateSymbol", 3).InPointer(4).Optional(4),
    DispatchMethod<&ITFSymbolTable2::GetSymbol>("GetSymbol", 4),
    DispatchMethod<&ITFSymbolTable2::DeleteSymbol>("DeleteSymbol", 5),
    DispatchMethod<&ITFSymbolTable2::GetTimeStamp>("GetTimeStamp", 6).Result(),
    DispatchMethod<&ITFSymbolTable2::DeleteRelicts>("DeleteRelicts", 7),
};

// Same names and identifiers as kSymbolTable2Members, so a client's identifiers stay valid on
// either version; the two tables differ only in UpdateSymbol's marks.
constexpr tf::DispatchMember<ITFSymbolTable3> kSymbolTable3Members[] = {
    DispatchMethod<&ITFSymbolTable3::_NewEnum>("_NewEnum", DISPID_NEWENUM).Result(),
    DispatchGet<&ITFSymbolTable3::get_Resource>("Resource", 1),
    DispatchMethod<&ITFSymbolTable3::AddSymbol>("AddSymbol", 2),
    DispatchMethod<&ITFSymbolTable3::UpdateSymbol>("UpdateSymbol", 3),
    DispatchMethod<&ITFSymbolTable3::GetSymbol>("GetSymbol", 4),
    DispatchMethod<&ITFSymbolTable3::DeleteSymbol>("DeleteSymbol", 5),
    DispatchMethod<&ITFSymbolTable3::GetTimeStamp>("GetTimeStamp", 6).Result(),
    DispatchMethod<&ITFSymbolTable3::DeleteRelicts>("DeleteRelicts", 7),
};

// Add marks no optional argument here, unlike the resources table; the new block is the call's
// result.
constexpr tf::DispatchMember<ITFBlocks2> kBlocksMembers[] = {
    DispatchMethod<&ITFBlocks2::_NewEnum>("_NewEnum", DISPID_NEWENUM).Result(),
    DispatchGet<&ITFBlocks2::get_Item>("Item", DISPID_VALUE),
    DispatchGet<&ITFBlocks2::get_Count>("Count", 1),
    DispatchMethod<&ITFBlocks2::Add>("Add", 2).Result(),
};

// TimeStamp, TagName and Size are read-write. BlockType, Interface and Resource are read-only.
// Update's marked argument is the time stamp that may be left out.
constexpr tf::DispatchMember<ITFBlock2> kBlockMembers[] = {
    DispatchGet<&ITFBlock2::get_BlockType>("BlockType", 1),
    DispatchGet<&ITFBlock2::get_TimeStamp>("TimeStamp", 2),
    DispatchPut<&ITFBlock2::put_TimeStamp>("TimeStamp", 2),
    DispatchGet<&ITFBlock2::get_TagName>("TagName", 3),
    DispatchPut<&ITFBlock2::put_TagName>("TagName", 3),
    DispatchGet<&ITFBlock2::get_Size>("Size", 4),
    DispatchPut<&ITFBlock2::put_Size>("Size", 4),
    DispatchGet<&ITFBlock2::get_Interface>("Interface", 5),
    DispatchGet<&ITFBlock2::get_Resource>("Resource", 6),
    DispatchMethod<&ITFBlock2::Delete>("Delete", 7),
    DispatchMethod<&ITFBlock2::Update>("Update", 8).InPointer(0).Optional(0),
};

// Only AddStruct and InsertSymbol return their outcome as the call's result. AddTerminal and
// AddBlock mark optional arguments but give no result.
constexpr tf::DispatchMember<ITFInterface2> kInterfaceMembers[] = {
    DispatchGet<&ITFInterface2::get_Block>("Block", 1),
    DispatchGet<&ITFInterface2::get_Parent>("Parent", 2),
    DispatchGet<&ITFInterface2::get_TimeStamp>("TimeStamp", 3),
    DispatchPut<&ITFInterface2::put_TimeStamp>("TimeStamp", 3),
    DispatchMethod<&ITFInterface2::AddTerminal>("AddTerminal", 4).Optional(5).Optional(6),
    DispatchMethod<&ITFInterface2::AddBlock>("AddBlock", 5).Optional(5),
    DispatchMethod<&ITFInterface2::AddStruct>("AddStruct", 6).Optional(6).Result(),
    DispatchMethod<&ITFInterface2::InsertSymbol>("InsertSymbol", 7).Result(),
};

// Identifiers follow declaration order, 1 to 5. Count, Item and DefaultConnection are read-only
// properties, while Add and _NewEnum return their object as the call's result.
constexpr tf::DispatchMember<ITFConnections> kConnectionsMembers[] = {
    DispatchMethod<&ITFConnections::Add>("Add", 1).Result(),
    DispatchGet<&ITFConnections::get_Count>("Count", 2),
    DispatchGet<&ITFConnections::get_Item>("Item", 3),
    DispatchMethod<&ITFConnections::_NewEnum>("_NewEnum", 4).Result(),
    DispatchGet<&ITFConnections::get_DefaultConnection>("DefaultConnection", 5),
};

// Identifier 4 is not used, and Resource is 5. Default is the only writable property.
constexpr tf::DispatchMember<ITFConnection> kConnectionMembers[] = {
    DispatchGet<&ITFConnection::get_Default>("Default", 1),
    DispatchPut<&ITFConnection::put_Default>("Default", 1),
    DispatchGet<&ITFConnection::get_Connection>("Connection", 2),
    DispatchMethod<&ITFConnection::Delete>("Delete", 3),
    DispatchGet<&ITFConnection::get_Resource>("Resource", 5),
};
// NOLINTEND(readability-identifier-naming)

}  // namespace

// Each specialization wraps its member array in a function-local static constexpr table. The table
// is built at compile time, so start-up order cannot affect it, and the returned reference stays
// valid for the whole program.
template <>
const tf::DispatchTable<ITFResources2>& tf::DispatchTableOf<ITFResources2>() noexcept {
  static constexpr DispatchTable<ITFResources2> kTable(kResourcesMembers);
  return kTable;
}

// The table is built from kResourceMembers, so an entry added there reaches dispatch clients
// without a change in this function.
template <>
const tf::DispatchTable<ITFResource2>& tf::DispatchTableOf<ITFResource2>() noexcept {
  static constexpr DispatchTable<ITFResource2> kTable(kResourceMembers);
  return kTable;
}

// Built from kSymbolTable2Members, the table with the optional UpdateSymbol argument.
template <>
const tf::DispatchTable<ITFSymbolTable2>& tf::DispatchTableOf<ITFSymbolTable2>() noexcept {
  static constexpr DispatchTable<ITFSymbolTable2> kTable(kSymbolTable2Members);
  return kTable;
}

// Built from kSymbolTable3Members, whose UpdateSymbol marks no argument.
template <>
const tf::DispatchTable<ITFSymbolTable3>& tf::DispatchTableOf<ITFSymbolTable3>() noexcept {
  static constexpr DispatchTable<ITFSymbolTable3> kTable(kSymbolTable3Members);
  return kTable;
}

// Built from kBlocksMembers, which shares the resources collection's identifiers for _NewEnum,
// Item, Count and Add.
template <>
const tf::DispatchTable<ITFBlocks2>& tf::DispatchTableOf<ITFBlocks2>() noexcept {
  static constexpr DispatchTable<ITFBlocks2> kTable(kBlocksMembers);
  return kTable;
}

// Built from kBlockMembers; a block's dispatch clients get exactly the eleven entries listed
// there.
template <>
const tf::DispatchTable<ITFBlock2>& tf::DispatchTableOf<ITFBlock2>() noexcept {
  static constexpr DispatchTable<ITFBlock2> kTable(kBlockMembers);
  return kTable;
}

// Built from kInterfaceMembers, which includes the member appends and InsertSymbol.
template <>
const tf::DispatchTable<ITFInterface2>& tf::DispatchTableOf<ITFInterface2>() noexcept {
  static constexpr DispatchTable<ITFInterface2> kTable(kInterfaceMembers);
  return kTable;
}

// Built from kConnectionsMembers, whose identifiers run 1 to 5 instead of the standard ones.
template <>
const tf::DispatchTable<ITFConnections>& tf::DispatchTableOf<ITFConnections>() noexcept {
  static constexpr DispatchTable<ITFConnections> kTable(kConnectionsMembers);
  return kTable;
}

// Built from kConnectionMembers, which leaves identifier 4 unused.
template <>
const tf::DispatchTable<ITFConnection>& tf::DispatchTableOf<ITFConnection>() noexcept {
  static constexpr DispatchTable<ITFConnection> kTable(kConnectionMembers);
  return kTable;
}
