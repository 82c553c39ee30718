/*
 * Decides whether a name-space position names a container of the tag file, and moves or reads the
 * position for ChangePos and GetPos. PositionNamesContainer splits the position and picks one
 * query by element count: the Resource table, the resource's tag list, or the resource's structure
 * table searched level by level. ChangeNsPosition takes that check as a callback, so it never
 * queries the database itself. NsFullPath only rewrites text.
 */
#include "namespace/name_space_position.h"

#include <memory>
#include <string>
#include <vector>

#include "store/element_name.h"
#include "store/resource_record_set.h"
#include "store/sql_text.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/dao/recordset.h"
#include "tfplatform/host/ns_browse.h"

namespace tfs {

namespace {

using store::BracketedTableName;
using store::ResourceTable;

bool ResourceExists(tf::dao::Database* database, const std::string& resource) {
  CResourceRecordSet rows(database);
  rows.Open("Select * FROM Resource WHERE [Resource ID] = '" + QuoteSqlText(resource) + "'", true);
  // Found when the filtered set is not at EOF right after opening, that is, when at least one row
  // matches.
  const bool found = !rows.IsEOF();
  rows.Close();
  return found;
}

bool BlockSymbolExists(tf::dao::Database* database, const std::string& resource, const std::string& symbol) {
  CTagListRecordSet rows(database);
  // The table is the resource's tag list; only rows with this symbol name and Data Type 32 or 25
  // count.
  rows.Open("Select * FROM " + BracketedTableName(ResourceTable::kTagList, resource) + " WHERE (([Symbol Name] = '" +
                QuoteSqlText(symbol) + "') AND ([Data Type] = 32 Or [Data Type] = 25))",
            true);
  const bool found = !rows.IsEOF();
  rows.Close();
  return found;
}

// Element 1 at level 1, then each further element at its own level, each
// searched forward from the row before.
bool StructuredPathExists(tf::dao::Database* database, const std::vector<std::string>& elements) {
  CStructureRecordSet rows(database);
  // Rows come in ID order, so each FindNext searches only rows after the previous match;
  // elements[0] is the resource and elements[1] the level-1 symbol.
  rows.Open("SELECT * FROM " + BracketedTableName(ResourceTable::kStructure, elements[0]) + " ORDER BY ID ASC");
  bool found = rows.FindFirst("Level = 1 and [Symbol Name]= '" + QuoteSqlText(elements[1]) +
                              "' AND ([Data Type] = 32 OR [Data Type] = 64)");
  // Element i is sought at level i. For R/B/M/N, B is sought at level 1, then M at level 2 after
  // B's row, then N at level 3 after M's row; the first miss stops the search.
  for (std::size_t i = 2; found && i < elements.size(); ++i) {
    found = rows.FindNext("Level = " + std::to_string(i) + " and [Symbol Name] = '" + QuoteSqlText(elements[i]) +
                          "' AND ([Data Type] = 32 OR [Data Type] = 64)");
  }
  rows.Close();
  return found;
}

// Drops a first character that is a separator, then a leading "SYM:\".
std::string_view WithoutFullNamePrefix(std::string_view name) {
  // Only one separator is dropped, and it is dropped before the SYM: prefix is tested, so "SYM:\A"
  // becomes "A" while a second leading separator stays.
  if (!name.empty() && kElementSeparators.find(name.front()) != std::string_view::npos) name.remove_prefix(1);
  if (name.starts_with("SYM:\\")) name.remove_prefix(5);
  return name;
}

}  // namespace

bool UsableResourceElement(std::string_view element) { return MakeSafeName(element) == element; }

bool PositionNamesContainer(tf::dao::Database* database, std::string_view position) noexcept {
  if (database == nullptr) return false;
  try {
    std::vector<std::string> elements;
    if (!SplitElementName(position, elements)) return false;
    if (elements.empty()) return false;
    // A single element is looked up in the Resource table directly, without the safe-name test
    // applied to longer positions.
    if (elements.size() == 1) return ResourceExists(database, elements[0]);
    // A resource element that is no table-name part names no resource.
    if (!UsableResourceElement(elements[0])) return false;
    if (elements.size() == 2) return BlockSymbolExists(database, elements[0], elements[1]);
    return StructuredPathExists(database, elements);
  } catch (...) {
    return false;
  }
}

HRESULT ChangeNsPosition(std::string& position, std::string_view element_name, LONG direction,
                         const PositionCheck& check) {
  switch (direction) {
    case NS_BROWSE_UP: {
      if (position.empty()) return E_FAIL;
      // For "A/B/C" the parent is "A/B"; for "A" or "/A" it is the root, which is stored without a
      // check.
      const std::size_t slash = position.rfind('/');
      std::string parent = slash == std::string::npos || slash == 0 ? std::string() : position.substr(0, slash);
      if (!parent.empty() && !check(parent)) return E_FAIL;
      position = std::move(parent);
      return S_OK;
    }
    case NS_BROWSE_DOWN: {
      std::string child = position.empty() ? std::string(element_name) : position + "/" + std::string(element_name);
      // An empty child (the root plus an empty name) or one that fails the check leaves the
      // position as it was, and S_OK is still returned.
      if (!child.empty() && check(child)) position = std::move(child);
      return S_OK;
    }
    case NS_BROWSE_TO: {
      if (element_name.empty()) {
        position.clear();
        return S_OK;
      }
      const std::string_view target = WithoutFullNamePrefix(element_name);
      // An empty target, such as a bare "SYM:\", clears the position to the root without a check.
      if (target.empty() || check(target)) position = target;
      return S_OK;
    }
    default:
      return E_INVALIDARG;
  }
}

std::string NsFullPath(std::string_view position, std::string_view element_name) {
  std::string path(position);
  if (!element_name.empty()) {
    // Example: position "A/B" and name "C" give "A/B\C", which becomes "\SYM:\A/B\C"; a path that
    // already starts with "\" only gets "\SYM:" prepended.
    if (!path.ends_with('\\')) path += '\\';
    path += element_name;
  }
  if (path.starts_with("\\SYM:\\")) return path;
  return (path.starts_with('\\') ? "\\SYM:" : "\\SYM:\\") + path;
}

}  // namespace tfs
