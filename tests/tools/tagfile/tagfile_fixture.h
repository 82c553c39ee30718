// The fixture of the tagfile tests: a temporary folder, the registry and the
// trace folder pointed into it, and a small tag file with known content.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/support/tag_file_builder.h"
#include "tests/tools/tagfile/json_check.h"
#include "tests/tools/tagfile/run_command.h"

namespace tagfile_test {

class TagfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TFSERVER_REGISTRY", folder_.File("registry").c_str(), 1);
    ::setenv("TFSERVER_TRACE_DIR", folder_.File("no-trace").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TFSERVER_REGISTRY");
    ::unsetenv("TFSERVER_TRACE_DIR");
  }

  // PLC1 (symbolic): plain symbols Motor (WORD, read/write, EU -5 to 100) and
  // O'Brien (INT, read only), the block symbol DB1 with the member Speed;
  // PLC2 (a controller program) with no rows. The Lookup Table names Motor
  // and O'Brien.
  std::string BuildSmallTagFile(const std::string& name = "plant.ssd") {
    const std::string path = folder_.File(name);
    tag_file_test::TagFileBuilder builder(path);
    builder.AddResource("PLC1").AddResource("PLC2", "/programs/line2.vext");
    builder.AddSymbol("PLC1", "Motor", "DB1,W0").AddSymbol("PLC1", "O'Brien", "MW10").AddSymbol("PLC1", "DB1", "DB1");
    builder.AddMember("PLC1", 1, 1, "DB1").AddMember("PLC1", 2, 2, "Speed");
    builder.AddLookupTable().AddLookupRow("PLC1\\Motor", "_DB1.DBW0{WORD}").AddLookupRow("PLC1\\O'Brien", "_MW10{INT}");
    auto& database = builder.Database();
    database.Execute("UPDATE [Tag List PLC1] SET [Visible] = 2, [Access] = 3, [EUHi] = 100, [EULo] = -5");
    database.Execute("UPDATE [Tag List PLC1] SET [Data Type] = 5, [Access] = 2 WHERE [Symbol Name] = 'O''Brien'");
    database.Execute("UPDATE [Tag List PLC1] SET [Data Type] = 25, [Block Type] = 'DB1' WHERE [Symbol Name] = 'DB1'");
    database.Execute("UPDATE [Structure PLC1] SET [Visible] = 2, [Access] = 3, [Size] = 16, [Offset] = 0");
    builder.Close();
    return path;
  }

  // Runs tagfile and checks that its --json output is one JSON value.
  CommandResult RunJson(std::vector<std::string> args) {
    args.insert(args.begin(), "--json");
    CommandResult result = RunTagfile(args);
    EXPECT_EQ(JsonProblem(result.out), "") << result.out;
    return result;
  }

  tag_file_test::TempFolder folder_;
};

}  // namespace tagfile_test
