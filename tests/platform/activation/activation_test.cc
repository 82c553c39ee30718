// Activation: ProgIDs, classes registered in code, in-process modules from
// the registry, the main apartment's classes, and unloading unused modules.
#include <thread>

#include "tests/platform/activation/activation_fixture.h"
#include "tests/platform/activation/plain_file.h"
#include "tfplatform/com/text.h"

namespace tf::activation_test {
namespace {

// Runs the body on a new thread and joins it before returning, so everything the body checks is
// finished before the test goes on; the new thread starts outside any apartment.
template <typename Body>
void OnThread(Body body) {
  std::thread thread(body);
  thread.join();
}

TEST_F(ActivationTest, ProgIdsGiveTheirClassFollowingCurVer) {
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(L"Test.Document.1", &clsid), S_OK);
  EXPECT_EQ(clsid, kClsidTestDocument);
  ASSERT_EQ(CLSIDFromProgID(L"test.document", &clsid), S_OK);  // no CLSID of its own: its CurVer's
  EXPECT_EQ(clsid, kClsidTestDocument);
  // CLSIDFromString takes a ProgID as well as braced GUID text, and the braced text here is lower
  // case yet still names the document class.
  ASSERT_EQ(CLSIDFromString(L"Test.FreeDocument", &clsid), S_OK);
  EXPECT_EQ(clsid, kClsidTestFreeDocument);
  ASSERT_EQ(CLSIDFromString(L"{de2f7c11-776a-4ffd-897c-58ccc1f96761}", &clsid), S_OK);
  EXPECT_EQ(clsid, kClsidTestDocument);
  LPOLESTR prog_id = nullptr;
  // The ProgID reported for the class is the versioned one, not the version-independent name that
  // reached it through CurVer.
  ASSERT_EQ(ProgIDFromCLSID(kClsidTestDocument, &prog_id), S_OK);
  EXPECT_EQ(TakeTaskText(prog_id), L"Test.Document.1");
  // A ProgID that leads to a class does not make the class report that ProgID back, and the
  // failure also resets the out pointer to null.
  EXPECT_EQ(ProgIDFromCLSID(kClsidTestFreeDocument, &prog_id), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(prog_id, nullptr);
}

TEST_F(ActivationTest, TextsThatNameNoClassAreRefused) {
  const wchar_t* const cases[] = {
      L"",
      L"No.Such.Class",
      L"Test.Loop",         // CurVer names itself
      L"Test.BadClsid",     // its CLSID is not a class identifier
      L"Test.Nest\\Inner",  // a key path, not a ProgID
      L"CLSID\\{DE2F7C11-776A-4FFD-897C-58CCC1F96761}",
      L"Test.Document.1\n",
      L"{DE2F7C11-776A-4FFD-897C-58CCC1F96761",
      L"{DE2F7C11-776A-4FFD-897C-58CCC1F9676X}",
  };
  for (const wchar_t* text : cases) {
    // Starting from a real class shows that each failure writes CLSID_NULL rather than leaving the
    // old value.
    CLSID clsid = kClsidTestDocument;
    EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING) << WideToUtf8(text);
    EXPECT_EQ(clsid, CLSID_NULL) << WideToUtf8(text);
    // Texts in braces are GUID syntax, so only the others are also tried through the ProgID
    // lookup.
    if (text[0] != L'{') {
      EXPECT_EQ(CLSIDFromProgID(text, &clsid), CO_E_CLASSSTRING) << WideToUtf8(text);
    }
  }
  CLSID clsid;
  // Null arguments are rejected with E_INVALIDARG rather than the class-string error.
  EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
  EXPECT_EQ(CLSIDFromProgID(L"Test.Document", nullptr), E_INVALIDARG);
}

TEST_F(ActivationTest, ActivationNeedsAnApartment) {
  PlainFileFactory factory;
  // A nonzero start shows that the failed registration writes 0 to the cookie.
  DWORD cookie = 7;
  EXPECT_EQ(CoRegisterClassObject(kPlainFile, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(cookie, 0u);
  ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(kClsidTestDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(CoGetClassObject(kClsidTestDocument, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, object.PutVoid()),
            CO_E_NOTINITIALIZED);
  // Neither failed activation wrote an object into the out pointer.
  EXPECT_FALSE(object);
  // The refused registration kept no reference to the factory.
  EXPECT_EQ(factory.References(), 0u);
}

TEST_F(ApartmentActivationTest, ClassesRegisteredInCodeComeFirstUntilRevoked) {
  PlainFileFactory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kClsidTestDocument, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  EXPECT_NE(cookie, 0u);
  // Two passes show that a multiple-use registration serves more than once; both objects come from
  // the test's factory, which then counts 2.
  for (int i = 0; i < 2; ++i) {
    ComPtr<IPersistFile> file;
    ASSERT_EQ(CoCreateInstance(kClsidTestDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, file.PutVoid()),
              S_OK);
    ComPtr<IOleItemContainer> container;
    EXPECT_EQ(file.As(container), E_NOINTERFACE);  // a plain file, not the module's document
  }
  EXPECT_EQ(factory.Created(), 2);
  // A context the registration does not serve falls through to the registry.
  ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(kClsidTestDocument, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, object.PutVoid()),
            REGDB_E_CLASSNOTREG);
  // Revoking drops every reference the registration held, and the same cookie cannot be revoked
  // twice.
  ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.References(), 0u);
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  // kPlainFile has no registration left and none in the registry, so it is not found at all.
  EXPECT_EQ(CoCreateInstance(kPlainFile, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
            REGDB_E_CLASSNOTREG);
}

TEST_F(ApartmentActivationTest, SingleUseRegistrationServesOnce) {
  PlainFileFactory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kPlainFile, &factory, CLSCTX_INPROC_SERVER, REGCLS_SINGLEUSE, &cookie), S_OK);
  ComPtr<IUnknown> object;
  // The single-use registration serves this one creation; after it, the class is no longer found,
  // yet the cookie is still revoked with S_OK.
  EXPECT_EQ(CoCreateInstance(kPlainFile, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()), S_OK);
  EXPECT_EQ(CoCreateInstance(kPlainFile, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(ApartmentActivationTest, CreatesTheModulesClassByProgId) {
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(L"Test.Document", &clsid), S_OK);
  ComPtr<IPersistFile> file;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IPersistFile, file.PutVoid()), S_OK);
  // Creating the class through its ProgID loads the registry's in-process module.
  EXPECT_TRUE(IsTestModuleLoaded());
  ComPtr<IOleItemContainer> container;
  // Unlike the plain file registered in code, the module's document is also an item container.
  EXPECT_EQ(file.As(container), S_OK);
  ComPtr<ITestItem> wrong;
  // The document does not implement ITestItem, so activation fails and returns no object.
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITestItem, wrong.PutVoid()), E_NOINTERFACE);
  EXPECT_FALSE(wrong);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.PutVoid()), S_OK);
  ComPtr<IUnknown> aggregated;
  // The module's class factory refuses an outer object, so aggregation is refused.
  EXPECT_EQ(factory->CreateInstance(file.Get(), IID_IUnknown, aggregated.PutVoid()), CLASS_E_NOAGGREGATION);
}

