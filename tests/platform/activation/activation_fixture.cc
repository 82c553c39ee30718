/*
 * Supports the activation tests. SetUp points TFSERVER_REGISTRY at a file in a fresh temporary
 * folder and writes class registrations under HKEY_CLASSES_ROOT through the registry API: two test
 * document classes, extension and ProgID mappings, and a set of registrations that are broken in
 * distinct ways. TearDown only removes the environment variable. Free helpers check whether the
 * test module is already loaded and copy a BSTR or task-allocated string into a std::wstring,
 * freeing the original.
 */
#include "tests/platform/activation/activation_fixture.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <fstream>

#include "tfplatform/com/text.h"

namespace tf::activation_test {

bool IsTestModuleLoaded() {
  // RTLD_NOLOAD returns a handle only if the module is already loaded and never loads it; dlclose
  // gives back the reference that this dlopen took.
  void* handle = ::dlopen(TF_TEST_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);
  return true;
}

// ASSERT_EQ in a void helper returns from this helper only, not from the test. The size counts the
// terminating null, as REG_SZ data carries it.
void SetClassesText(const std::string& key, const char* name, const std::string& value) {
  tf::RegKey handle;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           handle.Put(), nullptr),
            ERROR_SUCCESS)
      << key;
  ASSERT_EQ(RegSetValueEx(handle.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)),
            ERROR_SUCCESS)
      << key;
}

// Takes ownership: the text is copied, then freed. A null BSTR yields an empty string, and
// SysFreeString accepts null.
std::wstring TakeBstr(BSTR text) {
  std::wstring result = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return result;
}

// As TakeBstr, for text allocated with CoTaskMemAlloc; CoTaskMemFree also accepts null.
std::wstring TakeTaskText(LPOLESTR text) {
  std::wstring result = text != nullptr ? std::wstring(text) : std::wstring();
  CoTaskMemFree(text);
  return result;
}

void ActivationTest::SetUp() {
  ::setenv("TFSERVER_REGISTRY", (folder_ / "registry").c_str(), 1);

  const std::string document = GuidToString(kClsidTestDocument);
  const std::string free_document = GuidToString(kClsidTestFreeDocument);
  // The version-independent ProgID names its class only through CurVer.
  SetClassesText("Test.Document.1\\CLSID", nullptr, document);
  SetClassesText("Test.Document", nullptr, "Test document");
  SetClassesText("Test.Document\\CurVer", nullptr, "Test.Document.1");
  SetClassesText("CLSID\\" + document + "\\ProgID", nullptr, "Test.Document.1");
  SetClassesText("CLSID\\" + document + "\\InprocServer32", nullptr, TF_TEST_MODULE_PATH);
  // The document is single-threaded, while the free document below is registered as Free.
  SetClassesText("CLSID\\" + document + "\\InprocServer32", "ThreadingModel", "Single");
  // The extension maps to the version-independent ProgID, which reaches the class only through
  // CurVer.
  SetClassesText(".tdoc", nullptr, "Test.Document");

  SetClassesText("Test.FreeDocument\\CLSID", nullptr, free_document);
  SetClassesText("CLSID\\" + free_document + "\\InprocServer32", nullptr, TF_TEST_MODULE_PATH);
  SetClassesText("CLSID\\" + free_document + "\\InprocServer32", "ThreadingModel", "Free");
  SetClassesText(".fdoc", nullptr, "Test.FreeDocument");

  // No InprocServer32 entry is written for this class.
  SetClassesText("Test.Plain\\CLSID", nullptr, GuidToString(kPlainFile));
  SetClassesText(".plain", nullptr, "Test.Plain");

  // CurVer names its own ProgID.
  SetClassesText("Test.Loop\\CurVer", nullptr, "Test.Loop");
  // Reached only if a ProgID could name a key path.
  SetClassesText("Test.Nest\\Inner\\CLSID", nullptr, document);
  // The CLSID value is not a class identifier.
  SetClassesText("Test.BadClsid\\CLSID", nullptr, "not a class identifier");
  SetClassesText(".loop", nullptr, "Test.Loop");

  // The module path names a file that is never created.
  SetClassesText("CLSID\\" + GuidToString(kMissingModule) + "\\InprocServer32", nullptr,
                 (folder_ / "missing.so").string());
  // The module path names a one-byte file that is not a loadable library.
  SetClassesText("CLSID\\" + GuidToString(kNotAModule) + "\\InprocServer32", nullptr, MakeFile("text.so"));
  // Only the file name of the test module is registered, with no folder.
  SetClassesText("CLSID\\" + GuidToString(kRelativeModule) + "\\InprocServer32", nullptr,
                 std::filesystem::path(TF_TEST_MODULE_PATH).filename().string());
  // The module is a real library, the platform library, but not the test module.
  SetClassesText("CLSID\\" + GuidToString(kNoEntryPoint) + "\\InprocServer32", nullptr, TF_PLATFORM_LIBRARY_PATH);
  // Only ThreadingModel is written, so the key has no default value naming a module.
  SetClassesText("CLSID\\" + GuidToString(kNoModulePath) + "\\InprocServer32", "ThreadingModel", "Both");
}

void ActivationTest::TearDown() { ::unsetenv("TFSERVER_REGISTRY"); }

// The file holds the single character 'x'.
std::string ActivationTest::MakeFile(const std::string& name) const {
  const std::filesystem::path path = folder_ / name;
  std::ofstream(path).put('x');
  return path.string();
}

}  // namespace tf::activation_test
