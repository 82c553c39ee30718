// The host's configuration module as a host reaches it: registered in a
// registry of the test's own, created and bound through activation.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tfplatform/activation/activation.h"
#include "tfplatform/activation/moniker.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/host/configuration.h"
#include "tfplatform/registry/registry.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::wstring>>;

// The status that both registering and unregistering are expected to return when the registry file
// cannot be written; the tests compare it as given.
constexpr HRESULT kSelfRegClass = TF_HR(0x80040201);

// The default value (null name) or a named text value of HKEY_CLASSES_ROOT\<key>;
// "<missing>" when it cannot be read.
std::string ClassesText(const std::string& key, const char* name = nullptr) {
  tf::RegKey handle;
  // Any failure to open the key, including a key that does not exist, gives "<missing>". Tests can
  // then compare one string whether the key or the value is absent.
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, handle.Put()) != ERROR_SUCCESS) return "<missing>";
  // The buffer holds PATH_MAX + 1 bytes, so a module path resolved by realpath fits together with
  // its terminating zero.
  char buffer[PATH_MAX + 1];
  DWORD size = sizeof buffer;
  if (RegQueryValueEx(handle.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return "<missing>";
  // The reported size counts the terminating zero, so size - 1 drops it. For example, "Single"
  // comes back as 7 bytes and gives 6 characters. A size of zero gives an empty string instead of
  // wrapping around.
  return std::string(buffer, size > 0 ? size - 1 : 0);
}

bool ClassesKeyExists(const std::string& key) {
  tf::RegKey handle;
  // True only when the key opens for reading; the unregistration test uses this to check that keys
  // were removed.
  return RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, handle.Put()) == ERROR_SUCCESS;
}

// The texts of a table answer: rows of the first dimension, columns of the second.
Rows TableTexts(const VARIANT& table) {
  // Anything other than a two-dimensional array of variants gives no rows. A wrong answer then
  // shows up as a mismatch with the expected rows instead of a crash.
  Rows rows;
  if (table.vt != (VT_ARRAY | VT_VARIANT) || SafeArrayGetDim(table.parray) != 2) return rows;
  // Each high bound starts below its low bound, so if a bound query fails the loops below do not
  // run.
  LONG row_low = 0, row_high = -1, column_low = 0, column_high = -1;
  SafeArrayGetLBound(table.parray, 1, &row_low);
  SafeArrayGetUBound(table.parray, 1, &row_high);
  SafeArrayGetLBound(table.parray, 2, &column_low);
  SafeArrayGetUBound(table.parray, 2, &column_high);
  // Rows come from the first dimension and cells from the second. Each starts at its own lower
  // bound, so a non-zero lower bound still reads every cell.
  for (LONG r = row_low; r <= row_high; ++r) {
    rows.emplace_back();
    for (LONG c = column_low; c <= column_high; ++c) {
      LONG indices[2] = {r, c};
      tf::Variant cell;
      EXPECT_EQ(SafeArrayGetElement(table.parray, indices, cell.Put()), S_OK);
      EXPECT_EQ(cell.Type(), VT_BSTR);
      // A cell that is not text is recorded as a marker, so the row keeps its width and the
      // mismatch is visible in the comparison.
      rows.back().emplace_back(cell.Type() == VT_BSTR ? cell->bstrVal : L"<not a text>");
    }
  }
  return rows;
}

// Each test gets its own temporary folder holding the registry file. The module is loaded and
// registered there, and COM is initialised.
class HostConfigurationTest : public ::testing::Test {
 protected:
  // The registry location must be set before the module registers itself, so registration writes
  // into this test's folder.
  void SetUp() override {
    ::setenv("TFSERVER_REGISTRY", (folder_ / "registry").c_str(), 1);
    // RTLD_NOW resolves every symbol at load time, so an unresolved dependency fails here and
    // dlerror explains why.
    module_ = ::dlopen(TF_HOSTCONFIG_MODULE_PATH, RTLD_NOW);
    ASSERT_NE(module_, nullptr) << ::dlerror();
    // The three exported entry points are looked up by name because the tests call them directly,
    // not only through COM.
    register_ = reinterpret_cast<HRESULT (*)()>(::dlsym(module_, "DllRegisterServer"));
    unregister_ = reinterpret_cast<HRESULT (*)()>(::dlsym(module_, "DllUnregisterServer"));
    can_unload_ = reinterpret_cast<HRESULT (*)()>(::dlsym(module_, "DllCanUnloadNow"));
    ASSERT_TRUE(register_ && unregister_ && can_unload_);
    // Registration happens before CoInitialize, so later activation finds the class in this test's
    // registry.
    ASSERT_EQ(register_(), S_OK);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }

