/*
 * Lists the entries one level below a name-space position, as browse variants. FillBrowseEntries
 * checks the filter, splits the position and picks the level by element count: none reads the
 * Resource table, one reads that resource's Tag List, two or more read its Structure table.
 * BrowseFill holds the request and the caller's collected vector by reference; each level method
 * appends CollectedEntry values, which FillBrowseEntries then turns into variants with
 * MakeBrowseEntry in the same order. The member level first reads the Resource row and the block
 * symbol's row, then walks the Structure rows in ID order.
 */
#include "namespace/browse_fill.h"

#include <cstdint>
#include <new>
#include <string>

#include "namespace/browse_entry.h"
#include "namespace/name_space_position.h"
#include "store/bounds_record_set.h"
#include "store/data_types.h"
#include "store/element_name.h"
#include "store/member_address.h"
#include "store/resource_record_set.h"
#include "store/sql_text.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/host/ns_browse.h"
#include "tfplatform/host/ns_status.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using store::BracketedTableName;
using store::ResourceTable;

// A resource whose block members have no absolute addresses; compared byte
// for byte.
constexpr std::string_view kSymbolicVextPath = "<Symbolic>";

// Shows lists a row to any caller other than kBrowseCallerUpdate only when its Visible column
// equals this value.
constexpr BYTE kVisible = 2;

// Borrows the request and the output vector, so both must outlive it; FillBrowseEntries owns them
// for one call.
class BrowseFill {
 public:
  BrowseFill(const BrowseFillRequest& request, std::vector<CollectedEntry>& collected)
      : r_(request), collected_(collected) {}

  HRESULT Resources() noexcept;
  HRESULT Symbols(const std::string& resource) noexcept;
  HRESULT Members(const std::vector<std::string>& elements) noexcept;

  template <typename... Args>
  void Trace(const char* format, Args... args) const noexcept {
    WriteTrace(r_.trace, format, args...);
  }
  // Writes the leave line with the status and returns the status unchanged, so each failure path
  // can be written as return Fail(code).
  HRESULT Fail(HRESULT status) const noexcept {
    Trace("<< CNSEntries2::SQL_FillArray - return 0x%08X\n", static_cast<unsigned>(status));
    return status;
  }

 private:
  // The ordering bits choose branches, leaves or both; with neither bit set, the symbol and member
  // levels add nothing.
  bool Wants(bool branch) const { return (r_.ordering & (branch ? NS_ORDER_BRANCHES : NS_ORDER_LEAVES)) != 0; }
  // The caller text is compared by content: the update face sees every row, and any other caller
  // sees only rows whose Visible is kVisible.
  bool Shows(BYTE visible) const { return r_.caller == kBrowseCallerUpdate || visible == kVisible; }
  bool PlainNames() const { return (r_.ordering & NS_ORDER_PLAIN_NAMES) != 0; }
  // Below the top level: "\SYM:\" + position + "\" + name, or the name alone.
  std::string EntryName(const std::string& symbol_name) const {
    // The position is used as the request gave it: position "PLC1" and symbol "X" give
    // "\SYM:\PLC1\X".
    if (PlainNames()) return symbol_name;
    std::string name = "\\SYM:\\";
    name += r_.position;
    name += '\\';
    name += symbol_name;
    return name;
  }
  // Resources appends directly, so only the symbol and member levels trace their names.
  void Add(CollectedEntry entry) {
    Trace("   Adding '%s'\n", entry.name.c_str());
    collected_.push_back(std::move(entry));
  }

  // The bounds of a Structure row, in the order the Bounds rows come.
  void ReadBounds(const std::string& resource, LONG id, std::vector<LONG>& low, std::vector<LONG>& high) const;
  // Step 1 and 2 of the member level: the Resource row and the block symbol's row.
  HRESULT ReadBlockSymbol(const std::vector<std::string>& elements, std::string& vext_path,
                          store::TagListRow& block) const noexcept;

  const BrowseFillRequest& r_;
  std::vector<CollectedEntry>& collected_;
};

