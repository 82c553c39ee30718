// The moniker text of a resource, built from its control engine's DCOM
// address and instance name.
#pragma once

#include <string>
#include <string_view>

namespace tfs {

// "@HOST:<address>!@Running:<instance>!variables" when the address is not
// empty and is not exactly "<locale>" (compared case-sensitively: "<LOCALE>"
// is an address like any other); else "@<instance>" when the instance name
// is not empty; else the empty text.
std::string MonikerText(std::string_view dcom_address, std::string_view instance_name);

}  // namespace tfs
