// GetRuntimeName and GetElementName: element names to dotted names by text
// rules alone, and dotted names back to the element names the Lookup Table
// knows.
#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "namespace/array_conversions.h"
#include "namespace/lookup_table_rows.h"
#include "namespace/name_space.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/host/ns_status.h"

namespace tfs {

namespace {

// The dotted name of one element name (full, or relative to `position`).
std::string DottedName(const std::string& element, bool full_name, const std::string& position) {
  std::string name;
  if (full_name) {
    name = element;
    const std::size_t last = name.rfind('\\');
    // Only the last backslash becomes "/", so after the later replace a full name "A\B\C" yields
    // "A\B.C".
    if (last != std::string::npos) name[last] = '/';
  } else {
    // A relative name joins the position and the element, so "R/B" and "M" give "R.B.M"; at the
    // root this gives "/M", whose leading dot is dropped below.
    name = position + "/" + element;
  }
  // Whenever "::" appears anywhere in the name, the first two characters are dropped, not the "::"
  // itself.
  if (name.find("::") != std::string::npos) name.erase(0, std::min<std::size_t>(2, name.size()));
  std::replace(name.begin(), name.end(), '/', '.');
  if (name.starts_with('.')) name.erase(0, 1);
  return name;
}

}  // namespace

HRESULT NameSpace::GetRuntimeName(VARIANT ElementNames, VARIANT, LONG FullName, VARIANT* RuntimeNames,
                                  VARIANT* Errors) {
  const TraceLog* trace = session_.TraceFile();
  WriteTrace(trace, "> Enter TFServer::INSInfo2::GetRuntimeName\n");
  // Only a direct array of BSTR is accepted; a by-reference array is refused before the out
  // pointers are checked or initialised.
  if (ElementNames.vt != (VT_ARRAY | VT_BSTR)) {
    WriteTrace(trace, "  WRONG VARIANT TYPE: ElementName.vt = %i", static_cast<int>(ElementNames.vt));
    return E_INVALIDARG;
  }
  if (RuntimeNames == nullptr || Errors == nullptr) {
    WriteTrace(trace, "< Leave TFServer::INSInfo2::GetRuntimeName lRetVal = %x\n", static_cast<unsigned>(E_POINTER));
    return E_POINTER;
  }
  VariantInit(RuntimeNames);
  VariantInit(Errors);
  HRESULT result = S_OK;
  try {
    std::vector<std::string> elements;
    result = VariantToStringArray(ElementNames, elements);
    // Returning here leaves both out variants empty, as VariantInit left them.
    if (FAILED(result)) return result;
    std::vector<std::string> names;
    std::vector<LONG> errors;
    names.reserve(elements.size());
    errors.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      std::string name = DottedName(elements[i], FullName != 0, position_);
      // A name with no dot, such as a lone element at the root, is marked E_NOSUCHITEM but is
      // still returned.
      const LONG error = name.find('.') == std::string::npos ? E_NOSUCHITEM : 0;
      WriteTrace(trace, "  return RuntimeName(%i) = %s; Error(%i) = %x\n", static_cast<int>(i), name.c_str(),
                 static_cast<int>(i), static_cast<unsigned>(error));
      names.push_back(std::move(name));
      errors.push_back(error);
    }
    // Both arrays are built before either failure is examined; if both fail, the runtime-name
    // failure becomes the result.
    const HRESULT stored = StringArrayToVariant(names, RuntimeNames);
    result = DWordArrayToVariant(errors, Errors);
    if (FAILED(stored)) {
      // Both out variants are handed back empty when either array fails.
      VariantClear(Errors);
      result = stored;
    } else if (FAILED(result)) {
      VariantClear(RuntimeNames);
    }
  } catch (...) {
    VariantClear(RuntimeNames);
    VariantClear(Errors);
    result = E_OUTOFMEMORY;
  }
  WriteTrace(trace, "< Leave TFServer::INSInfo2::GetRuntimeName lRetVal = %x\n", static_cast<unsigned>(result));
  return result;
}

