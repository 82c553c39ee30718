// A generated tag file opened by the server object: the open makes the Lookup
// Table, which must hold the entries the generator promised.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/tag_file_server.h"
#include "generator/data_set.h"
#include "tests/core/server_fixture.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/recordset.h"

namespace {

using tfs::server_test::ServerTest;

// Keeps its own server object and releases it before the base TearDown runs.
class DataSetLookupTest : public ServerTest {
 protected:
  void TearDown() override {
    server_.Reset();
    ServerTest::TearDown();
  }

  tf::ComPtr<ITFEngineer2> server_;
};

// Each Lookup Table row must have a unique ElementName and an AbsoluteAddress starting with "_".
// The row count must equal both what GenerateTagFile reported and what ExpectedCounts computes for
// the spec. Some name must hold an apostrophe, and some name must have four backslashes.
TEST_F(DataSetLookupTest, TheOpenWritesOneEntryForEachPromisedOne) {
  const dataset::DataSetSpec spec = {3, 2, 40, 6, 60, 11};
  const std::string path = folder_.File("plant.ssd");
  dataset::CreateEmptyTagFile(path);
  const dataset::DataSetCounts counts = dataset::GenerateTagFile(path, spec);

  server_ = NewServer();
  ASSERT_EQ(tfs::server_test::PutTagFile(server_.Get(), path), S_OK);
  ASSERT_EQ(server_->Open(), S_OK);
  // The database the server object opened, read directly to see the table that Open wrote.
  tf::dao::Database* db = tfs::server_test::ServerOf(server_.Get()).Database();
  ASSERT_NE(db, nullptr);

  auto rows = db->OpenRecordset("SELECT * FROM [Lookup Table]");
  const int element = rows->FieldIndex("ElementName");
  const int runtime = rows->FieldIndex("AbsoluteAddress");
  std::set<std::string> names;
  long entries = 0;
  bool apostrophe = false;
  for (; !rows->IsEOF(); rows->MoveNext()) {
    ++entries;
    const std::string name(rows->GetText(element));
    apostrophe = apostrophe || name.find('\'') != std::string::npos;
    EXPECT_TRUE(names.insert(name).second) << "element name twice: " << name;
    EXPECT_EQ(rows->GetText(runtime).substr(0, 1), "_") << name;
  }
  EXPECT_EQ(entries, counts.lookup_entries);
  EXPECT_EQ(entries, dataset::ExpectedCounts(spec).lookup_entries);
  EXPECT_TRUE(apostrophe);
  // A member below two structured members: resource, block, two structures, member.
  const bool deep = std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return std::count(name.begin(), name.end(), '\\') == 4;
  });
  EXPECT_TRUE(deep);
}

}  // namespace
