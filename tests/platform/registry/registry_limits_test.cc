// The limits of key paths: at most 512 names, the root's counted, each of at
// most 255 characters; a deep key costs the file its path once.
#include "tests/platform/registry/registry_fixture.h"

namespace tf::registry_test {
namespace {

constexpr std::size_t kDeepestPath = 512;

// `levels` names of `width` letters each, joined by backslashes.
std::string DeepSubKey(std::size_t levels, std::size_t width) {
  std::string path;
  for (std::size_t i = 0; i < levels; ++i) {
    if (i > 0) path += '\\';
    path.append(width, static_cast<char>('a' + i % 26));
  }
  return path;
}

TEST_F(RegistryTest, KeyPathsHoldAtMost512NamesWithTheRoot) {
  const std::string deepest = DeepSubKey(kDeepestPath - 1, 1);
  tf::RegKey key = Create(HKEY_LOCAL_MACHINE, deepest.c_str());
  ASSERT_TRUE(key);
  ASSERT_EQ(SetText(key.Get(), "Depth", "512"), ERROR_SUCCESS);
  const std::string written = FileText();

  struct TooDeep {
    HKEY parent;
    std::string sub_key;
  };
  const TooDeep cases[] = {
      {HKEY_LOCAL_MACHINE, deepest + "\\z"},
      {key.Get(), "z"},
      {HKEY_CLASSES_ROOT, DeepSubKey(kDeepestPath, 1)},
      {HKEY_CLASSES_ROOT, DeepSubKey(20000, 1)},
  };
  for (const TooDeep& c : cases) {
    tf::RegKey deeper;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyEx(c.parent, c.sub_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             deeper.Put(), &disposition),
              ERROR_INVALID_PARAMETER)
        << c.sub_key.size();
    EXPECT_FALSE(deeper);
    EXPECT_EQ(disposition, 0u);
    EXPECT_EQ(Open(c.parent, c.sub_key.c_str(), deeper), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(FileText(), written);

  // The file as written is read again (written anew, so not from the cache).
  WriteFileText(written);
  tf::RegKey again;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, deepest.c_str(), again, KEY_READ), ERROR_SUCCESS);
  EXPECT_EQ(QueryText(again.Get(), "Depth"), "512");
}

TEST_F(RegistryTest, ADeepKeyTakesItsPathOnceInTheFile) {
  const std::string deepest = DeepSubKey(kDeepestPath - 1, 100);
  tf::RegKey key = Create(HKEY_LOCAL_MACHINE, deepest.c_str());
  ASSERT_EQ(SetText(key.Get(), "Leaf", "x"), ERROR_SUCCESS);
  tf::RegKey middle = Create(HKEY_LOCAL_MACHINE, DeepSubKey(kDeepestPath / 2, 100).c_str());
  ASSERT_EQ(SetText(middle.Get(), "Middle", "y"), ERROR_SUCCESS);
  // The deepest key's section and the middle key's; the keys between them
  // are named by those sections alone.
  EXPECT_LT(FileText().size(), deepest.size() * 2);

  WriteFileText(FileText());
  tf::RegKey again;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, deepest.c_str(), again, KEY_READ), ERROR_SUCCESS);
  EXPECT_EQ(QueryText(again.Get(), "Leaf"), "x");
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, DeepSubKey(kDeepestPath / 2, 100).c_str(), again, KEY_READ), ERROR_SUCCESS);
  EXPECT_EQ(QueryText(again.Get(), "Middle"), "y");
  char name[128];
  DWORD size = sizeof name;
  ASSERT_EQ(RegEnumKeyEx(again.Get(), 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::string(name, size), std::string(100, static_cast<char>('a' + (kDeepestPath / 2) % 26)));
}

}  // namespace
}  // namespace tf::registry_test
