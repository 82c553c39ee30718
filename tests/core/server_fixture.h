// A fixture for the server object: a fresh folder with its own (empty)
// registry file and trace folder, the calling thread in the main
// single-threaded apartment, and the server core's pauses recorded instead of
// slept.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/tag_file_server.h"
#include "session/settings.h"
#include "tests/support/tag_file_builder.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/text.h"

namespace tfs::server_test {

// The pauses asked for since the fixture's SetUp, in order.
std::vector<std::chrono::milliseconds>& RecordedWaits();

// The server object behind one of its faces.
CTagFileServer2& ServerOf(IUnknown* face);
HRESULT PutTagFile(ITFEngineer2* engineer, const std::string& path);
std::string GetTagFile(ITFEngineer2* engineer);

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new server object made with `settings` (not read from the registry),
  // through its ITFEngineer2 face.
  static tf::ComPtr<ITFEngineer2> NewServer(const Settings& settings = {});
  // The text of the trace log, every line's time stamp cut off ("" when there
  // is no log).
  std::string TraceText() const;
  std::string TraceFolder() const { return folder_.File("trace"); }

  tag_file_test::TempFolder folder_;
};

}  // namespace tfs::server_test
