// The module ovtagsrv.so as a host loads it: its class object, server objects
// made through it (alone and aggregated), and the unload rule.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <thread>

#include "tests/support/tag_file_builder.h"
#include "tfplatform/activation/activation.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/host/configuration.h"
#include "tfplatform/registry/registry.h"
#include "tfserver/tfserver.h"

namespace tfs {

namespace {

namespace fs = std::filesystem;

// Fixture that gives each test its own registry and trace folder through the two environment
// variables, an initialized COM apartment on the test thread, and the module loaded with its two
// exports resolved. The variables are set before the module is loaded. TearDown requires
// DllCanUnloadNow to answer S_OK, so every test must release each object and lock it took from the
// module before it returns.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TFSERVER_REGISTRY", folder_.File("registry").c_str(), 1);
    ::setenv("TFSERVER_TRACE_DIR", folder_.File("trace").c_str(), 1);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // RTLD_NOW resolves all of the module's symbols at load time, so a missing dependency fails
    // here, in SetUp, rather than partway through a test.
    module_ = ::dlopen(TF_OVTAGSRV_PATH, RTLD_NOW);
    ASSERT_NE(module_, nullptr) << ::dlerror();
    get_class_object_ = reinterpret_cast<LPFNGETCLASSOBJECT>(::dlsym(module_, "DllGetClassObject"));
    can_unload_now_ = reinterpret_cast<LPFNCANUNLOADNOW>(::dlsym(module_, "DllCanUnloadNow"));
    ASSERT_NE(get_class_object_, nullptr);
    ASSERT_NE(can_unload_now_, nullptr);
  }
  // gtest runs TearDown even when an assertion in SetUp fails, so the pointers may still be null;
  // these checks cover that case. The steps run in the reverse order of SetUp.
  void TearDown() override {
    if (can_unload_now_ != nullptr) {
      EXPECT_EQ(can_unload_now_(), S_OK) << "a test left an object of the module alive";
    }
    if (module_ != nullptr) ::dlclose(module_);
    CoUninitialize();
    ::unsetenv("TFSERVER_REGISTRY");
    ::unsetenv("TFSERVER_TRACE_DIR");
  }

  // A failing call is only recorded as an expectation and returns an empty pointer; callers that
  // need the factory assert on it themselves.
  tf::ComPtr<IClassFactory> ClassObject() {
    tf::ComPtr<IClassFactory> factory;
    EXPECT_EQ(get_class_object_(CLSID_TagFileServer, IID_IClassFactory, factory.PutVoid()), S_OK);
    return factory;
  }

  static HRESULT PutTagFile(ITFEngineer2* engineer, const std::string& path) {
    // The BSTR lives until the function returns, so it stays valid for the whole put_TagFile call.
    tf::Bstr text = tf::Bstr::FromUtf8(path);
    return engineer->put_TagFile(text.Get());
  }

  tag_file_test::TempFolder folder_;
  void* module_ = nullptr;
  LPFNGETCLASSOBJECT get_class_object_ = nullptr;
  LPFNCANUNLOADNOW can_unload_now_ = nullptr;
};

TEST_F(ModuleTest, TheModuleOffersTheClassObjectOfTheServerClassOnly) {
  EXPECT_EQ(get_class_object_(CLSID_TagFileServer, IID_IClassFactory, nullptr), E_POINTER);
  // The out pointer is preset to a non-null value so the test can see that a refused class clears
  // it.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(get_class_object_(CLSID_DistributionConfiguration, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(none, nullptr);

  tf::ComPtr<IClassFactory> factory = ClassObject();
  ASSERT_TRUE(factory);
  tf::ComPtr<IClassFactory> again = ClassObject();
  // Two requests return the same class object rather than a new one each time.
  EXPECT_EQ(factory.Get(), again.Get());
  tf::ComPtr<IUnknown> unknown;
  EXPECT_EQ(get_class_object_(CLSID_TagFileServer, IID_IUnknown, unknown.PutVoid()), S_OK);
  // The class object is offered as IClassFactory or IUnknown only; asking for the server's own
  // interface fails.
  EXPECT_EQ(get_class_object_(CLSID_TagFileServer, IID_ITFEngineer2, unknown.PutVoid()), E_NOINTERFACE);
}

TEST_F(ModuleTest, AServerObjectMadeByTheClassObjectOpensATagFileNamedInAnotherCase) {
  fs::create_directory(folder_.Path() / "Tags");
  // The file is created as Tags/Plant.ssd but is named below as TAGS/plant.SSD, so opening it
  // depends on the name matching regardless of case.
  const std::string path = folder_.File("Tags/Plant.ssd");
  tag_file_test::BuildTagFile(path, {{"PLC1\\Motor", "_DB1,W0"}});

  tf::ComPtr<IClassFactory> factory = ClassObject();
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITFEngineer2, nullptr), E_POINTER);
  tf::ComPtr<ITFEngineer2> server;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITFEngineer2, server.PutVoid()), S_OK);
  // One live server object is enough to make the module refuse to unload.
  EXPECT_EQ(can_unload_now_(), S_FALSE);

  ASSERT_EQ(PutTagFile(server.Get(), folder_.File("TAGS/plant.SSD")), S_OK);
  tf::Bstr read_back;
  ASSERT_EQ(server->get_TagFile(read_back.Put()), S_OK);
  // The path is read back upper-cased as a whole. For example, a folder ending in TAGS/plant.SSD
  // is read back ending in TAGS/PLANT.SSD, with the folder part upper-cased too.
  EXPECT_EQ(read_back.ToUtf8(), tf::ToUpperUtf8(folder_.File("TAGS/plant.SSD")));
  EXPECT_EQ(server->Open(), S_OK);
  EXPECT_EQ(server->Close(), S_OK);
  // The upper-cased path opens it as well.
  ASSERT_EQ(server->put_TagFile(read_back.Get()), S_OK);
  EXPECT_EQ(server->Open(), S_OK);

  tf::ComPtr<INSInfo2> ns_info;
  EXPECT_EQ(server.As(ns_info), S_OK);
  // Both interface pointers are released here; TearDown's unload check would fail if either one
  // were still held.
  server.Reset();
  ns_info.Reset();
}

