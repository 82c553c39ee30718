// Blocks and containers a client still holds after their resource was
// deleted, their tag file closed or their server object destroyed: every
// call fails with E_FAIL, out-parameters null, nothing freed is touched.
#include <functional>
#include <string>
#include <vector>

#include "session/module_count.h"
#include "tests/engineering/block_fixture.h"
#include "tfplatform/com/variant.h"

namespace tfs::engineering_test {
namespace {

// Everything a client may hold of one block.
struct Held {
  // The resource's blocks collection. Hold() drops the fixture's own reference, so this one is the
  // only reference the fixture holds.
  tf::ComPtr<ITFBlocks2> blocks;
  tf::ComPtr<ITFBlock2> block;
  // The root is the block's interface. child is struct s at level 2 below it, and grandchild is
  // struct t at level 3 below child.
  tf::ComPtr<ITFInterface2> root;
  tf::ComPtr<ITFInterface2> child;
  tf::ComPtr<ITFInterface2> grandchild;
};

// has_out tells whether the call writes its result through out, and so whether out must be null
// after the failure.
struct Call {
  std::string label;
  std::function<HRESULT(Held&, void** out)> run;
  bool has_out = true;
};

// Builds the same six calls for any one of the three containers, chosen by a pointer to a Held
// member. Each label carries the container's name as a prefix.
std::vector<Call> ContainerCalls(const std::string& name, tf::ComPtr<ITFInterface2> Held::*container) {
  return {
      {name + ".Block",
       [container](Held& h, void** out) { return (h.*container)->get_Block(reinterpret_cast<ITFBlock2**>(out)); }},
      {name + ".Parent",
       [container](Held& h, void** out) { return (h.*container)->get_Parent(reinterpret_cast<ITFInterface2**>(out)); }},
      {name + ".AddTerminal",
       [container](Held& h, void**) {
         return (h.*container)->AddTerminal(Text("x").Get(), 2, 0, 16, TYPE_INT, nullptr, *tf::Variant().Get());
       },
       false},
      {name + ".AddBlock",
       [container](Held& h, void**) {
         return (h.*container)->AddBlock(Text("x").Get(), 2, 0, 16, Text("FB1").Get(), *tf::Variant().Get());
       },
       false},
      {name + ".AddStruct",
       [container](Held& h, void** out) {
         return (h.*container)
             ->AddStruct(Text("x").Get(), 2, 0, 16, Text("T").Get(), Text("").Get(), *tf::Variant().Get(),
                         reinterpret_cast<ITFInterface2**>(out));
       }},
      {name + ".InsertSymbol",
       [container](Held& h, void**) {
         // InsertSymbol writes its errors into this local variant, not into out, so its entry has
         // has_out false.
         tf::Variant errors;
         return (h.*container)
             ->InsertSymbol(Text("PLC1\\Tank\\x").Get(), *tf::Variant().Get(), *tf::Variant().Get(), errors.Put());
       },
       false},
  };
}

std::vector<Call> Calls() {
  std::vector<Call> calls = {
      {"Blocks.Count",
       [](Held& h, void**) {
         LONG count = 0;
         // The Count, TimeStamp and Size results go into locals and are not checked. Only the
         // status is.
         return h.blocks->get_Count(&count);
       },
       false},
      {"Blocks.Item",
       [](Held& h, void** out) {
         // Looks the block up by index 1.
         return h.blocks->get_Item(*IndexVariant(1).Get(), reinterpret_cast<ITFBlock2**>(out));
       }},
      {"Blocks.Add",
       [](Held& h, void** out) {
         return h.blocks->Add(Text("DB9").Get(), kBlockDate, Text("T").Get(), 4, reinterpret_cast<ITFBlock2**>(out));
       }},
      {"Blocks._NewEnum", [](Held& h, void** out) { return h.blocks->_NewEnum(reinterpret_cast<IUnknown**>(out)); }},
      {"Block.TimeStamp",
       [](Held& h, void**) {
         DATE d = 1;
         return h.block->get_TimeStamp(&d);
       },
       false},
      {"Block.put_TimeStamp", [](Held& h, void**) { return h.block->put_TimeStamp(kBlockDate); }, false},
      {"Block.TagName", [](Held& h, void** out) { return h.block->get_TagName(reinterpret_cast<BSTR*>(out)); }},
      {"Block.put_TagName", [](Held& h, void**) { return h.block->put_TagName(Text("x").Get()); }, false},
      {"Block.Size",
       [](Held& h, void**) {
         LONG size = 1;
         return h.block->get_Size(&size);
       },
       false},
      {"Block.put_Size", [](Held& h, void**) { return h.block->put_Size(5); }, false},
      {"Block.Interface",
       [](Held& h, void** out) { return h.block->get_Interface(reinterpret_cast<ITFInterface2**>(out)); }},
      {"Block.Resource",
       [](Held& h, void** out) { return h.block->get_Resource(reinterpret_cast<ITFResource2**>(out)); }},
      {"Block.Delete", [](Held& h, void**) { return h.block->Delete(); }, false},
      {"Block.Update", [](Held& h, void**) { return h.block->Update(nullptr, Text("x").Get(), 5); }, false},
      {"Block.BlockType",
       [](Held& h, void**) {
         // The name is still given.
         tf::Bstr name;
         const HRESULT hr = h.block->get_BlockType(name.Put());
         EXPECT_EQ(name.ToUtf8(), "DB1");
         return hr;
       },
       false},
  };
  // Adds the six container calls once for each of root, child and grandchild.
  for (auto [name, member] :
       {std::pair{"Root", &Held::root}, std::pair{"Child", &Held::child}, std::pair{"Grandchild", &Held::grandchild}}) {
    for (Call& call : ContainerCalls(name, member)) calls.push_back(std::move(call));
  }
  return calls;
}

class BlockDetachTest : public BlockTest {
 protected:
  // The block is DB1 with tag Tank and size 8. Two nested structs hang below it. resource_ stays
  // held by the fixture, so each test decides how the block is cut off.
  Held Hold() {
    Held h;
    h.blocks = blocks_;
    h.block = AddBlock("DB1", "Tank", 8);
    h.root = InterfaceOf(h.block.Get());
    tf::Variant none;
    EXPECT_EQ(
        h.root->AddStruct(Text("s").Get(), 2, 0, 32, Text("UDT1").Get(), Text("").Get(), *none.Get(), h.child.Put()),
        S_OK);
    EXPECT_EQ(h.child->AddStruct(Text("t").Get(), 3, 0, 16, Text("UDT2").Get(), Text("").Get(), *none.Get(),
                                 h.grandchild.Put()),
              S_OK);
    // The client keeps only what it holds: the fixture's references go.
    blocks_.Reset();
    return h;
  }
  static void ExpectEveryCallFails(Held& h) {
    for (const Call& call : Calls()) {
      SCOPED_TRACE(call.label);
      // out starts pointing at h. A call that fails without clearing its out-parameter is then
      // caught by the null check.
      void* out = &h;  // not null before the call
      EXPECT_EQ(call.run(h, &out), E_FAIL);
      if (call.has_out) {
        EXPECT_EQ(out, nullptr);
      }
    }
  }
};

TEST_F(BlockDetachTest, AfterTheResourceIsDeleted) {
  Held h = Hold();
  // resource_ is released too, so nothing but Held keeps any of the objects.
  ASSERT_EQ(resource_->Delete(), S_OK);
  resource_.Reset();
  ExpectEveryCallFails(h);
}

TEST_F(BlockDetachTest, AfterTheBlockIsDeleted) {
  Held h = Hold();
  ASSERT_EQ(h.block->Delete(), S_OK);
  // The Blocks.* calls are skipped here because the collection outlives the block's deletion.
  // Every block and container call, Delete included, must fail.
  std::vector<Call> calls = Calls();
  for (const Call& call : calls) {
    if (call.label.rfind("Blocks.", 0) == 0) continue;  // the collection still works
    SCOPED_TRACE(call.label);
    void* out = &h;
    EXPECT_EQ(call.run(h, &out), E_FAIL);
    if (call.has_out) {
      EXPECT_EQ(out, nullptr);
    }
  }
}

TEST_F(BlockDetachTest, AfterClose) {
  Held h = Hold();
  // Close leaves the objects alive, but every call on them must fail.
  ASSERT_EQ(server_->Close(), S_OK);
  ExpectEveryCallFails(h);
  // Opened again, the block's row has a new object; the old ones stay detached.
  ASSERT_EQ(server_->Open(), S_OK);
  tf::ComPtr<ITFResource2> resource;
  // After the reopen, a fresh lookup of PLC1 and DB1 gives a new block object that still reads the
  // tag Tank. The old objects stay failed.
  ASSERT_EQ(Item(*TextVariant("PLC1").Get(), resource), S_OK);
  tf::ComPtr<ITFBlocks2> blocks;
  ASSERT_EQ(resource->get_Blocks(blocks.Put()), S_OK);
  tf::ComPtr<ITFBlock2> again;
  ASSERT_EQ(blocks->get_Item(*TextVariant("DB1").Get(), again.Put()), S_OK);
  EXPECT_NE(again.Get(), h.block.Get());
  EXPECT_EQ(Read(again.Get(), &ITFBlock2::get_TagName), "Tank");
  ExpectEveryCallFails(h);
}

TEST_F(BlockDetachTest, AfterTheServerObjectIsDestroyed) {
  Held h = Hold();
  // Releasing resource_, resources_ and server_ drops every fixture reference to the server
  // object.
  resource_.Reset();
  resources_.Reset();
  server_.Reset();
  ExpectEveryCallFails(h);
}

TEST_F(BlockDetachTest, ContainersReleasedInAnyOrderAfterTheResourceGoes) {
  Held h = Hold();
  ASSERT_EQ(resource_->Delete(), S_OK);
  resource_.Reset();
  // Parents are released before their children. The grandchild's get_Parent must still fail
  // cleanly and hand back null, without reaching a released parent.
  h.block.Reset();
  h.root.Reset();
  h.blocks.Reset();
  h.child.Reset();
  tf::ComPtr<ITFInterface2> parent;
  EXPECT_EQ(h.grandchild->get_Parent(parent.Put()), E_FAIL);
  EXPECT_FALSE(parent);
}

TEST_F(BlockDetachTest, EveryObjectCountsInTheModuleWhileItLives) {
  const std::int32_t before = ModuleObjectCount();
  {
    tf::ComPtr<ITFResource2> resource = Added("PLC2");
    tf::ComPtr<ITFBlocks2> blocks;
    ASSERT_EQ(resource->get_Blocks(blocks.Put()), S_OK);
    // The baseline already counts the resource and its blocks collection.
    const std::int32_t with_resource = ModuleObjectCount();
    tf::ComPtr<ITFBlock2> block;
    ASSERT_EQ(blocks->Add(Text("DB1").Get(), kBlockDate, Text("T").Get(), 4, block.Put()), S_OK);
    tf::ComPtr<ITFInterface2> root = InterfaceOf(block.Get());
    tf::ComPtr<ITFInterface2> child;
    ASSERT_EQ(
        root->AddStruct(Text("s").Get(), 2, 0, 8, Text("T").Get(), Text("").Get(), *tf::Variant().Get(), child.Put()),
        S_OK);
    // The block, its root container and the child container.
    EXPECT_EQ(ModuleObjectCount(), with_resource + 3);
    // The resource is deleted before the scope ends and every reference is released. The count
    // must then come back to its value before the resource was added.
    ASSERT_EQ(resource->Delete(), S_OK);
  }
  EXPECT_EQ(ModuleObjectCount(), before);
}

}  // namespace
}  // namespace tfs::engineering_test
