/*
 * Adds node and leaf elements to a symbolic resource's Tag List and Structure tables, and deletes
 * elements with their subtrees. Each public call cleans its inputs and splits the tree cursor into
 * a CursorElement. It then hands a closure to RunWrite, which runs it as one edit write and turns
 * a returned Refusal into a noted cause and status. Adds first check that the resource is
 * symbolic. At depth 1 they then write the Tag List (and, for a node, a level-1 Structure row);
 * deeper, they write into a symbol's tree. Structure rows are ordered by ID with levels marking
 * depth, so a subtree is the run of rows from an element up to the next row at its level or above.
 */
#include "editing/tree_mutations.h"

#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/cursor_element.h"
#include "editing/edit_write.h"
#include "store/block_record_set.h"
#include "store/find_structure_path.h"
#include "store/next_structure_id.h"
#include "store/resource_record_set.h"
#include "store/sql_text.h"
#include "store/structure_id_shift.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/schema.h"
#include "tfserver/constants.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using store::ResourceTable;
using store::StructureRow;
using store::TagListRow;

// The limit that CutText applies to names and leaf addresses; it is taken by Utf8PrefixLength, so
// it counts characters of the UTF-8 text rather than bytes.
constexpr std::size_t kMaxTextCharacters = 255;
// Written as both Address and Connection of every new node, which has neither.
constexpr const char* kNoAddress = "---";
constexpr const char* kSymbolicVextPath = "<Symbolic>";

// A failure found by a check: the call answers `status` and notes `cause`.
struct Refusal {
  HRESULT status;
  std::string cause;
};

std::string SymbolFilter(const std::string& name) { return "[Symbol Name] = '" + QuoteSqlText(name) + "'"; }

std::string CutText(const std::string& text) { return text.substr(0, tf::Utf8PrefixLength(text, kMaxTextCharacters)); }

// The resource's row when the resource is symbolic; else the refusal.
std::optional<Refusal> CheckSymbolicResource(tf::dao::Database* database, const std::string& resource) {
  // Success returns nothing: the callers need only the refusal.
  CResourceRecordSet resources(database);
  resources.Open("Select * FROM [Resource] WHERE [Resource ID] = '" + QuoteSqlText(resource) + "'");
  // A missing resource and a non-symbolic one both answer E_FAIL; only the noted cause tells them
  // apart.
  if (resources.IsEOF()) return Refusal{E_FAIL, "the tag file has no resource '" + resource + "'"};
  // Compared byte for byte: only the marker itself makes a symbolic resource.
  if (resources.m_VextPath != kSymbolicVextPath) {
    return Refusal{E_FAIL, "the resource '" + resource + "' is not symbolic: its tree comes from its program"};
  }
  return std::nullopt;
}

// Runs `work` as one write under the write lock: it lands whole when it
// answers no refusal and is rolled back otherwise.
template <typename Work>
HRESULT RunWrite(TagFileSession& session, Work&& work) noexcept {
  return RunEditWrite(session, [&](tf::dao::Database& database) {
    std::optional<Refusal> refusal = work(&database);
    if (!refusal) return S_OK;
    // The cause goes to the session's failure record, and the refusal's status goes back to
    // RunEditWrite, which then does not let the write land.
    session.Failures().NoteCause(refusal->cause);
    return refusal->status;
  });
}

// Fills the Tag List buffer after AddNew with the columns every new row
// shares; the Time Stamp stays null.
void FillTagListRow(CTagListRecordSet& rows, const std::string& name, BYTE data_type) {
  rows.m_SymbolName = name;
  rows.m_DataType = data_type;
  rows.m_Source = static_cast<BYTE>(SOURCE_INSERTED);
  rows.m_Visible = static_cast<BYTE>(ITEM_VISIBLE);
  rows.m_EUHi = 0.0;
  rows.m_EULo = 0.0;
  rows.m_Updated = 1;
  // Zeros are stored as zeros, empty texts as null.
  rows.SetAllFieldsNull(false);
  rows.SetAllFieldsDirty();
  // Must follow SetAllFieldsNull(false), which would otherwise clear this null again.
  rows.SetFieldNull(&TagListRow::m_TimeStamp);
}