// Every Resource row becomes a branch with its four resource attributes; Visible and the leaf bit
// play no part here.
HRESULT BrowseFill::Resources() noexcept {
  if ((r_.ordering & NS_ORDER_BRANCHES) == 0) return S_OK;
  try {
    // The check comes after the branch bit, so a request without branches succeeds empty even with
    // no tag file open.
    if (r_.database == nullptr) return Fail(E_NOTAGFILEOPEN);
    CResourceRecordSet rows(r_.database);
    rows.Open("Select * FROM Resource", true);
    for (; !rows.IsEOF(); rows.MoveNext()) {
      CollectedEntry entry;
      entry.name = PlainNames() ? rows.m_ResourceID : "\\SYM:\\" + rows.m_ResourceID;
      entry.branch = true;
      entry.attributes = ResourceAttributes{rows.m_VextPath, rows.m_DCOMAddress, rows.m_TimeStamp, rows.m_InstanceName};
      collected_.push_back(std::move(entry));
    }
    rows.Close();
    return S_OK;
  } catch (const tf::dao::DaoError& error) {
    return Fail(error.Status());
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  } catch (...) {
    return Fail(E_FAIL);
  }
}

HRESULT BrowseFill::Symbols(const std::string& resource) noexcept {
  try {
    // As the engine error of a Tag List table that does not exist.
    if (r_.database == nullptr || !UsableResourceElement(resource)) return Fail(E_NOSUCHITEM);
    CTagListRecordSet rows(r_.database);
    rows.Open("Select * FROM " + BracketedTableName(ResourceTable::kTagList, resource), true);
    for (; !rows.IsEOF(); rows.MoveNext()) {
      if (!Shows(rows.m_Visible)) continue;
      // A row with a non-empty Block Type has members below it and so is listed as a branch.
      const bool branch = !rows.m_BlockType.empty();
      if (!Wants(branch)) continue;
      ItemAttributes a;
      a.address = rows.m_Address;
      a.var_type = DataTypeToVarType(rows.m_DataType);
      a.time_stamp = rows.m_TimeStamp;
      a.connection = rows.m_Connection;
      a.access = rows.m_Access;
      a.type_name = DataTypeName(rows.m_DataType);
      a.visible = rows.m_Visible;
      a.eu_lo = rows.m_EULo;
      a.eu_hi = rows.m_EUHi;
      Add(CollectedEntry{EntryName(rows.m_SymbolName), branch, std::move(a)});
    }
    rows.Close();
    return S_OK;
  } catch (const tf::dao::DaoError&) {
    return Fail(E_NOSUCHITEM);
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  } catch (...) {
    return Fail(E_FAIL);
  }
}

// Collects one low and high pair per Bounds row with this ID, in the order the rows come. Engine
// errors propagate to the handlers in Members.
void BrowseFill::ReadBounds(const std::string& resource, LONG id, std::vector<LONG>& low,
                            std::vector<LONG>& high) const {
  low.clear();
  high.clear();
  CBoundsRecordSet rows(r_.database);
  rows.Open(
      "Select * FROM " + BracketedTableName(ResourceTable::kBounds, resource) + " WHERE [ID] = " + std::to_string(id),
      true);
  for (; !rows.IsEOF(); rows.MoveNext()) {
    low.push_back(rows.m_LowBound);
    high.push_back(rows.m_HighBound);
  }
  rows.Close();
}

