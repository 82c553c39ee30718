// A fixture for activation and moniker tests: a fresh folder with a registry
// file (TFSERVER_REGISTRY points at it) that registers the test module's
// classes, a few broken registrations, and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform/activation/test_module.h"
#include "tests/support/temp_folder.h"
#include "tfplatform/activation/activation.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/registry/registry.h"

namespace tf::activation_test {

// Classes that the fixture's registry knows of or breaks on purpose.
inline constexpr CLSID kUnregistered = ::tf::MakeGuid("726C412F-70D4-4FD9-9230-508D8B9056D0");
inline constexpr CLSID kMissingModule = ::tf::MakeGuid("0C6F1C36-57C2-4E6B-8E5B-60B2B7C1A001");
inline constexpr CLSID kNotAModule = ::tf::MakeGuid("0C6F1C36-57C2-4E6B-8E5B-60B2B7C1A002");
inline constexpr CLSID kRelativeModule = ::tf::MakeGuid("0C6F1C36-57C2-4E6B-8E5B-60B2B7C1A003");
inline constexpr CLSID kNoEntryPoint = ::tf::MakeGuid("0C6F1C36-57C2-4E6B-8E5B-60B2B7C1A004");
inline constexpr CLSID kNoModulePath = ::tf::MakeGuid("0C6F1C36-57C2-4E6B-8E5B-60B2B7C1A005");
// Registered for the extension ".plain" with no module: tests register it in code.
inline constexpr CLSID kPlainFile = ::tf::MakeGuid("0C6F1C36-57C2-4E6B-8E5B-60B2B7C1A006");

// Whether the test module is loaded in this process.
bool IsTestModuleLoaded();

// A text value under HKEY_CLASSES_ROOT (null name: the default value).
void SetClassesText(const std::string& key, const char* name, const std::string& value);

std::wstring TakeBstr(BSTR text);
std::wstring TakeTaskText(LPOLESTR text);

class ActivationTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A file of the fixture's folder with the given name, created empty.
  std::string MakeFile(const std::string& name) const;

  test_support::TempFolder temp_folder_;
  const std::filesystem::path& folder_ = temp_folder_.Path();
};

// The same, with the calling thread in the main single-threaded apartment.
class ApartmentActivationTest : public ActivationTest {
 protected:
  void SetUp() override {
    ActivationTest::SetUp();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override {
    CoUninitialize();
    ActivationTest::TearDown();
  }
};

}  // namespace tf::activation_test