// Size, Offset and the array dimensions start at zero. Every column is marked non-null and dirty
// so that those zeros are stored.
void FillStructureRow(CStructureRecordSet& rows, LONG id, LONG level, const std::string& name, BYTE data_type) {
  rows.m_ID = id;
  rows.m_Level = level;
  rows.m_SymbolName = name;
  rows.m_DataType = data_type;
  rows.m_Size = 0;
  rows.m_Offset = 0;
  rows.m_ArrayDims = 0;
  rows.m_Visible = static_cast<BYTE>(ITEM_VISIBLE);
  rows.m_EUHi = 0.0;
  rows.m_EULo = 0.0;
  rows.m_Updated = 1;
  rows.SetAllFieldsNull(false);
  rows.SetAllFieldsDirty();
}

// What a new node or leaf writes, wherever it goes.
struct NewElement {
  std::string name;
  bool node = false;
  LeafColumns leaf;  // for a leaf

  // A node is typed TYPE_STRUCT and gets its own name as Block Type, "---" as Address and
  // Connection, and ACCESS_BOTH. A leaf is TYPE_SYMBOL with an empty Block Type and the caller's
  // address, connection and access.
  BYTE DataType() const { return static_cast<BYTE>(node ? TYPE_STRUCT : TYPE_SYMBOL); }
  std::string BlockType() const { return node ? name : std::string(); }
  std::string Address() const { return node ? std::string(kNoAddress) : leaf.address; }
  std::string Connection() const { return node ? std::string(kNoAddress) : leaf.connection; }
  // Only the low byte of a leaf's access survives: 0x1FF is stored as 0xFF, and -1 also as 0xFF.
  BYTE Access() const { return static_cast<BYTE>(node ? ACCESS_BOTH : (leaf.access & 0xff)); }
};

// AddNew comes first: it readies the buffer that FillTagListRow and the assignments below write
// into, and Update then stores it.
void AddTagListRow(CTagListRecordSet& rows, const NewElement& element) {
  rows.AddNew();
  FillTagListRow(rows, element.name, element.DataType());
  rows.m_BlockType = element.BlockType();
  rows.m_Address = element.Address();
  rows.m_Connection = element.Connection();
  rows.m_Access = element.Access();
  rows.Update();
}

void AddStructureRow(CStructureRecordSet& rows, LONG id, LONG level, const NewElement& element) {
  rows.AddNew();
  FillStructureRow(rows, id, level, element.name, element.DataType());
  rows.m_BlockType = element.BlockType();
  rows.m_Address = element.Address();
  rows.m_Connection = element.Connection();
  rows.m_Access = element.Access();
  rows.Update();
}

// At depth 1 the new element becomes a symbol of the resource: a leaf gets a Tag List row alone,
// and a node also gets a level-1 Structure row. Every check runs before the first write, so a
// refusal leaves both tables untouched.
std::optional<Refusal> AddAtResource(tf::dao::Database* database, const std::string& resource,
                                     const NewElement& element) {
  CTagListRecordSet symbols(database);
  symbols.Open("Select * FROM " + store::BracketedTableName(ResourceTable::kTagList, resource));
  if (symbols.FindFirst(SymbolFilter(element.name))) {
    return Refusal{E_FAIL, "the resource '" + resource + "' has a symbol '" + element.name + "' already"};
  }
  if (!symbols.CanAppend()) return Refusal{E_FAIL, "the Tag List of '" + resource + "' takes no new rows"};
  if (!element.node) {
    AddTagListRow(symbols, element);
    return std::nullopt;
  }
  CStructureRecordSet members(database);
  members.Open("Select * FROM " + store::BracketedTableName(ResourceTable::kStructure, resource));
  // Checked before anything is written: a refused node leaves no Tag List row.
  if (members.FindFirst(SymbolFilter(element.name))) {
    return Refusal{E_FAIL, "a member of the resource '" + resource + "' is named '" + element.name + "' already"};
  }
  if (!members.CanAppend()) return Refusal{E_FAIL, "the Structure table of '" + resource + "' takes no new rows"};
  AddTagListRow(symbols, element);
  // The new level-1 row goes after every existing tree, so it starts a tree of its own and no
  // other tree's row range takes it in.
  const LONG id = NextStructureId(members, 1);
  AddStructureRow(members, id, 1, element);
  return std::nullopt;
}

