// Keys: open and create, names without regard to case, enumeration, deletion,
// handles of deleted keys, bad handles and bad names.
#include <vector>

#include "tests/platform/registry/registry_fixture.h"

namespace tf::registry_test {
namespace {

// Collects the subkey names in index order, asking for the next index until the call fails. Any
// failure other than ERROR_NO_MORE_ITEMS marks the test failed but still returns the names found
// so far. Each name is built from the returned size, which on success does not count the
// terminating zero.
std::vector<std::string> SubkeyNames(HKEY key) {
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD size = sizeof name;
    const LONG status = RegEnumKeyEx(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) {
      EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
      return names;
    }
    names.emplace_back(name, size);
  }
}

// Five levels are created from a root in one call, so each missing key on the way is made too. The
// disposition tells a new key from an existing one.
TEST_F(RegistryTest, CreateMakesTheWholePathAndThenOpensIt) {
  tf::RegKey key;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\KALVERO\\TESSARO_NET\\GENERAL\\PATHS", 0, nullptr,
                           REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.Put(), &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(SetText(key.Get(), "OPC_BinPath", "/opt/opc/bin"), ERROR_SUCCESS);

  tf::RegKey again;
  // The same path in lower case, with no options and only KEY_READ, reopens the key made above.
  // This shows names match without regard to case, and the value stored there is reached through
  // the new handle.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\kalvero\\tessaro_net\\general\\paths", 0, nullptr, 0,
                            KEY_READ, nullptr, again.Put(), &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(QueryText(again.Get(), "OPC_BinPath"), "/opt/opc/bin");

  tf::RegKey general;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kalvero\\Tessaro_Net\\General", 0, KEY_READ, general.Put()),
            ERROR_SUCCESS);
  // Enumeration gives the case in which PATHS was first created, not the mixed case used to open
  // its parent.
  EXPECT_EQ(SubkeyNames(general.Get()), std::vector<std::string>{"PATHS"});

  tf::RegKey missing;
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\KALVERO\\Missing", missing), ERROR_FILE_NOT_FOUND);
  // A failed open leaves the RegKey empty, so it tests false.
  EXPECT_FALSE(missing);
  // The roots are apart from each other.
  EXPECT_EQ(Open(HKEY_CLASSES_ROOT, "SOFTWARE", missing), ERROR_FILE_NOT_FOUND);
}

// A null or empty sub key names the parent itself. Opening and creating both give handles to
// `.ssd`, and the default value set through them is read back through the original handle.
TEST_F(RegistryTest, NullOrEmptySubKeyOpensTheKeyItself) {
  tf::RegKey key = Create(HKEY_CLASSES_ROOT, ".ssd");
  for (const char* sub_key : {static_cast<const char*>(nullptr), ""}) {
    tf::RegKey same;
    ASSERT_EQ(Open(key.Get(), sub_key, same), ERROR_SUCCESS);
    ASSERT_EQ(SetText(same.Get(), nullptr, "TessaroNet.TagFileServer"), ERROR_SUCCESS);
    DWORD disposition = 0;
    tf::RegKey created;
    ASSERT_EQ(RegCreateKeyEx(key.Get(), sub_key, 0, nullptr, 0, KEY_READ, nullptr, created.Put(), &disposition),
              ERROR_SUCCESS);
    // With a null or empty sub key, create never makes a new key, so the disposition reports an
    // existing one.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  }
  EXPECT_EQ(QueryText(key.Get(), nullptr), "TessaroNet.TagFileServer");
  tf::RegKey root;
  ASSERT_EQ(Open(HKEY_CLASSES_ROOT, nullptr, root), ERROR_SUCCESS);
  // Opening the root with a null sub key lists `.ssd` alone, so the loop made no extra key.
  EXPECT_EQ(SubkeyNames(root.Get()), std::vector<std::string>{".ssd"});
}

// The second Create goes through the existing keys spelt in other case and adds only Stufe. The
// third and the open below carry case folding beyond ASCII: the name written in upper case opens
// the key created in lower case.
TEST_F(RegistryTest, KeyNamesIgnoreCaseAndKeepTheirFirstCase) {
  Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Motor\\Ventil");
  Create(HKEY_LOCAL_MACHINE, "software\\MOTOR\\VENTIL\\Stufe");
  Create(HKEY_LOCAL_MACHINE, "Software\\St\xC3\xA4nder");
  tf::RegKey key;
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\ST\xC3\x84NDER", key), ERROR_SUCCESS);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", key), ERROR_SUCCESS);
  // Each subkey keeps the case of its first creation: Motor from the first Create, and the
  // non-ASCII name as the third Create spelt it. Later paths spelt both otherwise.
  EXPECT_EQ(SubkeyNames(key.Get()), (std::vector<std::string>{"Motor", "St\xC3\xA4nder"}));
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\motor\\ventil", key), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(key.Get()), std::vector<std::string>{"Stufe"});
  // The section header in the file spells every level in its first case, Motor\Ventil, although
  // Stufe was created under MOTOR\VENTIL.
  EXPECT_NE(FileText().find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Motor\\Ventil\\Stufe]\n"), std::string::npos);
}

