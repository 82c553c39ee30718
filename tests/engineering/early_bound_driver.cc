// The mapping run through the interfaces' vtables.
#include <gtest/gtest.h>

#include "tests/engineering/engineering_fixture.h"
#include "tests/engineering/mapping_drivers.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfserver/block_interface.h"
#include "tfserver/blocks.h"
#include "tfserver/symbol_table.h"
#include "tfserver/update.h"

namespace tfs::engineering_test {

// The result holds one row of two VT_I4 elements per dimension: index (i,0) holds the low bound
// and (i,1) the high bound. For example, {{0,9},{1,3}} becomes rows [0,9] and [1,3]. No dimensions
// gives an empty Variant.
tf::Variant DimensionsVariant(const std::vector<std::pair<LONG, LONG>>& dimensions) {
  if (dimensions.empty()) return {};
  tf::SafeArray array = tf::SafeArray::Create2D(VT_I4, 0, static_cast<ULONG>(dimensions.size()), 0, 2);
  for (std::size_t i = 0; i < dimensions.size(); ++i) {
    LONG low_at[] = {static_cast<LONG>(i), 0};
    LONG high_at[] = {static_cast<LONG>(i), 1};
    LONG low = dimensions[i].first;
    LONG high = dimensions[i].second;
    EXPECT_EQ(SafeArrayPutElement(array.Get(), low_at, &low), S_OK);
    EXPECT_EQ(SafeArrayPutElement(array.Get(), high_at, &high), S_OK);
  }
  return tf::Variant(std::move(array));
}

namespace {

// This driver carries the mapping steps through vtable calls. Update-wide steps go to IUpdate2.
// Every per-resource step first looks the resource up by name in the resources collection, then
// reaches its symbol table or blocks.
class EarlyBound final : public MappingDriver {
 public:
  // The resources collection arrives as IDispatch and is queried for ITFResources2. It stays empty
  // when get_Resources hands out nothing.
  explicit EarlyBound(ITFEngineer2* engineer) {
    EXPECT_EQ(engineer->QueryInterface(IID_IUpdate2, update_.PutVoid()), S_OK);
    tf::ComPtr<IDispatch> dispatch;
    EXPECT_EQ(engineer->get_Resources(dispatch.Put()), S_OK);
    if (dispatch) {
      EXPECT_EQ(dispatch.As(resources_), S_OK);
    }
  }

  HRESULT ClearUpdateFlags() override { return update_->ClearUpdateFlags(); }
  // The resource name is passed on to IUpdate2::DeleteRelicts unchanged.
  HRESULT SweepUnflagged(const std::string& resource) override { return update_->DeleteRelicts(Text(resource).Get()); }
  HRESULT CreateLookUpTable() override { return update_->CreateLookUpTable(); }

  HRESULT AddSymbol(const std::string& resource, const SymbolPlan& symbol, DATE stamp) override {
    tf::ComPtr<ITFSymbolTable2> table;
    if (HRESULT hr = SymbolTable(resource, table); FAILED(hr)) return hr;
    // Every symbol this driver adds is marked mapped, visible and readable, with the caller's time
    // stamp.
    return table->AddSymbol(Text(symbol.name).Get(), Text(symbol.address).Get(), symbol.data_type,
                            Text(symbol.block_type).Get(), stamp, SOURCE_MAPPED, Text(symbol.connection).Get(),
                            ITEM_VISIBLE, ACCESS_READABLE);
  }

  HRESULT Restamp(const std::string& resource, const std::string& name, DATE stamp) override {
    tf::ComPtr<ITFSymbolTable2> table;
    if (HRESULT hr = SymbolTable(resource, table); FAILED(hr)) return hr;
    // Only the stamp changes. Every other field is given as null or as its NOCHANGE constant.
    return table->UpdateSymbol(Text(name).Get(), nullptr, TYPE_NOCHANGE, nullptr, &stamp, SOURCE_NOCHANGE, nullptr,
                               ITEM_NOCHANGE, ACCESS_NOCHANGE);
  }

