// The trace lines of the server object's own operations, byte for byte (time
// stamps aside).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "tests/core/server_fixture.h"
#include "tfplatform/registry/registry.h"
#include "tfserver/status_codes.h"

namespace tfs::server_test {
namespace {

using ServerTraceTest = ServerTest;

// Settings that differ from the defaults only in trace_on, so each test that uses them sees the
// server's own trace lines.
Settings Tracing() {
  Settings settings;
  settings.trace_on = true;
  return settings;
}

// Builds the line the server writes when it is destroyed: the process id in lower-case hex, then a
// space before the newline, so pid 0x1a2b gives "...in process 1a2b \n". The 80 bytes hold the 43
// fixed characters, up to eight hex digits and the trailing " \n".
std::string DestroyedLine() {
  char line[80];
  std::snprintf(line, sizeof line, "CTagFileServer2 Class destroyed in process %x \n",
                static_cast<unsigned>(::getpid()));
  return line;
}

// Create and Close write no trace lines here, so the expected text goes straight from the last
// failed Open to the destroyed line.
TEST_F(ServerTraceTest, SettingTheTagFileOpeningAndFailingOpensAreTracedLineByLine) {
  const std::string path = folder_.File("plant.ssd");
  const std::string other = folder_.File("other.ssd");
  tag_file_test::BuildTagFile(path, {{"PLC1\\A", "_A"}});
  tf::ComPtr<ITFEngineer2> server = NewServer(Tracing());
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  // The second Open finds the database already held, so its trace skips the workspace and
  // database-object steps and only reopens the tagfile.
  ASSERT_EQ(server->Open(), S_OK);
  ASSERT_EQ(PutTagFile(server.Get(), other), S_OK);
  // The first database is still held, so opening it under the new name raises an exception instead
  // of opening a second one.
  ASSERT_EQ(server->Open(), E_DATABASEERROR);
  // With a null tag file, Open fails with E_FAIL before OpenDatabase is entered, tracing "Error:
  // Tagfile=" with an empty name.
  ASSERT_EQ(server->put_TagFile(nullptr), S_OK);
  ASSERT_EQ(server->Open(), E_FAIL);
  ASSERT_EQ(server->Create(), E_FAIL);
  ASSERT_EQ(server->Close(), S_OK);
  // Releasing the last reference destroys the server, which writes the destroyed line; the trace
  // is read only after this so that line is included.
  server.Reset();

  // Each "OK" line is indented to end under the "Try to ..." line above it: "  Try to create DAO
  // Workspace..." is 32 characters, so its OK follows 32 spaces, and likewise 37 and 24 for the
  // other two.
  const std::string expected = "> CTagFileServer2::put_TagFile = " + path + "\n" +
                               "< CTagFileServer2::put_TagFile return S_OK\n"
                               "> CTagFileServer2::Open()\n"
                               "> CTagFileServer2::OpenDatabase()\n"
                               "  Try to create DAO Workspace...\n"
                               "                                OK\n"
                               "  Try to create CTFDataBase object...\n"
                               "                                     OK\n"
                               "  Try to open tagfile...\n"
                               "                        OK\n"
                               "< CTagFileServer2::OpenDatabase() return 0\n"
                               "< CTagFileServer2::Open() return 0\n"
                               // Open again: the database is held.
                               "> CTagFileServer2::Open()\n"
                               "> CTagFileServer2::OpenDatabase()\n"
                               "  Try to open tagfile...\n"
                               "                        OK\n"
                               "< CTagFileServer2::OpenDatabase() return 0\n"
                               "< CTagFileServer2::Open() return 0\n"
                               "> CTagFileServer2::put_TagFile = " +
                               other + "\n" +
                               "< CTagFileServer2::put_TagFile return S_OK\n"
                               "> CTagFileServer2::Open()\n"
                               "> CTagFileServer2::OpenDatabase()\n"
                               "  Try to open tagfile...\n"
                               "  CException: The database is open under another name.\n"
                               "< CTagFileServer2::OpenDatabase() return C0040212\n"
                               "< CTagFileServer2::Open() return C0040212\n"
                               "> CTagFileServer2::put_TagFile = (null)\n"
                               "< CTagFileServer2::put_TagFile return S_OK\n"
                               "> CTagFileServer2::Open()\n"
                               "  Error: Tagfile=\n"
                               "< CTagFileServer2::Open() return E_FAIL\n" +
                               DestroyedLine();
  EXPECT_EQ(TraceText(), expected);
}

TEST_F(ServerTraceTest, AnEngineErrorIsTracedWithItsMessage) {
  const std::string path = folder_.File("notes.ssd");
  // Plain text in place of a database makes the engine raise a CDaoException whose message the
  // test does not fix, so the trace is matched with a regex instead of exact text.
  std::ofstream(path) << "this is not a database, just some text that is long enough\n";
  tf::ComPtr<ITFEngineer2> server = NewServer(Tracing());
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), E_DATABASEERROR);
  server.Reset();

  // Parentheses are escaped for the regex; " {32}" and " {37}" keep the exact indentation of the
  // OK lines, while the path, exception message and process id match any text.
  const std::regex expected(
      "> CTagFileServer2::put_TagFile = [^\n]*\n"
      "< CTagFileServer2::put_TagFile return S_OK\n"
      "> CTagFileServer2::Open\\(\\)\n"
      "> CTagFileServer2::OpenDatabase\\(\\)\n"
      "  Try to create DAO Workspace...\n"
      " {32}OK\n"
      "  Try to create CTFDataBase object...\n"
      " {37}OK\n"
      "  Try to open tagfile...\n"
      "  CDaoException: [^\n]+\n"
      "< CTagFileServer2::OpenDatabase\\(\\) return C0040212\n"
      "< CTagFileServer2::Open\\(\\) return C0040212\n"
      "CTagFileServer2 Class destroyed in process [0-9a-f]+ \n");
  const std::string text = TraceText();
  // The whole trace is printed on a mismatch, since regex_match gives no position of the
  // difference.
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(ServerTraceTest, WithoutTracingNothingIsWritten) {
  // No Settings are passed, so tracing keeps its default; the file was never built, so Open fails,
  // and even that failure must write nothing.
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), folder_.File("plant.ssd")), S_OK);
  EXPECT_EQ(server->Open(), E_DATABASEERROR);
  server.Reset();
  EXPECT_EQ(TraceText(), "");
}

// Nothing but construction and release happens, so the destroyed line is the whole trace; its
// presence shows the switch was taken from the registry value.
TEST_F(ServerTraceTest, TheTraceSwitchIsReadFromTheRegistryAtConstruction) {
  tf::RegKey key;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\KALVERO\\TESSARO_NET\\GENERAL", 0, nullptr,
                           REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.Put(), nullptr),
            ERROR_SUCCESS);
  const char on[] = "1";
  // sizeof on is 2, so the stored REG_SZ value includes its terminating null.
  ASSERT_EQ(RegSetValueEx(key.Get(), "INSInfoTrace", 0, REG_SZ, reinterpret_cast<const BYTE*>(on), sizeof on),
            ERROR_SUCCESS);
  tf::ComPtr<ITFEngineer2> server;
  // Constructed through CreateInstance with no Settings, so the registry value is the only thing
  // that can turn tracing on.
  ASSERT_EQ(CTagFileServer2::CreateInstance(nullptr, IID_ITFEngineer2, server.PutVoid()), S_OK);
  server.Reset();
  EXPECT_EQ(TraceText(), DestroyedLine());
}

}  // namespace
}  // namespace tfs::server_test
