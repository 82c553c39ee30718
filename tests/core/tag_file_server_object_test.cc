// The server object as a component object: its faces, reference counting,
// aggregation, construction and destruction.
#include <gtest/gtest.h>

#include "core/server_waits.h"
#include "engineering/resources_collection.h"
#include "session/server_name_pool.h"
#include "tests/core/server_fixture.h"
#include "tfplatform/activation/class_factory.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/dao/engine.h"
#include "tfserver/status_codes.h"

namespace tfs::server_test {
namespace {

// Returns the pointer a QueryInterface hands out for Interface and drops the reference at once.
// The result is therefore only good for comparing identities while the caller still holds its own
// reference. The cast goes through Interface* so the IUnknown pointer is the one at the start of
// that face's table.
template <typename Interface>
IUnknown* Face(IUnknown* object) {
  void* face = nullptr;
  EXPECT_EQ(object->QueryInterface(tf::IidOf<Interface>(), &face), S_OK);
  auto* unknown = static_cast<IUnknown*>(static_cast<Interface*>(face));
  unknown->Release();
  return unknown;
}

using ServerObjectTest = ServerTest;

TEST_F(ServerObjectTest, EachInterfaceIsAnsweredByItsFaceAndIUnknownAndIDispatchByTheNsInfoFace) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  // The INSInfo2 face also serves as the object's IUnknown and IDispatch. It is the reference
  // identity for every comparison below.
  IUnknown* ns_info = Face<INSInfo2>(server.Get());
  EXPECT_EQ(Face<IUnknown>(server.Get()), ns_info);
  EXPECT_EQ(Face<IDispatch>(server.Get()), ns_info);
  // The ITFEngineer2 pointer that NewServer returns is the same one QueryInterface returns.
  EXPECT_EQ(Face<ITFEngineer2>(server.Get()), static_cast<IUnknown*>(server.Get()));

  // Seven distinct tables, and every face leads back to the same identity.
  IUnknown* faces[] = {Face<ISupportErrorInfo>(server.Get()), ns_info,
                       Face<ITFEngineer2>(server.Get()),      Face<IUpdate>(server.Get()),
                       Face<IUpdate2>(server.Get()),          Face<IControlEngine>(server.Get()),
                       Face<ITFLastFailure>(server.Get())};
  // Every pair of faces must differ, and querying IUnknown from each face must return the same
  // identity.
  for (std::size_t i = 0; i < std::size(faces); ++i) {
    for (std::size_t j = i + 1; j < std::size(faces); ++j) EXPECT_NE(faces[i], faces[j]) << i << " " << j;
    EXPECT_EQ(Face<IUnknown>(faces[i]), ns_info) << i;
  }

  // The out pointer starts non-null, so the check below proves that E_NOINTERFACE also clears it.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(server->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // A null out pointer is refused with E_POINTER and does not crash.
  EXPECT_EQ(server->QueryInterface(IID_ITFEngineer2, nullptr), E_POINTER);
}

TEST_F(ServerObjectTest, OnlyTheEngineerInterfaceSupportsErrorInfo) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  tf::ComPtr<ISupportErrorInfo> error_info;
  ASSERT_EQ(server.As(error_info), S_OK);
  // Only ITFEngineer2 answers S_OK. Every other interface in the list, including IUnknown and
  // IDispatch, answers S_FALSE.
  EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(IID_ITFEngineer2), S_OK);
  for (const IID* iid : {&IID_INSInfo2, &IID_IUpdate, &IID_IUpdate2, &IID_IControlEngine, &IID_IUnknown, &IID_IDispatch,
                         &IID_ISupportErrorInfo})
    EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(*iid), S_FALSE);
}

// NewServer's reference counts as 1 and As adds a second. Detach moves the first into raw without
// releasing it. Both interfaces then share one count: 3 after AddRef, 2 and 1 after the releases.
// The object only goes away when the last reference, taken through a different face from the
// first, is released.
TEST_F(ServerObjectTest, ReferencesTakenThroughAnyFaceCountTogetherAndTheLastOneDestroysTheObject) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  EXPECT_EQ(CTagFileServer2::LiveServerCount(), 1u);
  tf::ComPtr<IUpdate2> update2;
  ASSERT_EQ(server.As(update2), S_OK);
  ITFEngineer2* raw = server.Detach();
  EXPECT_EQ(update2->AddRef(), 3u);
  EXPECT_EQ(update2->Release(), 2u);
  EXPECT_EQ(raw->Release(), 1u);
  EXPECT_EQ(CTagFileServer2::LiveServerCount(), 1u);
  update2.Reset();
  EXPECT_EQ(CTagFileServer2::LiveServerCount(), 0u);
}

