// QueryAttributeIDs and GetDescription: the attributes of an item (canonical
// data type, access rights, engineering-unit range). QueryAttributeIDs checks
// the item against the Lookup Table; GetDescription reads the item's own row
// in its resource's Tag List or Structure table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "namespace/attribute_fill.h"
#include "namespace/lookup_table_rows.h"
#include "namespace/name_space.h"
#include "store/element_name.h"
#include "store/find_structure_path.h"
#include "store/resource_record_set.h"
#include "store/sql_text.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/host/ns_status.h"

namespace tfs {

namespace {

using store::BracketedTableName;
using store::ResourceTable;

constexpr const char* kDescriptionLeave = "< Leave TFServer::INSInfo2::GetDescription lRetVal = 0x%08lX\n";

// A resource element goes into a bracketed table name only when it is a
// name MakeSafeName leaves as it is (as every Resource ID is); any other
// could close the brackets, and names no resource anyway.
bool IsSafeResourceElement(const std::string& resource) { return MakeSafeName(resource) == resource; }

// The element's own row and its values, at the symbol level: the Tag List
// row of `leaf` in the resource's Tag List table. An engine error (a
// resource without a Tag List table among them) gives E_NOSUCHITEM.
HRESULT DescribeSymbol(tf::dao::Database* database, const std::string& resource, const std::string& leaf,
                       std::span<const LONG> ids, SAFEARRAY* attributes, SAFEARRAY* errors, const TraceLog* trace) {
  try {
    bool found = false;
    AttributeRow row;
    if (IsSafeResourceElement(resource)) {
      CTagListRecordSet symbols(database);
      symbols.Open("Select * FROM " + BracketedTableName(ResourceTable::kTagList, resource) +
                       " WHERE [Symbol Name] = '" + QuoteSqlText(leaf) + "'",
                   true);
      // A filtered forward-only set counts the rows visited: 1 when any matches.
      found = symbols.GetRecordCount() == 1;
      if (found) row = {symbols.m_DataType, symbols.m_Access, symbols.m_EUHi, symbols.m_EULo};
      symbols.Close();
    }
    if (!found) {
      WriteTrace(trace, "ElementName not found!\n");
      return E_NOSUCHITEM;
    }
    return FillAttributes(row, AttributeLevel::kSymbol, ids, attributes, errors, trace);
  } catch (const tf::dao::DaoError&) {
    return E_NOSUCHITEM;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// The element's own row and its values, at the member level: `path` is the
// resource, the block symbol, the enclosing members and the member. Engine
// errors give the engine's status code.
HRESULT DescribeMember(tf::dao::Database* database, std::span<const std::string> path, std::span<const LONG> ids,
                       SAFEARRAY* attributes, SAFEARRAY* errors, const TraceLog* trace) {
  try {
    const std::string& resource = path[0];
    CResourceRecordSet resources(database);
    resources.Open("Select * FROM [Resource] WHERE [Resource ID] = '" + QuoteSqlText(resource) + "'", true);
    const bool resource_found = resources.GetRecordCount() > 0;
    resources.Close();
    if (!resource_found || !IsSafeResourceElement(resource)) return E_FAIL;

    CTagListRecordSet blocks(database);
    blocks.Open("Select * FROM " + BracketedTableName(ResourceTable::kTagList, resource) + " WHERE [Symbol Name] = '" +
                    QuoteSqlText(path[1]) + "'",
                true);
    const bool block_found = blocks.GetRecordCount() > 0;
    blocks.Close();
    if (!block_found) return E_FAIL;

    // An empty Structure table holds no member either: it answers
    // E_NOSUCHITEM like any other member that is not there, not S_OK with
    // nothing filled.
    CStructureRecordSet structure(database);
    structure.Open("SELECT * FROM " + BracketedTableName(ResourceTable::kStructure, resource) + " ORDER BY ID ASC");
    if (!FindStructurePath(structure, path) || structure.IsEOF()) {
      WriteTrace(trace, "ElementName not found!\n");
      return E_NOSUCHITEM;
    }
    const AttributeRow row{structure.m_DataType, structure.m_Access, structure.m_EUHi, structure.m_EULo};
    structure.Close();
    return FillAttributes(row, AttributeLevel::kMember, ids, attributes, errors, trace);
  } catch (const tf::dao::DaoError& error) {
    return error.Status();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// Hands an array to an out variant.
void HandOut(VARIANT* out, VARTYPE element_type, tf::SafeArray& array) {
  out->vt = static_cast<VARTYPE>(VT_ARRAY | element_type);
  out->parray = array.Detach();
}

}  // namespace

HRESULT NameSpace::GetDescription(BSTR ElementName, VARIANT, LONG FullName, VARIANT AttributeIDs, VARIANT* Attributes,
                                  VARIANT* Errors) {
  const TraceLog* trace = session_.TraceFile();
  WriteTrace(trace, "> Enter TFServer::INSInfo2::GetDescription '%ws'\n", ElementName);
  if (ElementName == nullptr || Errors == nullptr) {
    WriteTrace(trace, ElementName == nullptr ? "Error: ElementName = NULL\n" : "Error: pvtErrors = NULL\n");
    WriteTrace(trace, "< Leave TFServer::INSInfo2::GetDescription lRetVal = E_POINTER\n");
    return E_POINTER;
  }
  if (Attributes == nullptr) {
    WriteTrace(trace, "Error: pvtAttributes = NULL\n");
    return E_POINTER;
  }
  // Exactly an array of LONG, held directly; an array of more than one
  // dimension, or none, is refused as well.
  SAFEARRAY* input = AttributeIDs.vt == (VT_ARRAY | VT_I4) ? AttributeIDs.parray : nullptr;
  LONG lower = 0;
  LONG upper = -1;
  if (input == nullptr || SafeArrayGetDim(input) != 1 || FAILED(SafeArrayGetLBound(input, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(input, 1, &upper))) {
    WriteTrace(trace, "Error: vtAttributeIDs does not contain a SAFEARRAY(LONG)");
    WriteTrace(trace, "< Leave TFServer::INSInfo2::GetDescription lRetVal = E_INVALIDARG\n");
    return E_INVALIDARG;
  }
  const auto count = static_cast<ULONG>(static_cast<std::int64_t>(upper) - lower + 1);

  // Both arrays are handed out from here on, whatever the result: empty
  // variants and 0 where nothing was filled.
  tf::SafeArray attributes = tf::SafeArray::CreateVector(VT_VARIANT, lower, count);
  tf::SafeArray errors = tf::SafeArray::CreateVector(VT_I4, lower, count);
  std::vector<LONG> ids;
  HRESULT result = S_OK;
  try {
    if (!attributes || !errors) throw std::bad_alloc();
    ids.resize(count);
    if (count > 0) {
      tf::SafeArrayData<LONG> data(input);
      if (data.get() == nullptr) throw std::bad_alloc();
      std::copy(data.get(), data.get() + count, ids.begin());
    }
  } catch (const std::bad_alloc&) {
    WriteTrace(trace, kDescriptionLeave, static_cast<unsigned>(E_OUTOFMEMORY));
    return E_OUTOFMEMORY;
  }

  try {
    const std::string name = tf::BstrToUtf8(ElementName);
    const std::size_t last = name.rfind('\\');
    const std::string leaf = last == std::string::npos ? std::string() : name.substr(last + 1);
    const std::string parent = last == std::string::npos ? std::string() : name.substr(0, last);

    if (FullName != 0) {
      std::vector<std::string> elements;
      if (!SplitElementName(parent, elements)) {
        // The arrays go out as made; the call ends here without its leave line.
        HandOut(Attributes, VT_VARIANT, attributes);
        HandOut(Errors, VT_I4, errors);
        return E_INVALIDITEMLEXICAL;
      }
      tf::dao::Database* database = session_.Database();
      tf::dao::OperationScope scope(database);
      if (elements.empty()) {
        // "SYM:" alone names no resource: nothing is read.
      } else if (database == nullptr) {
        // No tag file open: the item is not found, as in an empty tag file.
        WriteTrace(trace, "ElementName not found!\n");
        result = E_NOSUCHITEM;
      } else if (elements.size() == 1) {
        result = DescribeSymbol(database, elements[0], leaf, ids, attributes.Get(), errors.Get(), trace);
      } else {
        elements.push_back(leaf);
        result = DescribeMember(database, elements, ids, attributes.Get(), errors.Get(), trace);
      }
    }
    // FullName 0: relative names are not described; the arrays stay empty and 0.
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  } catch (...) {
    result = E_FAIL;
  }

  HandOut(Attributes, VT_VARIANT, attributes);
  HandOut(Errors, VT_I4, errors);
  WriteTrace(trace, kDescriptionLeave, static_cast<unsigned>(result));
  return result;
}

HRESULT NameSpace::QueryAttributeIDs(BSTR ElementName, VARIANT, LONG FullName, VARIANT* AttributeIDs, VARIANT* VarTypes,
                                     VARIANT* Texts) {
  const TraceLog* trace = session_.TraceFile();
  WriteTrace(trace, "> Enter TFServer::INSInfo2::QueryAttributeIDs\n");
  if (FullName == 0) {
    WriteTrace(trace, "Info: QueryAttributeIDs implemented only for FullElementNames! \n");
    return E_NOTIMPL;
  }
  const char* missing = ElementName == nullptr    ? "Error: ElementName = NULL\n"
                        : VarTypes == nullptr     ? "Error: pvtvartype = NULL\n"
                        : Texts == nullptr        ? "Error: pvttext = NULL\n"
                        : AttributeIDs == nullptr ? "Error: pvtAttributeIDs = NULL\n"
                                                  : nullptr;
  if (missing != nullptr) {
    WriteTrace(trace, missing);
    WriteTrace(trace, "< Leave TFServer::INSInfo2::QueryAttributeIDs lRetVal = E_POINTER\n");
    return E_POINTER;
  }

  // The name as given: no separator or prefix is edited, so SYM:\PLC1\X is
  // not the Lookup Table's PLC1\X. Every failure to find it (no tag file
  // open, an engine error, memory) is E_NOSUCHITEM.
  bool found = false;
  try {
    found = LookupTableHolds(session_.Database(), tf::BstrToUtf8(ElementName));
  } catch (...) {
    found = false;
  }
  if (!found) {
    WriteTrace(trace, "Error: ElementName not found! \n");
    return E_NOSUCHITEM;
  }

  constexpr ULONG kCount = std::size(kItemAttributes);
  tf::SafeArray ids = tf::SafeArray::CreateVector(VT_I4, 0, kCount);
  tf::SafeArray types = tf::SafeArray::CreateVector(VT_I4, 0, kCount);
  tf::SafeArray texts = tf::SafeArray::CreateVector(VT_BSTR, 0, kCount);
  bool stored = ids && types && texts;
  for (LONG at = 0; stored && at < static_cast<LONG>(kCount); ++at) {
    const AttributeDescription& attribute = kItemAttributes[at];
    LONG id = attribute.id;
    LONG type = attribute.var_type;
    tf::Bstr text = tf::Bstr::FromUtf8(attribute.text);
    stored = !text.IsNull() && SUCCEEDED(SafeArrayPutElement(ids.Get(), &at, &id)) &&
             SUCCEEDED(SafeArrayPutElement(types.Get(), &at, &type)) &&
             SUCCEEDED(SafeArrayPutElement(texts.Get(), &at, text.Get()));
  }
  if (!stored) {
    // Memory ran out making the arrays: the out variants are not written.
    return E_OUTOFMEMORY;
  }
  HandOut(AttributeIDs, VT_I4, ids);
  HandOut(VarTypes, VT_I4, types);
  HandOut(Texts, VT_BSTR, texts);
  return S_OK;
}

}  // namespace tfs
