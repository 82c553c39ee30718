// The resource object: its properties, Default, DirtyFlag, its links and
// Delete.
#include <string>
#include <vector>

#include "tests/engineering/engineering_fixture.h"
#include "tfserver/blocks.h"
#include "tfserver/symbol_table.h"

namespace tfs::engineering_test {
namespace {

// Each test starts with resource PLC1 added. A trigger counts every UPDATE of a Resource row, so a
// test can tell whether a put touched the row.
class ResourceObjectTest : public EngineeringTest {
 protected:
  void SetUp() override {
    EngineeringTest::SetUp();
    resource_ = Added("PLC1");
    // Every update of a Resource row is counted.
    Raw("CREATE TABLE edits (n); CREATE TRIGGER counted AFTER UPDATE ON Resource BEGIN INSERT INTO edits VALUES (1); "
        "END;");
  }
  void TearDown() override {
    resource_.Reset();
    EngineeringTest::TearDown();
  }
  // Raw returns rows joined by ';' and columns by '|', so Edits reads as a count followed by ';'.
  // Tests compare these strings before and after a put.
  std::string Edits() const { return Raw("SELECT count(*) FROM edits"); }
  // Reads one column of one Resource row, with NULL rendered as "NULL". Example: Column("Version")
  // gives "Tessaro…;" style text that ends in ';'.
  std::string Column(const std::string& column, const std::string& name = "PLC1") const {
    return Raw("SELECT [" + column + "] FROM Resource WHERE [Resource ID] = '" + name + "'");
  }