// Both the ASCII and the UTF-8 letters are upper-cased. For example, "straße é" reads back as
// "STRAßE É" because ß stays as it is. GivenTagFilePath keeps the text exactly as it was given.
TEST_F(ServerObjectTest, TagFileWrittenInMixedCaseReadsBackInUpperCase) {
  struct Case {
    const char* given;
    const char* read_back;
  } cases[] = {
      {"c:\\data\\Plant.ssd", "C:\\DATA\\PLANT.SSD"},
      {"/var/lib/tags/plant_1.wsd", "/VAR/LIB/TAGS/PLANT_1.WSD"},
      {"/data/Ölwerk/straße é.ssd", "/DATA/ÖLWERK/STRAßE É.SSD"},
      {"", ""},
  };
  tf::ComPtr<ITFEngineer2> server = NewServer();
  for (const Case& c : cases) {
    EXPECT_EQ(PutTagFile(server.Get(), c.given), S_OK);
    EXPECT_EQ(GetTagFile(server.Get()), c.read_back) << c.given;
    EXPECT_EQ(ServerOf(server.Get()).GivenTagFilePath(), c.given);
  }
  // A null text stores the empty path.
  EXPECT_EQ(server->put_TagFile(nullptr), S_OK);
  // Reading back after a null put gives the empty string.
  EXPECT_EQ(GetTagFile(server.Get()), "");
}

// get_Resources hands out the same collection object each time. The collection reaches the
// server's session through a plain pointer, which is cleared when the server goes.
TEST_F(ServerObjectTest, ResourcesHandsOutTheOneCollectionThatIsDetachedWhenTheServerGoes) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  tf::ComPtr<IDispatch> first;
  tf::ComPtr<IDispatch> second;
  ASSERT_EQ(server->get_Resources(first.Put()), S_OK);
  ASSERT_EQ(server->get_Resources(second.Put()), S_OK);
  EXPECT_EQ(first.Get(), second.Get());
  tf::ComPtr<ITFResources2> resources;
  ASSERT_EQ(first.As(resources), S_OK);
  EXPECT_EQ(static_cast<IDispatch*>(resources.Get()), first.Get());
  // Casts to the implementation class to reach Session(), which no interface exposes.
  auto* collection = static_cast<CTFResources*>(resources.Get());
  EXPECT_EQ(collection->Session(), &ServerOf(server.Get()).Session());

  // The collection holds no reference on the server object.
  server.Reset();
  // first, second and resources still hold the collection, yet the server is already gone. So the
  // collection does not keep the server alive.
  EXPECT_EQ(CTagFileServer2::LiveServerCount(), 0u);
  EXPECT_EQ(collection->Session(), nullptr);
}

// An outer object that aggregates a server object and delegates to it every
// interface but its own IUnknown.
class Outer final : public IUnknown {
 public:
  // Answers IUnknown itself and forwards everything else to the inner object's own unknown. Faces
  // obtained this way count their references on this outer object.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override {
    if (riid == IID_IUnknown) {
      *ppvObject = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return inner_->QueryInterface(riid, ppvObject);
  }
  // The counts never delete anything, because Outer lives on the stack. references_ starts at 1
  // for that owner.
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override { return --references_; }

  ULONG References() const { return references_; }
  // Returns a reference so CreateInstance can write the inner unknown straight into it.
  tf::ComPtr<IUnknown>& Inner() { return inner_; }

 private:
  ULONG references_ = 1;
  tf::ComPtr<IUnknown> inner_;
};

