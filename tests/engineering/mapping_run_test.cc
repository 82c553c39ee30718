// A whole mapping run, as a tool that refreshes a tag file from controller
// programs writes it, through the interfaces alone: ClearUpdateFlags, then
// every symbol and block it still finds (some new, some updated), the
// symbol table's and the server object's relict sweeps, CreateLookUpTable.
// Afterwards every name written resolves and exactly what the run left out
// is gone. Once through the vtables, once through Invoke alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engineering/engineering_fixture.h"
#include "tests/engineering/mapping_drivers.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/host/ns_info.h"
#include "tfplatform/host/ns_status.h"

namespace tfs::engineering_test {
namespace {

constexpr DATE kFirstRun = 45000.25;
// A quarter second past a whole second: the sweep of the symbol table must
// take it for the second it falls in.
constexpr DATE kSecondRun = 46000.5 + 0.25 / 86400.0;

const char* const kResources[] = {"PLC1", "PLC2"};

BlockPlan ValvesBlock(bool with_level) {
  BlockPlan block{"DB1", "Valves", 96, {}};
  MemberPlan valve{"Valve1", 0, 32, TYPE_STRUCT, {}, {}};
  valve.members.push_back({"Open", 0, 1, TYPE_BOOL, {}, {}});
  valve.members.push_back({"Speed", 16, 16, TYPE_WORD, {}, {}});
  block.members.push_back(valve);
  block.members.push_back({"Count", 64, 160, TYPE_INT, {{0, 9}}, {}});
  if (with_level) block.members.push_back({"Level", 224, 64, TYPE_REAL, {}, {}});
  if (!with_level) block.members.push_back({"Gone", 224, 16, TYPE_WORD, {{1, 4}}, {}});
  return block;
}

class MappingRunTest : public EngineeringTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EngineeringTest::SetUp();
    for (const char* name : kResources) Added(name);
    driver_ = GetParam() ? LateBoundDriver(server_.Get()) : EarlyBoundDriver(server_.Get());
  }
  void TearDown() override {
    driver_.reset();
    EngineeringTest::TearDown();
  }

  // The first run: symbols Motor, Pump, Old, the block symbols Valves and
  // OldBlock, and their blocks DB1 and DB2.
  void FirstRun() {
    ASSERT_EQ(driver_->ClearUpdateFlags(), S_OK);
    for (const char* resource : kResources) {
      SCOPED_TRACE(resource);
      for (const SymbolPlan& symbol :
           {SymbolPlan{"Motor", "MW2", TYPE_WORD, "", "PN1"}, SymbolPlan{"Pump", "MW4", TYPE_WORD, "", "PN1"},
            SymbolPlan{"Old", "MW6", TYPE_WORD, "", "PN1"}, SymbolPlan{"Valves", "DB1", 25, "DB1", "PN1"},
            SymbolPlan{"OldBlock", "DB2", 25, "DB2", "PN1"}}) {
        EXPECT_EQ(driver_->AddSymbol(resource, symbol, kFirstRun), S_OK) << symbol.name;
      }
      EXPECT_EQ(driver_->AddBlock(resource, ValvesBlock(false), kFirstRun), S_OK);
      EXPECT_EQ(
          driver_->AddBlock(resource, {"DB2", "OldBlock", 16, {{"X", 0, 16, TYPE_WORD, {{0, 3}}, {}}}}, kFirstRun),
          S_OK);
    }
    ASSERT_EQ(driver_->CreateLookUpTable(), S_OK);
  }

  // The second run finds Motor and Pump again (time stamp renewed), finds
  // New, no longer finds Old; it rewrites DB1 with one member more and one
  // less, and no longer finds DB2.
  void SecondRun() {
    ASSERT_EQ(driver_->ClearUpdateFlags(), S_OK);
    for (const char* resource : kResources) {
      SCOPED_TRACE(resource);
      for (const char* name : {"Motor", "Pump", "Valves"}) {
        EXPECT_EQ(driver_->Restamp(resource, name, kSecondRun), S_OK) << name;
      }
      EXPECT_EQ(driver_->AddSymbol(resource, {"New", " IW 4 ", TYPE_WORD, "", "PN1"}, kSecondRun), S_OK);
      EXPECT_EQ(driver_->DeleteBlock(resource, "DB1"), S_OK);
      EXPECT_EQ(driver_->AddBlock(resource, ValvesBlock(true), kSecondRun), S_OK);
    }
    for (const char* resource : kResources) {
      EXPECT_EQ(driver_->DeleteMappedBefore(resource, kSecondRun), S_OK);
      EXPECT_EQ(driver_->SweepUnflagged(resource), S_OK);
    }
    ASSERT_EQ(driver_->CreateLookUpTable(), S_OK);
  }

