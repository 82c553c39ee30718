/*
 * Splits element paths at any of the separator characters and rejects empty pieces.
 */
#include "store/element_name.h"

namespace tfs {

bool SplitElementName(std::string_view path, std::vector<std::string>& elements, std::string_view separators) {
  elements.clear();
  std::string_view rest = path;
  for (std::size_t at = rest.find_first_of(separators); at != std::string_view::npos;
       at = rest.find_first_of(separators)) {
    // A separator at the front of the rest means the path began with one or held two in a row.
    if (at == 0) return false;
    elements.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + 1);
  }
  // Empty here when the path was empty or ended in a separator.
  if (rest.empty()) return false;
  elements.emplace_back(rest);
  if (elements.front() == "SYM:") elements.erase(elements.begin());
  return true;
}

}  // namespace tfs