// Needs at least two elements, the resource and the block symbol; Members is called only with two
// or more.
HRESULT BrowseFill::ReadBlockSymbol(const std::vector<std::string>& elements, std::string& vext_path,
                                    store::TagListRow& block) const noexcept {
  try {
    // Without a tag file, as an engine error reading the Resource row.
    if (r_.database == nullptr) {
      Trace("<< CNSEntries2::SQL_FillArray - return 0x%08X", static_cast<unsigned>(E_NOTAGFILEOPEN));
      return E_NOTAGFILEOPEN;
    }
    bool found = false;
    // A resource element that is no table-name part names no resource; no
    // Resource ID can equal it.
    if (UsableResourceElement(elements[0])) {
      CResourceRecordSet resource(r_.database);
      resource.Open("Select * FROM [Resource] WHERE [Resource ID] = '" + QuoteSqlText(elements[0]) + "'", true);
      found = !resource.IsEOF();
      vext_path = resource.m_VextPath;
      resource.Close();
    }
    if (!found) {
      Trace("<< CNSEntries2::SQL_FillArray - return E_FAIL");
      return E_FAIL;
    }
    CTagListRecordSet symbol(r_.database);
    symbol.Open("Select * FROM " + BracketedTableName(ResourceTable::kTagList, elements[0]) +
                    " WHERE [Symbol Name] = '" + QuoteSqlText(elements[1]) + "'",
                true);
    found = !symbol.IsEOF();
    // Copies the current row's fields before Close; Members later takes the block's Address and
    // Time Stamp from this copy.
    block = symbol;
    symbol.Close();
    if (!found) {
      Trace("<< CNSEntries2::SQL_FillArray - return E_FAIL\n");
      return E_FAIL;
    }
    return S_OK;
  } catch (const tf::dao::DaoError& error) {
    Trace("<< CNSEntries2::SQL_FillArray - return 0x%08X", static_cast<unsigned>(error.Status()));
    return error.Status();
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  } catch (...) {
    return Fail(E_FAIL);
  }
}

HRESULT BrowseFill::Members(const std::vector<std::string>& elements) noexcept {
  std::string vext_path;
  store::TagListRow block;
  // Failures are already traced by ReadBlockSymbol.
  if (const HRESULT status = ReadBlockSymbol(elements, vext_path, block); FAILED(status)) return status;
  const std::string& resource = elements[0];
  try {
    CStructureRecordSet rows(r_.database);
    // The forward walk below relies on ID order: a row's subtree follows it directly, deeper
    // levels first, until the level falls back.
    rows.Open("SELECT * FROM " + BracketedTableName(ResourceTable::kStructure, resource) + " ORDER BY ID ASC");
    // A block without a structure tree gives S_OK and no entries.
    if (rows.IsEOF()) return S_OK;
    // The row the path names, found level by level; each find is the next
    // matching row in ID order (an indexed search, whatever the table's size).
    bool found = rows.FindFirst("Level = 1 and [Symbol Name]= '" + QuoteSqlText(elements[1]) + "'");
    // Bits from the block's start to the found row; 64 bits, since the sum
    // of the Offset values is not bounded by the column.
    std::int64_t running_offset = rows.m_Offset;
    // Element i is sought at Level i after the previous find. For PLC1\DB1\S\X, DB1 is found at
    // level 1, S at 2 and X at 3, and running_offset is the sum of their three Offsets. When the
    // block's Block Type is empty, elements after the second are not sought.
    for (std::size_t i = 2; found && !block.m_BlockType.empty() && i < elements.size(); ++i) {
      found =
          rows.FindNext("Level = " + std::to_string(i) + " and [Symbol Name] = '" + QuoteSqlText(elements[i]) + "'");
      if (found) running_offset += rows.m_Offset;
    }
    // A member path that is not found gives S_OK with no entries.
    if (!found) return S_OK;

    // The children: the rows of the next level in the found row's subtree,
    // read by one forward walk; their own members are passed over.
    const LONG child_level = rows.m_Level + 1;
    const bool symbolic = vext_path == kSymbolicVextPath;
    std::vector<LONG> low;
    std::vector<LONG> high;
    // The walk ends at the first row whose level is at or above the found row's level, which is
    // the end of its subtree; grandchildren are skipped by the level test below.
    for (rows.MoveNext(); !rows.IsEOF() && rows.m_Level >= child_level; rows.MoveNext()) {
      if (rows.m_Level != child_level || !Shows(rows.m_Visible)) continue;
      const bool branch = !rows.m_BlockType.empty();
      if (!Wants(branch)) continue;
      const LONG data_type = rows.m_DataType;
      // The member's own Offset plus the path's running total, summed in 64 bits and then
      // narrowed: a running total of 96 and an Offset of 16 give bit 112.
      const auto bit_offset = static_cast<LONG>(static_cast<std::int64_t>(rows.m_Offset) + running_offset);
      // Cleared for every row, because rows without array dimensions never call ReadBounds and
      // must not keep the previous row's bounds.
      low.clear();
      high.clear();
      ItemAttributes a;
      // A symbol member keeps its own Address column and gets no bounds.
      if (data_type == TYPE_SYMBOL) {
        a.type_name = "Symbol";
        a.address = rows.m_Address;
      } else if (data_type == TYPE_STRUCT || data_type == TYPE_BLOCK) {
        // In a resource with the symbolic Vext Path, structured members get no computed address
        // and a bare STRUCT type name.
        if (symbolic) {
          a.type_name = "STRUCT";
          a.address = kNoAddress;
        } else {
          if (rows.m_ArrayDims > 0) ReadBounds(resource, rows.m_ID, low, high);
          a.type_name = DataTypeName(TYPE_STRUCT, low, high);
          a.address = FormatStructuredMemberAddress(block.m_Address, bit_offset);
        }
      } else {
        // Elementary members are addressed from the block's address, their Size and the bit
        // offset.
        if (rows.m_ArrayDims > 0) ReadBounds(resource, rows.m_ID, low, high);
        a.address = FormatMemberAddress(block.m_Address, rows.m_Size, bit_offset);
        a.type_name = DataTypeName(data_type, low, high);
        // The declared length of a STRING: two bytes of its Size are its header.
        if (data_type == TYPE_STRING) a.type_name += "[" + std::to_string(rows.m_Size - 2) + "]";
      }
      a.var_type = DataTypeToVarType(data_type);
      // The time stamp comes from the block's Tag List row, because a Structure row has none of
      // its own.
      a.time_stamp = block.m_TimeStamp;
      a.connection = rows.m_Connection;
      a.access = rows.m_Access;
      a.visible = rows.m_Visible;
      a.eu_lo = rows.m_EULo;
      a.eu_hi = rows.m_EUHi;
      Add(CollectedEntry{EntryName(rows.m_SymbolName), branch, std::move(a)});
    }
    rows.Close();
    return S_OK;
  } catch (const tf::dao::DaoError& error) {
    return Fail(error.Status());
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  } catch (...) {
    return Fail(E_FAIL);
  }
}

}  // namespace

