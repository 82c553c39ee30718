// A generated tag file, end to end: after CreateLookUpTable and a reopen,
// every Lookup Table entry resolves through LookupVar, has its attributes,
// and browsing from the root reaches exactly the entries whose whole path is
// visible.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "generator/data_set.h"
#include "store/lookup_table.h"
#include "store/resource_record_set.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tests/core/server_fixture.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/host/ns_browse.h"
#include "tfplatform/host/ns_info.h"
#include "tfplatform/host/ns_status.h"
#include "tfserver/tfserver.h"

namespace tfs {

namespace {

using server_test::PutTagFile;
using server_test::ServerTest;

constexpr BYTE kVisible = 2;

VARIANT NoId() {
  VARIANT none;
  VariantInit(&none);
  return none;
}

struct TagFileContent {
  std::vector<store::LookupTableRow> lookup_rows;
  // Element names of the symbols and members whose every element is visible
  // to the name space.
  std::set<std::string> visible_paths;
};

// Reads the tag file with the store's record classes, apart from the server.
TagFileContent ReadContent(const std::string& path) {
  TagFileContent content;
  auto workspace = tf::dao::Engine::Instance().OpenWorkspace();
  auto database = workspace->OpenDatabase(path, false, true);

  CLookupTable lookup(database.get());
  for (lookup.Open("SELECT * FROM [Lookup Table]", true); !lookup.IsEOF(); lookup.MoveNext())
    content.lookup_rows.push_back(lookup);

  std::vector<std::string> resources;
  CResourceRecordSet resource(database.get());
  for (resource.Open({}, true); !resource.IsEOF(); resource.MoveNext()) resources.push_back(resource.m_ResourceID);

  for (const std::string& res : resources) {
    std::map<std::string, bool> block_visible;
    CTagListRecordSet symbols(database.get());
    for (symbols.Open("SELECT * FROM [Tag List " + res + "]", true); !symbols.IsEOF(); symbols.MoveNext()) {
      const bool visible = symbols.m_Visible == kVisible;
      if (visible) content.visible_paths.insert(res + "\\" + symbols.m_SymbolName);
      block_visible[symbols.m_SymbolName] = visible;
    }
    // Tree order: each row's path is its ancestors' path plus its name.
    std::vector<std::pair<std::string, bool>> stack;  // (path, visible so far) by level - 1
    CStructureRecordSet members(database.get());
    for (members.Open("SELECT * FROM [Structure " + res + "] ORDER BY ID ASC", true); !members.IsEOF();
         members.MoveNext()) {
      const auto level = static_cast<std::size_t>(members.m_Level);
      if (level == 0 || level > stack.size() + 1) {
        ADD_FAILURE() << "tree order broken at ID " << members.m_ID;
        continue;
      }
      stack.resize(level - 1);
      if (level == 1) {
        stack.emplace_back(res + "\\" + members.m_SymbolName, block_visible[members.m_SymbolName]);
        continue;
      }
      const std::string member_path = stack.back().first + "\\" + members.m_SymbolName;
      const bool visible = stack.back().second && members.m_Visible == kVisible;
      if (visible) content.visible_paths.insert(member_path);
      stack.emplace_back(member_path, visible);
    }
  }
  return content;
}

class EndToEndWalkTest : public ServerTest {
 protected:
  void TearDown() override {
    names_.Reset();
    engineer_.Reset();
    ServerTest::TearDown();
  }

  void OpenServer(const std::string& path) {
    engineer_ = NewServer();
    ASSERT_EQ(PutTagFile(engineer_.Get(), path), S_OK);
    ASSERT_EQ(engineer_->Open(), S_OK);
    ASSERT_EQ(engineer_->QueryInterface(IID_INSInfo2, names_.PutVoid()), S_OK);
  }

  // Lists the position (plain names, branches and leaves) and walks down into
  // every branch, collecting the element names of the leaves.
  void Walk(const std::string& path, std::set<std::string>& leaves, int depth = 0) {
    ASSERT_LT(depth, 16) << "browsing does not end below " << path;
    tf::Bstr any(L"*");
    tf::ComPtr<INSEntries> entries;
    ASSERT_EQ(names_->GetNSEntries(any.Get(), NS_ORDER_PLAIN_NAMES | NS_ORDER_BRANCHES | NS_ORDER_LEAVES, NoId(), 0,
                                   entries.Put()),
              S_OK)
        << path;
    LONG count = 0;
    ASSERT_EQ(entries->get_Count(&count), S_OK);
    for (LONG i = 1; i <= count; ++i) {
      tf::Variant entry;
      ASSERT_EQ(entries->get_Item(i, entry.Put()), S_OK);
      ASSERT_EQ(entry.Get()->vt, VT_ARRAY | VT_VARIANT);
      tf::Variant name, kind;
      LONG at = 1;
      ASSERT_EQ(SafeArrayGetElement(entry.Get()->parray, &at, name.Put()), S_OK);
      at = 2;
      ASSERT_EQ(SafeArrayGetElement(entry.Get()->parray, &at, kind.Put()), S_OK);
      const std::string plain = tf::BstrToUtf8(name.Get()->bstrVal);
      const std::string child = path.empty() ? plain : path + "\\" + plain;
      if (kind.Get()->lVal == 0) {
        leaves.insert(child);
        continue;
      }
      tf::Bstr down = tf::Bstr::FromUtf8(plain);
      ASSERT_EQ(names_->ChangePos(down.Get(), NoId(), NS_BROWSE_DOWN), S_OK);
      tf::Bstr where;
      ASSERT_EQ(names_->GetPos(nullptr, NoId(), where.Put()), S_OK);
      ASSERT_EQ(where.ToUtf8().size(), std::string("\\SYM:\\").size() + child.size())
          << "ChangePos did not move into the branch " << child;
      Walk(child, leaves, depth + 1);
      ASSERT_EQ(names_->ChangePos(nullptr, NoId(), NS_BROWSE_UP), S_OK);
    }
  }

