// Values: set, query, delete, enumerate; default values; names without regard
// to case; buffers too small; access rights.
#include <cstring>
#include <vector>

#include "tests/platform/registry/registry_fixture.h"

namespace tf::registry_test {
namespace {

using Bytes = std::vector<BYTE>;

// Copies the bytes of a view into a byte vector. With the sv literals, embedded and trailing zeros
// are kept.
Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

// One value to store and read back; `expected` differs from `set` where the registry changes
// REG_SZ data.
struct ValueCase {
  const char* name;
  DWORD type;
  Bytes set;       // as given to RegSetValueEx
  Bytes expected;  // as RegQueryValueEx gives it back
};

// REG_SZ data is normalised. A missing terminator is added ("abc" comes back as four bytes), text
// is cut after its first zero ("ab\0cd\0" comes back as "ab\0"), and empty data becomes one zero
// byte. The other cases come back byte for byte, a two-byte REG_DWORD included. The escapes and
// the quoted name check the characters the file has to escape.
std::vector<ValueCase> ValueCases() {
  using namespace std::string_view_literals;
  return {
      {"Text", REG_SZ, B("Single\0"sv), B("Single\0"sv)},
      {"NoTerminator", REG_SZ, B("abc"), B("abc\0"sv)},
      {"CutAtZero", REG_SZ, B("ab\0cd\0"sv), B("ab\0"sv)},
      {"EmptyText", REG_SZ, {}, B("\0"sv)},
      {"Escapes", REG_SZ, B("a\"b\\c\nd\te\x01 \xC3\xA4\0"sv), B("a\"b\\c\nd\te\x01 \xC3\xA4\0"sv)},
      {"Expand", REG_EXPAND_SZ, B("%HOME%\\bin\0"sv), B("%HOME%\\bin\0"sv)},
      {"Count", REG_DWORD, {0x1f, 0, 0, 0}, {0x1f, 0, 0, 0}},
      {"Max", REG_DWORD, {0xff, 0xff, 0xff, 0xff}, {0xff, 0xff, 0xff, 0xff}},
      {"ShortDword", REG_DWORD, {1, 2}, {1, 2}},
      {"Blob", REG_BINARY, {0, 0xff, 0x10}, {0, 0xff, 0x10}},
      {"EmptyBlob", REG_BINARY, {}, {}},
      {"List", REG_MULTI_SZ, B("a\0bc\0\0"sv), B("a\0bc\0\0"sv)},
      {"Nothing", REG_NONE, {7}, {7}},
      {"With \"quote\" and \\", REG_SZ, B("x\0"sv), B("x\0"sv)},
  };
}

// The buffer is filled with 0xAA and the type set to a sentinel, so only bytes and a type written
// by the query can match. The comparison covers exactly the returned size.
void ExpectValue(HKEY key, const ValueCase& c) {
  BYTE buffer[128];
  std::memset(buffer, 0xAA, sizeof buffer);
  DWORD size = sizeof buffer;
  DWORD type = 0xDEAD;
  ASSERT_EQ(RegQueryValueEx(key, c.name, nullptr, &type, buffer, &size), ERROR_SUCCESS) << c.name;
  EXPECT_EQ(type, c.type) << c.name;
  EXPECT_EQ(Bytes(buffer, buffer + size), c.expected) << c.name;
}

TEST_F(RegistryTest, ValuesOfEveryTypeReadBackAndSurviveTheFile) {
  tf::RegKey key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\KALVERO\\Values");
  for (const ValueCase& c : ValueCases()) {
    // Empty data goes in as a null pointer with size zero, which is accepted; a null pointer with
    // a non-zero size is refused.
    ASSERT_EQ(RegSetValueEx(key.Get(), c.name, 0, c.type, c.set.empty() ? nullptr : c.set.data(),
                            static_cast<DWORD>(c.set.size())),
              ERROR_SUCCESS)
        << c.name;
  }
  for (const ValueCase& c : ValueCases()) ExpectValue(key.Get(), c);

  // A copy of the file is parsed afresh: what was written is what is read.
  const std::filesystem::path copy = folder_ / "copy";
  std::filesystem::copy_file(path_, copy);
  // UseRegistry moves the environment variable to the copy, so the next open reads that file.
  UseRegistry(copy);
  tf::RegKey reread;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\KALVERO\\Values", reread), ERROR_SUCCESS);
  for (const ValueCase& c : ValueCases()) ExpectValue(reread.Get(), c);
}

TEST_F(RegistryTest, DefaultValueHasTheNullOrEmptyName) {
  tf::RegKey key = Create(HKEY_CLASSES_ROOT, "TessaroNet.TagFileServer");
  // Before a default is set, the null name is reported as not found even when no type, buffer or
  // size is asked for.
  EXPECT_EQ(RegQueryValueEx(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(SetText(key.Get(), nullptr, "TessaroNet TagFileServer Class"), ERROR_SUCCESS);
  // Null and empty name the same value: it is set through one, read through the other, and the
  // second set replaces it.
  EXPECT_EQ(QueryText(key.Get(), ""), "TessaroNet TagFileServer Class");
  ASSERT_EQ(SetText(key.Get(), "", "Changed"), ERROR_SUCCESS);
  EXPECT_EQ(QueryText(key.Get(), nullptr), "Changed");
  // The file writes the default value as @ rather than as a quoted name.
  EXPECT_NE(FileText().find("@=\"Changed\"\n"), std::string::npos);
  EXPECT_EQ(RegDeleteValue(key.Get(), nullptr), ERROR_SUCCESS);
  // After the delete the default is missing again, status 2.
  EXPECT_EQ(QueryText(key.Get(), ""), "<error 2>");
}

TEST_F(RegistryTest, ValueNamesIgnoreCaseAndKeepTheirFirstCase) {
  tf::RegKey key = Create(HKEY_CLASSES_ROOT, "CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32");
  ASSERT_EQ(SetText(key.Get(), "ThreadingModel", "Apartment"), ERROR_SUCCESS);
  // Set under a differently cased name, the value overwrites the existing one rather than adding a
  // second.
  ASSERT_EQ(SetText(key.Get(), "THREADINGMODEL", "Single"), ERROR_SUCCESS);
  EXPECT_EQ(QueryText(key.Get(), "threadingmodel"), "Single");
  // Beyond ASCII: upper case by the fixed UTF-8 locale.
  ASSERT_EQ(SetText(key.Get(),
                    "Gr\xC3\xB6\xC3\x9F"
                    "e",
                    "1"),
            ERROR_SUCCESS);
  // The upper-case spelling of the non-ASCII name finds the value set in lower case.
  EXPECT_EQ(QueryText(key.Get(),
                      "GR\xC3\x96\xC3\x9F"
                      "E"),
            "1");

  char name[64];
  DWORD size = sizeof name;
  // Values enumerate by name without regard to case, so the non-ASCII name is index 0 and the
  // threading value index 1. The threading value keeps its first name although it was last set as
  // THREADINGMODEL.
  ASSERT_EQ(RegEnumValue(key.Get(), 1, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::string(name, size), "ThreadingModel");
  EXPECT_NE(FileText().find("\"ThreadingModel\"=\"Single\""), std::string::npos);
  EXPECT_EQ(RegDeleteValue(key.Get(), "threadingMODEL"), ERROR_SUCCESS);
  // The differently cased delete removed the value, so nothing is left to delete.
  EXPECT_EQ(RegDeleteValue(key.Get(), "ThreadingModel"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, BufferTooSmallGivesMoreDataAndTheSizeNeeded) {
  tf::RegKey key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\KALVERO\\TESSARO_NET\\GENERAL");
  ASSERT_EQ(SetText(key.Get(), "INSInfoTrace", "Single"), ERROR_SUCCESS);
  const DWORD number = 0x1f;
  ASSERT_EQ(RegSetValueEx(key.Get(), "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);

  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  // Six bytes is one short of "Single" plus its zero.
  DWORD size = 6;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueEx(key.Get(), "INSInfoTrace", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_MORE_DATA);
  // The call reports the 7 bytes needed and leaves the buffer untouched, as the 'x' fill shows.
  // The reported size then serves directly for the retry.
  EXPECT_EQ(size, 7u);  // the text and its terminating zero
  EXPECT_EQ(std::string(buffer, 6), "xxxxxx");
  EXPECT_EQ(RegQueryValueEx(key.Get(), "INSInfoTrace", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(buffer, size), std::string("Single\0", 7));

  // Without a buffer: the size alone; without a size either: the type alone.
  size = 0;
  // With no buffer the call succeeds and reports only the size; with neither buffer nor size it
  // reports only the type.
  EXPECT_EQ(RegQueryValueEx(key.Get(), "INSInfoTrace", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 7u);
  type = 0;
  EXPECT_EQ(RegQueryValueEx(key.Get(), "Count", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  // A four-byte REG_DWORD in a three-byte buffer fails the same way and reports 4.
  size = 3;
  EXPECT_EQ(RegQueryValueEx(key.Get(), "Count", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  // A buffer without a size, a non-null reserved pointer, and set data that is null with a
  // non-zero size are each invalid parameters.
  EXPECT_EQ(RegQueryValueEx(key.Get(), "Count", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), nullptr),
            ERROR_INVALID_PARAMETER);
  DWORD reserved = 0;
  EXPECT_EQ(RegQueryValueEx(key.Get(), "Count", &reserved, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueEx(key.Get(), "Count", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  // A missing value is reported as not found even when only its size is asked for.
  EXPECT_EQ(RegQueryValueEx(key.Get(), "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ValuesEnumerateByNameWithTheDefaultFirst) {
  tf::RegKey key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Enum");
  // Each value's data is its own name, so the default value holds the empty text.
  for (const char* name : {"b", "A", "c", ""}) ASSERT_EQ(SetText(key.Get(), name, name), ERROR_SUCCESS);

  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    char name[8];
    DWORD name_size = sizeof name;
    char data[8];
    DWORD data_size = sizeof data;
    DWORD type = 0;
    const LONG status =
        RegEnumValue(key.Get(), index, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data), &data_size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // The name size leaves out the zero while the data size counts it, hence name_size + 1. For
    // the default this compares one zero byte with one zero byte.
    EXPECT_EQ(std::string(data, data_size), std::string(name, name_size + 1));
    names.emplace_back(name, name_size);
  }
  // The default value comes first, then the named values by name.
  EXPECT_EQ(names, (std::vector<std::string>{"", "A", "b", "c"}));

  char name[1];
  DWORD name_size = sizeof name;
  // Index 1 is "A". A one-byte name buffer has no room for its zero, so ERROR_MORE_DATA reports 2.
  EXPECT_EQ(RegEnumValue(key.Get(), 1, name, &name_size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(name_size, 2u);
  char data[1];
  DWORD data_size = sizeof data;
  name_size = 4;
  char fits[4];
  // The name fits in four bytes, but the data "A" plus its zero needs two bytes and the buffer
  // holds one, so the data size reports 2.
  EXPECT_EQ(RegEnumValue(key.Get(), 1, fits, &name_size, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &data_size),
            ERROR_MORE_DATA);
  EXPECT_EQ(data_size, 2u);
}

TEST_F(RegistryTest, HandlesAllowOnlyTheRightsTheyWereOpenedWith) {
  Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights\\Child");
  tf::RegKey read;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights", read, KEY_READ), ERROR_SUCCESS);
  // KEY_READ refuses setting and deleting values, creating subkeys and deleting trees.
  EXPECT_EQ(SetText(read.Get(), "Name", "x"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValue(read.Get(), "Name"), ERROR_ACCESS_DENIED);
  tf::RegKey child;
  EXPECT_EQ(RegCreateKeyEx(read.Get(), "New", 0, nullptr, 0, KEY_READ, nullptr, child.Put(), nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTree(read.Get(), "Child"), ERROR_ACCESS_DENIED);

  tf::RegKey write;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights", write, KEY_WRITE), ERROR_SUCCESS);
  ASSERT_EQ(SetText(write.Get(), "Name", "x"), ERROR_SUCCESS);
  // KEY_WRITE allows setting a value but not reading it (status 5, ERROR_ACCESS_DENIED) or
  // enumerating. The value it wrote is read back through the KEY_READ handle.
  EXPECT_EQ(QueryText(write.Get(), "Name"), "<error 5>");
  char name[16];
  DWORD size = sizeof name;
  EXPECT_EQ(RegEnumKeyEx(write.Get(), 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(QueryText(read.Get(), "Name"), "x");

  // The generic rights stand for the key rights.
  tf::RegKey generic;
  // GENERIC_READ reads but cannot write, like KEY_READ, and MAXIMUM_ALLOWED grants enough to
  // delete a subtree.
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights", generic, GENERIC_READ), ERROR_SUCCESS);
  EXPECT_EQ(QueryText(generic.Get(), "Name"), "x");
  EXPECT_EQ(SetText(generic.Get(), "Name", "y"), ERROR_ACCESS_DENIED);
  tf::RegKey all;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights", all, MAXIMUM_ALLOWED), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(all.Get(), "Child"), ERROR_SUCCESS);
}

}  // namespace
}  // namespace tf::registry_test
