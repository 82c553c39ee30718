// The registry: keys and values kept in one text file (see README, "Registry
// file"), reached through the standard registry functions.
//
// The file is named by the environment variable TFSERVER_REGISTRY, else
// /etc/tfserver/registry. Texts are UTF-8 (the multibyte character set): the
// base names take `const char*` and the ...A names are the same functions.
// Every function returns a Win32 error code (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_MORE_DATA, ...), never throws, and may be called from any thread.
//
// Where this registry differs from the documented one:
// - Roots: HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT (a root of its own, not a
//   view of HKEY_LOCAL_MACHINE\SOFTWARE\Classes); other roots give
//   ERROR_INVALID_HANDLE.
// - Subkeys and values enumerate in the order of their names compared without
//   regard to case; the default value comes first among values.
// - A REG_SZ or REG_EXPAND_SZ value is kept up to its first zero; it is read
//   back with one terminating zero, counted in the byte size.
// - Keys are never volatile: REG_OPTION_VOLATILE (and any other option) gives
//   ERROR_INVALID_PARAMETER. Keys have no class and no security.
// - Access is checked against the rights a handle was opened with; whether the
//   process may write at all is decided by the file: a file without any write
//   permission bit is read-only for everyone (root included), like a file with
//   the read-only attribute, and writes give ERROR_ACCESS_DENIED.
// - A key path holds at most 512 names, the root's counted (the documented
//   depth of a registry tree), each of at most 255 characters. A sub key path
//   that breaks either limit gives ERROR_INVALID_PARAMETER (the documented
//   registry names no status for it) and changes nothing; a file holding such
//   a key does not parse.
// - A file that does not parse gives ERROR_BADDB to every function that reads
//   or writes it, and is never overwritten (tfplatform/registry/registry_file.h
//   tells where and why).
// - A handle names its key by path: once the key is deleted (by any process),
//   operations through the handle give ERROR_KEY_DELETED.
#pragma once

#include <cstdint>
#include <utility>

#include "tfplatform/com/status.h"
#include "tfplatform/com/types.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using ACCESS_MASK = DWORD;
using REGSAM = ACCESS_MASK;
using LSTATUS = LONG;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using LPVOID = void*;

#ifndef TF_FILETIME_DEFINED
#define TF_FILETIME_DEFINED
// 100-nanosecond intervals since 1 January 1601 (UTC).
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;
using LPFILETIME = FILETIME*;
#endif

#ifndef TF_SECURITY_ATTRIBUTES_DEFINED
#define TF_SECURITY_ATTRIBUTES_DEFINED
// Accepted and ignored: the file's permissions are the registry's security.
struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
#endif

// Predefined keys: the documented values, sign-extended as on 64-bit systems.
#define TF_PREDEFINED_HKEY(value) \
  (reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)))))
#define HKEY_CLASSES_ROOT TF_PREDEFINED_HKEY(0x80000000u)
#define HKEY_CURRENT_USER TF_PREDEFINED_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE TF_PREDEFINED_HKEY(0x80000002u)
#define HKEY_USERS TF_PREDEFINED_HKEY(0x80000003u)
#define HKEY_PERFORMANCE_DATA TF_PREDEFINED_HKEY(0x80000004u)
#define HKEY_CURRENT_CONFIG TF_PREDEFINED_HKEY(0x80000005u)

// Access rights.
constexpr ACCESS_MASK DELETE = 0x00010000;
constexpr ACCESS_MASK READ_CONTROL = 0x00020000;
constexpr ACCESS_MASK WRITE_DAC = 0x00040000;
constexpr ACCESS_MASK WRITE_OWNER = 0x00080000;
constexpr ACCESS_MASK SYNCHRONIZE = 0x00100000;
constexpr ACCESS_MASK STANDARD_RIGHTS_READ = READ_CONTROL;
constexpr ACCESS_MASK STANDARD_RIGHTS_WRITE = READ_CONTROL;
constexpr ACCESS_MASK STANDARD_RIGHTS_ALL = 0x001F0000;
constexpr ACCESS_MASK MAXIMUM_ALLOWED = 0x02000000;
constexpr ACCESS_MASK GENERIC_ALL = 0x10000000;
constexpr ACCESS_MASK GENERIC_EXECUTE = 0x20000000;
constexpr ACCESS_MASK GENERIC_WRITE = 0x40000000;
constexpr ACCESS_MASK GENERIC_READ = 0x80000000;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = (STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY);
constexpr REGSAM KEY_WRITE = (STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = (STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY |
                                   KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | KEY_CREATE_LINK);

// Options of RegCreateKeyEx.
constexpr DWORD REG_OPTION_RESERVED = 0;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;

// Dispositions of RegCreateKeyEx.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Value types. Any other type number is kept too, as raw bytes.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

extern "C" {

// Opens an existing key. A null or empty sub key opens a new handle to hKey's key.
LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// Opens a key, creating it and every missing key on its path. Needs
// KEY_CREATE_SUB_KEY on hKey. lpClass and lpSecurityAttributes are ignored.
LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                    const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
// Reads a value (null or empty name: the default value). With lpData null,
// only the size is given. A buffer too small gives ERROR_MORE_DATA and the
// size needed in *lpcbData.
LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData);
LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName);
// Deletes a key that has no subkeys (one with subkeys: ERROR_ACCESS_DENIED).
// An empty sub key deletes hKey's own key. A root is never deleted.
LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey);
// Deletes a key with all its subkeys and values; a null or empty sub key
// deletes the subkeys and values of hKey's key and keeps the key. Needs
// DELETE, KEY_ENUMERATE_SUB_KEYS and KEY_QUERY_VALUE on hKey.
LONG RegDeleteTree(HKEY hKey, LPCSTR lpSubKey);
// The dwIndex-th subkey's name. *lpcchName is the buffer size in bytes with
// the terminating zero; on success the length without it; when too small,
// ERROR_MORE_DATA and the size needed with the zero. The class is always
// empty; the time is the registry file's last change.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                  LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
// The dwIndex-th value: its name as RegEnumKeyEx gives names, its type and
// data as RegQueryValueEx gives them.
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Closing a predefined key does nothing and succeeds.
LONG RegCloseKey(HKEY hKey);

}  // extern "C"

#define RegOpenKeyExA RegOpenKeyEx
#define RegCreateKeyExA RegCreateKeyEx
#define RegQueryValueExA RegQueryValueEx
#define RegSetValueExA RegSetValueEx
#define RegDeleteValueA RegDeleteValue
#define RegDeleteKeyA RegDeleteKey
#define RegDeleteTreeA RegDeleteTree
#define RegEnumKeyExA RegEnumKeyEx
#define RegEnumValueA RegEnumValue
// NOLINTEND(readability-identifier-naming)

namespace tf {

// An open key that is closed when the holder goes away.
class RegKey {
 public:
  RegKey() = default;
  explicit RegKey(HKEY key) : key_(key) {}
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  RegKey(RegKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  RegKey& operator=(RegKey&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.key_, nullptr));
    return *this;
  }
  ~RegKey() { Reset(); }

  HKEY Get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }
  // Closes what is held and returns the slot for an out-parameter.
  PHKEY Put() {
    Reset();
    return &key_;
  }
  HKEY Release() { return std::exchange(key_, nullptr); }
  void Reset(HKEY key = nullptr) {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = key;
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace tf

TFPLATFORM_EXPORTS_END