TEST_F(RegistryTest, SubkeysEnumerateByNameWithoutRegardToCase) {
  tf::RegKey key = Create(HKEY_CLASSES_ROOT, "CLSID");
  // Beta exists before "beta\\Child" is created, so the child goes under it, and five creations
  // leave four direct subkeys.
  for (const char* name : {"Zeta", "alpha", "Beta", "beta\\Child", "a b"}) Create(key.Get(), name);
  // The order is alphabetical without regard to case, so "a b" comes before "alpha" because a
  // blank sorts before a letter.
  EXPECT_EQ(SubkeyNames(key.Get()), (std::vector<std::string>{"a b", "alpha", "Beta", "Zeta"}));

  char name[4];
  DWORD size = sizeof name;
  // Index 1 is "alpha". A four-byte buffer cannot hold it, so the call fails with ERROR_MORE_DATA
  // and sets the size to the bytes needed, terminating zero included.
  EXPECT_EQ(RegEnumKeyEx(key.Get(), 1, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);  // "alpha" and its terminating zero
  char big[16];
  size = sizeof big;
  char class_name[4] = "xyz";
  DWORD class_size = sizeof class_name;
  FILETIME time{};
  // When the class and time are asked for at index 3, the class comes back empty with a zero size,
  // and the last-write time is filled in.
  ASSERT_EQ(RegEnumKeyEx(key.Get(), 3, big, &size, nullptr, class_name, &class_size, &time), ERROR_SUCCESS);
  EXPECT_EQ(std::string(big, size), "Zeta");
  EXPECT_EQ(std::string(class_name), "");
  EXPECT_EQ(class_size, 0u);
  EXPECT_NE(time.dwHighDateTime, 0u);
  size = sizeof big;
  // Four subkeys use indices 0 to 3, so index 4 ends the enumeration.
  EXPECT_EQ(RegEnumKeyEx(key.Get(), 4, big, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  // A null size pointer is refused as an invalid parameter rather than read.
  EXPECT_EQ(RegEnumKeyEx(key.Get(), 0, big, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

// RegDeleteKey removes only a key without subkeys. {A} holds Programmable, so the delete is
// refused and the child stays openable.
TEST_F(RegistryTest, DeleteKeyRefusesAKeyWithSubkeys) {
  Create(HKEY_CLASSES_ROOT, "CLSID\\{A}\\Programmable");
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "CLSID\\{A}"), ERROR_ACCESS_DENIED);
  tf::RegKey key;
  EXPECT_EQ(Open(HKEY_CLASSES_ROOT, "CLSID\\{A}\\Programmable", key), ERROR_SUCCESS);
  // Delete matches the path without regard to case, and a second delete of the same key finds
  // nothing.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "clsid\\{a}\\PROGRAMMABLE"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "CLSID\\{A}\\Programmable"), ERROR_FILE_NOT_FOUND);
  // With its only child gone, {A} can be deleted, while its parent CLSID remains.
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "CLSID\\{A}"), ERROR_SUCCESS);
  EXPECT_EQ(Open(HKEY_CLASSES_ROOT, "CLSID\\{A}", key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Open(HKEY_CLASSES_ROOT, "CLSID", key), ERROR_SUCCESS);

  // An empty sub key deletes the handle's own key; a root is never deleted.
  tf::RegKey own = Create(HKEY_CLASSES_ROOT, "CLSID\\{B}");
  EXPECT_EQ(RegDeleteKey(own.Get(), ""), ERROR_SUCCESS);
  EXPECT_EQ(Open(HKEY_CLASSES_ROOT, "CLSID\\{B}", key), ERROR_FILE_NOT_FOUND);
  // A root with an empty sub key would delete the root itself and is refused. A null sub key is an
  // invalid parameter here, unlike in open, where null names the key itself.
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, nullptr), ERROR_INVALID_PARAMETER);
}

// {AB} shares a prefix with {A}, so the delete below must match whole names only. The value on
// CLSID checks that the parent's values outlive the deletion.
TEST_F(RegistryTest, DeleteTreeRemovesAKeyWhole) {
  tf::RegKey server = Create(HKEY_CLASSES_ROOT, "CLSID\\{A}\\InprocServer32");
  ASSERT_EQ(SetText(server.Get(), "ThreadingModel", "Single"), ERROR_SUCCESS);
  Create(HKEY_CLASSES_ROOT, "CLSID\\{A}\\Programmable");
  Create(HKEY_CLASSES_ROOT, "CLSID\\{AB}");
  tf::RegKey clsid = Create(HKEY_CLASSES_ROOT, "CLSID");
  ASSERT_EQ(SetText(clsid.Get(), "Kept", "yes"), ERROR_SUCCESS);

  // The lower-case {a} still names {A}, and its whole tree, subkeys and their values, goes in one
  // call.
  EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "CLSID\\{a}"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(clsid.Get()), std::vector<std::string>{"{AB}"});
  EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "CLSID\\{A}"), ERROR_FILE_NOT_FOUND);
  // The deleted value no longer appears in the file, so the deletion was written out.
  EXPECT_EQ(FileText().find("ThreadingModel"), std::string::npos);

  // Without a sub key: the key's subkeys and values go, the key stays.
  EXPECT_EQ(RegDeleteTree(clsid.Get(), nullptr), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(clsid.Get()), std::vector<std::string>{});
  // Status 2 is ERROR_FILE_NOT_FOUND: the key's own values are gone as well as its subkeys.
  EXPECT_EQ(QueryText(clsid.Get(), "Kept"), "<error 2>");
  tf::RegKey key;
  EXPECT_EQ(Open(HKEY_CLASSES_ROOT, "CLSID", key), ERROR_SUCCESS);
}