HRESULT FillBrowseEntries(const BrowseFillRequest& request, std::vector<tf::Variant>& entries) noexcept {
  WriteTrace(request.trace, ">> CNSEntries2::SQL_FillArray lOrdering=%i\n", static_cast<int>(request.ordering));
  entries.clear();
  // Anything but the exact text "*" is refused before any table is read.
  if (request.filter != "*") {
    WriteTrace(request.trace, "   Error: Filter is not '*'\n");
    WriteTrace(request.trace, "<< CNSEntries2::SQL_FillArray - return E_INVALIDARG\n");
    return E_INVALIDARG;
  }
  std::vector<CollectedEntry> collected;
  BrowseFill fill(request, collected);
  try {
    std::vector<std::string> elements;
    // An empty position yields no elements and selects the resource level.
    if (!request.position.empty() && !SplitElementName(request.position, elements)) {
      WriteTrace(request.trace, "<< CNSEntries2::SQL_FillArray - return E_INVALIDITEMLEXICAL\n");
      return E_INVALIDITEMLEXICAL;
    }
    HRESULT status = S_OK;
    if (elements.empty()) {
      status = fill.Resources();
    } else if (elements.size() == 1) {
      status = fill.Symbols(elements[0]);
    } else {
      status = fill.Members(elements);
    }
    // entries is still empty from the clear above, and the failing level has already traced its
    // status.
    if (FAILED(status)) return status;

    entries.resize(collected.size());
    for (std::size_t i = 0; i < collected.size(); ++i) {
      // MakeBrowseEntry fails only for lack of memory, so the failure is raised as bad_alloc and
      // handled by the catch below.
      if (FAILED(MakeBrowseEntry(collected[i], entries[i]))) throw std::bad_alloc();
    }
  } catch (...) {
    entries.clear();
    return fill.Fail(E_OUTOFMEMORY);
  }
  WriteTrace(request.trace, "<< CNSEntries2::SQL_FillArray - return 0x%08X\n", 0u);
  return S_OK;
}

}  // namespace tfs
