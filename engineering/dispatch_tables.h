// The dispatch tables of the engineering objects' dual interfaces.
// Identifiers: ITFResources2 Item DISPID_VALUE, _NewEnum DISPID_NEWENUM,
// Count 1, Add 2, GenerateMoniker 3; ITFResource2 1 to 15 in slot order;
// ITFSymbolTable2 and ITFSymbolTable3 _NewEnum DISPID_NEWENUM, then 1 to 7;
// ITFBlocks2 as ITFResources2 without GenerateMoniker; ITFBlock2 1 to 8;
// ITFConnections Add 1, Count 2, Item 3, _NewEnum 4, DefaultConnection 5
// (not the usual default and enumerator identifiers); ITFConnection Default
// 1, Connection 2, Delete 3, Resource 5; ITFInterface2 1 to 7 in slot
// order.
//
// An object a collection's Add makes, a moniker text and a single time stamp
// are the results of their calls; GetSymbol's values come back through its
// by-reference arguments. Add's connection list may be left out (empty), and
// so may the time stamp of UpdateSymbol and of a block's Update (unchanged),
// and the connection and dimensions of the member appends (none). The
// container AddStruct makes and InsertSymbol's Errors are their calls'
// results.
#pragma once

#include "tfplatform/com/dispatch_table.h"
#include "tfserver/block_interface.h"
#include "tfserver/blocks.h"
#include "tfserver/connections.h"
#include "tfserver/engineer.h"
#include "tfserver/resources.h"
#include "tfserver/symbol_table.h"

template <>
const tf::DispatchTable<ITFResources2>& tf::DispatchTableOf<ITFResources2>() noexcept;
template <>
const tf::DispatchTable<ITFResource2>& tf::DispatchTableOf<ITFResource2>() noexcept;
template <>
const tf::DispatchTable<ITFSymbolTable2>& tf::DispatchTableOf<ITFSymbolTable2>() noexcept;
template <>
const tf::DispatchTable<ITFSymbolTable3>& tf::DispatchTableOf<ITFSymbolTable3>() noexcept;
template <>
const tf::DispatchTable<ITFBlocks2>& tf::DispatchTableOf<ITFBlocks2>() noexcept;
template <>
const tf::DispatchTable<ITFBlock2>& tf::DispatchTableOf<ITFBlock2>() noexcept;
template <>
const tf::DispatchTable<ITFInterface2>& tf::DispatchTableOf<ITFInterface2>() noexcept;
template <>
const tf::DispatchTable<ITFConnections>& tf::DispatchTableOf<ITFConnections>() noexcept;
template <>
const tf::DispatchTable<ITFConnection>& tf::DispatchTableOf<ITFConnection>() noexcept;
