// A resource's connections collection and its connection objects.
#include <string>
#include <vector>

#include "tests/engineering/engineering_fixture.h"
#include "tfplatform/com/variant.h"

namespace tfs::engineering_test {
namespace {

// Each test starts from a resource added as PLC1 and the connections collection it hands out. The
// tests compare what that collection reports with the rows that the resource's connection table
// holds in the database.
class ConnectionsTest : public EngineeringTest {
 protected:
  void SetUp() override {
    EngineeringTest::SetUp();
    resource_ = Added("PLC1");
    // A fatal failure in SetUp makes gtest skip the test body, so no test ever calls through a
    // null connections_.
    ASSERT_EQ(resource_->get_Connections(connections_.Put()), S_OK);
  }
  void TearDown() override {
    // Both references are released before the base class's teardown runs, so the fixture holds
    // nothing into the engineering objects while that teardown runs.
    connections_.Reset();
    resource_.Reset();
    EngineeringTest::TearDown();
  }
  // The name is streamed into the failure message so that a failing case inside a loop shows which
  // name it used. The returned pointer is whatever Add left in the out-parameter. The tests expect
  // it to be null when Add is refused.
  tf::ComPtr<ITFConnection> AddConnection(const std::string& name, HRESULT expected = S_OK) {
    tf::ComPtr<ITFConnection> connection;
    EXPECT_EQ(connections_->Add(Text(name).Get(), connection.Put()), expected) << name;
    return connection;
  }
  // The key may be text (a name) or an index. The tests show that index 1 reaches the first
  // connection added.
  HRESULT ItemOf(const VARIANT& key, tf::ComPtr<ITFConnection>& connection) {
    return connections_->get_Item(key, connection.Put());
  }
  // The query reads the table directly rather than going through the COM objects. Rows come sorted
  // by name, each as "name|default;". Two fresh connections therefore read "PN1|False;PN2|False;".
  std::string Rows() const {
    return Raw("SELECT Connection, [Default Connection] FROM [Connection PLC1] ORDER BY Connection");
  }
  long ConnectionCount() {
    // The count starts at -1, so a get_Count that fails without writing shows -1 rather than a
    // plausible count.
    LONG count = -1;
    EXPECT_EQ(connections_->get_Count(&count), S_OK);
    return count;
  }

