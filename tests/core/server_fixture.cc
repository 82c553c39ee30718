/*
 * Sets up each test for the server object. SetUp uses environment variables to point the server at
 * a registry file and a trace folder inside the temporary folder, replaces the server's waits with
 * recording, and enters the apartment. TearDown undoes these steps in reverse and checks that no
 * server object outlives the test. The free helpers convert between BSTR and UTF-8 and recover the
 * server object behind an interface.
 */
#include "tests/core/server_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/server_waits.h"
#include "session/trace_log.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"

namespace tfs::server_test {

// A function-local static, shared by the wait hook and the tests that read it.
std::vector<std::chrono::milliseconds>& RecordedWaits() {
  static std::vector<std::chrono::milliseconds> waits;
  return waits;
}

namespace {

void RecordWait(std::chrono::milliseconds duration) { RecordedWaits().push_back(duration); }

}  // namespace

void ServerTest::SetUp() {
  std::filesystem::create_directory(folder_.Path() / "trace");
  ::setenv("TFSERVER_REGISTRY", folder_.File("registry").c_str(), 1);
  ::setenv("TFSERVER_TRACE_DIR", TraceFolder().c_str(), 1);
  RecordedWaits().clear();
  SetServerWaitHook(&RecordWait);
  // Entered after the environment and hook are set; TearDown leaves the apartment first, reversing
  // this order.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
}

void ServerTest::TearDown() {
  CoUninitialize();
  SetServerWaitHook(nullptr);
  ::unsetenv("TFSERVER_REGISTRY");
  ::unsetenv("TFSERVER_TRACE_DIR");
  EXPECT_EQ(CTagFileServer2::LiveServerCount(), 0u) << "a test left a server object alive";
}

tf::ComPtr<ITFEngineer2> ServerTest::NewServer(const Settings& settings) {
  tf::ComPtr<ITFEngineer2> engineer;
  EXPECT_EQ(CTagFileServer2::CreateInstance(nullptr, settings, IID_ITFEngineer2, engineer.PutVoid()), S_OK);
  return engineer;
}

CTagFileServer2& ServerOf(IUnknown* face) {
  CTagFileServer2* server = CTagFileServer2::FromUnknown(face);
  // Throws rather than handing back null, so a face of another object fails the test instead of
  // being dereferenced.
  if (server == nullptr) throw std::runtime_error("not a server object");
  return *server;
}

HRESULT PutTagFile(ITFEngineer2* engineer, const std::string& path) {
  tf::Bstr text = tf::Bstr::FromUtf8(path);
  return engineer->put_TagFile(text.Get());
}

std::string GetTagFile(ITFEngineer2* engineer) {
  tf::Bstr text;
  EXPECT_EQ(engineer->get_TagFile(text.Put()), S_OK);
  return text.ToUtf8();
}

std::string ServerTest::TraceText() const {
  std::ifstream file(std::filesystem::path(TraceFolder()) / TraceLog::kFileName, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // "%2d:%2d:%2d:%3d " at the start of every line.
  static const std::regex kStamp("(^|\n)[ 0-9]{2}:[ 0-9]{2}:[ 0-9]{2}:[ 0-9]{3} ");
  // "$1" keeps the line start or the newline that came before the stamp: " 9:05:07: 42 Open"
  // becomes "Open".
  return std::regex_replace(text.str(), kStamp, "$1");
}

}  // namespace tfs::server_test
