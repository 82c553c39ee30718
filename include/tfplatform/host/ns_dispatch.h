// The dispatch tables of the host's name-space interfaces. INSInfo2's
// members carry the identifiers 1 to 10 in slot order; the ID and SpecType
// arguments, which are not read, may be left out, and so may the Reserved
// ones (0) and AdviseDataChange's callbacks. INSEntries answers Count (1),
// Item (DISPID_VALUE) and _NewEnum (DISPID_NEWENUM) late-bound.
#pragma once

#include "tfplatform/com/dispatch_table.h"
#include "tfplatform/exports.h"
#include "tfplatform/host/ns_browse.h"
#include "tfplatform/host/ns_info.h"

TFPLATFORM_EXPORTS_BEGIN

template <>
const tf::DispatchTable<INSInfo2>& tf::DispatchTableOf<INSInfo2>() noexcept;
template <>
const tf::DispatchTable<INSEntries>& tf::DispatchTableOf<INSEntries>() noexcept;

TFPLATFORM_EXPORTS_END