  void TearDown() override {
    // COM releases its own load of the module while still initialised; the fixture's dlopen
    // reference is closed last.
    CoFreeUnusedLibraries();
    CoUninitialize();
    if (module_ != nullptr) ::dlclose(module_);
    ::unsetenv("TFSERVER_REGISTRY");
  }

  fs::path WriteFile(const std::string& name, const std::string& text) const {
    const fs::path path = folder_ / name;
    // Binary mode keeps line endings and UTF-8 bytes unchanged. The temporary stream closes at the
    // end of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  tf::ComPtr<IPersistFile> Create() const {
    tf::ComPtr<IPersistFile> object;
    // Creation goes through activation and therefore depends on the registration done in SetUp. On
    // failure the expectation records it and a null pointer is returned, which callers check with
    // ASSERT_TRUE.
    EXPECT_EQ(CoCreateInstance(CLSID_DistributionConfiguration, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                               object.PutVoid()),
              S_OK);
    return object;
  }

  static tf::ComPtr<IHostConfiguration> AsConfiguration(const tf::ComPtr<IPersistFile>& object) {
    tf::ComPtr<IHostConfiguration> configuration;
    EXPECT_EQ(object.As(configuration), S_OK);
    return configuration;
  }

  test_support::TempFolder temp_folder_;
  // A reference into temp_folder_. That member must be declared first, because members are
  // initialised in declaration order.
  const std::filesystem::path& folder_ = temp_folder_.Path();
  // Stays null when dlopen fails, so TearDown skips dlclose.
  void* module_ = nullptr;
  HRESULT (*register_)() = nullptr;
  HRESULT (*unregister_)() = nullptr;
  HRESULT (*can_unload_)() = nullptr;
};

// Two tables. In the second row, the first cell holds non-ASCII UTF-8 bytes and ends in a space.
// The string literal is split after the escapes because a \x escape would otherwise take the
// following "e" as another hex digit.
const std::string kConfiguration =
    "[IVAR2]\n"
    "\"Vext:\", \"@OPC.Vext\"\n"
    "\"Gr\xC3\xBC\xC3\x9F"
    "e \", \"@S7\"\n"
    "[Servers]\n"
    "\"@OPC.Vext\", \"host1\", \"4840\"\n";

