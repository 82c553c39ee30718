/*
 * Turns status codes into readable names for messages, using three constant tables: COM and server
 * HRESULTs, engine access layer errors, and Win32 registry codes. HRESULT and Win32 entries get
 * their names by stringizing the macro they are written with. Engine entries are stored by the
 * engine's own number and turned into an HRESULT through tf::dao::StatusOf each time a lookup
 * runs. StatusName searches the HRESULT table first and then the engine table, so the first match
 * wins. DescribeStatus and Win32ErrorName build on these lookups, each with its own fallback for a
 * code no table holds.
 */
#include "tools/tagfile/status_names.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tfplatform/dao/dao_error.h"
#include "tfserver/status_codes.h"

namespace tagfile {
namespace {

// A code paired with the spelling of the identifier it was written as.
struct NamedStatus {
  HRESULT status;
  std::string_view name;
};

// The # operator gives the argument's spelling as written, not its value, so each entry's name is
// exactly the identifier in the list below.
#define TAGFILE_NAMED(code) \
  NamedStatus { code, #code }

// std::to_array deduces the count, so entries can be added or removed without touching a size.
// Lookup is a linear scan, so if two identifiers share a value, the earlier one's name is
// reported.
constexpr auto kNames = std::to_array<NamedStatus>({
    TAGFILE_NAMED(S_OK),
    TAGFILE_NAMED(S_FALSE),
    TAGFILE_NAMED(E_UNEXPECTED),
    TAGFILE_NAMED(E_NOTIMPL),
    TAGFILE_NAMED(E_NOINTERFACE),
    TAGFILE_NAMED(E_POINTER),
    TAGFILE_NAMED(E_ABORT),
    TAGFILE_NAMED(E_FAIL),
    TAGFILE_NAMED(E_ACCESSDENIED),
    TAGFILE_NAMED(E_HANDLE),
    TAGFILE_NAMED(E_OUTOFMEMORY),
    TAGFILE_NAMED(E_INVALIDARG),
    TAGFILE_NAMED(CLASS_E_NOAGGREGATION),
    TAGFILE_NAMED(CLASS_E_CLASSNOTAVAILABLE),
    TAGFILE_NAMED(REGDB_E_CLASSNOTREG),
    TAGFILE_NAMED(REGDB_E_READREGDB),
    TAGFILE_NAMED(REGDB_E_WRITEREGDB),
    TAGFILE_NAMED(REGDB_E_IIDNOTREG),
    TAGFILE_NAMED(CO_E_NOTINITIALIZED),
    TAGFILE_NAMED(CO_E_DLLNOTFOUND),
    TAGFILE_NAMED(CO_E_ERRORINDLL),
    TAGFILE_NAMED(CO_E_CLASSSTRING),
    TAGFILE_NAMED(CO_E_IIDSTRING),
    TAGFILE_NAMED(CO_E_OBJNOTREG),
    TAGFILE_NAMED(RPC_E_CHANGED_MODE),
    TAGFILE_NAMED(RPC_E_WRONG_THREAD),
    TAGFILE_NAMED(SELFREG_E_TYPELIB),
    TAGFILE_NAMED(SELFREG_E_CLASS),
    TAGFILE_NAMED(MK_E_SYNTAX),
    TAGFILE_NAMED(MK_E_NOOBJECT),
    TAGFILE_NAMED(MK_E_NOTBINDABLE),
    TAGFILE_NAMED(MK_E_UNAVAILABLE),
    TAGFILE_NAMED(MK_E_INVALIDEXTENSION),
    TAGFILE_NAMED(MK_E_CANTOPENFILE),
    TAGFILE_NAMED(DISP_E_UNKNOWNINTERFACE),
    TAGFILE_NAMED(DISP_E_MEMBERNOTFOUND),
    TAGFILE_NAMED(DISP_E_PARAMNOTFOUND),
    TAGFILE_NAMED(DISP_E_TYPEMISMATCH),
    TAGFILE_NAMED(DISP_E_UNKNOWNNAME),
    TAGFILE_NAMED(DISP_E_BADVARTYPE),
    TAGFILE_NAMED(DISP_E_EXCEPTION),
    TAGFILE_NAMED(DISP_E_OVERFLOW),
    TAGFILE_NAMED(DISP_E_BADINDEX),
    TAGFILE_NAMED(DISP_E_BADPARAMCOUNT),
    TAGFILE_NAMED(TYPE_E_ELEMENTNOTFOUND),
    // The host's name space.
    TAGFILE_NAMED(E_INVALIDITEMLEXICAL),
    TAGFILE_NAMED(E_NOSUCHITEM),
    TAGFILE_NAMED(E_NOSUCHATTRIBUTE),
    // The tag-file server.
    TAGFILE_NAMED(E_WRONGLEVEL),
    TAGFILE_NAMED(E_NOSUCHCOOKIE),
    TAGFILE_NAMED(E_CREATETABLEFAILED),
    TAGFILE_NAMED(E_ALREADYEXISTS),
    TAGFILE_NAMED(E_DATABASEERROR),
    TAGFILE_NAMED(E_NOTAGFILEOPEN),
    TAGFILE_NAMED(E_CREATEDATABASEFAILED),
    TAGFILE_NAMED(E_ENTRYNOTFOUND),
    TAGFILE_NAMED(E_BOUNDSINCOMPLETE),
});

#undef TAGFILE_NAMED

// The engine access layer's errors are 0x800A0000 plus the engine's number.
struct NamedEngineError {
  // The engine's number, not the HRESULT; StatusOf converts it at lookup time.
  tf::dao::ErrorNumber number;
  std::string_view name;
};

// The names are spelled out by hand because the DAO_E_ names differ from the enumerator names.
constexpr auto kEngineNames = std::to_array<NamedEngineError>({
    {tf::dao::ErrorNumber::kGeneric, "DAO_E_GENERIC"},
    {tf::dao::ErrorNumber::kTableExists, "DAO_E_TABLEEXISTS"},
    {tf::dao::ErrorNumber::kTooFewParameters, "DAO_E_TOOFEWPARAMETERS"},
    {tf::dao::ErrorNumber::kObjectExists, "DAO_E_OBJECTEXISTS"},
    {tf::dao::ErrorNumber::kNoCurrentRecord, "DAO_E_NOCURRENTRECORD"},
    {tf::dao::ErrorNumber::kFileNotFound, "DAO_E_FILENOTFOUND"},
    {tf::dao::ErrorNumber::kDuplicateKey, "DAO_E_DUPLICATEKEY"},
    {tf::dao::ErrorNumber::kDiskFull, "DAO_E_DISKFULL"},
    {tf::dao::ErrorNumber::kReadOnly, "DAO_E_READONLY"},
    {tf::dao::ErrorNumber::kNotADatabase, "DAO_E_NOTADATABASE"},
    {tf::dao::ErrorNumber::kQuerySyntax, "DAO_E_QUERYSYNTAX"},
    {tf::dao::ErrorNumber::kExpressionSyntax, "DAO_E_EXPRESSIONSYNTAX"},
    {tf::dao::ErrorNumber::kTableNotFound, "DAO_E_TABLENOTFOUND"},
    {tf::dao::ErrorNumber::kFieldTooSmall, "DAO_E_FIELDTOOSMALL"},
    {tf::dao::ErrorNumber::kRecordDeleted, "DAO_E_RECORDDELETED"},
    {tf::dao::ErrorNumber::kRelatedRecordRequired, "DAO_E_RELATEDRECORDREQUIRED"},
    {tf::dao::ErrorNumber::kDatabaseExists, "DAO_E_DATABASEEXISTS"},
    {tf::dao::ErrorNumber::kInvalidPath, "DAO_E_INVALIDPATH"},
    {tf::dao::ErrorNumber::kInvalidName, "DAO_E_INVALIDNAME"},
    {tf::dao::ErrorNumber::kFieldExists, "DAO_E_FIELDEXISTS"},
    {tf::dao::ErrorNumber::kRelatedRecordsExist, "DAO_E_RELATEDRECORDSEXIST"},
    {tf::dao::ErrorNumber::kFieldRequired, "DAO_E_FIELDREQUIRED"},
    {tf::dao::ErrorNumber::kNumericOverflow, "DAO_E_NUMERICOVERFLOW"},
    {tf::dao::ErrorNumber::kLocked, "DAO_E_LOCKED"},
    {tf::dao::ErrorNumber::kItemNotFound, "DAO_E_ITEMNOTFOUND"},
    {tf::dao::ErrorNumber::kTypeMismatch, "DAO_E_TYPEMISMATCH"},
});

// LONG matches the type the registry functions return, so their results compare directly.
struct NamedWin32Error {
  LONG code;
  std::string_view name;
};

#define TAGFILE_NAMED_WIN32(code) \
  NamedWin32Error { code, #code }

constexpr auto kWin32Names = std::to_array<NamedWin32Error>({
    TAGFILE_NAMED_WIN32(ERROR_SUCCESS),
    TAGFILE_NAMED_WIN32(ERROR_FILE_NOT_FOUND),
    TAGFILE_NAMED_WIN32(ERROR_ACCESS_DENIED),
    TAGFILE_NAMED_WIN32(ERROR_INVALID_HANDLE),
    TAGFILE_NAMED_WIN32(ERROR_NOT_ENOUGH_MEMORY),
    TAGFILE_NAMED_WIN32(ERROR_INVALID_PARAMETER),
    TAGFILE_NAMED_WIN32(ERROR_MORE_DATA),
    TAGFILE_NAMED_WIN32(ERROR_NO_MORE_ITEMS),
    TAGFILE_NAMED_WIN32(ERROR_BADDB),
    TAGFILE_NAMED_WIN32(ERROR_BADKEY),
    TAGFILE_NAMED_WIN32(ERROR_CANTOPEN),
    TAGFILE_NAMED_WIN32(ERROR_CANTREAD),
    TAGFILE_NAMED_WIN32(ERROR_CANTWRITE),
    TAGFILE_NAMED_WIN32(ERROR_KEY_DELETED),
});

#undef TAGFILE_NAMED_WIN32

}  // namespace

// Scans both tables on every call, calling StatusOf once per engine entry, and returns an empty
// string when nothing matches; DescribeStatus relies on that empty result.
std::string StatusName(HRESULT status) {
  for (const NamedStatus& named : kNames) {
    if (named.status == status) return std::string(named.name);
  }
  for (const NamedEngineError& named : kEngineNames) {
    if (tf::dao::StatusOf(named.number) == status) return std::string(named.name);
  }
  return {};
}

std::string StatusHex(HRESULT status) {
  char text[16];
  // Going through uint32_t prints a negative HRESULT as its bits, so -1 becomes "0xFFFFFFFF". %08X
  // pads to eight digits, so 1 becomes "0x00000001". The result needs 11 bytes with the
  // terminator, which fits in 16.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(status)));
  return text;
}

std::string DescribeStatus(HRESULT status) {
  std::string name = StatusName(status);
  // An empty name means neither table holds the code, so only the hex form is returned.
  if (name.empty()) return StatusHex(status);
  return name + " (" + StatusHex(status) + ")";
}

std::string Win32ErrorName(LONG code) {
  for (const NamedWin32Error& named : kWin32Names) {
    if (named.code == code) return std::string(named.name);
  }
  // The fallback is decimal and keeps a minus sign, so -5 gives "error -5".
  return "error " + std::to_string(code);
}

}  // namespace tagfile
