// Monikers: parsing "path!Item" display names, binding file, item and
// composite monikers, the moniker operations, and bind contexts.
#include <sys/stat.h>

#include <thread>

#include "tests/platform/activation/activation_fixture.h"
#include "tests/platform/activation/plain_file.h"
#include "tfplatform/activation/item_container.h"
#include "tfplatform/com/text.h"

namespace tf::activation_test {
namespace {

// Parses a display name in a fresh bind context and checks the result against the expected code;
// on success the whole name must be eaten, on failure no moniker is returned.
ComPtr<IMoniker> Parse(const std::wstring& name, HRESULT expected = S_OK, ULONG* eaten_out = nullptr) {
  ComPtr<IBindCtx> context;
  EXPECT_EQ(CreateBindCtx(0, context.Put()), S_OK);
  // A sentinel that is neither 0 nor any name's length, so a call that never writes the count is
  // caught.
  ULONG eaten = 12345;
  ComPtr<IMoniker> moniker;
  EXPECT_EQ(MkParseDisplayName(context.Get(), name.c_str(), &eaten, moniker.Put()), expected) << WideToUtf8(name);
  if (expected == S_OK) {
    EXPECT_EQ(eaten, name.size()) << WideToUtf8(name);
  } else {
    EXPECT_FALSE(moniker);
  }
  // The count is handed back so a test can check how far a failed parse got.
  if (eaten_out != nullptr) *eaten_out = eaten;
  return moniker;
}

std::wstring DisplayName(IMoniker* moniker) {
  LPOLESTR name = nullptr;
  EXPECT_EQ(moniker->GetDisplayName(nullptr, nullptr, &name), S_OK);
  return TakeTaskText(name);
}

DWORD SystemKind(IMoniker* moniker) {
  // A sentinel that no MKSYS value used here has, so the check fails if the call writes nothing.
  DWORD kind = 99;
  EXPECT_EQ(moniker->IsSystemMoniker(&kind), S_OK);
  return kind;
}

ComPtr<IMoniker> File(const std::string& path) {
  ComPtr<IMoniker> moniker;
  EXPECT_EQ(CreateFileMoniker(Utf8ToWide(path).c_str(), moniker.Put()), S_OK);
  return moniker;
}

// The delimiter defaults to "!", the same one the display names here use.
ComPtr<IMoniker> Item(const wchar_t* item, const wchar_t* delimiter = L"!") {
  ComPtr<IMoniker> moniker;
  EXPECT_EQ(CreateItemMoniker(delimiter, item, moniker.Put()), S_OK);
  return moniker;
}

ComPtr<IMoniker> Compose(IMoniker* first, IMoniker* rest) {
  ComPtr<IMoniker> moniker;
  EXPECT_EQ(CreateGenericComposite(first, rest, moniker.Put()), S_OK);
  return moniker;
}

// Uses the apartment fixture, so binding runs on the test's thread, where the document class can
// be made.
class MonikerTest : public ApartmentActivationTest {};

TEST_F(MonikerTest, PathAndItemBindThroughTheExtensionsClass) {
  const std::string path = MakeFile("plant.tdoc");
  const std::wstring name = Utf8ToWide(path) + L"!Names";
  // The ".tdoc" path followed by "!Names" parses into a generic composite of a file moniker and an
  // item moniker.
  ComPtr<IMoniker> moniker = Parse(name);
  ASSERT_TRUE(moniker);
  EXPECT_EQ(SystemKind(moniker.Get()), DWORD{MKSYS_GENERICCOMPOSITE});
  EXPECT_EQ(DisplayName(moniker.Get()), name);
  EXPECT_EQ(moniker->IsEqual(Compose(File(path).Get(), Item(L"Names").Get()).Get()), S_OK);

  ComPtr<ITestItem> item;
  // Binding loads the file into the class found for its extension, then asks that object for the
  // item.
  ASSERT_EQ(BindMoniker(moniker.Get(), 0, IID_ITestItem, item.PutVoid()), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(item->GetPath(&text), S_OK);
  EXPECT_EQ(TakeBstr(text), Utf8ToWide(path));  // what IPersistFile::Load was given
  ASSERT_EQ(item->GetItem(&text), S_OK);
  EXPECT_EQ(TakeBstr(text), L"Names");  // what GetObject was given

  // The module stays while its objects live, and goes with them.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsTestModuleLoaded());
  item = nullptr;
  // Both the item, which holds its document, and the moniker are released before the second check.
  moniker = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsTestModuleLoaded());
}

TEST_F(MonikerTest, FilePartIsTheLongestPrefixNamingAFile) {
  const std::string shorter = MakeFile("x.tdoc");
  // A real file whose own name contains "!y.tdoc", so both this file and the shorter one are
  // prefixes of the first name below.
  const std::string longer = MakeFile("x.tdoc!y.tdoc");
  MakeFile("Mixed.TDoc");
  const std::wstring folder = Utf8ToWide(folder_.string());
  struct Case {
    std::wstring name;
    std::wstring loaded;  // the path IPersistFile::Load gets
    std::wstring item;
  };
  const Case cases[] = {
      {Utf8ToWide(longer) + L"!Item", Utf8ToWide(longer), L"Item"},
      {Utf8ToWide(shorter) + L"!Item", Utf8ToWide(shorter), L"Item"},
      // Paths compare without regard to case; the object gets the file's own name.
      {folder + L"/MIXED.tdoc!Item", folder + L"/Mixed.TDoc", L"Item"},
      {folder + L"/./x.TDOC!Item", folder + L"/./x.tdoc", L"Item"},
  };
  for (const Case& c : cases) {
    ComPtr<IMoniker> moniker = Parse(c.name);
    ASSERT_TRUE(moniker) << WideToUtf8(c.name);
    // The display name keeps the text as it was written, not the file's own spelling.
    EXPECT_EQ(DisplayName(moniker.Get()), c.name);
    ComPtr<ITestItem> item;
    ASSERT_EQ(BindMoniker(moniker.Get(), 0, IID_ITestItem, item.PutVoid()), S_OK) << WideToUtf8(c.name);
    BSTR text = nullptr;
    item->GetPath(&text);
    EXPECT_EQ(TakeBstr(text), c.loaded);
    item->GetItem(&text);
    EXPECT_EQ(TakeBstr(text), c.item);
  }
}

TEST_F(MonikerTest, DisplayNamesThatDoNotParse) {
  const std::string path = MakeFile("plant.tdoc");
  const std::wstring wide = Utf8ToWide(path);
  ULONG eaten = 0;
  Parse(wide + L"x", MK_E_SYNTAX, &eaten);  // no such file
  // Nothing is eaten when no prefix names a file.
  EXPECT_EQ(eaten, 0u);
  Parse(L"!Names", MK_E_SYNTAX, &eaten);
  Parse(L"", MK_E_SYNTAX, &eaten);
  Parse(Utf8ToWide(folder_.string()) + L"!Names", MK_E_SYNTAX, &eaten);  // a folder, not a file
  // The document parses the first item; the item's object cannot parse more.
  Parse(wide + L"!Names!More", E_NOINTERFACE, &eaten);
  EXPECT_EQ(eaten, wide.size() + 6);
  // A lone "!" leaves the document's parser an empty item, so parsing fails with only the file
  // part eaten.
  Parse(wide + L"!", MK_E_SYNTAX, &eaten);
  EXPECT_EQ(eaten, wide.size());

  ComPtr<IBindCtx> context;
  ASSERT_EQ(CreateBindCtx(0, context.Put()), S_OK);
  ComPtr<IMoniker> moniker;
  // Each null argument is refused with E_INVALIDARG.
  EXPECT_EQ(MkParseDisplayName(nullptr, wide.c_str(), &eaten, moniker.Put()), E_INVALIDARG);
  EXPECT_EQ(MkParseDisplayName(context.Get(), nullptr, &eaten, moniker.Put()), E_INVALIDARG);
  EXPECT_EQ(MkParseDisplayName(context.Get(), wide.c_str(), nullptr, moniker.Put()), E_INVALIDARG);
  EXPECT_EQ(MkParseDisplayName(context.Get(), wide.c_str(), &eaten, nullptr), E_INVALIDARG);
}

TEST_F(MonikerTest, WithoutAClassForTheExtensionItemsAreMadeAndBindingFails) {
  const std::wstring path = Utf8ToWide(MakeFile("notes.unknown"));
  // Without a class for the extension, the file and each item still become monikers, nested as
  // file, then A, then B.
  ComPtr<IMoniker> moniker = Parse(path + L"!A!B");
  ASSERT_TRUE(moniker);
  EXPECT_EQ(
      moniker->IsEqual(Compose(Compose(File(WideToUtf8(path)).Get(), Item(L"A").Get()).Get(), Item(L"B").Get()).Get()),
      S_OK);
  ComPtr<IUnknown> object;
  // Binding needs the extension's class, so it fails here.
  EXPECT_EQ(BindMoniker(moniker.Get(), 0, IID_IUnknown, object.PutVoid()), MK_E_INVALIDEXTENSION);
  // An empty item between two "!" is a syntax error.
  Parse(path + L"!A!!B", MK_E_SYNTAX);
  // An extension whose ProgID names no class is no better.
  const std::wstring loop = Utf8ToWide(MakeFile("circle.loop"));
  // Parsing works with such an extension; only binding fails.
  EXPECT_TRUE(Parse(loop + L"!A"));
  EXPECT_EQ(BindMoniker(File(WideToUtf8(loop)).Get(), 0, IID_IUnknown, object.PutVoid()), MK_E_INVALIDEXTENSION);
}

TEST_F(MonikerTest, BindingFailuresAreReported) {
  PlainFileFactory factory;
  DWORD cookie = 0;
  // kPlainFile is registered in code, and the ".plain" file below binds to it.
  ASSERT_EQ(CoRegisterClassObject(kPlainFile, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  const std::string plain = MakeFile("data.plain");
  const std::string document = MakeFile("plant.tdoc");
  struct Case {
    ComPtr<IMoniker> moniker;
    HRESULT expected;
  };
  const Case cases[] = {
      {Compose(File(plain).Get(), Item(L"Names").Get()), MK_E_INTERMEDIATEINTERFACENOTSUPPORTED},
      {Compose(File(document).Get(), Item(kMissingItem).Get()), MK_E_NOOBJECT},
      {File(document + ".gone"), MK_E_CANTOPENFILE},
      {Item(L"Names"), E_INVALIDARG},  // an item needs something to its left
      {Compose(Item(L"Names").Get(), File(document).Get()), MK_E_NOTBINDABLE},
  };
  for (const Case& c : cases) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(BindMoniker(c.moniker.Get(), 0, IID_IUnknown, object.PutVoid()), c.expected)
        << WideToUtf8(DisplayName(c.moniker.Get()));
    // No failed binding returns an object.
    EXPECT_FALSE(object);
  }
  // A class that parses no names: MkParseDisplayName reports it.
  Parse(Utf8ToWide(plain) + L"!Names", E_NOINTERFACE);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(MonikerTest, FileObjectGetsTheBindOptionsAccessMode) {
  PlainFileFactory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kPlainFile, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  const std::string plain = MakeFile("data.plain");
  ComPtr<IPersistFile> file;
  // With no bind options given, the object is loaded read-write.
  ASSERT_EQ(BindMoniker(File(plain).Get(), 0, IID_IPersistFile, file.PutVoid()), S_OK);
  EXPECT_EQ(static_cast<PlainFile*>(file.Get())->Path(), Utf8ToWide(plain));
  EXPECT_EQ(static_cast<PlainFile*>(file.Get())->Mode(), STGM_READWRITE);

  BIND_OPTS options{sizeof(BIND_OPTS), 0, STGM_READ | STGM_SHARE_DENY_NONE, 0};
  // CoGetObject passes the options' access mode through to IPersistFile::Load.
  ASSERT_EQ(CoGetObject(Utf8ToWide(plain).c_str(), &options, IID_IPersistFile, file.PutVoid()), S_OK);
  EXPECT_EQ(static_cast<PlainFile*>(file.Get())->Mode(), STGM_READ | STGM_SHARE_DENY_NONE);
  // A name naming no file fails to parse, and the out pointer is cleared.
  EXPECT_EQ(CoGetObject(Utf8ToWide(plain + "x").c_str(), &options, IID_IPersistFile, file.PutVoid()), MK_E_SYNTAX);
  EXPECT_FALSE(file);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(MonikerTest, SingleClassIsNotBoundOnAnotherThread) {
  const std::wstring name = Utf8ToWide(MakeFile("plant.tdoc")) + L"!Names";
  ComPtr<IMoniker> moniker = Parse(name);
  // The moniker is parsed on the test's thread and used on a multithreaded one; the thread is
  // joined before the lambda's references go out of scope.
  std::thread([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    ComPtr<IUnknown> object;
    // Binding the document class off the main apartment's thread fails.
    EXPECT_EQ(BindMoniker(moniker.Get(), 0, IID_IUnknown, object.PutVoid()), RPC_E_WRONG_THREAD);
    ComPtr<IBindCtx> context;
    ASSERT_EQ(CreateBindCtx(0, context.Put()), S_OK);
    ULONG eaten = 0;
    ComPtr<IMoniker> parsed;
    // Parsing needs the document's object for the item, so it fails the same way.
    EXPECT_EQ(MkParseDisplayName(context.Get(), name.c_str(), &eaten, parsed.Put()), RPC_E_WRONG_THREAD);
    CoUninitialize();
  }).join();
}

TEST_F(MonikerTest, MonikerOperations) {
  const std::string path = MakeFile("plant.tdoc");
  ComPtr<IMoniker> file = File(path);
  ComPtr<IMoniker> item = Item(L"Names");
  ComPtr<IMoniker> composite = Compose(file.Get(), item.Get());

  EXPECT_EQ(SystemKind(file.Get()), DWORD{MKSYS_FILEMONIKER});
  EXPECT_EQ(SystemKind(item.Get()), DWORD{MKSYS_ITEMMONIKER});
  CLSID clsid;
  ASSERT_EQ(item->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_ItemMoniker);
  // The delimiter leads the display name, and a null delimiter leaves just the item.
  EXPECT_EQ(DisplayName(Item(L"Names", L"\\").Get()), L"\\Names");
  EXPECT_EQ(DisplayName(Item(L"Names", nullptr).Get()), L"Names");

  // Paths and items compare without regard to case; equal monikers hash alike.
  ComPtr<IMoniker> same = Compose(File(ToUpperUtf8(path)).Get(), Item(L"names").Get());
  EXPECT_EQ(composite->IsEqual(same.Get()), S_OK);
  DWORD hash = 0, same_hash = 1;
  ASSERT_EQ(composite->Hash(&hash), S_OK);
  ASSERT_EQ(same->Hash(&same_hash), S_OK);
  EXPECT_EQ(hash, same_hash);
  EXPECT_EQ(composite->IsEqual(file.Get()), S_FALSE);
  EXPECT_EQ(file->IsEqual(item.Get()), S_FALSE);
  EXPECT_EQ(item->IsEqual(Item(L"Update").Get()), S_FALSE);

  // Composites are flattened, however they are put together.
  ComPtr<IMoniker> left = Compose(Compose(file.Get(), item.Get()).Get(), Item(L"X").Get());
  ComPtr<IMoniker> right = Compose(file.Get(), Compose(item.Get(), Item(L"X").Get()).Get());
  EXPECT_EQ(left->IsEqual(right.Get()), S_OK);
  EXPECT_EQ(DisplayName(left.Get()), Utf8ToWide(path) + L"!Names!X");
  // Composing with nothing returns the first moniker itself.
  EXPECT_EQ(Compose(file.Get(), nullptr).Get(), file.Get());

  ComPtr<IMoniker> composed;
  // A file and an item can only join as a generic composite, so asking for anything else fails and
  // returns nothing.
  EXPECT_EQ(file->ComposeWith(item.Get(), TRUE, composed.Put()), MK_E_NEEDGENERIC);
  EXPECT_FALSE(composed);
  ASSERT_EQ(file->ComposeWith(item.Get(), FALSE, composed.Put()), S_OK);
  EXPECT_EQ(composed->IsEqual(composite.Get()), S_OK);
  ComPtr<IMoniker> reduced;
  // The composite reduces to itself, returned as the same pointer.
  EXPECT_EQ(composite->Reduce(nullptr, MKRREDUCE_ALL, nullptr, reduced.Put()), MK_S_REDUCED_TO_SELF);
  EXPECT_EQ(reduced.Get(), composite.Get());
  EXPECT_EQ(composite->Inverse(composed.Put()), MK_E_NOINVERSE);
  // With nothing running it reports S_FALSE; passing an equal moniker as the newly running one
  // gives S_OK.
  EXPECT_EQ(composite->IsRunning(nullptr, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(composite->IsRunning(nullptr, nullptr, same.Get()), S_OK);
  EXPECT_EQ(composite->IsDirty(), S_FALSE);

  // The time of last change is the file's, for the file and for its items.
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  FILETIME file_time{}, item_time{};
  ASSERT_EQ(file->GetTimeOfLastChange(nullptr, nullptr, &file_time), S_OK);
  ASSERT_EQ(composite->GetTimeOfLastChange(nullptr, nullptr, &item_time), S_OK);
  // FILETIME counts 100-nanosecond ticks; dividing by 10,000,000 gives seconds, and the constant
  // moves the count onto the epoch stat uses.
  const ULONGLONG ticks = (ULONGLONG{file_time.dwHighDateTime} << 32) | file_time.dwLowDateTime;
  EXPECT_EQ(ticks / 10000000 - 11644473600ull, static_cast<ULONGLONG>(info.st_mtim.tv_sec));
  // The composite's time equals its file's time.
  EXPECT_EQ(item_time.dwLowDateTime, file_time.dwLowDateTime);
  // A lone item has no file to its left, so it has no time.
  EXPECT_EQ(item->GetTimeOfLastChange(nullptr, nullptr, &item_time), MK_E_NOTBINDABLE);
}

TEST_F(MonikerTest, BindContextKeepsOptionsAndObjects) {
  ComPtr<IBindCtx> context;
  // A nonzero reserved argument is refused.
  EXPECT_EQ(CreateBindCtx(1, context.Put()), E_INVALIDARG);
  ASSERT_EQ(CreateBindCtx(0, context.Put()), S_OK);
  // The 99s show that each field is overwritten by the defaults.
  BIND_OPTS options{sizeof(BIND_OPTS), 99, 99, 99};
  ASSERT_EQ(context->GetBindOptions(&options), S_OK);
  EXPECT_EQ(options.cbStruct, sizeof(BIND_OPTS));
  EXPECT_EQ(options.grfFlags, 0u);
  EXPECT_EQ(options.grfMode, STGM_READWRITE);
  EXPECT_EQ(options.dwTickCountDeadline, 0u);
  options = {sizeof(BIND_OPTS), BIND_MAYBOTHERUSER, STGM_READ, 5000};
  ASSERT_EQ(context->SetBindOptions(&options), S_OK);
  BIND_OPTS read{sizeof(BIND_OPTS), 0, 0, 0};
  ASSERT_EQ(context->GetBindOptions(&read), S_OK);
  EXPECT_EQ(read.grfFlags, DWORD{BIND_MAYBOTHERUSER});
  EXPECT_EQ(read.grfMode, STGM_READ);
  EXPECT_EQ(read.dwTickCountDeadline, 5000u);
  // A size below BIND_OPTS is refused on both reading and writing.
  read.cbStruct = 8;
  EXPECT_EQ(context->GetBindOptions(&read), E_INVALIDARG);
  EXPECT_EQ(context->SetBindOptions(&read), E_INVALIDARG);

  PlainFileFactory factory;
  ComPtr<IUnknown> object;
  ASSERT_EQ(factory.CreateInstance(nullptr, IID_IUnknown, object.PutVoid()), S_OK);
  // AddRef then Release leaves the count as it was and returns it, because Release returns what is
  // left.
  const auto references = [&] {
    object->AddRef();
    return object->Release();
  };
  ASSERT_EQ(context->RegisterObjectBound(object.Get()), S_OK);
  // The bound-objects list holds one reference beside the test's own.
  EXPECT_EQ(references(), 2u);
  ASSERT_EQ(context->RevokeObjectBound(object.Get()), S_OK);
  // A second revoke finds nothing bound.
  EXPECT_EQ(context->RevokeObjectBound(object.Get()), MK_E_NOTBOUND);
  ASSERT_EQ(context->RegisterObjectBound(object.Get()), S_OK);
  ASSERT_EQ(context->ReleaseBoundObjects(), S_OK);
  EXPECT_EQ(references(), 1u);

  wchar_t key[] = L"Key";
  ASSERT_EQ(context->RegisterObjectParam(key, object.Get()), S_OK);
  ComPtr<IUnknown> found;
  ASSERT_EQ(context->GetObjectParam(key, found.Put()), S_OK);
  EXPECT_EQ(found.Get(), object.Get());
  found = nullptr;
  EXPECT_EQ(context->RevokeObjectParam(key), S_OK);
  // A second revoke of the parameter gives S_FALSE, and a lookup then fails with E_FAIL.
  EXPECT_EQ(context->RevokeObjectParam(key), S_FALSE);
  EXPECT_EQ(context->GetObjectParam(key, found.Put()), E_FAIL);
  EXPECT_EQ(references(), 1u);

  // Objects still held go with the context.
  ASSERT_EQ(context->RegisterObjectBound(object.Get()), S_OK);
  ASSERT_EQ(context->RegisterObjectParam(key, object.Get()), S_OK);
  // The bound list and the parameter each hold one reference, so the count is 3.
  EXPECT_EQ(references(), 3u);
  context = nullptr;
  // Releasing the context drops both references it held.
  EXPECT_EQ(references(), 1u);
}

}  // namespace
}  // namespace tf::activation_test
