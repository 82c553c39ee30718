// The dispatch tables of the server object's own dual interfaces (INSInfo2's
// is the host's). Identifiers: ITFEngineer2 1 to 5 in slot order (TagFile,
// Resources, Open, Create, Close), IControlEngine 1 to 4, IUpdate 1 to 12
// and IUpdate2 1 to 13 as the tree-editing faces define them, ITFLastFailure
// DISPID_TFLASTFAILURETEXT, ITFBatch 1 to 4 in slot order (Begin, Commit,
// Abandon, Active). ID and SpecType, which are not read, may be left
// out; a browse object, a full path and the connections list are the
// results of their calls.
#pragma once

#include "tfplatform/com/dispatch_table.h"
#include "tfserver/batch.h"
#include "tfserver/engineer.h"
#include "tfserver/failure_text.h"
#include "tfserver/resources.h"
#include "tfserver/update.h"

template <>
const tf::DispatchTable<ITFEngineer2>& tf::DispatchTableOf<ITFEngineer2>() noexcept;
template <>
const tf::DispatchTable<IControlEngine>& tf::DispatchTableOf<IControlEngine>() noexcept;
template <>
const tf::DispatchTable<IUpdate>& tf::DispatchTableOf<IUpdate>() noexcept;
template <>
const tf::DispatchTable<IUpdate2>& tf::DispatchTableOf<IUpdate2>() noexcept;
template <>
const tf::DispatchTable<ITFBatch>& tf::DispatchTableOf<ITFBatch>() noexcept;
template <>
const tf::DispatchTable<ITFLastFailure>& tf::DispatchTableOf<ITFLastFailure>() noexcept;
