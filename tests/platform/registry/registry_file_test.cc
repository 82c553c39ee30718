// The registry file: its text form, a missing or empty file, the folder made
// on the first write, files that do not parse, read-only files.
#include "tfplatform/registry/registry_file.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/platform/registry/registry_fixture.h"

namespace tf::registry_test {
namespace {

// CLSID and SOFTWARE, keys with subkeys and no values, are named by their
// subkeys' sections.
constexpr std::string_view kRegistered =
    "TFSERVER REGISTRY 1\n"
    "\n"
    "[HKEY_CLASSES_ROOT\\CLSID\\{A}]\n"
    "@=\"TessaroNet TagFileSession Class\"\n"
    "\n"
    "[HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32]\n"
    "@=\"/usr/lib/tfserver/ovtagsrv.so\"\n"
    "\"ThreadingModel\"=\"Single\"\n"
    "\n"
    "[HKEY_CLASSES_ROOT\\CLSID\\{A}\\Programmable]\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KALVERO]\n"
    "\"Blob\"=hex:00,ff,10\n"
    "\"Count\"=dword:0000001f\n"
    "\"Home\"=expand:\"%HOME%\\\\bin\"\n"
    "\"Quote\"=\"a\\\"b\\\\c\\nd\\x01 \xC3\xA4\"\n"
    "\n"
    "END\n";

// Writes the content of kRegistered in a different order from the file. Here, sections come out
// with parents before children, and the default value comes before named values in name order.
TEST_F(RegistryTest, FileHoldsKeysAndValuesAsText) {
  tf::RegKey server = Create(HKEY_CLASSES_ROOT, "CLSID\\{A}\\InprocServer32");
  ASSERT_EQ(SetText(server.Get(), "ThreadingModel", "Single"), ERROR_SUCCESS);
  // A null value name sets the default value, which the file writes as @.
  ASSERT_EQ(SetText(server.Get(), nullptr, "/usr/lib/tfserver/ovtagsrv.so"), ERROR_SUCCESS);
  Create(HKEY_CLASSES_ROOT, "CLSID\\{A}\\Programmable");
  tf::RegKey clsid = Create(HKEY_CLASSES_ROOT, "CLSID\\{A}");
  // An empty name also sets the default value, so it too appears as @.
  ASSERT_EQ(SetText(clsid.Get(), "", "TessaroNet TagFileSession Class"), ERROR_SUCCESS);
  tf::RegKey kalvero = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\KALVERO");
  // The quote, backslash, newline and control byte are escaped in the file, while the non-ASCII
  // bytes are written as they are.
  ASSERT_EQ(SetText(kalvero.Get(), "Quote", "a\"b\\c\nd\x01 \xC3\xA4"), ERROR_SUCCESS);
  const DWORD count = 0x1f;
  // Four bytes become dword: followed by eight lowercase hex digits.
  ASSERT_EQ(RegSetValueEx(kalvero.Get(), "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4),
            ERROR_SUCCESS);
  const BYTE blob[] = {0, 0xff, 0x10};
  ASSERT_EQ(RegSetValueEx(kalvero.Get(), "Blob", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
  const char home[] = "%HOME%\\bin";
  // sizeof counts the terminator. The file shows expand: with the backslash doubled and no
  // trailing zero.
  ASSERT_EQ(RegSetValueEx(kalvero.Get(), "Home", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(home), sizeof home),
            ERROR_SUCCESS);
  EXPECT_EQ(FileText(), kRegistered);
  // Only the file and its lock file are left in the folder.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  // No temporary or backup file is left beside the registry after the writes.
  EXPECT_EQ(files, (std::vector<std::string>{"registry", "registry.lock"}));
}

TEST_F(RegistryTest, HandWrittenFileIsRead) {
  // Checks several tolerated forms. Comments may appear before the header and after END. Lines may
  // end in CRLF, and a header may be indented with trailing spaces. Spaces may surround '=', and
  // text may hold a \x escape or a literal tab. Two names may differ only in case, and a dword may
  // be short. Hex lists may have loose spaces, hex(n) types are accepted, and a header may be in
  // lower case.
  WriteFileText(
      "; made by hand\r\n"
      "TFSERVER REGISTRY 1\r\n"
      "  [HKEY_LOCAL_MACHINE\\SOFTWARE\\KALVERO\\TESSARO_NET\\GENERAL\\PATHS]  \r\n"
      "\"OPC_BinPath\" = \"/opt/opc/\\x41\tbin\"\r\n"
      "\"ORVEN_Path\"=\"first\"\n"
      "\"orven_path\"=\"last\"\n"
      "\"Short\"=dword:1f\n"
      "\"List\"=hex(7):61, 00,00 ,00\n"
      "\"Text\"=hex(1):41,42,00,43\n"
      "[hkey_local_machine\\software\\kalvero]\n"
      "@=\"kept\"\n"
      "END\n"
      "; trailing comment\n");
  tf::RegKey paths;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\KALVERO\\TESSARO_NET\\GENERAL\\PATHS", paths, KEY_READ), ERROR_SUCCESS);
  EXPECT_EQ(QueryText(paths.Get(), "OPC_BinPath"), "/opt/opc/A\tbin");
  // Value names match without regard to case, and the later of two such lines wins.
  EXPECT_EQ(QueryText(paths.Get(), "ORVEN_PATH"), "last");
  // The hex(1) bytes are read as text, which ends at the first zero byte, so "C" is not seen.
  EXPECT_EQ(QueryText(paths.Get(), "Text"), "AB");
  DWORD value = 0;
  DWORD size = sizeof value;
  EXPECT_EQ(RegQueryValueEx(paths.Get(), "Short", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 0x1fu);
  char list[8];
  size = sizeof list;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueEx(paths.Get(), "List", nullptr, &type, reinterpret_cast<BYTE*>(list), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_MULTI_SZ);
  // hex(7) keeps its type and all four bytes, despite the spacing in the list.
  EXPECT_EQ(std::string(list, size), std::string("a\0\0\0", 4));
  tf::RegKey kalvero;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\KALVERO", kalvero, KEY_READ), ERROR_SUCCESS);
  // The lower-case header reaches the same key, because key names match without regard to case.
  EXPECT_EQ(QueryText(kalvero.Get(), nullptr), "kept");
}

TEST_F(RegistryTest, MissingFileIsAnEmptyRegistryUntilTheFirstWrite) {
  // Neither the registry's folder nor its parent exists yet.
  UseRegistry(folder_ / "etc" / "tfserver" / "registry");
  tf::RegKey key;
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", key), ERROR_FILE_NOT_FOUND);
  char name[8];
  DWORD size = sizeof name;
  EXPECT_EQ(RegEnumKeyEx(HKEY_LOCAL_MACHINE, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  // Reads see an empty registry. A write that needs both missing folders fails and creates
  // nothing.
  EXPECT_EQ(RegDeleteValue(HKEY_LOCAL_MACHINE, "X"), ERROR_CANTWRITE);  // no folder, no parent folder
  EXPECT_FALSE(std::filesystem::exists(folder_ / "etc"));

  // The folder is made when its parent exists.
  std::filesystem::create_directory(folder_ / "etc");
  // With the parent present, the first write creates the registry's own folder and the file.
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Put(), nullptr),
            ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::is_regular_file(path_));

  // An empty file is an empty registry too.
  WriteFileText("");
  // A zero-length file reads as an empty registry, not a parse error, and can then be written.
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", key), ERROR_FILE_NOT_FOUND);
  Create(HKEY_LOCAL_MACHINE, "SOFTWARE");
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", key), ERROR_SUCCESS);
}

// Every registry function, each giving its status.
std::vector<std::pair<const char*, std::function<LONG()>>> EveryFunction(HKEY open) {
  // Each entry names a call and returns its status. `open` was opened while the file was valid, so
  // calls through an existing handle are covered as well.
  return {
      {"open",
       [] {
         tf::RegKey key;
         return RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, key.Put());
       }},
      {"create",
       [] {
         tf::RegKey key;
         return RegCreateKeyEx(HKEY_CLASSES_ROOT, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Put(), nullptr);
       }},
      {"query", [] { return RegQueryValueEx(HKEY_LOCAL_MACHINE, "X", nullptr, nullptr, nullptr, nullptr); }},
      {"query open", [open] { return RegQueryValueEx(open, "X", nullptr, nullptr, nullptr, nullptr); }},
      {"set", [open] { return RegSetValueEx(open, "X", 0, REG_BINARY, nullptr, 0); }},
      {"delete value", [] { return RegDeleteValue(HKEY_LOCAL_MACHINE, "X"); }},
      {"delete key", [] { return RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE"); }},
      {"delete tree", [] { return RegDeleteTree(HKEY_CLASSES_ROOT, nullptr); }},
      {"enum keys",
       [] {
         char name[64];
         DWORD size = sizeof name;
         return RegEnumKeyEx(HKEY_LOCAL_MACHINE, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
       }},
      {"enum values",
       [open] {
         char name[64];
         DWORD size = sizeof name;
         return RegEnumValue(open, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
       }},
  };
}

std::size_t LineCount(std::string_view text) {
  // For text that ends in a newline, this is its number of lines. It predicts the line number of
  // text appended after it.
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string Repeated(std::string_view text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

TEST_F(RegistryTest, FileThatDoesNotParseIsRefusedAndNeverOverwritten) {
  // Opened while the file is still valid, so calls through this handle can be tried after the file
  // goes bad.
  tf::RegKey open = Create(HKEY_LOCAL_MACHINE, "SOFTWARE");
  const std::string valid(kRegistered);
  std::vector<std::string> bad = {
      std::string("\0\1\2garbage", 10),
      "hello\n",
      "TFSERVER REGISTRY 2\nEND\n",
      "TFSERVER REGISTRY 1\n\"Name\"=\"value before any key\"\nEND\n",
      "TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A]\n\"Name\"=\"bad \\q escape\"\nEND\n",
      "TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A]\n\"Name\"=\"no closing quote\nEND\n",
      "TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A]\n\"Name\"=dword:123456789\nEND\n",
      "TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A]\n\"Name\"=hex:1,2g\nEND\n",
      "TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A]\n\"Name\"=\"x\" trailing\nEND\n",
      "TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\\\A]\nEND\n",
      "TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A\nEND\n",
      valid + "[HKEY_LOCAL_MACHINE\\After]\n",
      // A key below 512 names (the root's counted), or a name over 255 characters.
      "TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE" + Repeated("\\k", 512) + "]\nEND\n",
      "TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE" + Repeated("\\k", 20000) + "]\nEND\n",
      "TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\nEND\n",
  };
  // A file cut anywhere before its end line is torn.
  for (std::size_t length = 1; length + 1 < valid.size(); ++length) bad.push_back(valid.substr(0, length));

  // Every read and write call fails with ERROR_BADDB, and the file keeps its exact bytes. The bad
  // texts include every prefix of the valid file, up to one that stops two bytes short of its end.
  for (const std::string& text : bad) {
    WriteFileText(text);
    for (const auto& [name, call] : EveryFunction(open.Get())) EXPECT_EQ(call(), ERROR_BADDB) << name << ": " << text;
    ASSERT_EQ(FileText(), text);
  }
  // Mended by hand, the file is read again.
  WriteFileText(valid);
  // After the repair the old handle works again; the value is only missing, no longer refused.
  EXPECT_EQ(QueryText(open.Get(), "X"), "<error 2>");
}

TEST_F(RegistryTest, ReportOfAFileThatDoesNotParseNamesTheLineAndWhatIsWrong) {
  struct Case {
    std::string text;
    std::size_t line;  // 0: the file as a whole
    std::string problem;
  };
  const std::string valid(kRegistered);
  const Case cases[] = {
      {"hello\n", 1, "header"},
      {"; comment\n\nTFSERVER REGISTRY 2\nEND\n", 3, "header"},
      {"TFSERVER REGISTRY 1\n\"Name\"=\"value\"\nEND\n", 2, "before the first key"},
      {"TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A\nEND\n", 2, "']'"},
      {"TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\\\A]\nEND\n", 2, "empty key name"},
      {"TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE" + Repeated("\\k", 512) + "]\nEND\n", 2, "512"},
      {"TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\nEND\n", 2, "255"},
      {"TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A]\n\"Name\"=\"bad \\q escape\"\nEND\n", 3, "escape"},
      {"TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A]\n\"Name\"=\"no closing quote\nEND\n", 3, "closing quote"},
      {"TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A]\n\"Name\"=dword:123456789\nEND\n", 3, "dword"},
      {"TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A]\n\"Name\"=hex:1,2g\nEND\n", 3, "hex"},
      {"TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A]\r\n\"Name\"  \"x\"\r\nEND\n", 3, "'='"},
      {"TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A]\n\"Name\"=\"x\" trailing\nEND\n", 3, "after"},
      {valid + "[HKEY_LOCAL_MACHINE\\After]\n", LineCount(valid) + 1, "after the end line"},
      {valid.substr(0, valid.size() - 4), 0, "END"},
  };
  for (const Case& c : cases) {
    WriteFileText(c.text);
    // The problem text is matched by substring, so its wording around the key phrase may vary.
    const tf::RegistryFileReport report = tf::CheckRegistryFile();
    EXPECT_EQ(report.path, path_.string());
    EXPECT_EQ(report.read_status, ERROR_BADDB) << c.text;
    EXPECT_EQ(report.line, c.line) << c.text;
    EXPECT_THAT(report.problem, ::testing::HasSubstr(c.problem)) << c.text;
  }

  WriteFileText(valid);
  const tf::RegistryFileReport report = tf::CheckRegistryFile();
  EXPECT_EQ(report.read_status, ERROR_SUCCESS);
  EXPECT_EQ(report.line, 0u);
  EXPECT_EQ(report.problem, "");
  EXPECT_EQ(report.write_status, ERROR_SUCCESS);
}

TEST_F(RegistryTest, ReportTellsWhetherAWriteCouldReplaceTheFile) {
  // There is no file yet, but its folder is writable, so a write could create it.
  EXPECT_EQ(tf::CheckRegistryFile().write_status, ERROR_SUCCESS);  // no file yet: the folder is writable
  Create(HKEY_LOCAL_MACHINE, "SOFTWARE");
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  tf::RegistryFileReport report = tf::CheckRegistryFile();
  EXPECT_EQ(report.read_status, ERROR_SUCCESS);
  // A read-only file still reads, but a write is reported as ERROR_ACCESS_DENIED.
  EXPECT_EQ(report.write_status, ERROR_ACCESS_DENIED);

  UseRegistry(folder_ / "etc" / "tfserver" / "registry");
  report = tf::CheckRegistryFile();
  EXPECT_EQ(report.read_status, ERROR_SUCCESS);
  // A missing file whose folder's parent is also missing reads as empty, but a write is reported
  // as ERROR_CANTWRITE.
  EXPECT_EQ(report.write_status, ERROR_CANTWRITE);
}

TEST_F(RegistryTest, ReadOnlyFileRefusesWritesAndStillReads) {
  tf::RegKey key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\KALVERO");
  ASSERT_EQ(SetText(key.Get(), "Name", "x"), ERROR_SUCCESS);
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  // This snapshot proves that none of the refused writes below touched the file.
  const std::string before = FileText();

  EXPECT_EQ(SetText(key.Get(), "Name", "y"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetText(key.Get(), "Other", "y"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValue(key.Get(), "Name"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\KALVERO"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE"), ERROR_ACCESS_DENIED);
  tf::RegKey other;
  EXPECT_EQ(
      RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, other.Put(), nullptr),
      ERROR_ACCESS_DENIED);
  // Creating a key that exists only opens it.
  DWORD disposition = 0;
  // Creating an existing key writes nothing, so a read-only file allows it, and the disposition
  // reports an open.
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\KALVERO", 0, nullptr, 0, KEY_READ, nullptr, other.Put(),
                           &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(QueryText(other.Get(), "Name"), "x");
  // The file is byte for byte what it was before the refused writes.
  EXPECT_EQ(FileText(), before);

  // Write permission back: writes work and keep the file's permissions.
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  // With write permission restored, the same write now succeeds.
  EXPECT_EQ(SetText(key.Get(), "Name", "y"), ERROR_SUCCESS);
  struct stat state {};
  ASSERT_EQ(::stat(path_.c_str(), &state), 0);
  // The file written afterwards keeps the 0640 mode set before the write.
  EXPECT_EQ(state.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace tf::registry_test
