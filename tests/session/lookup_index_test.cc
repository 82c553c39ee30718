/*
 * Tests the lookup index and the choice of server for a runtime name. Rows of element name,
 * runtime name and server name are appended, and Finish makes them findable. Element names are
 * stored upper-cased and ordered by unsigned bytes, and Find takes an already upper-cased key and
 * matches it exactly. Of rows whose names collide, the first appended wins, even across separate
 * Finish rounds. Server names are interned in a shared ServerNamePool, and matches are views into
 * storage that stays put while the index grows or is moved.
 */
#include "session/lookup_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tfplatform/com/status.h"

namespace tfs {

namespace {

using namespace std::string_view_literals;

// Rows default to the default server name, so most cases give only two texts.
struct Row {
  std::string element;
  std::string runtime;
  std::string server = "@TessaroNET";
};

// Stops the test at the first Append that does not return S_OK. Rows are only found after the
// Finish.
void Build(LookupIndex& index, const std::vector<Row>& rows) {
  for (const Row& row : rows) ASSERT_EQ(index.Append(row.element, row.runtime, row.server), S_OK) << row.element;
  index.Finish();
}

// Copies the runtime view into a string so cases can compare against optional strings, giving
// nullopt when there is no entry.
std::optional<std::string> RuntimeOf(const LookupIndex& index, std::string_view key) {
  const std::optional<LookupMatch> match = index.Find(key);
  if (!match) return std::nullopt;
  return std::string(match->runtime_name);
}

// A unique name of exactly `length` bytes (length >= 12).
std::string PaddedName(int number, std::size_t length) {
  // "PLC1\N" plus seven digits is 13 bytes; resize pads the name with 'X' up to the requested
  // length.
  std::string name = "PLC1\\N" + std::to_string(1000000 + number);
  name.resize(length, 'X');
  return name;
}

// One leading "_" is dropped, then the first row in table order whose prefix begins the rest gives
// the server; otherwise the default server is used. For example, "_DB1,W0" becomes "DB1,W0", which
// starts with row 1's "DB1,", giving "@Db1".
TEST(SelectServerName, PicksTheFirstDistributionRowWhosePrefixStartsTheRuntimeName) {
  const std::vector<std::string> prefixes{"Vext:", "DB1,", "DB", "_Q"};
  const std::vector<std::string> servers{"@Vext", "@Db1", "@Db", "@Underscore"};
  const struct {
    std::string_view runtime_name;
    std::string_view server;
  } cases[] = {
      {"_Vext:Motor", "@Vext"},        // the leading "_" is not compared
      {"Vext:Motor", "@Vext"},         // no "_": compared as it is
      {"_vext:Motor", "@TessaroNET"},  // bytes compare case-sensitively
      {"_DB1,W0", "@Db1"},             // "DB1," and "DB" match: the earlier row
      {"_DB2,W0", "@Db"},
      {"__Qx", "@Underscore"},  // only one "_" goes
      {"_Qx", "@TessaroNET"},
      {"_Vext", "@TessaroNET"},  // shorter than the prefix
      {"_M0.0{accessrights:=R}", "@TessaroNET"},
      {"", "@TessaroNET"},
      {"_", "@TessaroNET"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SelectServerName(c.runtime_name, prefixes, servers), c.server) << c.runtime_name;
}

// Table order decides, not match length: "DB" at row 0 beats the longer "DB1,".
TEST(SelectServerName, EarlierRowWinsOverALongerMatch) {
  const std::vector<std::string> prefixes{"DB", "DB1,"};
  const std::vector<std::string> servers{"@Short", "@Long"};
  EXPECT_EQ(SelectServerName("_DB1,W0", prefixes, servers), "@Short");
}

TEST(SelectServerName, EmptyOrUnevenDistributionTables) {
  EXPECT_EQ(SelectServerName("_Vext:A", {}, {}), "@TessaroNET");
  // A prefix without a server is no row.
  const std::vector<std::string> prefixes{"Vext:", "DB"};
  const std::vector<std::string> servers{"@Vext"};
  // Only min(prefixes, servers) rows count, here one, so "DB" is never compared and the name falls
  // to the default.
  EXPECT_EQ(SelectServerName("_DB1,W0", prefixes, servers), "@TessaroNET");
  // An empty prefix starts every runtime name.
  const std::vector<std::string> empty_prefix{""};
  const std::vector<std::string> any_server{"@Any"};
  // An empty prefix makes a catch-all row.
  EXPECT_EQ(SelectServerName("_DB1,W0", empty_prefix, any_server), "@Any");
}

// Names collide once upper-cased. Both "plc1\MOTOR" and "PLC1\MOTOR" equal the stored "PLC1\MOTOR"
// and are dropped, leaving two entries.
TEST(LookupIndex, OfRowsWithTheSameElementNameTheFirstWins) {
  ServerNamePool pool;
  LookupIndex index(pool);
  Build(index, {
                   {"PLC1\\Motor", "_M1", "@First"},
                   {"plc1\\MOTOR", "_M2", "@Second"},  // the same name once upper-cased
                   {"PLC1\\Pump", "_P"},
                   {"PLC1\\MOTOR", "_M3"},
               });
  EXPECT_EQ(index.size(), 2u);
  const std::optional<LookupMatch> motor = index.Find("PLC1\\MOTOR");
  ASSERT_TRUE(motor);
  EXPECT_EQ(motor->runtime_name, "_M1");
  EXPECT_EQ(motor->server_name, "@First");
  EXPECT_EQ(RuntimeOf(index, "PLC1\\PUMP"), "_P");
}

// Upper-casing reaches non-ASCII letters too (ä to Ä, ω to Ω, έ to Έ), and the UTF-8 bytes are
// then compared as unsigned.
TEST(LookupIndex, OrdersUpperCasedNamesByUnsignedBytes) {
  ServerNamePool pool;
  LookupIndex index(pool);
  Build(index, {
                   {"plc1\\zeta", "_1"},
                   {"PLC1\\ölfass", "_2"},
                   {"plc1\\äpfel", "_3"},
                   {"PLC1\\a_b", "_4"},
                   {"plc1\\~tilde", "_5"},
                   {"plc1\\ωμέγα", "_6"},
                   {"PLC1\\AB", "_7"},
                   {"PLC1\\a", "_8"},
               });
  // "_" (0x5F) sorts after "B", "~" (0x7E) after the letters, and every
  // byte of a multibyte character (0x80 and up) after ASCII.
  const std::vector<std::string_view> expected{
      "PLC1\\A", "PLC1\\AB", "PLC1\\A_B", "PLC1\\ZETA", "PLC1\\~TILDE", "PLC1\\ÄPFEL", "PLC1\\ÖLFASS", "PLC1\\ΩΜΈΓΑ",
  };
  ASSERT_EQ(index.size(), expected.size());
  // At(i) gives the entries in their sorted order.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(index.At(i).element_name, expected[i]) << i;
  EXPECT_EQ(RuntimeOf(index, "PLC1\\ÄPFEL"), "_3");
  EXPECT_EQ(RuntimeOf(index, "PLC1\\ΩΜΈΓΑ"), "_6");
  // Keys are looked up as given: the caller upper-cases them.
  EXPECT_EQ(RuntimeOf(index, "plc1\\äpfel"), std::nullopt);
  EXPECT_EQ(RuntimeOf(index, "PLC1\\äPFEL"), std::nullopt);
}

// Only whole keys match. Shorter and longer neighbours, an empty key, and keys sorting before or
// after every entry all miss.
TEST(LookupIndex, FindsOnlyExactKeys) {
  ServerNamePool pool;
  LookupIndex index(pool);
  Build(index, {{"PLC1\\DB1", "_DB1"}, {"PLC1\\DB1\\X", "_DB1,X0"}, {"PLC1\\DB10", "_DB10"}});
  const struct {
    std::string_view key;
    std::optional<std::string> runtime;
  } cases[] = {
      {"PLC1\\DB1", "_DB1"},
      {"PLC1\\DB1\\X", "_DB1,X0"},
      {"PLC1\\DB10", "_DB10"},
      {"PLC1\\DB", std::nullopt},
      {"PLC1\\DB1\\", std::nullopt},
      {"PLC1\\DB100", std::nullopt},
      {"PLC1\\DB1\\X\\Y", std::nullopt},
      {"", std::nullopt},
      {"A", std::nullopt},
      {"ZZZ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(RuntimeOf(index, c.key), c.runtime) << c.key;
}

TEST(LookupIndex, TextsEndAtTheirFirstZeroByte) {
  ServerNamePool pool;
  LookupIndex index(pool);
  ASSERT_EQ(index.Append("plc1\\a\0junk"sv, "_R\0tail"sv, "@TessaroNET"), S_OK);
  index.Finish();
  EXPECT_EQ(index.At(0).element_name, "PLC1\\A");
  EXPECT_EQ(index.At(0).runtime_name, "_R");
  EXPECT_EQ(RuntimeOf(index, "PLC1\\A"), "_R");
  // The key is also cut at its first zero byte, so this finds the entry, while a key that starts
  // with zero is empty and misses.
  EXPECT_EQ(RuntimeOf(index, "PLC1\\A\0other"sv), "_R");
  EXPECT_EQ(RuntimeOf(index, "\0PLC1\\A"sv), std::nullopt);
}

TEST(LookupIndex, TextsAcrossChunkBoundariesStayWhole) {
  ServerNamePool pool;
  LookupIndex index(pool);
  std::vector<Row> rows;
  // 999 element records of 1,001 bytes (name, zero, server reference) fill
  // 999,999 bytes of the first 1,000,000; the next one starts a new chunk.
  for (int i = 0; i < 1200; ++i) rows.push_back({PaddedName(i, 999), std::string("_").append(PaddedName(i, 999))});
  // Lengths that do not divide the chunk, so that texts end near and across
  // many boundaries, and texts longer than a chunk.
  for (int i = 1200; i < 4000; ++i) {
    // Multiplying by 7919 modulo 3001 scatters lengths over 12 to 3012 bytes, so texts end at many
    // different offsets within chunks.
    const std::size_t length = 12 + (static_cast<std::size_t>(i) * 7919) % 3001;
    rows.push_back({PaddedName(i, length), std::string("_").append(PaddedName(i, length + 13))});
  }
  // An element name of 2,000,001 bytes, larger than a chunk.
  rows.push_back({PaddedName(4000, 2'000'001), "_big"});
  rows.push_back({PaddedName(4001, 20), std::string(1'500'000, 'R')});
  // A short row after the oversized texts checks that storage carries on normally after them.
  rows.push_back({PaddedName(4002, 20), "_after"});
  Build(index, rows);

  // No two generated names collide, so every row becomes an entry.
  ASSERT_EQ(index.size(), rows.size());
  for (const Row& row : rows) {
    const std::optional<LookupMatch> match = index.Find(row.element);
    ASSERT_TRUE(match) << row.element.size();
    EXPECT_EQ(match->runtime_name, row.runtime) << row.element.size();
    EXPECT_EQ(match->server_name, "@TessaroNET");
  }
  // Held storage is at least the bytes of all texts.
  EXPECT_GE(index.HeldBytes(), index.TextBytes());
}

TEST(LookupIndex, TextsNeverMoveWhileTheIndexGrowsOrIsMoved) {
  ServerNamePool pool;
  LookupIndex index(pool);
  Build(index, {{"PLC1\\MOTOR", "_M1"}});
  const std::optional<LookupMatch> before = index.Find("PLC1\\MOTOR");
  ASSERT_TRUE(before);
  std::vector<Row> more;
  for (int i = 0; i < 3000; ++i) more.push_back({PaddedName(i, 1000), std::string("_").append(std::to_string(i))});
  Build(index, more);

  LookupIndex moved(std::move(index));
  const std::optional<LookupMatch> after = moved.Find("PLC1\\MOTOR");
  ASSERT_TRUE(after);
  // The same address before growth and after the move shows that the views stay valid: chunks are
  // kept, not copied.
  EXPECT_EQ(after->runtime_name.data(), before->runtime_name.data());
  EXPECT_EQ(before->runtime_name, "_M1");
  EXPECT_EQ(moved.size(), 3001u);

  // What is left behind is an empty index that can be built again.
  EXPECT_TRUE(index.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  // The moved-from index holds no storage. Below it is rebuilt, and it shares nothing with the
  // moved-to index.
  EXPECT_EQ(index.HeldBytes(), 0u);
  EXPECT_EQ(index.Find("PLC1\\MOTOR"), std::nullopt);
  Build(index, {{"PLC1\\PUMP", "_P"}});
  EXPECT_EQ(RuntimeOf(index, "PLC1\\PUMP"), "_P");
  EXPECT_EQ(RuntimeOf(moved, "PLC1\\PUMP"), std::nullopt);
}

// Append only stages a row; Find sees it only after Finish.
TEST(LookupIndex, RowsAreFoundAfterFinishAndEarlierRowsStillWin) {
  ServerNamePool pool;
  LookupIndex index(pool);
  ASSERT_EQ(index.Append("A", "_1", "@S"), S_OK);
  EXPECT_EQ(RuntimeOf(index, "A"), std::nullopt);
  index.Finish();
  EXPECT_EQ(RuntimeOf(index, "A"), "_1");

  // "a" upper-cased equals the finished "A", so this row loses and "A" keeps "_1".
  ASSERT_EQ(index.Append("a", "_2", "@S"), S_OK);
  ASSERT_EQ(index.Append("B", "_3", "@S"), S_OK);
  EXPECT_EQ(RuntimeOf(index, "B"), std::nullopt);
  // size counts only finished entries.
  EXPECT_EQ(index.size(), 1u);
  index.Finish();
  EXPECT_EQ(RuntimeOf(index, "A"), "_1");
  EXPECT_EQ(RuntimeOf(index, "B"), "_3");
  EXPECT_EQ(index.size(), 2u);
}

TEST(LookupIndex, EntriesShareThePooledServerNames) {
  ServerNamePool pool;
  LookupIndex index(pool);
  Build(index, {{"A", "_1", "@TessaroNET"}, {"B", "_Vext:2", "@Vext"}, {"C", "_3", "@TessaroNET"}});
  EXPECT_EQ(pool.Count(), 2u);
  const std::optional<LookupMatch> a = index.Find("A");
  const std::optional<LookupMatch> b = index.Find("B");
  const std::optional<LookupMatch> c = index.Find("C");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(b->server_name, "@Vext");
  EXPECT_EQ(a->server_name, "@TessaroNET");
  // Both rows for the same server point at one pooled text, slot 0, the first one interned.
  EXPECT_EQ(a->server_name.data(), c->server_name.data());
  EXPECT_EQ(a->server_name.data(), pool.Text(0).data());
}

// Twelve distinct servers: the first eleven fill the pool's kSlots slots.
TEST(LookupIndex, AnEntryWhoseServerFindsThePoolFullKeepsItsRuntimeName) {
  ServerNamePool pool;
  LookupIndex index(pool);
  std::vector<Row> rows;
  for (int i = 0; i < 12; ++i)
    rows.push_back({"PLC1\\S" + std::to_string(i + 10), "_S" + std::to_string(i), "@Server" + std::to_string(i)});
  Build(index, rows);
  EXPECT_EQ(pool.Count(), ServerNamePool::kSlots);
  ASSERT_EQ(index.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    const std::optional<LookupMatch> match = index.Find("PLC1\\S" + std::to_string(i + 10));
    ASSERT_TRUE(match) << i;
    EXPECT_EQ(match->runtime_name, "_S" + std::to_string(i));
    // The twelfth row falls back to the default server name but keeps its own runtime name.
    EXPECT_EQ(match->server_name, i < 11 ? "@Server" + std::to_string(i) : "@TessaroNET");
  }
}

// Clear drops the entries and frees the storage down to zero bytes.
TEST(LookupIndex, ClearFreesContentAndStorage) {
  ServerNamePool pool;
  LookupIndex index(pool);
  Build(index, {{"A", "_old"}, {"B", "_b"}});
  ASSERT_GT(index.HeldBytes(), 0u);
  index.Clear();
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.HeldBytes(), 0u);
  EXPECT_EQ(index.TextBytes(), 0u);
  EXPECT_EQ(RuntimeOf(index, "A"), std::nullopt);
  // Built anew, the earlier rows do not compete with the new ones.
  Build(index, {{"A", "_new"}});
  // The cleared "A" does not shadow the new one, and "B" is gone.
  EXPECT_EQ(RuntimeOf(index, "A"), "_new");
  EXPECT_EQ(RuntimeOf(index, "B"), std::nullopt);
}

// An index constructed without a pool argument; Finish with no rows is allowed.
TEST(LookupIndex, EmptyIndexFindsNothingAndHoldsNothing) {
  LookupIndex index;
  index.Finish();
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.Find(""), std::nullopt);
  EXPECT_EQ(index.Find("PLC1\\A"), std::nullopt);
  EXPECT_EQ(index.HeldBytes(), 0u);
}

TEST(LookupIndex, FindAllAnswersEachKeyInOrder) {
  ServerNamePool pool;
  LookupIndex index(pool);
  Build(index, {{"PLC1\\A", "_A"}, {"PLC1\\B", "_B"}});
  const std::vector<std::string_view> keys{"PLC1\\B", "PLC1\\C", "PLC1\\A"};
  std::vector<std::optional<LookupMatch>> results(keys.size());
  // results must have one slot per key. Slot i answers keys[i], and the return value counts the
  // keys found.
  EXPECT_EQ(index.FindAll(keys, results), 2u);
  ASSERT_TRUE(results[0] && results[2]);
  EXPECT_EQ(results[0]->runtime_name, "_B");
  EXPECT_FALSE(results[1]);
  EXPECT_EQ(results[2]->runtime_name, "_A");
}

}  // namespace

}  // namespace tfs
