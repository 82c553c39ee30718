// CreateDatabase on the server object: the compacted copies it writes, the
// names it writes them under, what it does with files already there, and
// the tag file open again afterwards.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "editing/database_copies.h"
#include "tests/core/server_fixture.h"
#include "tests/support/raw_sqlite.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/batch.h"
#include "tfserver/status_codes.h"
#include "tfserver/update.h"

namespace tfs::server_test {
namespace {

namespace fs = std::filesystem;

class CopyTest : public ServerTest {
 protected:
  void TearDown() override {
    update_.Reset();
    server_.Reset();
    ServerTest::TearDown();
  }

  // The tag file `name` in the test folder, with one Lookup Table entry,
  // open in a server object.
  void Open(const std::string& name) {
    const std::string path = folder_.File(name);
    {
      tag_file_test::TagFileBuilder builder(path);
      builder.AddResource("PLC1").AddLookupTable().AddLookupRow("PLC1\\Motor", "_DB1,W0{r}");
    }
    server_ = NewServer();
    ASSERT_EQ(PutTagFile(server_.Get(), path), S_OK);
    ASSERT_EQ(server_->Open(), S_OK);
    ASSERT_EQ(server_.As(update_), S_OK);
  }

  HRESULT Copy(const std::string& name, bool size) {
    return update_->CreateDatabase(tf::Bstr::FromUtf8(folder_.File(name)).Get(), size ? VARIANT_TRUE : VARIANT_FALSE);
  }

  // The names in the test folder, the open file's log companions and the
  // trace folder left out.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with("-wal") || name.ends_with("-shm") || name == "trace") continue;
      names.insert(name);
    }
    return names;
  }

  // Whether the tag file at `name` opens in a server object of its own and
  // resolves the entry the original holds.
  bool OpensAndResolves(const std::string& name) {
    tf::ComPtr<ITFEngineer2> other = NewServer();
    if (PutTagFile(other.Get(), folder_.File(name)) != S_OK || other->Open() != S_OK) return false;
    tf::SafeArray array = tf::SafeArray::CreateVector(VT_BSTR, 0, 1);
    LONG at = 0;
    tf::Bstr motor(L"PLC1\\Motor");
    if (SafeArrayPutElement(array.Get(), &at, motor.Get()) != S_OK) return false;
    tf::Variant names(std::move(array));
    tf::Variant servers, runtime_names, errors;
    if (ServerOf(other.Get()).LookupVar(*names, *tf::Variant(), 1, servers.Put(), runtime_names.Put(), errors.Put()) !=
            S_OK ||
        runtime_names.Type() != (VT_ARRAY | VT_BSTR)) {
      return false;
    }
    tf::SafeArrayData<BSTR> data(runtime_names->parray);
    return data[0] != nullptr && std::wstring(data[0], SysStringLen(data[0])) == L"DB1,W0";
  }

  bool IsOpenAgain() const { return ServerOf(server_.Get()).TagFileDatabase() != nullptr; }

  tf::ComPtr<ITFEngineer2> server_;
  tf::ComPtr<IUpdate2> update_;
};

struct CopyCase {
  const char* open;
  const char* name;
  bool size;
  std::set<std::string> files;  // what the folder holds afterwards
};