// Below depth 1 the new element becomes the last child of the element the cursor names. The symbol
// must exist in the Tag List, and the Structure table must hold a row at the cursor's path.
std::optional<Refusal> AddInsideElement(tf::dao::Database* database, const CursorElement& element,
                                        const NewElement& added) {
  const std::string& resource = element.ResourceId();
  CTagListRecordSet symbols(database);
  if (!element.FindSymbolRow(symbols)) {
    return Refusal{E_FAIL, "the resource '" + resource + "' has no symbol '" + element.SymbolName() + "'"};
  }
  CStructureRecordSet members(database);
  // Below a symbol's level only a block symbol has a tree.
  if ((element.Depth() > 2 && symbols.m_BlockType.empty()) || !element.FindStructureRow(members)) {
    return Refusal{E_ENTRYNOTFOUND, "the tree of '" + element.SymbolName() + "' has no element at this position"};
  }
  const LONG level = members.m_Level;
  // The child's level is the cursor's depth. At depth 2 the element is the symbol's level-1 row,
  // so its children are level 2.
  const auto child_level = static_cast<LONG>(element.Depth());
  LONG id = 0;
  // The first row after the element's subtree takes the new row's place and
  // moves up with every row behind it.
  if (members.FindNext("[Level] <= " + std::to_string(level))) {
    // Example: rows 10 (level 1), 11 (2), 12 (2) and 13 (1), and an add under row 10. The search
    // finds 13 first at level 1 or less, so the rows from 13 on move up and the new level-2 row
    // takes ID 13, right after 12.
    id = members.m_ID;
    // The set is closed around the shift, which changes the table through the database; the
    // reopened set is used only to append.
    members.Close();
    store::ShiftStructureIdsUp(*database, resource, id);
    members.Open("Select * FROM " + store::BracketedTableName(ResourceTable::kStructure, resource));
  } else {
    // No row follows the subtree, so the element's tree runs to the table's end and the new row
    // goes after the last row.
    members.MoveLast();
    // Adding 1 to the largest LONG would overflow, so the add fails as a database error instead.
    if (members.m_ID == std::numeric_limits<LONG>::max()) {
      throw tf::dao::DaoError(tf::dao::ErrorNumber::kGeneric, "The Structure table has no ID left above its last row.");
    }
    id = members.m_ID + 1;
  }
  AddStructureRow(members, id, child_level, added);
  return std::nullopt;
}

// The cursor split into `element`: S_OK, its failure, or `at_root` for the
// empty cursor, the cause noted.
HRESULT SplitCursor(TagFileSession& session, std::string_view cursor, HRESULT at_root, CursorElement& element) {
  // Depth 0 is the root, which names no resource. AddElement passes E_FAIL for it and
  // DeleteElement passes E_INVALIDARG.
  const HRESULT split = CursorElement::Split(cursor, element);
  if (FAILED(split)) {
    session.Failures().NoteCause("the tree cursor '" + std::string(cursor) + "' cannot be split into its elements");
    return split;
  }
  if (element.Depth() == 0) {
    session.Failures().NoteCause("the tree cursor stands at the root: no resource is given");
    return at_root;
  }
  return S_OK;
}

// The checks that need no database run before RunWrite, so an empty name or a root cursor never
// starts a write.
HRESULT AddElement(TagFileSession& session, std::string_view cursor, const NewElement& added) {
  CursorElement element;
  if (const HRESULT split = SplitCursor(session, cursor, E_FAIL, element); split != S_OK) return split;
  // Cleaning can empty a name made only of points and slashes, such as "./.".
  if (added.name.empty()) {
    session.Failures().NoteCause("the name is empty once its points, slashes and backslashes are removed");
    return E_INVALIDARG;
  }
  return RunWrite(session, [&](tf::dao::Database* database) -> std::optional<Refusal> {
    if (std::optional<Refusal> refusal = CheckSymbolicResource(database, element.ResourceId())) return refusal;
    // Depth 1 is the resource itself; anything deeper is an element inside a symbol's tree.
    if (element.Depth() == 1) return AddAtResource(database, element.ResourceId(), added);
    return AddInsideElement(database, element, added);
  });
}

}  // namespace