  tf::ComPtr<ITFResource2> resource_;
  tf::ComPtr<ITFConnections> connections_;
};

// Add writes a row whose Default is False. A lookup by name ignores case, so "pn2" finds PN2. Both
// name and index lookups return the very object that Add returned. With no default row,
// get_DefaultConnection answers E_ENTRYNOTFOUND and leaves its out-pointer null.
TEST_F(ConnectionsTest, AddedConnectionsAreNeverTheDefaultAndAreFoundByNameAndIndex) {
  tf::ComPtr<ITFConnection> first = AddConnection("PN1");
  tf::ComPtr<ITFConnection> second = AddConnection("PN2");
  EXPECT_EQ(Rows(), "PN1|False;PN2|False;");
  EXPECT_EQ(ConnectionCount(), 2);
  EXPECT_EQ(Read(first.Get(), &ITFConnection::get_Connection), "PN1");
  EXPECT_EQ(Read(first.Get(), &ITFConnection::get_Default), "False");
  tf::ComPtr<ITFConnection> found;
  ASSERT_EQ(ItemOf(*TextVariant("pn2").Get(), found), S_OK);
  EXPECT_EQ(found.Get(), second.Get());
  ASSERT_EQ(ItemOf(*IndexVariant(1).Get(), found), S_OK);
  EXPECT_EQ(found.Get(), first.Get());
  tf::ComPtr<ITFConnection> none;
  EXPECT_EQ(connections_->get_DefaultConnection(none.Put()), E_ENTRYNOTFOUND);
  EXPECT_FALSE(none);
}

// The stored name keeps all its blanks. A lookup key has all whitespace dropped (spaces, tabs,
// newlines, even inner spaces) before it is compared.
TEST_F(ConnectionsTest, AStoredNameKeepsItsBlanksWhileALookedUpNameLosesThem) {
  AddConnection(" PN 1 ");
  EXPECT_EQ(Rows(), " PN 1 |False;");
  // Once its blanks are dropped, each of these keys reads "PN1". That never equals the stored " PN
  // 1 ", so all three lookups miss.
  for (const std::string name : {"PN1", " PN 1 ", "\tPN 1\n"}) {
    SCOPED_TRACE(name);
    tf::ComPtr<ITFConnection> found;
    EXPECT_EQ(ItemOf(*TextVariant(name).Get(), found), E_ENTRYNOTFOUND);
    EXPECT_FALSE(found);
  }
  tf::ComPtr<ITFConnection> blanks_inside = AddConnection("PN2");
  tf::ComPtr<ITFConnection> found;
  // The key " P N 2\t" loses its three spaces and the tab and becomes "PN2". It therefore finds
  // the row that was stored without blanks.
  ASSERT_EQ(ItemOf(*TextVariant(" P N 2\t").Get(), found), S_OK);
  EXPECT_EQ(found.Get(), blanks_inside.Get());
}

// A duplicate name is refused with E_DATABASEERROR, whether it matches exactly or differs only in
// case. The empty name and a 101-character name are refused the same way. Each refusal leaves a
// null object and an unchanged table.
TEST_F(ConnectionsTest, AddOfAnExistingOrUnstorableNameIsADatabaseErrorAndChangesNothing) {
  AddConnection("PN1");
  for (const std::string& name : std::vector<std::string>{"PN1", "pn1", "", std::string(101, 'c')}) {
    // The trace records the length rather than the name, so the empty name shows as 0 and the long
    // one as 101.
    SCOPED_TRACE(name.size());
    tf::ComPtr<ITFConnection> refused = AddConnection(name, E_DATABASEERROR);
    EXPECT_FALSE(refused);
  }
  EXPECT_EQ(Rows(), "PN1|False;");
  // The collection goes on working.
  AddConnection("PN2");
  // A count of 2 shows that the refused names added nothing and that a later Add still works.
  EXPECT_EQ(ConnectionCount(), 2);
}

// Index keys count from 1 and stop at Count. With one row, 0, -1, 2 and INT_MAX are all
// E_INVALIDARG. A VT_R8 key of 1.0 is refused as well, although an integer index 1 is accepted
// elsewhere, so the key's type counts, not only its value.
TEST_F(ConnectionsTest, ItemRefusesWhatNamesNoRow) {
  AddConnection("PN1");
  std::vector<std::pair<std::string, tf::Variant>> cases;
  cases.emplace_back("0", IndexVariant(0));
  cases.emplace_back("-1", IndexVariant(-1));
  cases.emplace_back("Count + 1", IndexVariant(2));
  cases.emplace_back("INT_MAX", IndexVariant(0x7fffffff));
  cases.emplace_back("double", tf::Variant(1.0));
  for (const auto& [label, key] : cases) {
    SCOPED_TRACE(label);
    tf::ComPtr<ITFConnection> found;
    EXPECT_EQ(ItemOf(*key.Get(), found), E_INVALIDARG);
    EXPECT_FALSE(found);
  }
}

// put_Default takes a connection name, not a flag. Writing "PN1" on PN1's object marks PN1 True.
// Writing "PN2" on that same object moves the default to PN2 and clears PN1. The object still
// reads its own row afterwards, and get_DefaultConnection returns the object that Add gave for
// PN2.
TEST_F(ConnectionsTest, DefaultWrittenWithAnotherNameMakesThatOneTheDefaultAndKeepsTheObject) {
  tf::ComPtr<ITFConnection> first = AddConnection("PN1");
  tf::ComPtr<ITFConnection> second = AddConnection("PN2");
  ASSERT_EQ(first->put_Default(Text("PN1").Get()), S_OK);
  EXPECT_EQ(Rows(), "PN1|True;PN2|False;");
  ASSERT_EQ(first->put_Default(Text("PN2").Get()), S_OK);
  EXPECT_EQ(Rows(), "PN1|False;PN2|True;");
  EXPECT_EQ(Read(first.Get(), &ITFConnection::get_Default), "False");
  tf::ComPtr<ITFConnection> current;
  ASSERT_EQ(connections_->get_DefaultConnection(current.Put()), S_OK);
  EXPECT_EQ(current.Get(), second.Get());
}

// A name that matches no row returns E_FAIL and changes no row, but it detaches the object it was
// called on. Afterwards get_Connection fails yet still fills in the name. get_Default fails
// outright, and a new lookup of PN1 yields a different object.
TEST_F(ConnectionsTest, DefaultNamingNoConnectionChangesNoRowAndDetachesTheObject) {
  tf::ComPtr<ITFConnection> first = AddConnection("PN1");
  AddConnection("PN2");
  ASSERT_EQ(first->put_Default(Text("PN1").Get()), S_OK);
  EXPECT_EQ(first->put_Default(Text("PN3").Get()), E_FAIL);
  EXPECT_EQ(Rows(), "PN1|True;PN2|False;");
  tf::Bstr name;
  EXPECT_EQ(first->get_Connection(name.Put()), E_FAIL);
  EXPECT_EQ(name.ToUtf8(), "PN1");
  // Read renders a failing getter as its HRESULT; 0x80004005 is E_FAIL.
  EXPECT_EQ(Read(first.Get(), &ITFConnection::get_Default), "<failed 0x80004005>");
  // The row's object from now on is a new one.
  tf::ComPtr<ITFConnection> found;
  ASSERT_EQ(ItemOf(*TextVariant("PN1").Get(), found), S_OK);
  EXPECT_NE(found.Get(), first.Get());
  EXPECT_EQ(Read(found.Get(), &ITFConnection::get_Default), "True");
}

// Delete removes the row, and the default flag goes with it. It does not detach the object: the
// name and the owning resource still answer. A second Delete finds no row and answers
// E_ENTRYNOTFOUND. Index 1 then reaches PN2.
TEST_F(ConnectionsTest, DeleteRemovesTheRowButLeavesTheObjectAttached) {
  tf::ComPtr<ITFConnection> first = AddConnection("PN1");
  tf::ComPtr<ITFConnection> second = AddConnection("PN2");
  ASSERT_EQ(first->put_Default(Text("PN1").Get()), S_OK);
  ASSERT_EQ(first->Delete(), S_OK);
  EXPECT_EQ(Rows(), "PN2|False;");
  EXPECT_EQ(ConnectionCount(), 1);
  tf::ComPtr<ITFConnection> none;
  EXPECT_EQ(connections_->get_DefaultConnection(none.Put()), E_ENTRYNOTFOUND);
  // Not detached: it still reaches its resource; its row is missing.
  EXPECT_EQ(Read(first.Get(), &ITFConnection::get_Connection), "PN1");
  tf::ComPtr<ITFResource2> owner;
  ASSERT_EQ(first->get_Resource(owner.Put()), S_OK);
  EXPECT_EQ(owner.Get(), resource_.Get());
  EXPECT_EQ(first->Delete(), E_ENTRYNOTFOUND);
  tf::ComPtr<ITFConnection> found;
  ASSERT_EQ(ItemOf(*IndexVariant(1).Get(), found), S_OK);
  EXPECT_EQ(found.Get(), second.Get());
}

// The resource is created with the names A, B and C and then read through a second server, which
// has handed out no connection objects before the count. The count of 3 therefore comes from the
// stored rows. The default read there is A, the first name given.
TEST_F(ConnectionsTest, CountAfterOpeningGivesEveryRow) {
  tf::Variant names = TextArrayVariant({"A", "B", "C"});
  Added("PLC2", names.Get());
  tf::ComPtr<ITFEngineer2> other = SecondServer();
  tf::ComPtr<ITFResource2> there;
  ASSERT_EQ(Item(*TextVariant("PLC2").Get(), there, ResourcesOf(other.Get()).Get()), S_OK);
  tf::ComPtr<ITFConnections> connections;
  ASSERT_EQ(there->get_Connections(connections.Put()), S_OK);
  LONG count = 0;
  ASSERT_EQ(connections->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
  tf::ComPtr<ITFConnection> current;
  ASSERT_EQ(connections->get_DefaultConnection(current.Put()), S_OK);
  EXPECT_EQ(Read(current.Get(), &ITFConnection::get_Connection), "A");
}

// Each object answers S_OK for its own interface only, and S_FALSE for the other one.
TEST_F(ConnectionsTest, BothObjectsSayWhichInterfaceSupportsErrorInformation) {
  tf::ComPtr<ITFConnection> connection = AddConnection("PN1");
  tf::ComPtr<ISupportErrorInfo> collection_info;
  tf::ComPtr<ISupportErrorInfo> object_info;
  ASSERT_EQ(connections_->QueryInterface(IID_ISupportErrorInfo, collection_info.PutVoid()), S_OK);
  ASSERT_EQ(connection->QueryInterface(IID_ISupportErrorInfo, object_info.PutVoid()), S_OK);
  EXPECT_EQ(collection_info->InterfaceSupportsErrorInfo(IID_ITFConnections), S_OK);
  EXPECT_EQ(collection_info->InterfaceSupportsErrorInfo(IID_ITFConnection), S_FALSE);
  EXPECT_EQ(object_info->InterfaceSupportsErrorInfo(IID_ITFConnection), S_OK);
  EXPECT_EQ(object_info->InterfaceSupportsErrorInfo(IID_ITFConnections), S_FALSE);
  tf::ComPtr<IDispatch> dispatch;
  ASSERT_EQ(connection->QueryInterface(IID_IDispatch, dispatch.PutVoid()), S_OK);
  // Comparing the pointers as void* shows that IDispatch is served from the ITFConnection pointer
  // itself.
  EXPECT_EQ(static_cast<void*>(dispatch.Get()), static_cast<void*>(connection.Get()));
}

}  // namespace
}  // namespace tfs::engineering_test
