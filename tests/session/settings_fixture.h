// A fixture for the settings read at construction: a fresh folder with its own
// registry file (TFSERVER_REGISTRY) and trace folder (TFSERVER_TRACE_DIR), the
// host's configuration module registered in that registry, and the calling
// thread in the main single-threaded apartment.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"

namespace tfs::settings_test {

inline constexpr char kGeneralKey[] = "SOFTWARE\\KALVERO\\TESSARO_NET\\GENERAL";
inline constexpr char kPathsKey[] = "SOFTWARE\\KALVERO\\TESSARO_NET\\GENERAL\\PATHS";

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A REG_SZ value under HKEY_LOCAL_MACHINE\<key>, the key created as needed.
  static void SetMachineText(const char* key, const char* name, std::string_view value);
  static void CreateMachineKey(const char* key);
  // Writes <folder>/<relative> with `text`, creating its folders.
  std::filesystem::path WriteFile(const std::filesystem::path& relative, std::string_view text) const;

  test_support::TempFolder temp_folder_;
  const std::filesystem::path& folder_ = temp_folder_.Path();
  void* module_ = nullptr;
};

}  // namespace tfs::settings_test