TEST_F(HostConfigurationTest, RegistersTheClassForTheDcfExtension) {
  const std::string clsid = tf::GuidToString(CLSID_DistributionConfiguration);
  char module_path[PATH_MAX];
  // InprocServer32 must hold the module's resolved absolute path, so the test resolves the same
  // path with realpath.
  ASSERT_NE(::realpath(TF_HOSTCONFIG_MODULE_PATH, module_path), nullptr);
  // The extension names the version-independent ProgID. That ProgID names the class and, through
  // CurVer, the versioned ProgID, which names the class again.
  EXPECT_EQ(ClassesText(".dcf"), "TessaroNet.DistributionConfiguration");
  EXPECT_EQ(ClassesText("TessaroNet.DistributionConfiguration\\CLSID"), clsid);
  EXPECT_EQ(ClassesText("TessaroNet.DistributionConfiguration\\CurVer"), "TessaroNet.DistributionConfiguration.1");
  EXPECT_EQ(ClassesText("TessaroNet.DistributionConfiguration.1\\CLSID"), clsid);
  EXPECT_EQ(ClassesText("CLSID\\" + clsid + "\\ProgID"), "TessaroNet.DistributionConfiguration.1");
  EXPECT_EQ(ClassesText("CLSID\\" + clsid + "\\InprocServer32"), module_path);
  EXPECT_EQ(ClassesText("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Single");

  CLSID from_progid{};
  // Looking up the version-independent name, as a host would, must lead back to the same class.
  EXPECT_EQ(CLSIDFromProgID(L"TessaroNet.DistributionConfiguration", &from_progid), S_OK);
  EXPECT_EQ(from_progid, CLSID_DistributionConfiguration);
  // Registering again changes nothing.
  EXPECT_EQ(register_(), S_OK);
  // A second registration leaves the entries as they were.
  EXPECT_EQ(ClassesText(".dcf"), "TessaroNet.DistributionConfiguration");
}

TEST_F(HostConfigurationTest, UnregisteringRemovesTheEntriesAndKeepsAnExtensionTakenOver) {
  const std::string clsid = tf::GuidToString(CLSID_DistributionConfiguration);
  // Unregistering removes every key that registration wrote.
  EXPECT_EQ(unregister_(), S_OK);
  EXPECT_FALSE(ClassesKeyExists(".dcf"));
  EXPECT_FALSE(ClassesKeyExists("TessaroNet.DistributionConfiguration"));
  EXPECT_FALSE(ClassesKeyExists("TessaroNet.DistributionConfiguration.1"));
  EXPECT_FALSE(ClassesKeyExists("CLSID\\" + clsid));
  // The shared CLSID parent key must survive; only this class's subkey goes.
  EXPECT_TRUE(ClassesKeyExists("CLSID"));
  // Nothing left to remove is no failure.
  EXPECT_EQ(unregister_(), S_OK);

  // An extension that another class has taken over stays.
  ASSERT_EQ(register_(), S_OK);
  {
    tf::RegKey key;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".dcf", 0, KEY_ALL_ACCESS, key.Put()), ERROR_SUCCESS);
    // Points the extension's default value at another ProgID. sizeof counts the terminating zero,
    // which a REG_SZ value includes.
    const char other[] = "Other.Editor";
    ASSERT_EQ(RegSetValueEx(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other),
              ERROR_SUCCESS);
  }
  EXPECT_EQ(unregister_(), S_OK);
  // The extension no longer names this class, so it is left alone, while the class's own CLSID key
  // is still removed.
  EXPECT_EQ(ClassesText(".dcf"), "Other.Editor");
  EXPECT_FALSE(ClassesKeyExists("CLSID\\" + clsid));
}

TEST_F(HostConfigurationTest, ARegistryThatCannotBeWrittenFailsRegistration) {
  // Replacing the registry file with text that lacks the header makes the registry refuse it, so
  // both entry points fail with the same status.
  std::ofstream(folder_ / "registry", std::ios::trunc) << "not a registry file\n";
  EXPECT_EQ(register_(), kSelfRegClass);
  EXPECT_EQ(unregister_(), kSelfRegClass);
}

TEST_F(HostConfigurationTest, LoadsAFileAndHandsOutItsTables) {
  const fs::path file = WriteFile("distrconfig.dcf", kConfiguration);
  tf::ComPtr<IPersistFile> object = Create();
  ASSERT_TRUE(object);
  // The path is passed as wide text, and a read-write mode is accepted for loading.
  ASSERT_EQ(object->Load(file.wstring().c_str(), STGM_READWRITE), S_OK);
  tf::ComPtr<IHostConfiguration> configuration = AsConfiguration(object);

  tf::Variant table;
  ASSERT_EQ(configuration->GetTable(L"IVAR2", table.Put()), S_OK);
  // The bound starts at -1, so a query that left it unchanged would fail the check.
  LONG lower = -1;
  ASSERT_EQ(SafeArrayGetLBound(table->parray, 1, &lower), S_OK);
  EXPECT_EQ(lower, 0);
  ASSERT_EQ(SafeArrayGetLBound(table->parray, 2, &lower), S_OK);
  EXPECT_EQ(lower, 0);
  // Rows and cells keep file order. The quoted trailing space survives, and the UTF-8 letters come
  // back as the matching wide characters.
  EXPECT_EQ(TableTexts(*table), (Rows{{L"Vext:", L"@OPC.Vext"}, {L"Gr\u00FC\u00DFe ", L"@S7"}}));

  // The file names this table "Servers", so table names are matched without regard to case.
  ASSERT_EQ(configuration->GetTable(L"servers", table.Put()), S_OK);
  EXPECT_EQ(TableTexts(*table), (Rows{{L"@OPC.Vext", L"host1", L"4840"}}));

  LPOLESTR current = nullptr;
  // The returned name is allocated with the COM task allocator, which is why CoTaskMemFree
  // releases it.
  ASSERT_EQ(object->GetCurFile(&current), S_OK);
  EXPECT_EQ(std::wstring(current), file.wstring());
  CoTaskMemFree(current);
  CLSID clsid{};
  EXPECT_EQ(object->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_DistributionConfiguration);
  // Nothing has changed since the load, so IsDirty reports S_FALSE.
  EXPECT_EQ(object->IsDirty(), S_FALSE);
}

