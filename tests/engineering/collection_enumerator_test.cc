// The enumerators the collections hand out.
#include <limits>
#include <string>
#include <vector>

#include "tests/engineering/engineering_fixture.h"
#include "tfplatform/com/variant.h"

namespace tfs::engineering_test {
namespace {

// The largest ULONG, used to show that Next and Skip stop at the rows there are, with no overflow
// and no writes past them.
constexpr ULONG kHuge = std::numeric_limits<ULONG>::max();

// Each test starts with resources A, B and C added in that order. objects_ keeps those objects so
// the enumerated pointers can be compared with them.
class EnumeratorTest : public EngineeringTest {
 protected:
  void SetUp() override {
    EngineeringTest::SetUp();
    for (const std::string name : {"A", "B", "C"}) objects_.push_back(Added(name));
  }
  void TearDown() override {
    // The references are released before the base teardown runs.
    objects_.clear();
    EngineeringTest::TearDown();
  }
  // Uses the fixture's collection when none is given. The enumerator is queried only when _NewEnum
  // returned something, so a failure shows as a failed expectation and a null result.
  tf::ComPtr<IEnumVARIANT> Enumerator(ITFResources2* resources = nullptr) {
    tf::ComPtr<IUnknown> unknown;
    EXPECT_EQ((resources != nullptr ? resources : resources_.Get())->_NewEnum(unknown.Put()), S_OK);
    tf::ComPtr<IEnumVARIANT> enumerator;
    if (unknown) {
      EXPECT_EQ(unknown.As(enumerator), S_OK);
    }
    return enumerator;
  }
  // Next(count): the names handed out, and the status.
  static std::string Next(IEnumVARIANT* enumerator, ULONG count, HRESULT* status = nullptr) {
    // The array holds min(count, 8) + 1 slots: at most 9 even for kHuge, and one more than any
    // count up to 8.
    std::vector<VARIANT> items(std::min<ULONG>(count, 8) + 1);
    // Starting from 12345 makes an unset fetched count visible. The loop also stops at the array's
    // size, so it never reads outside the array.
    ULONG fetched = 12345;
    const HRESULT hr = enumerator->Next(count, items.data(), &fetched);
    if (status != nullptr) *status = hr;
    std::string names;
    for (ULONG i = 0; i < fetched && i < items.size(); ++i) {
      EXPECT_EQ(V_VT(&items[i]), VT_DISPATCH);
      tf::ComPtr<ITFResource2> resource;
      EXPECT_EQ(V_DISPATCH(&items[i])->QueryInterface(IID_ITFResource2, resource.PutVoid()), S_OK);
      names += Read(resource.Get(), &ITFResource2::get_Name) + ";";
      // Each handed-out item is cleared once it is read, releasing its reference.
      VariantClear(&items[i]);
    }
    return names;
  }