  struct Resolved {
    HRESULT status = E_FAIL;
    std::vector<LONG> errors;
    std::vector<std::string> runtime_names;
  };

  // LookupVar of full names on a server object that opens the tag file now
  // (the lookup index follows the Lookup Table at open).
  Resolved Resolve(const std::vector<std::string>& names) {
    tf::ComPtr<ITFEngineer2> reader = SecondServer();
    tf::ComPtr<INSInfo2> name_space;
    EXPECT_EQ(reader.As(name_space), S_OK);
    tf::Variant servers, runtime_names, errors;
    Resolved resolved;
    resolved.status = name_space->LookupVar(*TextArrayVariant(names), *tf::Variant(), 1, servers.Put(),
                                            runtime_names.Put(), errors.Put());
    if (FAILED(resolved.status)) return resolved;
    tf::SafeArrayData<LONG> codes(errors->parray);
    tf::SafeArrayData<BSTR> texts(runtime_names->parray);
    for (std::size_t i = 0; i < names.size(); ++i) {
      resolved.errors.push_back(codes[i]);
      resolved.runtime_names.push_back(tf::Bstr(texts[i]).ToUtf8());
    }
    return resolved;
  }

  std::unique_ptr<MappingDriver> driver_;
};

TEST_P(MappingRunTest, KeepsWhatItWroteAndSweepsWhatItLeftOut) {
  FirstRun();
  SecondRun();

  for (const std::string resource : kResources) {
    SCOPED_TRACE(resource);
    EXPECT_EQ(Raw("SELECT [Symbol Name], Updated FROM [Tag List " + resource + "] ORDER BY 1"),
              "Motor|1;New|1;Pump|1;Valves|1;");
    EXPECT_EQ(Raw("SELECT [Symbol Name], Level, [Array Dims], Updated FROM [Structure " + resource + "] ORDER BY ID"),
              "Valves|1|0|1;Valve1|2|0|1;Open|3|0|1;Speed|3|0|1;Count|2|1|1;Level|2|0|1;");
    EXPECT_EQ(Raw("SELECT s.[Symbol Name], b.Dimension, b.[Low Bound], b.[High Bound] FROM [Bounds " + resource +
                  "] b JOIN [Structure " + resource + "] s ON s.ID = b.ID"),
              "Count|1|0|9;");

    SymbolRead motor;
    ASSERT_EQ(driver_->GetSymbol(resource, "Motor", motor), S_OK);
    EXPECT_EQ(motor.address, "MW2");
    EXPECT_EQ(motor.data_type, TYPE_WORD);
    EXPECT_EQ(motor.time_stamp, kSecondRun);
    EXPECT_EQ(motor.source, SOURCE_MAPPED);
    EXPECT_EQ(motor.connection, "PN1");
    EXPECT_EQ(motor.visible, ITEM_VISIBLE);
    EXPECT_EQ(motor.access, ACCESS_READABLE);
    SymbolRead added;
    ASSERT_EQ(driver_->GetSymbol(resource, "New", added), S_OK);
    EXPECT_EQ(added.address, "EW4");
    SymbolRead gone;
    EXPECT_EQ(driver_->GetSymbol(resource, "Old", gone), E_ENTRYNOTFOUND);
  }

  const std::vector<std::string> written = {"PLC1\\Motor",
                                            "PLC1\\New",
                                            "PLC1\\Pump",
                                            "PLC1\\Valves\\Valve1\\Open",
                                            "PLC1\\Valves\\Valve1\\Speed",
                                            "PLC1\\Valves\\Count",
                                            "PLC1\\Valves\\Level",
                                            "PLC2\\Motor",
                                            "PLC2\\Valves\\Count",
                                            "PLC2\\Valves\\Level"};
  const Resolved found = Resolve(written);
  EXPECT_EQ(found.status, S_OK);
  EXPECT_EQ(found.errors, std::vector<LONG>(written.size(), 0));
  // The INT array of 10 at bit 64 of DB1.
  EXPECT_NE(found.runtime_names[5].find("DB1,INT8,10"), std::string::npos) << found.runtime_names[5];

  const std::vector<std::string> left_out = {"PLC1\\Old", "PLC1\\OldBlock\\X", "PLC1\\Valves\\Gone", "PLC2\\Old",
                                             "PLC2\\OldBlock\\X"};
  const Resolved missing = Resolve(left_out);
  EXPECT_EQ(missing.status, S_FALSE);
  EXPECT_EQ(missing.errors, std::vector<LONG>(left_out.size(), E_NOSUCHITEM));
}

INSTANTIATE_TEST_SUITE_P(BothBindings, MappingRunTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "LateBound" : "EarlyBound";
                         });

}  // namespace
}  // namespace tfs::engineering_test