TEST_F(HostConfigurationTest, GetTableFailsWithAStatus) {
  tf::ComPtr<IPersistFile> object = Create();
  ASSERT_TRUE(object);
  tf::ComPtr<IHostConfiguration> configuration = AsConfiguration(object);
  tf::Variant table;
  // With nothing loaded, GetTable reports E_UNEXPECTED and leaves the output variant empty.
  EXPECT_EQ(configuration->GetTable(L"IVAR2", table.Put()), E_UNEXPECTED) << "before a load";
  EXPECT_EQ(table.Type(), VT_EMPTY);

  ASSERT_EQ(object->Load(WriteFile("a.dcf", kConfiguration).wstring().c_str(), STGM_READ), S_OK);
  // An unknown table after a load gives a different status from having no document at all.
  EXPECT_EQ(configuration->GetTable(L"IVAR3", table.Put()), E_INVALIDARG);
  EXPECT_EQ(table.Type(), VT_EMPTY);
  // A null name and a null output pointer are both refused with E_POINTER.
  EXPECT_EQ(configuration->GetTable(nullptr, table.Put()), E_POINTER);
  EXPECT_EQ(configuration->GetTable(L"IVAR2", nullptr), E_POINTER);
}

TEST_F(HostConfigurationTest, AFailedLoadKeepsWhatWasLoaded) {
  tf::ComPtr<IPersistFile> object = Create();
  ASSERT_TRUE(object);
  tf::ComPtr<IHostConfiguration> configuration = AsConfiguration(object);
  const fs::path good = WriteFile("good.dcf", kConfiguration);
  // Each failing load below must leave this document and its file name in place.
  ASSERT_EQ(object->Load(good.wstring().c_str(), STGM_READ), S_OK);

  struct LoadCase {
    const char* name;
    fs::path file;
    HRESULT status;
  };
  // A folder whose name looks like a configuration file is expected to give access denied, not
  // file not found.
  fs::create_directory(folder_ / "folder.dcf");
  const fs::path unreadable = WriteFile("unreadable.dcf", kConfiguration);
  fs::permissions(unreadable, fs::perms::none);
  // Root bypasses file permission checks, so for root the unreadable case expects success and the
  // loop skips it.
  const bool root = ::geteuid() == 0;
  const LoadCase cases[] = {
      {"malformed", WriteFile("bad.dcf", "[IVAR2]\n\"unterminated\n"), HOSTCONFIG_E_SYNTAX},
      {"missing", folder_ / "missing.dcf", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"in a missing folder", folder_ / "none" / "x.dcf", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"a folder", folder_ / "folder.dcf", E_ACCESSDENIED},
      {"unreadable", unreadable, root ? S_OK : E_ACCESSDENIED},
  };
  for (const LoadCase& c : cases) {
    if (c.status == S_OK) continue;  // root reads any file
    EXPECT_EQ(object->Load(c.file.wstring().c_str(), STGM_READ), c.status) << c.name;
    tf::Variant table;
    EXPECT_EQ(configuration->GetTable(L"IVAR2", table.Put()), S_OK) << c.name;
    // Two rows, as in the first table of the good file, so the earlier document is still being
    // served.
    EXPECT_EQ(TableTexts(*table).size(), 2u) << c.name;
    LPOLESTR current = nullptr;
    ASSERT_EQ(object->GetCurFile(&current), S_OK);
    EXPECT_EQ(std::wstring(current), good.wstring()) << c.name;
    CoTaskMemFree(current);
  }
  // A null path is refused without touching the loaded document.
  EXPECT_EQ(object->Load(nullptr, STGM_READ), E_POINTER);
}

