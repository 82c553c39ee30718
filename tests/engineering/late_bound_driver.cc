// The mapping run through Invoke alone, as a script drives it: optional
// arguments left out, the update's date by reference, GetSymbol's answers
// through by-reference arguments.
#include <gtest/gtest.h>

#include "tests/engineering/dispatch_calls.h"
#include "tests/engineering/engineering_fixture.h"
#include "tests/engineering/mapping_drivers.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfserver/update.h"

namespace tfs::engineering_test {

namespace {

// Keeps the long argument lists below short.
tf::Variant Long(LONG value) { return tf::Variant(value); }
// Restamp passes this text variant, built from a null pointer, for each text it does not give,
// next to the NOCHANGE constants.
tf::Variant NullText() { return tf::Variant(static_cast<const OLECHAR*>(nullptr)); }

// MappingDriver that works through Invoke alone. update_ is the IUpdate2 interface held as
// IDispatch, and each per-resource call first looks its resource up by name in resources_.
class LateBound final : public MappingDriver {
 public:
  // The engineer is stored as a plain pointer with no reference taken, so the caller must keep it
  // alive.
  explicit LateBound(ITFEngineer2* engineer) : engineer_(engineer) {
    tf::ComPtr<IUpdate2> update;
    // EXPECT marks the test failed but lets construction go on, and update_ is then empty.
    EXPECT_EQ(engineer->QueryInterface(IID_IUpdate2, update.PutVoid()), S_OK);
    update_ = tf::ComPtr<IDispatch>(update.Get());
    resources_ = ObjectOf(Get(engineer_, L"Resources"));
  }

  HRESULT ClearUpdateFlags() override { return Call(update_.Get(), L"ClearUpdateFlags").status; }
  HRESULT SweepUnflagged(const std::string& resource) override {
    // A sweep of one resource is DeleteRelicts on the update interface, called with the resource's
    // name.
    return Call(update_.Get(), L"DeleteRelicts", {TextVariant(resource)}).status;
  }
  HRESULT CreateLookUpTable() override { return Call(update_.Get(), L"CreateLookUpTable").status; }

  HRESULT AddSymbol(const std::string& resource, const SymbolPlan& symbol, DATE stamp) override {
    // Nine arguments in the typed face's order, each symbol marked as mapped, visible and
    // readable.
    return Call(Child(resource, L"SymbolTable").Get(), L"AddSymbol",
                {TextVariant(symbol.name), TextVariant(symbol.address), Long(symbol.data_type),
                 TextVariant(symbol.block_type), Date(stamp), Long(SOURCE_MAPPED), TextVariant(symbol.connection),
                 Long(ITEM_VISIBLE), Long(ACCESS_READABLE)})
        .status;
  }

  HRESULT Restamp(const std::string& resource, const std::string& name, DATE stamp) override {
    return Call(Child(resource, L"SymbolTable").Get(), L"UpdateSymbol",
                {TextVariant(name), NullText(), Long(TYPE_NOCHANGE), NullText(), DateRef(&stamp), Long(SOURCE_NOCHANGE),
                 NullText(), Long(ITEM_NOCHANGE), Long(ACCESS_NOCHANGE)})
        .status;
  }

  HRESULT GetSymbol(const std::string& resource, const std::string& name, SymbolRead& read) override {
    tf::Bstr address, block_type, connection;
    // The strings land in the Bstr objects through Put. They are converted even when the call
    // failed, and the status is returned afterwards.
    const HRESULT hr = Call(Child(resource, L"SymbolTable").Get(), L"GetSymbol",
                            {TextVariant(name), TextRef(address.Put()), LongRef(&read.data_type),
                             TextRef(block_type.Put()), DateRef(&read.time_stamp), LongRef(&read.source),
                             TextRef(connection.Put()), LongRef(&read.visible), LongRef(&read.access)})
                           .status;
    read.address = address.ToUtf8();
    read.block_type = block_type.ToUtf8();
    read.connection = connection.ToUtf8();
    return hr;
  }

  HRESULT DeleteMappedBefore(const std::string& resource, DATE stamp) override {
    return Call(Child(resource, L"SymbolTable").Get(), L"DeleteRelicts", {Date(stamp)}).status;
  }

  HRESULT AddBlock(const std::string& resource, const BlockPlan& block, DATE stamp) override {
    const Outcome added =
        Call(Child(resource, L"Blocks").Get(), L"Add",
             {TextVariant(block.block_type), Date(stamp), TextVariant(block.tag_name), Long(block.size)});
    if (FAILED(added.status)) return added.status;
    // Members are added under the new block's Interface root, starting at level 2.
    tf::ComPtr<IDispatch> root = ObjectOf(Get(ObjectOf(added).Get(), L"Interface"));
    if (!root) return E_FAIL;
    return AddMembers(root.Get(), block.members, 2);
  }

  HRESULT DeleteBlock(const std::string& resource, const std::string& block_type) override {
    // A block is found by its type through Item. A failed lookup is returned before any Delete is
    // attempted.
    const Outcome found = Get(Child(resource, L"Blocks").Get(), L"Item", {TextVariant(block_type)});
    if (FAILED(found.status)) return found.status;
    return Call(ObjectOf(found).Get(), L"Delete").status;
  }

 private:
  // A link of the resource named `resource` (its symbol table, its blocks).
  tf::ComPtr<IDispatch> Child(const std::string& resource, const wchar_t* link) {
    // Returns an empty pointer when no resource has that name.
    tf::ComPtr<IDispatch> found = ObjectOf(Get(resources_.Get(), L"Item", {TextVariant(resource)}));
    return found ? ObjectOf(Get(found.Get(), link)) : tf::ComPtr<IDispatch>();
  }

  // Depth-first; a member without dimensions leaves them out, as a script
  // does, and AddTerminal's connection is left out too.
  HRESULT AddMembers(IDispatch* container, const std::vector<MemberPlan>& members, LONG level) {
    for (const MemberPlan& member : members) {
      // An empty dimension list is passed as a missing argument.
      tf::Variant dimensions = member.dimensions.empty() ? Missing() : DimensionsVariant(member.dimensions);
      std::vector<tf::Variant> args{TextVariant(member.name), Long(level), Long(member.offset), Long(member.size)};
      if (member.members.empty()) {
        args.push_back(Long(member.data_type));
        args.push_back(Missing());
        args.push_back(std::move(dimensions));
        if (HRESULT hr = Call(container, L"AddTerminal", args).status; FAILED(hr)) return hr;
        continue;
      }
      // A structure gets the type name "T_" plus its own name and an empty connection.
      args.push_back(TextVariant("T_" + member.name));
      args.push_back(TextVariant(""));
      args.push_back(std::move(dimensions));
      const Outcome made = Call(container, L"AddStruct", args);
      if (FAILED(made.status)) return made.status;
      tf::ComPtr<IDispatch> child = ObjectOf(made);
      if (!child) return E_FAIL;
      // Recursion goes one level deeper, and the first failure stops the whole walk.
      if (HRESULT hr = AddMembers(child.Get(), member.members, level + 1); FAILED(hr)) return hr;
    }
    return S_OK;
  }

  IDispatch* engineer_;
  tf::ComPtr<IDispatch> update_;
  tf::ComPtr<IDispatch> resources_;
};

}  // namespace

// Returns the late-bound driver as a MappingDriver.
std::unique_ptr<MappingDriver> LateBoundDriver(ITFEngineer2* engineer) { return std::make_unique<LateBound>(engineer); }

}  // namespace tfs::engineering_test
