// Writers in several processes and threads at once lose nothing; a change by
// another process is seen at once.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <vector>

#include "tests/platform/registry/registry_fixture.h"

namespace tf::registry_test {
namespace {

// Runs `work` in a child process; the child's exit status is 0 when it
// returned true.
pid_t RunChild(const std::function<bool()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work() ? 0 : 1);
  return pid;
}

bool ChildSucceeded(pid_t pid) {
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> ValueNames(HKEY key) {
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    char name[64];
    DWORD size = sizeof name;
    if (RegEnumValue(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return names;
    names.emplace_back(name, size);
  }
}

TEST_F(RegistryTest, WritersInTwoProcessesLoseNothing) {
  constexpr int kValues = 150;
  Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared");
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (const char* prefix : {"A", "B"}) {
    children.push_back(RunChild([&, prefix] {
      char go;
      if (::read(start[0], &go, 1) != 1) return false;
      // Each writer opens its own handle and also makes keys of its own.
      tf::RegKey key;
      if (Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", key) != ERROR_SUCCESS) return false;
      for (int i = 0; i < kValues; ++i) {
        const std::string name = std::string(prefix) + std::to_string(1000 + i);
        if (SetText(key.Get(), name.c_str(), name) != ERROR_SUCCESS) return false;
        if (i % 10 == 0) {
          tf::RegKey sub;
          if (RegCreateKeyEx(key.Get(), name.c_str(), 0, nullptr, 0, KEY_READ, nullptr, sub.Put(), nullptr) !=
              ERROR_SUCCESS)
            return false;
        }
      }
      return true;
    }));
  }
  // Both start together.
  ASSERT_EQ(::write(start[1], "gg", 2), 2);
  ::close(start[0]);
  ::close(start[1]);
  for (const pid_t child : children) EXPECT_TRUE(ChildSucceeded(child));

  tf::RegKey key;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", key, KEY_READ), ERROR_SUCCESS);
  std::vector<std::string> expected;
  for (const char* prefix : {"A", "B"})
    for (int i = 0; i < kValues; ++i) expected.push_back(std::string(prefix) + std::to_string(1000 + i));
  EXPECT_EQ(ValueNames(key.Get()), expected);
  for (const std::string& name : expected) ASSERT_EQ(QueryText(key.Get(), name.c_str()), name);
  char name[64];
  DWORD size = sizeof name;
  EXPECT_EQ(RegEnumKeyEx(key.Get(), 2 * kValues / 10 - 1, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  size = sizeof name;
  EXPECT_EQ(RegEnumKeyEx(key.Get(), 2 * kValues / 10, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, ThreadsShareOneHandle) {
  constexpr int kThreads = 4;
  constexpr int kValues = 40;
  tf::RegKey key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Threads");
  ASSERT_EQ(SetText(key.Get(), "Fixed", "stays"), ERROR_SUCCESS);
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads * 2, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kValues; ++i) {
        const std::string name = std::string("T").append(std::to_string(t)) + "_" + std::to_string(100 + i);
        if (SetText(key.Get(), name.c_str(), name) != ERROR_SUCCESS) ++failures[t];
      }
    });
    threads.emplace_back([&, t] {
      for (int i = 0; i < kValues; ++i)
        if (QueryText(key.Get(), "Fixed") != "stays") ++failures[kThreads + t];
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads * 2, 0));
  EXPECT_EQ(ValueNames(key.Get()).size(), static_cast<std::size_t>(kThreads * kValues + 1));
}

TEST_F(RegistryTest, ChangesByAnotherProcessAreSeenAtOnce) {
  tf::RegKey key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Seen");
  ASSERT_EQ(SetText(key.Get(), "State", "0"), ERROR_SUCCESS);
  // Values of one size written in quick succession: neither the file's size
  // nor (on a coarse clock) its time tells the versions apart.
  std::string current = "0";
  for (int round = 1; round <= 30; ++round) {
    const std::string next = std::to_string(round % 10);
    ASSERT_EQ(QueryText(key.Get(), "State"), current);  // now held in this process's cache
    ASSERT_TRUE(ChildSucceeded(RunChild([&] { return SetText(key.Get(), "State", next) == ERROR_SUCCESS; })));
    ASSERT_EQ(QueryText(key.Get(), "State"), next);
    current = next;
  }

  // A key deleted by another process: the handle reports it.
  ASSERT_TRUE(ChildSucceeded(RunChild([] { return RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Seen") == 0; })));
  EXPECT_EQ(QueryText(key.Get(), "State"), "<error 1018>");
}

}  // namespace
}  // namespace tf::registry_test