// Cut first, then filtered: a 300-character name yields at most 255 characters, and fewer when
// some of those are points, slashes or backslashes.
std::string CleanElementName(const std::string& name) {
  std::string cleaned;
  for (const char c : CutText(name)) {
    if (c != '.' && c != '/' && c != '\\') cleaned += c;
  }
  return cleaned;
}

HRESULT AddNode(TagFileSession& session, std::string_view cursor, const std::string& name) noexcept {
  try {
    NewElement element;
    element.name = CleanElementName(name);
    element.node = true;
    return AddElement(session, cursor, element);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT AddLeaf(TagFileSession& session, std::string_view cursor, const std::string& name,
                const LeafColumns& leaf) noexcept {
  try {
    NewElement element;
    element.name = CleanElementName(name);
    element.leaf = leaf;
    // Only the address is cut here. The access is reduced to its low byte when the row is written.
    element.leaf.address = CutText(leaf.address);
    return AddElement(session, cursor, element);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT DeleteElement(TagFileSession& session, std::string_view cursor, const std::string& name) noexcept {
  try {
    CursorElement element;
    if (const HRESULT split = SplitCursor(session, cursor, E_INVALIDARG, element); split != S_OK) return split;
    return RunWrite(session, [&](tf::dao::Database* database) -> std::optional<Refusal> {
      const std::string& resource = element.ResourceId();
      // `target` is the member path to delete: the cursor's elements, plus `name` as a last step
      // when one is given.
      std::vector<std::string> target(element.Path().begin(), element.Path().end());
      if (!name.empty()) target.push_back(name);
      // At depth 1 the name is a symbol of the resource. Its Tag List row must exist, and its
      // Block row is deleted too when there is one.
      if (element.Depth() == 1) {
        CTagListRecordSet symbols(database);
        symbols.Open("Select * FROM " + store::BracketedTableName(ResourceTable::kTagList, resource) + "  WHERE " +
                     SymbolFilter(name));
        if (symbols.IsEOF()) return Refusal{E_FAIL, "the resource '" + resource + "' has no symbol '" + name + "'"};
        symbols.Delete();
        CBlockRecordSet blocks(database);
        blocks.Open("Select * FROM " + store::BracketedTableName(ResourceTable::kBlock, resource) + "  WHERE " +
                    SymbolFilter(name));
        if (!blocks.IsEOF()) blocks.Delete();
      }
      CStructureRecordSet members(database);
      members.Open("Select * FROM " + store::BracketedTableName(ResourceTable::kStructure, resource));
      // A path the Structure table lacks ends the write as a success. A leaf symbol has a Tag List
      // row only, so its deletion stops here, with the Tag List and Block deletes kept.
      if (!FindStructurePath(members, target)) return std::nullopt;
      // The element and its subtree: the rows from its own up to the next
      // one at its level or above, deleted in one statement; their Bounds
      // rows follow through the relation's cascade.
      std::string range = "[ID] >= " + std::to_string(members.m_ID);
      // The level and ID are read before FindNext moves the set. The first following row at this
      // level or above closes the range; without one the range runs to the table's end. Example:
      // deleting ID 11 at level 2, followed by rows 12 (level 3) and 13 (level 2), gives "[ID] >=
      // 11 AND [ID] < 13".
      if (members.FindNext("[Level] <= " + std::to_string(members.m_Level))) {
        range += " AND [ID] < " + std::to_string(members.m_ID);
      }
      // The set is closed before the statement deletes the rows it stands on.
      members.Close();
      database->Execute(
          "DELETE FROM " + store::BracketedTableName(ResourceTable::kStructure, resource) + " WHERE " + range,
          tf::dao::dbFailOnError);
      return std::nullopt;
    });
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace tfs