  HRESULT GetSymbol(const std::string& resource, const std::string& name, SymbolRead& read) override {
    tf::ComPtr<ITFSymbolTable2> table;
    if (HRESULT hr = SymbolTable(resource, table); FAILED(hr)) return hr;
    tf::Bstr address, block_type, connection;
    const HRESULT hr = table->GetSymbol(Text(name).Get(), address.Put(), &read.data_type, block_type.Put(),
                                        &read.time_stamp, &read.source, connection.Put(), &read.visible, &read.access);
    // The texts are converted whatever GetSymbol returned, so on failure `read` holds whatever the
    // call left in them.
    read.address = address.ToUtf8();
    read.block_type = block_type.ToUtf8();
    read.connection = connection.ToUtf8();
    return hr;
  }

  HRESULT DeleteMappedBefore(const std::string& resource, DATE stamp) override {
    tf::ComPtr<ITFSymbolTable2> table;
    if (HRESULT hr = SymbolTable(resource, table); FAILED(hr)) return hr;
    // The stamp is passed to the table's DeleteRelicts as the cut-off of the sweep.
    return table->DeleteRelicts(stamp);
  }

  HRESULT AddBlock(const std::string& resource, const BlockPlan& block, DATE stamp) override {
    tf::ComPtr<ITFBlocks2> blocks;
    if (HRESULT hr = Blocks(resource, blocks); FAILED(hr)) return hr;
    tf::ComPtr<ITFBlock2> added;
    // The block's members go under its root interface, starting at level 2. Members nested inside
    // a struct go one level deeper each time.
    HRESULT hr = blocks->Add(Text(block.block_type).Get(), stamp, Text(block.tag_name).Get(), block.size, added.Put());
    if (FAILED(hr)) return hr;
    tf::ComPtr<ITFInterface2> root;
    if (hr = added->get_Interface(root.Put()); FAILED(hr)) return hr;
    return AddMembers(root.Get(), block.members, 2);
  }

  HRESULT DeleteBlock(const std::string& resource, const std::string& block_type) override {
    tf::ComPtr<ITFBlocks2> blocks;
    if (HRESULT hr = Blocks(resource, blocks); FAILED(hr)) return hr;
    tf::ComPtr<ITFBlock2> block;
    // The block is found by its block type and deleted through its own object.
    if (HRESULT hr = blocks->get_Item(*TextVariant(block_type), block.Put()); FAILED(hr)) return hr;
    return block->Delete();
  }

 private:
  HRESULT Resource(const std::string& name, tf::ComPtr<ITFResource2>& resource) {
    return resources_->get_Item(*TextVariant(name), resource.Put());
  }

  HRESULT SymbolTable(const std::string& resource_name, tf::ComPtr<ITFSymbolTable2>& table) {
    tf::ComPtr<ITFResource2> resource;
    if (HRESULT hr = Resource(resource_name, resource); FAILED(hr)) return hr;
    return resource->get_SymbolTable(table.Put());
  }

  HRESULT Blocks(const std::string& resource_name, tf::ComPtr<ITFBlocks2>& blocks) {
    tf::ComPtr<ITFResource2> resource;
    if (HRESULT hr = Resource(resource_name, resource); FAILED(hr)) return hr;
    return resource->get_Blocks(blocks.Put());
  }

  // Depth-first: each member followed by its own members.
  HRESULT AddMembers(ITFInterface2* container, const std::vector<MemberPlan>& members, LONG level) {
    // A member without members becomes a terminal. Otherwise it becomes a struct of type "T_" plus
    // its name, followed by its own members. The first failure stops the walk, and members already
    // added stay.
    for (const MemberPlan& member : members) {
      HRESULT hr = S_OK;
      if (member.members.empty()) {
        hr = container->AddTerminal(Text(member.name).Get(), level, member.offset, member.size,
                                    static_cast<DataTypeConstants>(member.data_type), nullptr,
                                    *DimensionsVariant(member.dimensions));
      } else {
        tf::ComPtr<ITFInterface2> child;
        hr = container->AddStruct(Text(member.name).Get(), level, member.offset, member.size,
                                  Text("T_" + member.name).Get(), Text("").Get(), *DimensionsVariant(member.dimensions),
                                  child.Put());
        if (SUCCEEDED(hr)) hr = AddMembers(child.Get(), member.members, level + 1);
      }
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  tf::ComPtr<IUpdate2> update_;
  tf::ComPtr<ITFResources2> resources_;
};

}  // namespace

std::unique_ptr<MappingDriver> EarlyBoundDriver(ITFEngineer2* engineer) {
  // Callers receive the driver only as a MappingDriver.
  return std::make_unique<EarlyBound>(engineer);
}

}  // namespace tfs::engineering_test
