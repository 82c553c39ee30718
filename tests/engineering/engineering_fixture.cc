/*
 * Sets up a fixture with a server object on a new tag file and helpers that tests call on it.
 * SetUp assigns the file, creates it and caches the server's resources collection. TearDown
 * releases these in reverse order before the base fixture runs. Add, Item and Count act on the
 * cached collection unless a test passes another one, so the same helpers also work for a second
 * server object. Raw, Tables and Relations read the file back with SQL, apart from the server
 * object.
 */
#include "tests/engineering/engineering_fixture.h"

#include "tests/support/raw_sqlite.h"
#include "tfplatform/com/variant.h"

namespace tfs::engineering_test {

tf::Variant TextVariant(const std::string& text) { return tf::Variant(tf::Bstr::FromUtf8(text)); }

tf::Variant IndexVariant(LONG index) { return tf::Variant(index); }

tf::Variant TextArrayVariant(const std::vector<std::string>& texts) {
  // The vector is zero-based, so text i goes at index i. SafeArrayPutElement copies a BSTR, so
  // each temporary Bstr can be freed at the end of its iteration.
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
  for (LONG i = 0; i < static_cast<LONG>(texts.size()); ++i) {
    tf::Bstr text = tf::Bstr::FromUtf8(texts[i]);
    SafeArrayPutElement(array, &i, text.Get());
  }
  tf::Variant value;
  // The array is set into the variant by hand, not copied, so the returned variant carries the one
  // array made above.
  V_VT(value.Get()) = VT_ARRAY | VT_BSTR;
  V_ARRAY(value.Get()) = array;
  return value;
}

tf::Bstr Text(const std::string& text) { return tf::Bstr::FromUtf8(text); }

void EngineeringTest::SetUp() {
  ServerTest::SetUp();
  // The tag file must be assigned before Create makes it, and the resources collection is asked
  // for only after the file exists.
  path_ = folder_.File("plant.ssd");
  server_ = NewServer();
  ASSERT_EQ(server_test::PutTagFile(server_.Get(), path_), S_OK);
  ASSERT_EQ(server_->Create(), S_OK);
  resources_ = ResourcesOf(server_.Get());
  ASSERT_TRUE(resources_);
}

void EngineeringTest::TearDown() {
  // Released in reverse order, so the collection goes before the server object it came from and
  // both go before the base fixture's teardown.
  resources_.Reset();
  server_.Reset();
  ServerTest::TearDown();
}

tf::ComPtr<ITFEngineer2> EngineeringTest::SecondServer() {
  tf::ComPtr<ITFEngineer2> second = NewServer();
  // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns a
  // value. A failed open still hands back the object.
  EXPECT_EQ(server_test::PutTagFile(second.Get(), path_), S_OK);
  EXPECT_EQ(second->Open(), S_OK);
  return second;
}

tf::ComPtr<ITFResources2> EngineeringTest::ResourcesOf(ITFEngineer2* engineer) {
  tf::ComPtr<IDispatch> dispatch;
  EXPECT_EQ(engineer->get_Resources(dispatch.Put()), S_OK);
  tf::ComPtr<ITFResources2> resources;
  // If get_Resources fails, dispatch stays null and an empty pointer is returned, which SetUp
  // catches with ASSERT_TRUE.
  if (dispatch) {
    EXPECT_EQ(dispatch.As(resources), S_OK);
  }
  return resources;
}

HRESULT EngineeringTest::Add(const std::string& name, tf::ComPtr<ITFResource2>* resource, const VARIANT* connections,
                             ITFResources2* resources, const std::string& dcom_address,
                             const std::string& instance_name) {
  tf::Variant none;
  tf::ComPtr<ITFResource2> added;
  // A null collection means the fixture's own. The path is derived from the name, so "PLC1" is
  // added with C:\plant\PLC1.
  ITFResources2* target = resources != nullptr ? resources : resources_.Get();
  const HRESULT hr =
      target->Add(Text(name).Get(), Text("C:\\plant\\" + name).Get(), Text(dcom_address).Get(),
                  Text(instance_name).Get(), connections != nullptr ? *connections : *none.Get(), added.Put());
  // The out pointer is written whatever hr is, so after a failed add it may hold nothing.
  if (resource != nullptr) *resource = added;
  return hr;
}

tf::ComPtr<ITFResource2> EngineeringTest::Added(const std::string& name, const VARIANT* connections) {
  tf::ComPtr<ITFResource2> resource;
  EXPECT_EQ(Add(name, &resource, connections), S_OK) << name;
  return resource;
}

HRESULT EngineeringTest::Item(const VARIANT& key, tf::ComPtr<ITFResource2>& resource, ITFResources2* resources) {
  return (resources != nullptr ? resources : resources_.Get())->get_Item(key, resource.Put());
}

long EngineeringTest::Count(ITFResources2* resources) {
  // Starts at -1, so a failed get_Count that leaves it unset cannot pass for an empty collection.
  LONG count = -1;
  EXPECT_EQ((resources != nullptr ? resources : resources_.Get())->get_Count(&count), S_OK);
  return count;
}

std::string EngineeringTest::Raw(const std::string& sql) const { return test_support::RawSql(path_, sql); }

std::string EngineeringTest::Tables() const {
  // LIKE treats _ as any single character, so the backslash escape makes this drop only names
  // beginning with two literal underscores.
  return Raw(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE '\\_\\_%' ESCAPE '\\' "
      "AND name NOT LIKE 'sqlite%' ORDER BY name");
}

std::string EngineeringTest::Relations() const {
  const std::string relations = Raw("SELECT name FROM __tf_relations ORDER BY name");
  // Without a __tf_relations table, RawSql's text starts with "<error". That text is turned into
  // an empty string, so a file without the table reads like one with no relations.
  return relations.rfind("<error", 0) == 0 ? std::string() : relations;
}

}  // namespace tfs::engineering_test