// Deleting the parent tree leaves this handle open on a key that no longer exists. Every later
// call through it reports ERROR_KEY_DELETED rather than acting on the path or making it again.
TEST_F(RegistryTest, HandleOfADeletedKeyReportsItDeleted) {
  tf::RegKey key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Gone\\Key");
  ASSERT_EQ(SetText(key.Get(), "Name", "x"), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Gone"), ERROR_SUCCESS);

  char buffer[16];
  DWORD size = sizeof buffer;
  EXPECT_EQ(RegQueryValueEx(key.Get(), "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_KEY_DELETED);
  EXPECT_EQ(SetText(key.Get(), "Name", "y"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteValue(key.Get(), "Name"), ERROR_KEY_DELETED);
  size = sizeof buffer;
  EXPECT_EQ(RegEnumKeyEx(key.Get(), 0, buffer, &size, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  size = sizeof buffer;
  EXPECT_EQ(RegEnumValue(key.Get(), 0, buffer, &size, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  tf::RegKey child;
  EXPECT_EQ(RegCreateKeyEx(key.Get(), "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, child.Put(), nullptr),
            ERROR_KEY_DELETED);
  EXPECT_EQ(Open(key.Get(), nullptr, child), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteTree(key.Get(), nullptr), ERROR_KEY_DELETED);
  // Nothing was made again under the deleted path.
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Gone", child), ERROR_FILE_NOT_FOUND);
  // Closing still succeeds, so the handle of a deleted key must still be closed. Release hands it
  // over, so the RegKey does not close it a second time.
  EXPECT_EQ(RegCloseKey(key.Release()), ERROR_SUCCESS);
}

TEST_F(RegistryTest, BadHandlesAreRefused) {
  HKEY closed = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &closed, nullptr),
            ERROR_SUCCESS);
  // After this close the handle is stale. A second close fails, and the handle joins the list of
  // handles every call must refuse.
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
  // HKEY_CURRENT_USER and HKEY_USERS are refused here like a made-up pointer, unlike
  // HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT.
  for (HKEY bad : {closed, static_cast<HKEY>(nullptr), HKEY_CURRENT_USER, HKEY_USERS,
                   reinterpret_cast<HKEY>(std::uintptr_t{0x12345})}) {
    tf::RegKey key;
    EXPECT_EQ(Open(bad, "SOFTWARE", key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKeyEx(bad, "X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Put(), nullptr),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetText(bad, "Name", "x"), ERROR_INVALID_HANDLE);
    // QueryText turns the failing status into text; 6 is ERROR_INVALID_HANDLE.
    EXPECT_EQ(QueryText(bad, "Name"), "<error 6>");
    EXPECT_EQ(RegDeleteValue(bad, "Name"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteKey(bad, "X"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteTree(bad, "X"), ERROR_INVALID_HANDLE);
    char name[8];
    DWORD size = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(bad, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegEnumValue(bad, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  // Closing a predefined key does nothing.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  tf::RegKey key;
  // HKEY_LOCAL_MACHINE still opens keys after the close above.
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", key), ERROR_SUCCESS);
  tf::RegKey out;
  // A null result pointer is refused, and so is REG_OPTION_VOLATILE.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "V", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, out.Put(),
                           nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, BadSubKeyNamesAreRefused) {
  const std::string too_long(256, 'k');
  // Each name is refused by both create and open: a leading backslash, an empty name between two
  // backslashes, a lone backslash, control characters, and a last name of 256 characters.
  for (const std::string& bad : {std::string("\\SOFTWARE"), std::string("SOFTWARE\\\\X"), std::string("\\"),
                                 std::string("A\x01"), std::string("A\nB"), "SOFTWARE\\" + too_long}) {
    tf::RegKey key;
    EXPECT_EQ(
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, bad.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Put(), nullptr),
        ERROR_INVALID_PARAMETER)
        << bad;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, bad.c_str(), key), ERROR_INVALID_PARAMETER) << bad;
  }
  // 255 characters (not bytes) fit, and one trailing backslash is allowed.
  std::string longest;
  // 255 two-byte characters make 510 bytes and are still accepted, so the limit counts characters.
  for (int i = 0; i < 255; ++i) longest += "\xC3\xA4";
  Create(HKEY_LOCAL_MACHINE, ("SOFTWARE\\" + longest).c_str());
  tf::RegKey key;
  // The trailing backslash opens SOFTWARE itself rather than failing as an empty last name.
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\", key), ERROR_SUCCESS);
}

}  // namespace
}  // namespace tf::registry_test