TEST_F(HostConfigurationTest, AnEmptyTableHasNoRows) {
  tf::ComPtr<IPersistFile> object = Create();
  ASSERT_TRUE(object);
  // A section header with no rows still counts as a table.
  ASSERT_EQ(object->Load(WriteFile("empty.dcf", "[IVAR2]\n").wstring().c_str(), STGM_READ), S_OK);
  tf::Variant table;
  ASSERT_EQ(AsConfiguration(object)->GetTable(L"IVAR2", table.Put()), S_OK);
  ASSERT_EQ(table.Type(), VT_ARRAY | VT_VARIANT);
  LONG upper = 0;
  ASSERT_EQ(SafeArrayGetUBound(table->parray, 1, &upper), S_OK);
  // With a lower bound of 0, an upper bound of -1 means the array has no rows.
  EXPECT_EQ(upper, -1);
}

TEST_F(HostConfigurationTest, BeforeALoadTheCurrentFileIsThePrompt) {
  tf::ComPtr<IPersistFile> object = Create();
  ASSERT_TRUE(object);
  LPOLESTR current = nullptr;
  // Before any load, GetCurFile returns S_FALSE together with a default file pattern; the caller
  // must still free that string.
  ASSERT_EQ(object->GetCurFile(&current), S_FALSE);
  EXPECT_EQ(std::wstring(current), L"*.dcf");
  CoTaskMemFree(current);
  // Save is not implemented, whatever arguments it gets.
  EXPECT_EQ(object->Save(L"x.dcf", TRUE), E_NOTIMPL);
}

TEST_F(HostConfigurationTest, AFileMonikerBindsToTheConfiguration) {
  const fs::path file = WriteFile("distrconfig.dcf", kConfiguration);
  tf::ComPtr<IMoniker> moniker;
  // Binding relies on the extension registration from SetUp. The moniker loads the file and
  // answers directly with the configuration interface.
  ASSERT_EQ(CreateFileMoniker(file.wstring().c_str(), moniker.Put()), S_OK);
  tf::ComPtr<IHostConfiguration> configuration;
  ASSERT_EQ(BindMoniker(moniker.Get(), 0, IID_IHostConfiguration, configuration.PutVoid()), S_OK);
  tf::Variant table;
  ASSERT_EQ(configuration->GetTable(L"IVAR2", table.Put()), S_OK);
  EXPECT_EQ(TableTexts(*table).size(), 2u);

  const fs::path bad = WriteFile("bad.dcf", "rows without a table\n");
  ASSERT_EQ(CreateFileMoniker(bad.wstring().c_str(), moniker.Put()), S_OK);
  // A file the parser refuses makes binding fail with the parser's own syntax status.
  EXPECT_EQ(BindMoniker(moniker.Get(), 0, IID_IHostConfiguration, configuration.PutVoid()), HOSTCONFIG_E_SYNTAX);
}

TEST_F(HostConfigurationTest, TheModuleStaysWhileAnObjectLivesAndRefusesAggregation) {
  {
    tf::ComPtr<IPersistFile> object = Create();
    ASSERT_TRUE(object);
    // A live object keeps the module from unloading; once it is released, unloading is allowed.
    EXPECT_EQ(can_unload_(), S_FALSE);
  }
  EXPECT_EQ(can_unload_(), S_OK);

  tf::ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_DistributionConfiguration, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             factory.PutVoid()),
            S_OK);
  tf::ComPtr<IUnknown> aggregate;
  // The factory's IUnknown stands in as a non-null outer object. Any non-null outer must be
  // refused.
  tf::ComPtr<IUnknown> outer = tf::ComPtr<IUnknown>(factory.Get());
  EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IUnknown, aggregate.PutVoid()), CLASS_E_NOAGGREGATION);
  // A server lock holds the module just as a live object does, until a matching unlock releases
  // it.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(can_unload_(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(can_unload_(), S_OK);

  tf::ComPtr<IUnknown> object;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.PutVoid()), S_OK);
  tf::ComPtr<IHostConfiguration> configuration;
  ASSERT_EQ(object.As(configuration), S_OK);
  tf::ComPtr<IUnknown> identity;
  ASSERT_EQ(configuration.As(identity), S_OK);
  // COM identity rule: IUnknown asked for through any interface is the same pointer as the
  // object's own IUnknown.
  EXPECT_EQ(identity.Get(), object.Get());
  tf::ComPtr<IMoniker> not_offered;
  // An interface the object does not offer gives E_NOINTERFACE.
  EXPECT_EQ(object.As(not_offered), E_NOINTERFACE);
}

}  // namespace
