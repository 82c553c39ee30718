// The Lookup Table's build under allocation and I/O faults, through the
// server object: CreateLookUpTable on a tag file with a Lookup Table, and
// Open of one without (which builds it). Every run answers a status, leaves
// a file that passes the integrity check and holds the old table or the new
// one whole.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "core/tag_file_server.h"
#include "store/data_types.h"
#include "tests/core/server_fixture.h"
#include "tests/namespace/tag_file_rows.h"
#include "tests/support/layer_faults.h"
#include "tests/support/sqlite_faults.h"
#include "tfplatform/dao/engine.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using server_test::ServerOf;
using server_test::ServerTest;
using sqlite_faults::Kind;

using tag_file_rows::Member;
using tag_file_rows::Symbol;

// Two resources, one symbolic and one of a controller program, each with
// plain symbols and a block of members.
void MakeTagFile(const std::string& path, bool with_lookup_table) {
  tag_file_test::TagFileBuilder builder(path);
  builder.AddResource("PLC1").AddResource("PLC2", "C:\\Programs\\Line2.vxt");
  for (const char* resource : {"PLC1", "PLC2"}) {
    for (int i = 0; i < 12; ++i) {
      tag_file_rows::AddSymbol(builder.Database(), resource,
                               Symbol(std::string("SYM").append(std::to_string(i)), TYPE_WORD,
                                      std::string("MW").append(std::to_string(2 * i))));
    }
    tag_file_rows::AddSymbol(builder.Database(), resource, Symbol("MOTOR", kDataTypeDb, "DB10", "DB10"));
    tag_file_rows::AddStructureRow(builder.Database(), resource, Member(1, 1, "MOTOR", TYPE_BLOCK, 0, 0));
    for (int i = 0; i < 8; ++i) {
      tag_file_rows::AddStructureRow(
          builder.Database(), resource,
          Member(2 + i, 2, std::string("M").append(std::to_string(i)), TYPE_WORD, 16, 16 * i));
    }
  }
  // A table that the build must replace as a whole.
  if (with_lookup_table) builder.AddLookupTable().AddLookupRow("OLD\\ENTRY", "_MW0", "@Old");
  builder.Close();
}

class LookupTableFaultsTest : public ServerTest, public ::testing::WithParamInterface<std::tuple<Kind, bool>> {
 protected:
  static void SetUpTestSuite() { sqlite_faults::InstallOverLayer(); }
  void TearDown() override {
    server_.Reset();
    ServerTest::TearDown();
  }

  // The loop over `run`, each time on a fresh copy of the template file.
  void Loop(bool open_first, HRESULT (*run)(ITFEngineer2* server)) {
    sqlite_faults::Operation loop;
    loop.file = work_;
    loop.reset = [&] {
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(work_ + suffix);
      std::filesystem::copy_file(template_, work_);
      server_ = NewServer();
      ASSERT_EQ(server_test::PutTagFile(server_.Get(), work_), S_OK);
      if (open_first) {
        ASSERT_EQ(server_->Open(), S_OK);
      }
    };
    loop.run = [&] {
      const HRESULT status = run(server_.Get());
      // A fault is a storage failure or a lack of memory, never a file that
      // is not a tag file or a table that could not be read.
      EXPECT_TRUE(status == S_OK || status == E_DATABASEERROR || status == E_OUTOFMEMORY)
          << std::hex << "0x" << static_cast<unsigned long>(status);
      return SUCCEEDED(status);
    };
    loop.finish = [&] { server_.Reset(); };
    sqlite_faults::RunFaultLoop(loop, std::get<0>(GetParam()), std::get<1>(GetParam()));
  }

  const std::string template_ = folder_.File("template.ssd");
  const std::string work_ = folder_.File("plant.ssd");
  tf::ComPtr<ITFEngineer2> server_;
};

TEST_P(LookupTableFaultsTest, CreateLookUpTableReplacesTheTableWholeOrNotAtAll) {
  MakeTagFile(template_, true);
  Loop(true, [](ITFEngineer2* server) { return ServerOf(server).CreateLookUpTable(); });
}

TEST_P(LookupTableFaultsTest, OpenBuildsTheMissingTableWholeOrNotAtAll) {
  MakeTagFile(template_, false);
  Loop(false, [](ITFEngineer2* server) { return server->Open(); });
}

INSTANTIATE_TEST_SUITE_P(Faults, LookupTableFaultsTest, sqlite_faults::WriteFaults(), sqlite_faults::WriteFaultName);

}  // namespace

}  // namespace tfs
