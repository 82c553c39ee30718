// IControlEngine on the server object.
#include <string>

#include "tests/engineering/engineering_fixture.h"
#include "tfserver/resources.h"

namespace tfs::engineering_test {
namespace {

// The fixture reaches IControlEngine by QueryInterface on the fixture's server object.
class ControlEngineTest : public EngineeringTest {
 protected:
  void SetUp() override {
    EngineeringTest::SetUp();
    ASSERT_EQ(server_.As(engines_), S_OK);
  }
  void TearDown() override {
    engines_.Reset();
    EngineeringTest::TearDown();
  }
  // The query reads five columns of one Resource row as "a|b|c|d|e;". An empty column shows as
  // NULL.
  std::string Row(const std::string& name) const {
    return Raw(
        "SELECT [Vext Path], [DCOM Address], [Instance Name], Moniker, [Default Resource] FROM Resource "
        "WHERE [Resource ID] = '" +
        name + "'");
  }

  tf::ComPtr<IControlEngine> engines_;
};

// Add stores CE.1 as CE1, marks its Vext Path "<Symbolic>" and builds the moniker from the host
// and the instance. Adding again under CE1, ce1, CE.1 or "!!" answers S_FALSE and leaves the
// single row unchanged.
TEST_F(ControlEngineTest, AddMakesASymbolicResourceOnceUnderItsSafeName) {
  ASSERT_EQ(engines_->AddControlEngine(Text("CE.1").Get(), Text("host").Get(), Text("Run").Get()), S_OK);
  EXPECT_EQ(Row("CE1"), "<Symbolic>|host|Run|@HOST:host!@Running:Run!variables|False;");
  // Tables lists table names in sorted order. Each control engine brings five tables named after
  // it, next to the shared Resource table.
  EXPECT_EQ(Tables(), "Block CE1;Bounds CE1;Connection CE1;Resource;Structure CE1;Tag List CE1;");
  for (const std::string name : {"CE1", "ce1", "CE.1", "!!"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(engines_->AddControlEngine(Text(name).Get(), Text("other").Get(), Text("").Get()), S_FALSE);
  }
  EXPECT_EQ(Row("CE1"), "<Symbolic>|host|Run|@HOST:host!@Running:Run!variables|False;");
  EXPECT_EQ(Count(), 1);
}

TEST_F(ControlEngineTest, EditWritesAddressAndInstanceAndRebuildsTheMoniker) {
  ASSERT_EQ(engines_->AddControlEngine(Text("CE1").Get(), Text("host").Get(), Text("Run").Get()), S_OK);
  // Edit rewrites the address and the instance and rebuilds the moniker. With address "<locale>"
  // the moniker becomes "@Run2" instead of the host form. Empty texts are stored as NULL in all
  // three columns. Edit finds its resource by the reduced name, so "ce.1" finds CE1. An unknown
  // name answers S_FALSE.
  ASSERT_EQ(engines_->EditControlEngine(Text("CE1").Get(), Text("<locale>").Get(), Text("Run2").Get()), S_OK);
  EXPECT_EQ(Row("CE1"), "<Symbolic>|<locale>|Run2|@Run2|False;");
  ASSERT_EQ(engines_->EditControlEngine(Text("ce.1").Get(), Text("").Get(), Text("").Get()), S_OK);
  EXPECT_EQ(Row("CE1"), "<Symbolic>|NULL|NULL|NULL|False;");
  EXPECT_EQ(engines_->EditControlEngine(Text("CE2").Get(), Text("h").Get(), Text("r").Get()), S_FALSE);
}

TEST_F(ControlEngineTest, DeleteRemovesTheResourceAndItsTables) {
  ASSERT_EQ(engines_->AddControlEngine(Text("CE1").Get(), Text("").Get(), Text("").Get()), S_OK);
  ASSERT_EQ(engines_->AddControlEngine(Text("CE2").Get(), Text("").Get(), Text("").Get()), S_OK);
  tf::ComPtr<ITFResource2> held;
  ASSERT_EQ(Item(*TextVariant("CE1").Get(), held), S_OK);
  // Delete drops the row and CE1's five tables. The resource object held from before becomes
  // detached, and a second Delete answers S_FALSE.
  ASSERT_EQ(engines_->DeleteControlEngine(Text("CE1").Get()), S_OK);
  EXPECT_EQ(Tables(), "Block CE2;Bounds CE2;Connection CE2;Resource;Structure CE2;Tag List CE2;");
  EXPECT_EQ(Read(held.Get(), &ITFResource2::get_VextPath), "<failed 0x80004005>");
  EXPECT_EQ(engines_->DeleteControlEngine(Text("CE1").Get()), S_FALSE);
}

TEST_F(ControlEngineTest, SetAsDefaultLeavesExactlyTheNamedResourceTheDefault) {
  for (const std::string name : {"CE1", "CE2"})
    ASSERT_EQ(engines_->AddControlEngine(Text(name).Get(), Text("").Get(), Text("").Get()), S_OK);
  // Exactly one row is left with Default True. A name that is not found answers S_FALSE and leaves
  // every flag as it was.
  ASSERT_EQ(engines_->SetAsDefaultControlEngine(Text("CE2").Get()), S_OK);
  EXPECT_EQ(Raw("SELECT [Resource ID], [Default Resource] FROM Resource ORDER BY 1"), "CE1|False;CE2|True;");
  // Found by a name the safe-name rule turns into the resource's own.
  ASSERT_EQ(engines_->SetAsDefaultControlEngine(Text("C.E1").Get()), S_OK);
  EXPECT_EQ(Raw("SELECT [Resource ID], [Default Resource] FROM Resource ORDER BY 1"), "CE1|True;CE2|False;");
  EXPECT_EQ(engines_->SetAsDefaultControlEngine(Text("CE3").Get()), S_FALSE);
  EXPECT_EQ(Raw("SELECT [Resource ID], [Default Resource] FROM Resource ORDER BY 1"), "CE1|True;CE2|False;");
}

TEST_F(ControlEngineTest, WithoutATagFileEveryOperationAnswersFalse) {
  // Once the tag file is closed, each operation answers S_FALSE instead of a failing HRESULT, even
  // when given null texts.
  ASSERT_EQ(server_->Close(), S_OK);
  EXPECT_EQ(engines_->AddControlEngine(Text("CE1").Get(), Text("").Get(), Text("").Get()), S_FALSE);
  EXPECT_EQ(engines_->EditControlEngine(Text("CE1").Get(), Text("").Get(), Text("").Get()), S_FALSE);
  EXPECT_EQ(engines_->DeleteControlEngine(Text("CE1").Get()), S_FALSE);
  EXPECT_EQ(engines_->SetAsDefaultControlEngine(Text("CE1").Get()), S_FALSE);
  EXPECT_EQ(engines_->AddControlEngine(nullptr, nullptr, nullptr), S_FALSE);
}

}  // namespace
}  // namespace tfs::engineering_test