TEST_F(ServerObjectTest, AsAnInnerObjectItsFacesDelegateToTheOuterObject) {
  Outer outer;
  void* refused = reinterpret_cast<void*>(1);
  // Aggregation is only allowed when IUnknown is requested. Any other IID is refused with
  // CLASS_E_NOAGGREGATION, the out pointer is cleared, and no object is left alive.
  EXPECT_EQ(CTagFileServer2::CreateInstance(&outer, Settings{}, IID_ITFEngineer2, &refused), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(CTagFileServer2::LiveServerCount(), 0u);

  // inner_ now holds the inner object's own unknown. That unknown does not delegate to the outer
  // object.
  ASSERT_EQ(CTagFileServer2::CreateInstance(&outer, Settings{}, IID_IUnknown, outer.Inner().PutVoid()), S_OK);
  IUnknown* inner = outer.Inner().Get();
  // The inner unknown answers IUnknown with itself.
  EXPECT_EQ(Face<IUnknown>(inner), inner);

  // Interfaces reached through the outer object count on the outer object
  // and lead back to its identity.
  tf::ComPtr<ITFEngineer2> engineer;
  ASSERT_EQ(outer.QueryInterface(IID_ITFEngineer2, engineer.PutVoid()), S_OK);
  // The face's AddRef went to the outer object, whose count rose from 1 to 2.
  EXPECT_EQ(outer.References(), 2u);
  EXPECT_EQ(Face<IUnknown>(engineer.Get()), static_cast<IUnknown*>(&outer));
  // The INSInfo2 face reached through the delegating face is the same one the inner unknown hands
  // out, so both paths lead to one inner object.
  EXPECT_EQ(Face<INSInfo2>(engineer.Get()), Face<INSInfo2>(inner));
  EXPECT_EQ(PutTagFile(engineer.Get(), "/data/plant.ssd"), S_OK);
  EXPECT_EQ(GetTagFile(engineer.Get()), "/DATA/PLANT.SSD");
  engineer.Reset();
  // Releasing the face lowered the outer count again. The inner object itself is still alive.
  EXPECT_EQ(outer.References(), 1u);

  EXPECT_EQ(CTagFileServer2::LiveServerCount(), 1u);
  // Releasing the inner unknown is what destroys the aggregated server.
  outer.Inner().Reset();
  EXPECT_EQ(CTagFileServer2::LiveServerCount(), 0u);
}

// Both servers share the module's server name pool and the engine. Releasing the first server only
// records one close wait. Releasing the last one empties the pool and shuts the engine down,
// recording the engine shutdown wait before the close wait.
TEST_F(ServerObjectTest, TheServerNamePoolIsEmptiedAndTheEngineShutDownOnlyWhenTheLastServerGoes) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path, {{"PLC1\\A", "_DB1"}, {"PLC1\\B", "_M1"}});
  Settings settings;
  // prefixes and servers are parallel lists, so the runtime-name prefix "DB" maps to "ServerDB".
  settings.distribution.prefixes = {"DB"};
  settings.distribution.servers = {"ServerDB"};
  tf::ComPtr<ITFEngineer2> first = NewServer(settings);
  tf::ComPtr<ITFEngineer2> second = NewServer(settings);
  ASSERT_EQ(PutTagFile(first.Get(), path), S_OK);
  ASSERT_EQ(first->Open(), S_OK);
  // "ServerDB" and the default server.
  EXPECT_EQ(ModuleServerNamePool().Count(), 2u);

  // A workspace of the test's own, to see the engine shut down.
  std::unique_ptr<tf::dao::Workspace> workspace = tf::dao::Engine::Instance().OpenWorkspace();
  // Clears the recorded waits so that only the waits made during the release are compared.
  RecordedWaits().clear();
  first.Reset();
  EXPECT_EQ(ModuleServerNamePool().Count(), 2u);
  // The test's own workspace stays open while any server remains, which shows the engine has not
  // been shut down.
  EXPECT_TRUE(workspace->IsOpen());
  EXPECT_EQ(RecordedWaits(), std::vector<std::chrono::milliseconds>{kCloseWait});

  RecordedWaits().clear();
  second.Reset();
  EXPECT_EQ(ModuleServerNamePool().Count(), 0u);
  EXPECT_FALSE(workspace->IsOpen());
  EXPECT_EQ(RecordedWaits(), (std::vector<std::chrono::milliseconds>{kEngineShutdownWait, kCloseWait}));
}

TEST_F(ServerObjectTest, ANewObjectsTreeCursorIsTheRootAndTypeInformationIsNotOffered) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  tf::ComPtr<IUpdate2> update2;
  ASSERT_EQ(server.As(update2), S_OK);
  // path starts non-null, so a null result would show up below.
  BSTR path = reinterpret_cast<BSTR>(1);
  VARIANT none;
  VariantInit(&none);
  // A new object's cursor is at the root, which GetPos reports as an empty string that is not
  // null. The caller frees it.
  EXPECT_EQ(update2->GetPos(nullptr, none, &path), S_OK);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(SysStringLen(path), 0u);
  SysFreeString(path);
  // count starts at 7, so reading 0 proves the call wrote it.
  UINT count = 7;
  EXPECT_EQ(server->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace tfs::server_test
