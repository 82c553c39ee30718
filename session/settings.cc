/*
 * Reads a server object's settings from the registry and from a distribution configuration file.
 * ReadSettings runs the steps in order: the trace switch from the general key, then the
 * configuration path from the paths key, then, only when a path is found, binding that file for
 * IHostConfiguration and copying its table's two columns into string lists. Each step catches its
 * own exceptions and answers with false or an empty value, so one failing step never stops the
 * others or escapes to the caller.
 */
#include "session/settings.h"

#include <cstring>

#include "tfplatform/activation/bind_ctx.h"
#include "tfplatform/activation/moniker.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/host/configuration.h"
#include "tfplatform/registry/registry.h"

namespace tfs {

namespace {

constexpr const char kGeneralKey[] = "SOFTWARE\\KALVERO\\TESSARO_NET\\GENERAL";
constexpr const char kPathsKey[] = "SOFTWARE\\KALVERO\\TESSARO_NET\\GENERAL\\PATHS";
constexpr const wchar_t kDistributionTableName[] = L"IVAR2";

// A value as text, read into a buffer of 255 bytes: a value that does not fit
// is missing. The text ends at its first zero byte (whatever the value's type).
std::optional<std::string> ReadText(HKEY key, const char* name) {
  // RegQueryValueEx fails with ERROR_MORE_DATA when the value needs more than these 255 bytes, and
  // it then reports the size it needs.
  char buffer[255];
  DWORD size = sizeof buffer;
  DWORD type = REG_NONE;
  if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return std::nullopt;
  if (size > sizeof buffer) return std::nullopt;
  // strnlen stops at the first zero byte or at the reported size, whichever comes first: a stored
  // "ab\0" with size 3 gives "ab", and a value without a terminator gives all its bytes.
  return std::string(buffer, ::strnlen(buffer, size));
}

// The text of element (row, column), when it is a variant holding a text.
std::optional<std::string> ReadCell(SAFEARRAY* rows, LONG row, LONG column) {
  LONG indices[2] = {row, column};
  tf::Variant cell;
  // A failed fetch, or a cell holding anything but a BSTR (a number, an empty cell), counts as an
  // unreadable element.
  if (FAILED(SafeArrayGetElement(rows, indices, cell.Put())) || cell.Type() != VT_BSTR) return std::nullopt;
  return tf::BstrToUtf8(cell->bstrVal);
}

}  // namespace

bool ReadTraceSwitch() noexcept {
  try {
    tf::RegKey general;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kGeneralKey, 0, KEY_READ, general.Put()) != ERROR_SUCCESS) return false;
    const std::optional<std::string> text = ReadText(general.Get(), "INSInfoTrace");
    return text && !text->empty() && (*text)[0] == '1';
  } catch (...) {
    return false;
  }
}

std::optional<std::string> ReadDistributionConfigurationPath() noexcept {
  try {
    tf::RegKey paths;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPathsKey, 0, KEY_READ, paths.Put()) != ERROR_SUCCESS) return std::nullopt;
    if (std::optional<std::string> folder = ReadText(paths.Get(), "OPC_BinPath")) return *folder + "/distrconfig.dcf";
    if (std::optional<std::string> folder = ReadText(paths.Get(), "ORVEN_Path"))
      return *folder + "/opc2/bin/distrconfig.dcf";
    return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
}

DistributionTable ReadDistributionTable(IHostConfiguration* configuration) noexcept {
  DistributionTable table;
  if (configuration == nullptr) return table;
  try {
    tf::Variant answer;
    if (FAILED(configuration->GetTable(kDistributionTableName, answer.Put()))) return table;
    // Only a variant holding an array of variants is read; any other answer type leaves rows null
    // and the table empty.
    SAFEARRAY* rows = answer.Type() == (VT_ARRAY | VT_VARIANT) ? answer->parray : nullptr;
    VARTYPE element_type = VT_EMPTY;
    if (rows == nullptr || SafeArrayGetDim(rows) != 2 || FAILED(SafeArrayGetVartype(rows, &element_type)) ||
        element_type != VT_VARIANT)
      return table;
    LONG lower = 0;
    LONG upper = -1;
    // Only dimension 1, the rows, is bounded here; a column outside dimension 2's bounds makes
    // SafeArrayGetElement fail, and ReadCell then gives nothing.
    if (FAILED(SafeArrayGetLBound(rows, 1, &lower)) || FAILED(SafeArrayGetUBound(rows, 1, &upper))) return table;
    // 64-bit counter: an upper bound of LONG's maximum must still end the loop.
    for (std::int64_t row = lower; row <= upper; ++row) {
      // Prefix and server are pushed separately, so an unreadable cell shortens only its own list
      // and the next row's value takes that position in it.
      if (std::optional<std::string> prefix = ReadCell(rows, static_cast<LONG>(row), 0))
        table.prefixes.push_back(std::move(*prefix));
      if (std::optional<std::string> server = ReadCell(rows, static_cast<LONG>(row), 1))
        table.servers.push_back(std::move(*server));
    }
  } catch (...) {
    // Out of memory: the rows read so far stand.
  }
  return table;
}

DistributionTable LoadDistributionTable(const std::string& path) noexcept {
  try {
    tf::ComPtr<IMoniker> moniker;
    if (FAILED(CreateFileMoniker(tf::Utf8ToWide(path).c_str(), moniker.Put()))) return {};
    tf::ComPtr<IBindCtx> context;
    if (FAILED(CreateBindCtx(0, context.Put()))) return {};
    // The file is bound for reading and writing, with no bind flags and no deadline.
    BIND_OPTS options{sizeof(BIND_OPTS), 0, STGM_READWRITE, 0};
    if (FAILED(context->SetBindOptions(&options))) return {};
    tf::ComPtr<IHostConfiguration> configuration;
    if (FAILED(moniker->BindToObject(context.Get(), nullptr, IID_IHostConfiguration, configuration.PutVoid())))
      return {};
    return ReadDistributionTable(configuration.Get());
  } catch (...) {
    return {};
  }
}

Settings ReadSettings() noexcept {
  Settings settings;
  settings.trace_on = ReadTraceSwitch();
  // Without a path the distribution stays the default empty table.
  if (std::optional<std::string> path = ReadDistributionConfigurationPath())
    settings.distribution = LoadDistributionTable(*path);
  return settings;
}

}  // namespace tfs