TEST_F(CopyTest, TheCopiesTakeTheUpperCasedNameAndItsSsdCompanion) {
  const CopyCase cases[] = {
      {"plant.ssd", "copy.wsd", false, {"plant.ssd", "COPY.ssd"}},
      {"plant.ssd", "copy.wsd", true, {"plant.ssd", "COPY.WSD", "COPY.ssd"}},
      // The open file's own name: nothing to write, whatever the size.
      {"plant.ssd", "plant.ssd", true, {"plant.ssd"}},
      {"plant.ssd", "PLANT.SSD", false, {"plant.ssd"}},
      {"plant.wsd", "plant.wsd", true, {"plant.wsd", "PLANT.ssd"}},
      // Only the extension differs: the first copy, and the open file stays.
      {"plant.ssd", "Plant.wsd", true, {"plant.ssd", "PLANT.WSD"}},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(std::string(c.open) + " -> " + c.name + (c.size ? " sized" : ""));
    for (const std::string& name : Names()) fs::remove_all(folder_.File(name));
    Open(c.open);
    const std::string before = test_support::RawSql(folder_.File(c.open), "SELECT * FROM [Lookup Table]");
    EXPECT_EQ(Copy(c.name, c.size), S_OK);
    EXPECT_TRUE(IsOpenAgain());
    EXPECT_EQ(Names(), c.files);
    server_.Reset();
    update_.Reset();
    EXPECT_EQ(test_support::RawSql(folder_.File(c.open), "SELECT * FROM [Lookup Table]"), before);
    for (const std::string& file : c.files) EXPECT_TRUE(OpensAndResolves(file)) << file;
  }
}

TEST_F(CopyTest, AFileUnderTheCopysNameIsReplacedByTheCopy) {
  Open("plant.ssd");
  {
    std::ofstream old(folder_.File("COPY.ssd"));
    old << "not a tag file";
  }
  EXPECT_EQ(Copy("copy.wsd", false), S_OK);
  EXPECT_EQ(Names(), (std::set<std::string>{"plant.ssd", "COPY.ssd"}));
  EXPECT_TRUE(OpensAndResolves("COPY.ssd"));
}

TEST_F(CopyTest, AFileThatCannotBeDeletedKeepsItsPlaceAndGivesItsCause) {
  Open("plant.ssd");
  // A folder under the name.
  fs::create_directory(folder_.File("COPY.ssd"));
  EXPECT_EQ(Copy("copy.wsd", false), kCopyTargetNotAFile);
  EXPECT_TRUE(fs::is_directory(folder_.File("COPY.ssd")));
  EXPECT_TRUE(IsOpenAgain());
  fs::remove(folder_.File("COPY.ssd"));

  // A tag file another connection holds open: it stays as it was, and no
  // copy is left beside it.
  {
    tag_file_test::TagFileBuilder other(folder_.File("COPY.ssd"));
    other.AddResource("HELD");
    EXPECT_EQ(Copy("copy.wsd", false), kCopyTargetHeld);
    EXPECT_EQ(Names(), (std::set<std::string>{"plant.ssd", "COPY.ssd"}));
  }
  EXPECT_EQ(test_support::RawSql(folder_.File("COPY.ssd"), "SELECT [Resource ID] FROM Resource"), "HELD;");
  EXPECT_TRUE(IsOpenAgain());
}

TEST_F(CopyTest, RefusalsWriteNothing) {
  tf::ComPtr<ITFEngineer2> closed = NewServer();
  tf::ComPtr<IUpdate2> update;
  ASSERT_EQ(closed.As(update), S_OK);
  EXPECT_EQ(update->CreateDatabase(tf::Bstr::FromUtf8(folder_.File("copy.wsd")).Get(), VARIANT_TRUE), E_NOTAGFILEOPEN);

  Open("plant.ssd");
  // Too short for the companion's name.
  EXPECT_EQ(update_->CreateDatabase(tf::Bstr(L"ab").Get(), VARIANT_TRUE), E_CREATEDATABASEFAILED);
  EXPECT_TRUE(IsOpenAgain());
  // A copy never takes a batch halfway, nor does it close the tag file under it.
  tf::ComPtr<ITFBatch> batch;
  ASSERT_EQ(server_.As(batch), S_OK);
  ASSERT_EQ(batch->Begin(), S_OK);
  EXPECT_EQ(Copy("copy.wsd", true), E_CREATEDATABASEFAILED);
  VARIANT_BOOL active = VARIANT_FALSE;
  EXPECT_EQ(batch->get_Active(&active), S_OK);
  EXPECT_EQ(active, VARIANT_TRUE);
  EXPECT_EQ(batch->Abandon(), S_OK);
  EXPECT_EQ(Names(), std::set<std::string>{"plant.ssd"});
}

}  // namespace
}  // namespace tfs::server_test
