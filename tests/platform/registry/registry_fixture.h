// A fixture that points TFSERVER_REGISTRY at a file in a fresh folder of its
// own, and small helpers over the registry functions.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"
#include "tfplatform/registry/registry.h"

namespace tf::registry_test {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { UseRegistry(folder_ / "registry"); }

  void TearDown() override { ::unsetenv("TFSERVER_REGISTRY"); }

  void UseRegistry(const std::filesystem::path& path) {
    path_ = path;
    ::setenv("TFSERVER_REGISTRY", path_.c_str(), 1);
  }

  std::string FileText() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void WriteFileText(std::string_view text) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  // Opens or creates a key with every right; fails the test when it cannot.
  static tf::RegKey Create(HKEY parent, const char* sub_key) {
    tf::RegKey key;
    EXPECT_EQ(RegCreateKeyEx(parent, sub_key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.Put(),
                             nullptr),
              ERROR_SUCCESS)
        << sub_key;
    return key;
  }

  static LONG Open(HKEY parent, const char* sub_key, tf::RegKey& key, REGSAM access = KEY_ALL_ACCESS) {
    return RegOpenKeyEx(parent, sub_key, 0, access, key.Put());
  }

  // Sets a REG_SZ value with its terminating zero.
  static LONG SetText(HKEY key, const char* name, std::string_view text) {
    const std::string data(text);
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>(data.size() + 1));
  }

  // The text of a value, or "<error N>" when it cannot be read as text.
  static std::string QueryText(HKEY key, const char* name) {
    char buffer[512];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LONG status = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    if (status != ERROR_SUCCESS) return "<error " + std::to_string(status) + ">";
    if (type != REG_SZ || size == 0 || buffer[size - 1] != '\0') return "<not text>";
    return std::string(buffer, size - 1);
  }

  test_support::TempFolder temp_folder_;
  const std::filesystem::path& folder_ = temp_folder_.Path();
  std::filesystem::path path_;
};

}  // namespace tf::registry_test
