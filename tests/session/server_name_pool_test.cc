#include "session/server_name_pool.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tfs {

namespace {

// Eleven distinct names: a full pool.
std::vector<std::string> ElevenNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 11; ++i) names.push_back("@Server" + std::to_string(i));
  return names;
}

class DebugOutputOn {
 public:
  DebugOutputOn() { setenv("TFSERVER_DEBUG_OUTPUT", "1", 1); }
  ~DebugOutputOn() { unsetenv("TFSERVER_DEBUG_OUTPUT"); }
};

TEST(ServerNamePool, PoolsByExactComparisonInSlotOrder) {
  ServerNamePool pool;
  const ServerNameRef net = pool.Intern("@TessaroNET");
  const ServerNameRef other = pool.Intern("@Other");
  EXPECT_EQ(net, 0);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(pool.Intern("@TessaroNET"), net);
  // Case and length matter: these are new texts.
  EXPECT_EQ(pool.Intern("@TessaroNet"), 2);
  EXPECT_EQ(pool.Intern("@TessaroNET "), 3);
  EXPECT_EQ(pool.Intern(""), 4);
  EXPECT_EQ(pool.Intern(""), 4);
  EXPECT_EQ(pool.Count(), 5u);
  EXPECT_EQ(pool.Text(net), "@TessaroNET");
  EXPECT_EQ(pool.Text(2), "@TessaroNet");
  EXPECT_EQ(pool.Text(4), "");
}

TEST(ServerNamePool, TextsStayWhereTheyAreWhileThePoolLives) {
  ServerNamePool pool;
  // Long enough to live on the heap, so a moved copy would show.
  const std::string first = "@AServerNameLongerThanAnySmallStringBuffer";
  const ServerNameRef ref = pool.Intern(first);
  const char* data = pool.Text(ref).data();
  for (const std::string& name : ElevenNames()) pool.Intern(name);
  pool.Intern("@TwelfthName");
  EXPECT_EQ(pool.Text(ref).data(), data);
  EXPECT_EQ(pool.Text(ref), first);
}

TEST(ServerNamePool, TwelfthNameIsServedByTheDefaultServerWithoutGrowingThePool) {
  DebugOutputOn debug_output;
  ServerNamePool pool;
  const std::vector<std::string> names = ElevenNames();
  for (const std::string& name : names) pool.Intern(name);

  testing::internal::CaptureStderr();
  const ServerNameRef twelfth = pool.Intern("@Twelfth");
  const ServerNameRef thirteenth = pool.Intern("@Thirteenth");
  const std::string output = testing::internal::GetCapturedStderr();

  EXPECT_EQ(twelfth, ServerNamePool::kDefaultServerRef);
  EXPECT_EQ(thirteenth, ServerNamePool::kDefaultServerRef);
  EXPECT_EQ(pool.Text(twelfth), "@TessaroNET");
  EXPECT_EQ(pool.Count(), ServerNamePool::kSlots);
  // Names already pooled are still found in their slots.
  EXPECT_EQ(pool.Intern(names[10]), 10);
  // One line per filling of the pool, naming the first name turned away.
  EXPECT_NE(output.find("'@Twelfth'"), std::string::npos) << output;
  EXPECT_EQ(output.find("@Thirteenth"), std::string::npos) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;

  // The default server's own name, when it finds the pool full, is the same.
  EXPECT_EQ(pool.Text(pool.Intern("@TessaroNET")), "@TessaroNET");
}

TEST(ServerNamePool, ClearEmptiesThePoolAndStartsOver) {
  DebugOutputOn debug_output;
  ServerNamePool pool;
  for (const std::string& name : ElevenNames()) pool.Intern(name);
  testing::internal::CaptureStderr();
  pool.Intern("@Twelfth");
  pool.Clear();
  EXPECT_EQ(pool.Count(), 0u);
  // A reference of the emptied pool stands for nothing.
  EXPECT_EQ(pool.Text(0), "");
  EXPECT_EQ(pool.Intern("@Twelfth"), 0);
  EXPECT_EQ(pool.Text(0), "@Twelfth");
  for (const std::string& name : ElevenNames()) pool.Intern(name);
  EXPECT_EQ(pool.Count(), ServerNamePool::kSlots);
  // After Clear a full pool is reported again.
  pool.Intern("@Another");
  const std::string output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
  EXPECT_NE(output.find("'@Server10'"), std::string::npos) << output;
}

TEST(ServerNamePool, TheModulePoolIsOneInstance) {
  ServerNamePool& pool = ModuleServerNamePool();
  EXPECT_EQ(&pool, &ModuleServerNamePool());
  const ServerNameRef ref = pool.Intern("@ModuleWide");
  EXPECT_EQ(ModuleServerNamePool().Text(ref), "@ModuleWide");
  pool.Clear();
  EXPECT_EQ(ModuleServerNamePool().Count(), 0u);
}

}  // namespace

}  // namespace tfs
