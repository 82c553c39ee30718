// What a failed call on the engineering objects or IControlEngine leaves in
// the server object's ITFLastFailure: the operation and the cause.
#include "tfserver/failure_text.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engineering/engineering_fixture.h"
#include "tests/support/write_lock.h"
#include "tfserver/resources.h"

namespace tfs::engineering_test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class FailureTextTest : public EngineeringTest {
 protected:
  // Each test starts with resource PLC1 holding connection PN1, which the duplicate cases collide
  // with. The server object is also held through IControlEngine.
  void SetUp() override {
    EngineeringTest::SetUp();
    resource_ = Added("PLC1");
    ASSERT_TRUE(resource_);
    ASSERT_EQ(resource_->get_Connections(connections_.Put()), S_OK);
    tf::ComPtr<ITFConnection> first;
    ASSERT_EQ(connections_->Add(Text("PN1").Get(), first.Put()), S_OK);
    ASSERT_EQ(server_.As(engines_), S_OK);
  }
  // Releases in reverse order of SetUp, so nothing the test holds outlives the server object that
  // the base teardown drops.
  void TearDown() override {
    engines_.Reset();
    connections_.Reset();
    resource_.Reset();
    EngineeringTest::TearDown();
  }
  // The text is read from the server object, not from the object whose call failed. If the
  // interface is missing or gives nothing, the result is an empty string.
  std::string LastFailure() {
    tf::ComPtr<ITFLastFailure> failure;
    EXPECT_EQ(server_.As(failure), S_OK);
    tf::Bstr text;
    if (failure) failure->get_LastFailureText(text.Put());
    return text.ToUtf8();
  }

  tf::ComPtr<ITFResource2> resource_;
  tf::ComPtr<ITFConnections> connections_;
  tf::ComPtr<IControlEngine> engines_;
};

TEST_F(FailureTextTest, AFailedCallNamesItsOperationAndItsCause) {
  struct Case {
    std::string label;
    std::function<HRESULT()> call;
    HRESULT status;
    std::string text_start;
    std::string cause;
  };
  // The cases run in order on one fixture. Each check matches the start of the text, so each
  // failure must replace the text left by the case before it.
  const std::vector<Case> cases = {
      {"duplicate resource", [this] { return Add("PLC1"); }, E_ALREADYEXISTS,
       "ITFResources2::Add failed (0xC0040211): ", "a resource named 'PLC1' exists"},
      {"name with nothing left", [this] { return Add("..."); }, E_INVALIDARG,
       "ITFResources2::Add failed (0x80070057): ", "the resource name '...' is empty"},
      {"duplicate connection",
       [this] {
         tf::ComPtr<ITFConnection> again;
         return connections_->Add(Text("PN1").Get(), again.Put());
       },
       E_DATABASEERROR, "ITFConnections::Add failed (0xC0040212): ", "UNIQUE constraint failed"},
      {"unknown item",
       [this] {
         tf::ComPtr<ITFResource2> none;
         return Item(*TextVariant("PLC9").Get(), none);
       },
       E_INVALIDARG, "ITFResources2::get_Item failed (0x80070057): ", "no resource is named 'PLC9'"},
      {"write under another writer's lock",
       [this] {
         // The lock lives only inside this lambda, so later cases and the teardown can write
         // again.
         test_support::WriteLock lock(path_);
         EXPECT_TRUE(lock.Held());
         return resource_->put_Version(Text("2.0").Get());
       },
       E_DATABASEERROR, "ITFResource2::put_Version failed (0xC0040212): ", "database is locked"},
      {"control engine of an existing name",
       [this] { return engines_->AddControlEngine(Text("PLC1").Get(), nullptr, nullptr); }, S_FALSE,
       "AddControlEngine failed (0x00000001): ", "a resource named 'PLC1' exists"},
      {"control engine whose inner add fails",
       [this] { return engines_->AddControlEngine(Text("\x01").Get(), nullptr, nullptr); }, S_FALSE,
       "AddControlEngine failed (0x00000001): ", "holds control characters"},
      {"control engine of no resource", [this] { return engines_->DeleteControlEngine(Text("PLC9").Get()); }, S_FALSE,
       "DeleteControlEngine failed (0x00000001): ", "no resource is named 'PLC9'"},
  };
  // IControlEngine calls report failure as S_FALSE yet still record a text, and that text carries
  // S_FALSE's own code.
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.status) << c.label;
    EXPECT_THAT(LastFailure(), AllOf(StartsWith(c.text_start), HasSubstr(c.cause))) << c.label;
  }
}

TEST_F(FailureTextTest, ADetachedObjectLeavesTheTextAsItWas) {
  tf::ComPtr<ITFResource2> doomed = Added("PLC2");
  tf::ComPtr<ITFConnections> its_connections;
  ASSERT_EQ(doomed->get_Connections(its_connections.Put()), S_OK);
  ASSERT_EQ(doomed->Delete(), S_OK);
  // A known failure is recorded first, so an unchanged text proves that the calls on the detached
  // objects wrote none.
  ASSERT_EQ(Add("PLC1"), E_ALREADYEXISTS);
  const std::string before = LastFailure();

  EXPECT_EQ(doomed->put_Version(Text("2.0").Get()), E_FAIL);
  tf::ComPtr<ITFConnection> none;
  EXPECT_EQ(its_connections->Add(Text("PN2").Get(), none.Put()), E_FAIL);
  EXPECT_EQ(LastFailure(), before);

  // Nor once the server object is gone: nothing it owned is reached.
  resources_.Reset();
  engines_.Reset();
  connections_.Reset();
  // Only resource_ is still held. Its call must fail plainly rather than reach anything the
  // released server object owned.
  server_.Reset();
  EXPECT_EQ(resource_->put_Version(Text("2.0").Get()), E_FAIL);
}

TEST_F(FailureTextTest, AControlEngineAddThatSucceedsLeavesTheLastFailure) {
  ASSERT_EQ(Add("PLC1"), E_ALREADYEXISTS);
  // The duplicate add's text is the baseline that the successful AddControlEngine below must leave
  // in place.
  const std::string before = LastFailure();
  // Its lookup of the new name fails inside it; that is no failure of its own.
  EXPECT_EQ(engines_->AddControlEngine(Text("CE1").Get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(LastFailure(), before);
}

}  // namespace
}  // namespace tfs::engineering_test