  tf::ComPtr<ITFResource2> resource_;
};

// Pairs a column name with the getter and the setter member pointers, so one loop body can test
// every text property.
struct TextProperty {
  std::string column;
  HRESULT (STDMETHODCALLTYPE ITFResource2::*get)(BSTR*);
  HRESULT (STDMETHODCALLTYPE ITFResource2::*put)(BSTR);
};

const std::vector<TextProperty>& TextProperties() {
  // A function-local static, built on first use and shared by every later call.
  static const std::vector<TextProperty> kProperties = {
      {"Vext Path", &ITFResource2::get_VextPath, &ITFResource2::put_VextPath},
      {"DCOM Address", &ITFResource2::get_DCOMAddress, &ITFResource2::put_DCOMAddress},
      {"Instance Name", &ITFResource2::get_InstanceName, &ITFResource2::put_InstanceName},
      {"Moniker", &ITFResource2::get_Moniker, &ITFResource2::put_Moniker},
      {"Version", &ITFResource2::get_Version, &ITFResource2::put_Version},
  };
  return kProperties;
}

TEST_F(ResourceObjectTest, TextPropertiesWriteOnlyWhatDiffersByteForByteAndStoreEmptyAsNull) {
  for (const TextProperty& p : TextProperties()) {
    SCOPED_TRACE(p.column);
    // Calls the setter through the member pointer on the raw interface.
    ASSERT_EQ((resource_.Get()->*p.put)(Text("Value").Get()), S_OK);
    EXPECT_EQ(Read(resource_.Get(), p.get), "Value");
    EXPECT_EQ(Column(p.column), "Value;");
    const std::string edits = Edits();

    // The same text: the row is not edited.
    ASSERT_EQ((resource_.Get()->*p.put)(Text("Value").Get()), S_OK);
    // Writing the stored text again fires no UPDATE, so the count stays the same.
    EXPECT_EQ(Edits(), edits);

    // Another case is another text, though the column's collation takes
    // both for one.
    ASSERT_EQ((resource_.Get()->*p.put)(Text("VALUE").Get()), S_OK);
    EXPECT_EQ(Column(p.column), "VALUE;");
    // The comparison is by bytes, not by the column's collation: a change of case alone still
    // writes the row.
    EXPECT_NE(Edits(), edits);

    ASSERT_EQ((resource_.Get()->*p.put)(Text("").Get()), S_OK);
    // An empty string is stored as NULL and read back as "". A null BSTR below does the same.
    EXPECT_EQ(Column(p.column), "NULL;");
    EXPECT_EQ(Read(resource_.Get(), p.get), "");
    ASSERT_EQ((resource_.Get()->*p.put)(nullptr), S_OK);
    EXPECT_EQ(Column(p.column), "NULL;");
  }
}

TEST_F(ResourceObjectTest, ATextLongerThanItsColumnIsADatabaseErrorAndChangesNothing) {
  // 41 characters exceed the column and are rejected as a whole. The value set when the resource
  // was added stays unchanged.
  EXPECT_EQ(resource_->put_Version(Text(std::string(41, 'v')).Get()), E_DATABASEERROR);
  EXPECT_EQ(Column("Version"), "Tessaro Net 1.0;");
  // The object goes on working.
  EXPECT_EQ(resource_->put_Version(Text(std::string(40, 'v')).Get()), S_OK);
  EXPECT_EQ(Column("Version"), std::string(40, 'v') + ";");
}

TEST_F(ResourceObjectTest, TimeStampIsWrittenEvenWhenItIsTheStoredDate) {
  const DATE stamp = 45000.5;
  ASSERT_EQ(resource_->put_TimeStamp(stamp), S_OK);
  DATE read = 0;
  ASSERT_EQ(resource_->get_TimeStamp(&read), S_OK);
  EXPECT_EQ(read, stamp);
  const std::string edits = Edits();
  // Unlike the text properties, a time stamp equal to the stored one still fires an UPDATE.
  ASSERT_EQ(resource_->put_TimeStamp(stamp), S_OK);
  EXPECT_NE(Edits(), edits);
}

TEST_F(ResourceObjectTest, DirtyFlagWriteStoresTrueWhateverItIsGiven) {
  EXPECT_EQ(Read(resource_.Get(), &ITFResource2::get_DirtyFlag), "False");
  // The text passed in is ignored: even "False" stores "True".
  ASSERT_EQ(resource_->put_DirtyFlag(Text("False").Get()), S_OK);
  EXPECT_EQ(Read(resource_.Get(), &ITFResource2::get_DirtyFlag), "True");
  EXPECT_EQ(Column("Dirty Flag"), "True;");
}

TEST_F(ResourceObjectTest, DefaultMakesTheNamedResourceTheOnlyDefault) {
  tf::ComPtr<ITFResource2> second = Added("PLC2");
  Added("PLC3");
  ASSERT_EQ(second->put_Default(Text("PLC2").Get()), S_OK);
  EXPECT_EQ(Raw("SELECT [Resource ID], [Default Resource] FROM Resource ORDER BY 1"),
            "PLC1|False;PLC2|True;PLC3|False;");
  // Written on one resource with another's name (in another case).
  ASSERT_EQ(second->put_Default(Text("plc1").Get()), S_OK);
  EXPECT_EQ(Raw("SELECT [Resource ID], [Default Resource] FROM Resource ORDER BY 1"),
            "PLC1|True;PLC2|False;PLC3|False;");
  // The getter reads the current row, so resource_ sees the change made through the other object.
  EXPECT_EQ(Read(resource_.Get(), &ITFResource2::get_Default), "True");
  EXPECT_EQ(Read(second.Get(), &ITFResource2::get_Default), "False");
}

TEST_F(ResourceObjectTest, DefaultNamingNoResourceChangesNoRowAndDetachesTheObject) {
  ASSERT_EQ(resource_->put_Default(Text("PLC1").Get()), S_OK);
  const std::string edits = Edits();
  // "True" names no resource. The call fails, no UPDATE fires, and PLC1 stays the default.
  EXPECT_EQ(resource_->put_Default(Text("True").Get()), E_FAIL);
  EXPECT_EQ(Edits(), edits);
  EXPECT_EQ(Column("Default Resource"), "True;");
  tf::Bstr name;
  // Once detached, getters fail but still hand out the name the object held: "PLC1".
  EXPECT_EQ(resource_->get_Name(name.Put()), E_FAIL);
  EXPECT_EQ(name.ToUtf8(), "PLC1");
  EXPECT_EQ(resource_->put_Default(Text("PLC1").Get()), E_FAIL);
  // The row's new object is another one, and works.
  tf::ComPtr<ITFResource2> again;
  // Asking the collection again gives a new, working object for the same row.
  ASSERT_EQ(Item(*TextVariant("PLC1").Get(), again), S_OK);
  EXPECT_NE(again.Get(), resource_.Get());
  EXPECT_EQ(Read(again.Get(), &ITFResource2::get_Default), "True");
}

TEST_F(ResourceObjectTest, LinksHandOutTheChildrenAndTheServerWithoutTouchingTheFile) {
  tf::ComPtr<ITFBlocks2> blocks;
  tf::ComPtr<ITFSymbolTable2> symbols;
  tf::ComPtr<ITFSymbolTable3> symbols3;
  tf::ComPtr<ITFConnections> connections;
  tf::ComPtr<ITFEngineer2> engineer;
  ASSERT_EQ(resource_->get_Blocks(blocks.Put()), S_OK);
  ASSERT_EQ(resource_->get_SymbolTable(symbols.Put()), S_OK);
  ASSERT_EQ(resource_->get_SymbolTable3(symbols3.Put()), S_OK);
  ASSERT_EQ(resource_->get_Connections(connections.Put()), S_OK);
  ASSERT_EQ(resource_->get_Engineer(engineer.Put()), S_OK);
  // One symbol table object behind both faces; one server object.
  tf::ComPtr<IUnknown> a;
  tf::ComPtr<IUnknown> b;
  // Comparing IUnknown pointers compares COM object identity, not interface pointers.
  ASSERT_EQ(symbols->QueryInterface(IID_IUnknown, a.PutVoid()), S_OK);
  ASSERT_EQ(symbols3->QueryInterface(IID_IUnknown, b.PutVoid()), S_OK);
  EXPECT_EQ(a.Get(), b.Get());
  ASSERT_EQ(engineer->QueryInterface(IID_IUnknown, a.PutVoid()), S_OK);
  ASSERT_EQ(server_->QueryInterface(IID_IUnknown, b.PutVoid()), S_OK);
  EXPECT_EQ(a.Get(), b.Get());
  // The same children every time.
  tf::ComPtr<ITFConnections> again;
  ASSERT_EQ(resource_->get_Connections(again.Put()), S_OK);
  // The connections collection is cached: the second call returns the same pointer.
  EXPECT_EQ(again.Get(), connections.Get());
  LONG count = -1;
  EXPECT_EQ(blocks->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  // The symbol table answers from the resource's own Tag List.
  EXPECT_EQ(symbols->DeleteSymbol(Text("X").Get()), E_ENTRYNOTFOUND);
  EXPECT_EQ(symbols3->DeleteRelicts(0), S_OK);
  // Dispatch faces as the interfaces name them.
  tf::ComPtr<IDispatch> dispatch;
  ASSERT_EQ(symbols3->QueryInterface(IID_IDispatch, dispatch.PutVoid()), S_OK);
  // The IDispatch of the symbol table is the ITFSymbolTable2 face, not the ITFSymbolTable3 one.
  EXPECT_EQ(static_cast<void*>(dispatch.Get()), static_cast<void*>(symbols.Get()));
  ASSERT_EQ(resource_->QueryInterface(IID_IDispatch, dispatch.PutVoid()), S_OK);
  EXPECT_EQ(static_cast<void*>(dispatch.Get()), static_cast<void*>(resource_.Get()));
}

TEST_F(ResourceObjectTest, DeleteRemovesTheRowTheTablesAndTheRelationAndDetaches) {
  Added("PLC2");
  // PLC2 must survive: only PLC1's row, its five tables and its relation are removed.
  ASSERT_EQ(resource_->Delete(), S_OK);
  EXPECT_EQ(Raw("SELECT [Resource ID] FROM Resource"), "PLC2;");
  EXPECT_EQ(Tables(), "Block PLC2;Bounds PLC2;Connection PLC2;Resource;Structure PLC2;Tag List PLC2;edits;");
  EXPECT_EQ(Relations(), "PLC2 UpdateDeleteCascade1;");
  EXPECT_EQ(Count(), 1);
  tf::ComPtr<ITFResource2> gone;
  // The collection no longer knows the name, and the detached object refuses a second Delete.
  EXPECT_EQ(Item(*TextVariant("PLC1").Get(), gone), E_INVALIDARG);
  EXPECT_EQ(resource_->Delete(), E_FAIL);
  // The name can be used again.
  tf::ComPtr<ITFResource2> again;
  ASSERT_EQ(Add("PLC1", &again), S_OK);
  EXPECT_NE(again.Get(), resource_.Get());
}

TEST_F(ResourceObjectTest, DeleteOfAResourceWithoutItsRelationStillDropsItsTables) {
  // Removes every relation row first. Delete must still find and drop PLC1's tables, which leaves
  // only Resource and the test's own edits table.
  Raw("DELETE FROM __tf_relations");
  ASSERT_EQ(resource_->Delete(), S_OK);
  EXPECT_EQ(Tables(), "Resource;edits;");
}

TEST_F(ResourceObjectTest, ARowDeletedByAnotherServerDetachesTheObjectAtItsNextAccess) {
  tf::ComPtr<ITFEngineer2> other = SecondServer();
  tf::ComPtr<ITFResource2> there;
  // A second server on the same file deletes the row, which resource_'s own server does not
  // observe.
  ASSERT_EQ(Item(*TextVariant("PLC1").Get(), there, ResourcesOf(other.Get()).Get()), S_OK);
  ASSERT_EQ(there->Delete(), S_OK);

  // The failed read is rendered with its status, 0x80004005, which is E_FAIL.
  EXPECT_EQ(Read(resource_.Get(), &ITFResource2::get_VextPath), "<failed 0x80004005>");
  // Detached for good: even a link getter fails now.
  tf::ComPtr<ITFConnections> connections;
  // After that failure the object refuses even links that need no file access, and leaves the
  // output null.
  EXPECT_EQ(resource_->get_Connections(connections.Put()), E_FAIL);
  EXPECT_FALSE(connections);
}

}  // namespace
}  // namespace tfs::engineering_test
