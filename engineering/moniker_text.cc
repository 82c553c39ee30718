/*
 * Builds a resource's moniker text: a usable DCOM address gives the remote form, otherwise the
 * instance name gives the local form.
 */
#include "engineering/moniker_text.h"

namespace tfs {

std::string MonikerText(std::string_view dcom_address, std::string_view instance_name) {
  if (!dcom_address.empty() && dcom_address != "<locale>") {
    std::string text = "@HOST:";
    text.append(dcom_address).append("!@Running:").append(instance_name).append("!variables");
    return text;
  }
  if (!instance_name.empty()) return std::string("@").append(instance_name);
  return {};
}

}  // namespace tfs