HRESULT NameSpace::GetElementName(VARIANT RuntimeNames, VARIANT* ElementNames, LONG, VARIANT* Errors) {
  const TraceLog* trace = session_.TraceFile();
  WriteTrace(trace, "> Enter TFServer::INSInfo2::GetElementName\n");
  if (ElementNames == nullptr || Errors == nullptr) {
    WriteTrace(trace, ElementNames == nullptr ? "Error: ElementNames = NULL\n" : "Error: pErrors = NULL\n");
    WriteTrace(trace, "< Leave TFServer::INSInfo2::GetElementName lRetVal = E_POINTER\n");
    return E_POINTER;
  }
  LONG lower = 0;
  // This needs a non-null array with at least one dimension and a readable lower bound; the output
  // vectors reuse that lower bound.
  if (RuntimeNames.vt != (VT_ARRAY | VT_BSTR) || RuntimeNames.parray == nullptr ||
      SafeArrayGetDim(RuntimeNames.parray) == 0 || FAILED(SafeArrayGetLBound(RuntimeNames.parray, 1, &lower))) {
    WriteTrace(trace, "Error: RuntimeNames does not contain a SAFEARRAY(BSTR)");
    WriteTrace(trace, "< Leave TFServer::INSInfo2::GetElementName lRetVal = E_INVALIDARG\n");
    return E_INVALIDARG;
  }
  VariantInit(ElementNames);
  VariantInit(Errors);

  HRESULT result = S_OK;
  // t is declared outside the try, so the leave trace shows the last name handled, even after an
  // exception.
  std::string t;
  try {
    std::vector<std::string> runtime_names;
    result = VariantToStringArray(RuntimeNames, runtime_names);
    if (SUCCEEDED(result)) {
      const auto count = static_cast<ULONG>(runtime_names.size());
      tf::SafeArray names = tf::SafeArray::CreateVector(VT_BSTR, lower, count);
      tf::SafeArray errors = tf::SafeArray::CreateVector(VT_I4, lower, count);
      if (!names || !errors) throw std::bad_alloc();
      tf::dao::Database* database = session_.Database();
      for (ULONG i = 0; i < count; ++i) {
        LONG at = lower + static_cast<LONG>(i);
        t = runtime_names[i];
        WriteTrace(trace, "Got Runtime Name '%s'\n", t.c_str());
        // Each dot becomes a backslash, so "R.B.M" is looked up as "R\B\M"; LookupTableHolds runs
        // its own query for each name.
        std::replace(t.begin(), t.end(), '.', '\\');
        WriteTrace(trace, "Set Element Name '%s'\n", t.c_str());
        const bool found = LookupTableHolds(database, t);
        // One missing name makes the whole call return S_FALSE, while the remaining names are
        // still filled.
        if (!found) result = S_FALSE;
        // An element not found gets the empty text, never a null one.
        tf::Bstr name = tf::Bstr::FromUtf8(found ? std::string_view(t) : std::string_view());
        LONG error = found ? 0 : E_NOSUCHITEM;
        if (name.IsNull() || FAILED(SafeArrayPutElement(names.Get(), &at, name.Get())) ||
            FAILED(SafeArrayPutElement(errors.Get(), &at, &error))) {
          throw std::bad_alloc();
        }
      }
      // The outputs are attached only after every element has been stored; an exception before
      // this point leaves them empty.
      ElementNames->vt = VT_ARRAY | VT_BSTR;
      ElementNames->parray = names.Detach();
      Errors->vt = VT_ARRAY | VT_I4;
      Errors->parray = errors.Detach();
    }
  } catch (...) {
    VariantClear(ElementNames);
    VariantClear(Errors);
    result = E_OUTOFMEMORY;
  }
  WriteTrace(trace, "< Leave TFServer::INSInfo2::GetElementName returned: %s (lRetVal = 0x%08lX)\n", t.c_str(),
             static_cast<unsigned>(result));
  return result;
}

}  // namespace tfs