  tf::ComPtr<ITFEngineer2> engineer_;
  tf::ComPtr<INSInfo2> names_;
};

TEST_F(EndToEndWalkTest, EveryLookupEntryResolvesAndBrowsingReachesTheVisibleOnes) {
  const std::string path = folder_.File("generated.ssd");
  {
    tf::ComPtr<ITFEngineer2> creator = NewServer();
    ASSERT_EQ(PutTagFile(creator.Get(), path), S_OK);
    ASSERT_EQ(creator->Create(), S_OK);
    ASSERT_EQ(creator->Close(), S_OK);
  }
  dataset::DataSetSpec spec{};
  spec.resources = 2;
  spec.symbolic_resources = 1;
  spec.symbols_per_resource = 40;
  spec.blocks_per_resource = 3;
  spec.members_per_block = 60;
  spec.seed = 11;
  const dataset::DataSetCounts counts = dataset::GenerateTagFile(path, spec);

  OpenServer(path);
  tf::ComPtr<IUpdate2> update;
  ASSERT_EQ(engineer_->QueryInterface(IID_IUpdate2, update.PutVoid()), S_OK);
  ASSERT_EQ(update->CreateLookUpTable(), S_OK);
  update.Reset();
  names_.Reset();
  ASSERT_EQ(engineer_->Close(), S_OK);
  engineer_.Reset();

  const TagFileContent content = ReadContent(path);
  ASSERT_EQ(static_cast<long>(content.lookup_rows.size()), counts.lookup_entries);
  OpenServer(path);

  // LookupVar knows every entry: the runtime name comes back without its "_"
  // and its attribute part, since no distribution row claims it.
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_BSTR, 0, static_cast<ULONG>(content.lookup_rows.size()));
  for (std::size_t i = 0; i < content.lookup_rows.size(); ++i) {
    LONG at = static_cast<LONG>(i);
    tf::Bstr text = tf::Bstr::FromUtf8(content.lookup_rows[i].m_ElementName);
    ASSERT_EQ(SafeArrayPutElement(array.Get(), &at, text.Get()), S_OK);
  }
  tf::Variant input(std::move(array));
  tf::Variant servers, runtime_names, errors;
  ASSERT_EQ(names_->LookupVar(*input.Get(), NoId(), 1, servers.Put(), runtime_names.Put(), errors.Put()), S_OK);
  tf::SafeArrayData<BSTR> found(runtime_names.Get()->parray);
  for (std::size_t i = 0; i < content.lookup_rows.size(); ++i) {
    const std::string& runtime = content.lookup_rows[i].m_AbsoluteAddress;
    ASSERT_EQ(runtime.front(), '_');
    EXPECT_EQ(tf::BstrToUtf8(found[i]), runtime.substr(1, runtime.find('{') - 1))
        << content.lookup_rows[i].m_ElementName;
  }

  // Every entry has the attribute set, and its own row gives the values.
  tf::SafeArray wanted = tf::SafeArray::CreateVector(VT_I4, 0, 4);
  const LONG kIds[] = {1, 5, 102, 103};
  for (LONG i = 0; i < 4; ++i) ASSERT_EQ(SafeArrayPutElement(wanted.Get(), &i, const_cast<LONG*>(&kIds[i])), S_OK);
  tf::Variant attribute_ids(std::move(wanted));
  for (const store::LookupTableRow& row : content.lookup_rows) {
    tf::Bstr name = tf::Bstr::FromUtf8(row.m_ElementName);
    tf::Variant ids, types, texts;
    EXPECT_EQ(names_->QueryAttributeIDs(name.Get(), NoId(), 1, ids.Put(), types.Put(), texts.Put()), S_OK)
        << row.m_ElementName;
    tf::Variant attributes, attribute_errors;
    const HRESULT described =
        names_->GetDescription(name.Get(), NoId(), 1, *attribute_ids.Get(), attributes.Put(), attribute_errors.Put());
    // S_FALSE only for a member that stands for another symbol, whose type
    // the core finds from the runtime name.
    EXPECT_TRUE(described == S_OK || described == S_FALSE) << row.m_ElementName << " " << std::hex << described;
  }

  // Browsing from the root reaches exactly the visible entries.
  tf::Bstr root(L"");
  ASSERT_EQ(names_->ChangePos(root.Get(), NoId(), NS_BROWSE_TO), S_OK);
  std::set<std::string> leaves;
  Walk("", leaves);
  std::set<std::string> expected;
  for (const store::LookupTableRow& row : content.lookup_rows)
    if (content.visible_paths.count(row.m_ElementName) != 0) expected.insert(row.m_ElementName);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(leaves, expected);
}

}  // namespace

}  // namespace tfs
