// LookupVar: element names to runtime names and their servers, answered from
// the lookup index alone (it never touches the database).
#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "namespace/array_conversions.h"
#include "namespace/name_space.h"
#include "tfplatform/com/status.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/host/ns_status.h"

namespace tfs {

namespace {

// The server name that keeps a runtime name whole. The index's default server
// is spelt "@TessaroNET", so its entries never match it.
constexpr std::string_view kWholeNameServer = "@TessaroNet";

// The array an ElementNames variant holds (directly or by reference), or null.
SAFEARRAY* ArrayOf(const VARIANT& value) noexcept {
  if ((value.vt & VT_ARRAY) == 0) return nullptr;
  if ((value.vt & VT_BYREF) != 0) return value.pparray != nullptr ? *value.pparray : nullptr;
  return value.parray;
}

// The lookup key of an element name: "/" and "." become "\", then a leading
// "\", a leading "SYM:" and a leading "\" again are dropped, then upper case.
std::string LookupKey(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  std::replace(name.begin(), name.end(), '.', '\\');
  std::string_view rest = name;
  if (rest.starts_with('\\')) rest.remove_prefix(1);
  if (rest.starts_with("SYM:")) rest.remove_prefix(4);
  if (rest.starts_with('\\')) rest.remove_prefix(1);
  return tf::ToUpperUtf8(rest);
}

void PutText(SAFEARRAY* array, LONG at, std::string_view text) {
  tf::Bstr value = tf::Bstr::FromUtf8(text);
  if (value.IsNull() || FAILED(SafeArrayPutElement(array, &at, value.Get()))) throw std::bad_alloc();
}

}  // namespace

HRESULT NameSpace::LookupVar(VARIANT ElementNames, VARIANT, LONG FullName, VARIANT* Servers, VARIANT* RuntimeNames,
                             VARIANT* Errors) {
  const TraceLog* trace = session_.TraceFile();
  WriteTrace(trace, FullName != 0 ? "> Enter TFServer::INSInfo2::LookupVar: FullName = true\n"
                                  : "> Enter TFServer::INSInfo2::LookupVar: FullName = false\n");
  HRESULT result = S_OK;
  std::vector<std::string> names;
  SAFEARRAY* input = ArrayOf(ElementNames);
  LONG lower = 0;
  if (Servers == nullptr || RuntimeNames == nullptr || Errors == nullptr) {
    result = E_POINTER;
  } else if (input == nullptr || SafeArrayGetDim(input) == 0 || FAILED(SafeArrayGetLBound(input, 1, &lower))) {
    // The caller is trusted to pass an array of texts; anything else is refused.
    result = E_INVALIDARG;
  } else {
    VariantInit(Servers);
    VariantInit(RuntimeNames);
    VariantInit(Errors);
    result = VariantToStringArray(ElementNames, names);
    if (result == E_FAIL) result = E_INVALIDARG;
  }
  if (FAILED(result)) {
    WriteTrace(trace, "< Leave TFServer::INSInfo2::LookupVar lRetVal = %x\n", static_cast<unsigned>(result));
    return result;
  }

  const auto count = static_cast<ULONG>(names.size());
  tf::SafeArray servers = tf::SafeArray::CreateVector(VT_BSTR, lower, count);
  tf::SafeArray runtime_names = tf::SafeArray::CreateVector(VT_BSTR, lower, count);
  tf::SafeArray errors = tf::SafeArray::CreateVector(VT_I4, lower, count);
  if (!servers || !runtime_names || !errors) {
    WriteTrace(trace, "< Leave TFServer::INSInfo2::LookupVar lRetVal = %x\n", static_cast<unsigned>(E_OUTOFMEMORY));
    return E_OUTOFMEMORY;
  }

  const DistributionTable& distribution = session_.Distribution();
  try {
    for (ULONG i = 0; i < count; ++i) {
      LONG at = lower + static_cast<LONG>(i);
      const std::string name = FullName != 0 ? names[i] : position_ + "\\" + names[i];
      const std::optional<LookupMatch> match = session_.Index().Find(LookupKey(name));
      if (!match) {
        LONG error = E_NOSUCHITEM;
        SafeArrayPutElement(errors.Get(), &at, &error);
        result = S_FALSE;
        WriteTrace(trace, "  '%s': not found.\n", name.c_str());
        continue;
      }
      const std::string_view runtime = match->runtime_name;
      std::string runtime_name(runtime);
      std::string server_name(match->server_name);
      if (server_name != kWholeNameServer) {
        // The runtime name past its leading character, which is "_".
        const std::string_view tail = runtime.substr(tf::Utf8PrefixLength(runtime, 1));
        bool claimed = false;
        for (std::size_t row = 0; row < distribution.RowCount(); ++row) {
          if (tail.starts_with(distribution.prefixes[row])) {
            server_name = distribution.servers[row];
            claimed = true;
            break;
          }
        }
        if (!claimed) {
          // Up to the attribute part in braces; none (or one that begins the
          // name) leaves nothing.
          const std::size_t brace = runtime.find('{');
          runtime_name = brace == std::string_view::npos || brace < runtime.size() - tail.size()
                             ? std::string()
                             : std::string(tail.substr(0, brace - (runtime.size() - tail.size())));
        }
      }
      PutText(runtime_names.Get(), at, runtime_name);
      PutText(servers.Get(), at, server_name);
      LONG error = 0;
      SafeArrayPutElement(errors.Get(), &at, &error);
      WriteTrace(trace, "'%s': found.\n", name.c_str());
      const std::wstring wide_runtime = tf::Utf8ToWide(runtime_name);
      const std::wstring wide_server = tf::Utf8ToWide(server_name);
      WriteTrace(trace, "  return runtime name = '%ws' server = '%ws'\n", wide_runtime.c_str(), wide_server.c_str());
    }
  } catch (const std::exception& e) {
    // Memory ran out: the elements not reached stay null and 0.
    result = E_FAIL;
    WriteTrace(trace, "  Memory error: %.255s\n", e.what());
  }

  Servers->vt = VT_ARRAY | VT_BSTR;
  Servers->parray = servers.Detach();
  RuntimeNames->vt = VT_ARRAY | VT_BSTR;
  RuntimeNames->parray = runtime_names.Detach();
  Errors->vt = VT_ARRAY | VT_I4;
  Errors->parray = errors.Detach();
  WriteTrace(trace, "< Leave TFServer::INSInfo2::LookupVar lRetVal = %x\n", static_cast<unsigned>(result));
  return result;
}

}  // namespace tfs