TEST_F(ApartmentActivationTest, BrokenRegistrationsFail) {
  struct Case {
    CLSID clsid;
    DWORD context;
    HRESULT expected;
  };
  const Case cases[] = {
      {kUnregistered, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {kNoModulePath, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {kMissingModule, CLSCTX_INPROC_SERVER, CO_E_DLLNOTFOUND},
      {kRelativeModule, CLSCTX_INPROC_SERVER, CO_E_DLLNOTFOUND},
      {kNotAModule, CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
      {kNoEntryPoint, CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
      {kClsidTestDocument, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},  // only in-process servers
  };
  // Each broken registration yields its own error, and no object is returned in any case.
  for (const Case& c : cases) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.context, IID_IUnknown, object.PutVoid()), c.expected)
        << GuidToString(c.clsid);
    EXPECT_FALSE(object);
  }
  // A null out pointer is refused before any lookup.
  EXPECT_EQ(CoCreateInstance(kClsidTestDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ApartmentActivationTest, SingleClassesAreMadeOnlyOnTheMainApartmentsThread) {
  // In both a single-threaded and a multithreaded apartment on another thread, the document class
  // is refused.
  for (DWORD mode : {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED}) {
    OnThread([mode] {
      ASSERT_EQ(CoInitializeEx(nullptr, mode), S_OK);
      ComPtr<IUnknown> object;
      EXPECT_EQ(CoCreateInstance(kClsidTestDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
                RPC_E_WRONG_THREAD);
      EXPECT_EQ(
          CoGetClassObject(kClsidTestDocument, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, object.PutVoid()),
          RPC_E_WRONG_THREAD);
      // A class of another threading model is made on any thread in an apartment.
      EXPECT_EQ(CoCreateInstance(kClsidTestFreeDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
                S_OK);
      // The object is released before the thread leaves its apartment, so no reference outlives
      // CoUninitialize.
      object = nullptr;
      CoUninitialize();
    });
  }
  ComPtr<IUnknown> object;
  // On the test's own thread the same request succeeds.
  EXPECT_EQ(CoCreateInstance(kClsidTestDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()), S_OK);
}

TEST_F(ApartmentActivationTest, UnusedModuleIsUnloadedAndNotBefore) {
  ComPtr<IPersistFile> file;
  ASSERT_EQ(CoCreateInstance(kClsidTestDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, file.PutVoid()),
            S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(kClsidTestDocument, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.PutVoid()),
            S_OK);
  // The lock keeps the module loaded after the class object pointer is dropped, because the module
  // counts locks apart from objects.
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsTestModuleLoaded());  // an object lives and the class object is locked

  file = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsTestModuleLoaded());  // still locked

  // A fresh class object is asked for only to undo the lock; the module hands out the same static
  // factory, so the lock count it holds drops to 0.
  ASSERT_EQ(CoGetClassObject(kClsidTestDocument, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.PutVoid()),
            S_OK);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  factory = nullptr;
  CoFreeUnusedLibraries();
  // With no objects left and no locks, the module reports that it may unload, and it is unloaded.
  EXPECT_FALSE(IsTestModuleLoaded());

  // It loads again when asked again. Its class is "Single": other threads
  // never ask it whether it can go.
  ASSERT_EQ(CoCreateInstance(kClsidTestDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, file.PutVoid()),
            S_OK);
  file = nullptr;
  // A call from a multithreaded apartment on another thread leaves the document's module loaded.
  OnThread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoFreeUnusedLibraries();
    CoUninitialize();
  });
  EXPECT_TRUE(IsTestModuleLoaded());
  // Only the call from the test's own thread unloads it.
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsTestModuleLoaded());

  // Loaded for a class of another threading model, any thread may unload it.
  ASSERT_EQ(CoCreateInstance(kClsidTestFreeDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, file.PutVoid()),
            S_OK);
  file = nullptr;
  // This time the module was loaded for the free-threaded class, so the other thread's call
  // unloads it.
  OnThread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoFreeUnusedLibraries();
    CoUninitialize();
  });
  EXPECT_FALSE(IsTestModuleLoaded());
}

}  // namespace
}  // namespace tf::activation_test