  std::vector<tf::ComPtr<ITFResource2>> objects_;
};

TEST_F(EnumeratorTest, NextHandsOutEveryRowsObjectThenFalse) {
  tf::ComPtr<IEnumVARIANT> enumerator = Enumerator();
  std::vector<VARIANT> items(3);
  ULONG fetched = 0;
  // Asking for exactly the three rows returns S_OK.
  ASSERT_EQ(enumerator->Next(3, items.data(), &fetched), S_OK);
  ASSERT_EQ(fetched, 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The very objects that Add and Item hand out.
    tf::ComPtr<ITFResource2> resource;
    ASSERT_EQ(V_DISPATCH(&items[i])->QueryInterface(IID_ITFResource2, resource.PutVoid()), S_OK);
    EXPECT_EQ(resource.Get(), objects_[i].Get());
    VariantClear(&items[i]);
  }
  HRESULT hr = S_OK;
  EXPECT_EQ(Next(enumerator.Get(), 1, &hr), "");
  EXPECT_EQ(hr, S_FALSE);
}

struct NextCase {
  ULONG count;
  HRESULT status;
  std::string names;
};

TEST_F(EnumeratorTest, NextGivesAtMostWhatIsLeft) {
  const std::vector<NextCase> cases = {
      {0, S_OK, ""}, {1, S_OK, "A;"}, {2, S_OK, "A;B;"}, {4, S_FALSE, "A;B;C;"}, {kHuge, S_FALSE, "A;B;C;"}};
  for (const NextCase& c : cases) {
    SCOPED_TRACE(c.count);
    tf::ComPtr<IEnumVARIANT> enumerator = Enumerator();
    HRESULT hr = E_FAIL;
    // A huge count with room for only what is there: nothing is written
    // past the rows.
    EXPECT_EQ(Next(enumerator.Get(), c.count, &hr), c.names);
    EXPECT_EQ(hr, c.status);
  }
}

TEST_F(EnumeratorTest, NextWantsItsArrayAndACountUnlessItAsksForOne) {
  tf::ComPtr<IEnumVARIANT> enumerator = Enumerator();
  VARIANT item;
  VariantInit(&item);
  // The array is required even for one item.
  EXPECT_EQ(enumerator->Next(1, nullptr, nullptr), E_POINTER);
  // The fetched pointer may be null only when exactly one item is asked for; counts 2 and 0 are
  // refused.
  EXPECT_EQ(enumerator->Next(2, &item, nullptr), E_POINTER);
  EXPECT_EQ(enumerator->Next(0, &item, nullptr), E_POINTER);
  ASSERT_EQ(enumerator->Next(1, &item, nullptr), S_OK);
  EXPECT_EQ(V_VT(&item), VT_DISPATCH);
  VariantClear(&item);
  tf::ComPtr<IEnumVARIANT> clone;
  // Clone and _NewEnum with a null out pointer both give E_POINTER.
  EXPECT_EQ(enumerator->Clone(nullptr), E_POINTER);
  EXPECT_EQ(resources_->_NewEnum(nullptr), E_POINTER);
}

TEST_F(EnumeratorTest, SkipResetAndClone) {
  tf::ComPtr<IEnumVARIANT> enumerator = Enumerator();
  EXPECT_EQ(enumerator->Skip(1), S_OK);
  tf::ComPtr<IEnumVARIANT> clone;
  // The clone copies the position after Skip(1), so both yield B, and moving one does not move the
  // other.
  ASSERT_EQ(enumerator->Clone(clone.Put()), S_OK);
  EXPECT_EQ(Next(clone.Get(), 1), "B;");
  EXPECT_EQ(Next(enumerator.Get(), 1), "B;");
  // Skipping past the end gives S_FALSE and leaves the enumerator at the end, so Next finds
  // nothing.
  EXPECT_EQ(enumerator->Skip(5), S_FALSE);
  HRESULT hr = S_OK;
  EXPECT_EQ(Next(enumerator.Get(), 1, &hr), "");
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(enumerator->Skip(kHuge), S_FALSE);
  ASSERT_EQ(enumerator->Reset(), S_OK);
  EXPECT_EQ(Next(enumerator.Get(), 8), "A;B;C;");
  ASSERT_EQ(enumerator->Reset(), S_OK);
  // Skipping exactly the three rows is S_OK, and Skip(0) at the end is S_OK too.
  EXPECT_EQ(enumerator->Skip(3), S_OK);
  EXPECT_EQ(enumerator->Skip(0), S_OK);
}

TEST_F(EnumeratorTest, AFreshServerEnumeratesEveryRow) {
  // A second server on the same file builds its objects from the stored rows.
  tf::ComPtr<ITFEngineer2> other = SecondServer();
  tf::ComPtr<ITFResources2> resources = ResourcesOf(other.Get());
  tf::ComPtr<IEnumVARIANT> enumerator = Enumerator(resources.Get());
  EXPECT_EQ(Next(enumerator.Get(), 8), "A;B;C;");
  // And those are the objects its Item hands out.
  tf::ComPtr<ITFResource2> second;
  ASSERT_EQ(Item(*IndexVariant(2).Get(), second, resources.Get()), S_OK);
  ASSERT_EQ(enumerator->Reset(), S_OK);
  enumerator->Skip(1);
  VARIANT item;
  // Index 2 counts from 1, so it is B. The enumerator, after skipping A, yields that same object.
  ASSERT_EQ(enumerator->Next(1, &item, nullptr), S_OK);
  tf::ComPtr<ITFResource2> enumerated;
  ASSERT_EQ(V_DISPATCH(&item)->QueryInterface(IID_ITFResource2, enumerated.PutVoid()), S_OK);
  VariantClear(&item);
  EXPECT_EQ(enumerated.Get(), second.Get());
}

TEST_F(EnumeratorTest, AnEnumeratorWhoseRowsGoUnderItStopsAtTheRowsThereAre) {
  tf::ComPtr<IEnumVARIANT> enumerator = Enumerator();
  // A is handed out before the second server deletes B and C from the file.
  EXPECT_EQ(Next(enumerator.Get(), 1), "A;");
  tf::ComPtr<ITFEngineer2> other = SecondServer();
  tf::ComPtr<ITFResources2> resources = ResourcesOf(other.Get());
  for (const std::string name : {"B", "C"}) {
    tf::ComPtr<ITFResource2> there;
    ASSERT_EQ(Item(*TextVariant(name).Get(), there, resources.Get()), S_OK);
    ASSERT_EQ(there->Delete(), S_OK);
  }
  HRESULT hr = S_OK;
  // The enumerator reads the rows present at each call, so nothing is left after A.
  EXPECT_EQ(Next(enumerator.Get(), 8, &hr), "");
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(enumerator->Skip(1), S_FALSE);
  // Deleted through this collection too.
  ASSERT_EQ(enumerator->Reset(), S_OK);
  // After Reset, A is deleted through this collection, and the enumerator again finds nothing.
  ASSERT_EQ(objects_[0]->Delete(), S_OK);
  EXPECT_EQ(Next(enumerator.Get(), 8, &hr), "");
  EXPECT_EQ(hr, S_FALSE);
}

TEST_F(EnumeratorTest, AnEnumeratorOutlivesItsCollectionsTagFile) {
  tf::ComPtr<IEnumVARIANT> enumerator = Enumerator();
  ASSERT_EQ(server_->Close(), S_OK);
  HRESULT hr = S_OK;
  // Once the server is closed, Next yields nothing and gives S_FALSE.
  EXPECT_EQ(Next(enumerator.Get(), 8, &hr), "");
  EXPECT_EQ(hr, S_FALSE);
  objects_.clear();
  resources_.Reset();
  server_.Reset();
  // Even with the objects, the collection and the server released, the enumerator still answers.
  EXPECT_EQ(Next(enumerator.Get(), 8, &hr), "");
}

TEST_F(EnumeratorTest, ConnectionsEnumerateTheirRowsToo) {
  tf::Variant names = TextArrayVariant({"PN2", "PN1"});
  tf::ComPtr<ITFResource2> resource = Added("P", names.Get());
  tf::ComPtr<ITFConnections> connections;
  ASSERT_EQ(resource->get_Connections(connections.Put()), S_OK);
  tf::ComPtr<IUnknown> unknown;
  ASSERT_EQ(connections->_NewEnum(unknown.Put()), S_OK);
  tf::ComPtr<IEnumVARIANT> enumerator;
  ASSERT_EQ(unknown.As(enumerator), S_OK);
  std::vector<VARIANT> items(3);
  ULONG fetched = 0;
  // Asking for three with two connections there gives S_FALSE and a fetched count of 2.
  EXPECT_EQ(enumerator->Next(3, items.data(), &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  std::string seen;
  for (ULONG i = 0; i < fetched; ++i) {
    tf::ComPtr<ITFConnection> connection;
    ASSERT_EQ(V_DISPATCH(&items[i])->QueryInterface(IID_ITFConnection, connection.PutVoid()), S_OK);
    seen += Read(connection.Get(), &ITFConnection::get_Connection) + "=" +
            Read(connection.Get(), &ITFConnection::get_Default) + ";";
    VariantClear(&items[i]);
  }
  // The connections come out as PN1 then PN2, and only PN2, given first in the array, is the
  // default.
  EXPECT_EQ(seen, "PN1=False;PN2=True;");
}

}  // namespace
}  // namespace tfs::engineering_test