// An outer object that aggregates the module's server object.
class Outer final : public IUnknown {
 public:
  // Answers IUnknown itself, which keeps the identity of the aggregate. Every other interface is
  // forwarded to the inner object's IUnknown, and it fails when no inner object has been set.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override {
    if (riid == IID_IUnknown) {
      *ppvObject = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return inner.Get() != nullptr ? inner->QueryInterface(riid, ppvObject) : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  // Release never deletes, because the object lives on the stack; the count exists only so the
  // test can read it.
  STDMETHODIMP_(ULONG) Release() override { return --references; }

  // Starts at 1 for the stack owner and counts only the references handed out through this
  // object's own AddRef.
  ULONG references = 1;
  tf::ComPtr<IUnknown> inner;
};

TEST_F(ModuleTest, TheClassObjectMakesAggregatedServerObjectsOnlyForIUnknown) {
  tf::ComPtr<IClassFactory> factory = ClassObject();
  Outer outer;
  void* refused = reinterpret_cast<void*>(1);
  // Aggregation is accepted only when IUnknown is asked for; any other interface is refused, and
  // the out pointer is cleared.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_ITFEngineer2, &refused), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(refused, nullptr);

  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, outer.inner.PutVoid()), S_OK);
  tf::ComPtr<ITFEngineer2> engineer;
  ASSERT_EQ(outer.QueryInterface(IID_ITFEngineer2, engineer.PutVoid()), S_OK);
  // The count goes from 1 to 2, which shows that AddRef on the engineer interface reached the
  // outer object.
  EXPECT_EQ(outer.references, 2u);
  tf::ComPtr<IUnknown> identity;
  ASSERT_EQ(engineer->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
  // Asking the inner object's interface for IUnknown yields the outer object.
  EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
  identity.Reset();
  engineer.Reset();
  EXPECT_EQ(outer.references, 1u);
  EXPECT_EQ(can_unload_now_(), S_FALSE);
  // The inner object is released last. Until then the module still counts it as alive, as the
  // S_FALSE above shows.
  outer.inner.Reset();
}

TEST_F(ModuleTest, TheModuleMayBeUnloadedOnlyWithoutLiveObjectsAndLocksAndThenShutsTheEngineDown) {
  tf::ComPtr<IClassFactory> factory = ClassObject();
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(can_unload_now_(), S_FALSE);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  // An unlock without its lock takes nothing away.
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  tf::ComPtr<ITFEngineer2> server;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITFEngineer2, server.PutVoid()), S_OK);
  EXPECT_EQ(can_unload_now_(), S_FALSE);
  server.Reset();

  // A workspace is opened before the module is asked whether it can unload. After the S_OK answer
  // the workspace reports that it is closed, which shows the engine was shut down by that answer.
  std::unique_ptr<tf::dao::Workspace> workspace = tf::dao::Engine::Instance().OpenWorkspace();
  EXPECT_EQ(can_unload_now_(), S_OK);
  EXPECT_FALSE(workspace->IsOpen());
}

TEST_F(ModuleTest, ActivationCreatesServerObjectsOnTheMainApartmentsThreadOnly) {
  tf::RegKey key;
  // Registers the class in the per-test registry set in SetUp, under the path CLSID\{class
  // id}\InprocServer32.
  const std::string clsid_key = "CLSID\\" + tf::GuidToString(CLSID_TagFileServer) + "\\InprocServer32";
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, clsid_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, key.Put(), nullptr),
            ERROR_SUCCESS);
  const std::string module_path = TF_OVTAGSRV_PATH;
  // The size passed includes the terminating null: the path length + 1 here, and sizeof of the
  // array for "Single" below.
  ASSERT_EQ(RegSetValueEx(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(module_path.c_str()),
                          static_cast<DWORD>(module_path.size() + 1)),
            ERROR_SUCCESS);
  const char single[] = "Single";
  ASSERT_EQ(RegSetValueEx(key.Get(), "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(single), sizeof single),
            ERROR_SUCCESS);

  tf::ComPtr<ITFEngineer2> server;
  ASSERT_EQ(CoCreateInstance(CLSID_TagFileServer, nullptr, CLSCTX_INPROC_SERVER, IID_ITFEngineer2, server.PutVoid()),
            S_OK);
  EXPECT_EQ(can_unload_now_(), S_FALSE);

  HRESULT elsewhere = S_OK;
  // The new thread enters its own apartment. Creating the object there is refused with
  // RPC_E_WRONG_THREAD, because the class is registered with the Single threading model.
  std::thread([&] {
    CoInitialize(nullptr);
    tf::ComPtr<ITFEngineer2> refused;
    elsewhere =
        CoCreateInstance(CLSID_TagFileServer, nullptr, CLSCTX_INPROC_SERVER, IID_ITFEngineer2, refused.PutVoid());
    CoUninitialize();
  }).join();
  EXPECT_EQ(elsewhere, RPC_E_WRONG_THREAD);
  server.Reset();
  // The server object is released first, so the module has no live objects left when
  // CoFreeUnusedLibraries and TearDown's unload check run.
  CoFreeUnusedLibraries();
}

}  // namespace

}  // namespace tfs
