// DeleteRelicts: the mapped symbols a mapping run did not stamp go, in one
// statement; the rest stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engineering/symbol_table_fixture.h"

namespace tfs::engineering_test {
namespace {

// One millisecond as a fraction of a day, since kSecond is one second in DATE units (1/86400 of a
// day).
constexpr double kMillisecond = kSecond / 1000.0;

// One row for AddAll: its name, its Source and its Time Stamp.
struct Stamped {
  std::string name;
  LONG source;
  DATE stamp;
};

// All fields keep the TypedSymbol defaults except the time stamp. That includes source 1, which
// these tests treat as a row the sweep may remove.
TypedSymbol StampedAt(DATE stamp) {
  TypedSymbol symbol;
  symbol.time_stamp = stamp;
  return symbol;
}

class RelictsTest : public SymbolTableTest {
 protected:
  // Each row goes through the typed AddSymbol with the default address, type and texts. The name
  // is streamed into the failure message. An ASSERT here only leaves this helper, and the calling
  // test goes on.
  void AddAll(const std::vector<Stamped>& rows) {
    for (const Stamped& row : rows) {
      TypedSymbol symbol;
      symbol.source = row.source;
      symbol.time_stamp = row.stamp;
      ASSERT_EQ(AddTyped(row.name, symbol), S_OK) << row.name;
    }
  }
};

// With the run stamp at 12:00:00, each mapped stamp is rounded to its nearest second. 250 ms after
// and 400 ms before both round to 12:00:00, so those rows stay. 600 ms after rounds to 12:00:01,
// so that row goes. A relative error of 1e-16 still rounds to noon. Rows with another Source stay
// whatever their stamp.
TEST_F(RelictsTest, MappedSymbolsStampedInAnotherSecondGoAndEverythingElseStays) {
  AddAll({
      {"Mapped", SOURCE_MAPPED, kNoon},
      {"MappedWithMilliseconds", SOURCE_MAPPED, kNoon + 250 * kMillisecond},
      {"MappedJustBefore", SOURCE_MAPPED, kNoon - 400 * kMillisecond},
      {"MappedOffByFloatingPoint", SOURCE_MAPPED, kNoon * (1 - 1e-16)},
      {"MappedSecondBefore", SOURCE_MAPPED, kNoon - kSecond},
      {"MappedSecondAfter", SOURCE_MAPPED, kNoon + kSecond},
      {"MappedNextHalfSecond", SOURCE_MAPPED, kNoon + 600 * kMillisecond},
      {"MappedDayBefore", SOURCE_MAPPED, kNoon - 1},
      {"EditedOld", SOURCE_EDITED, kNoon - 100},
      {"InsertedOld", SOURCE_INSERTED, 1.0},
      {"NoSource", 0, 2.0},
  });
  // Inserted with only a name and Source, so its Time Stamp column gets no value; the expected
  // names show that such a row survives.
  Raw("INSERT INTO [Tag List PLC1] ([Symbol Name], Source) VALUES ('MappedUnstamped', 1)");
  ASSERT_EQ(symbols_->DeleteRelicts(kNoon), S_OK);
  // Names() sorts with binary collation, so upper-case initials sort before lower-case ones.
  EXPECT_EQ(Names(),
            "EditedOld;InsertedOld;Mapped;MappedJustBefore;MappedOffByFloatingPoint;MappedUnstamped;"
            "MappedWithMilliseconds;NoSource;");
}

// The run stamp's own second is found by rounding too. 12:00:00.3 names 12:00:00, so only Next
// (12:00:01) goes. Then 12:00:00.7 names 12:00:01, so Whole and Same go and the re-added Next
// stays.
TEST_F(RelictsTest, TheSecondOfAnInstantWithMillisecondsIsTheOneItsTextNames) {
  AddAll({
      {"Whole", SOURCE_MAPPED, kNoon},
      {"Same", SOURCE_MAPPED, kNoon + 300 * kMillisecond},
      {"Next", SOURCE_MAPPED, kNoon + kSecond},
  });
  // The ITFSymbolTable3 face gives the same sweep as ITFSymbolTable2.
  ASSERT_EQ(symbols3_->DeleteRelicts(kNoon + 300 * kMillisecond), S_OK);
  EXPECT_EQ(Names(), "Same;Whole;");
  // 700 ms rounds up to the next second.
  ASSERT_EQ(AddTyped("Next", StampedAt(kNoon + kSecond)), S_OK);
  ASSERT_EQ(symbols3_->DeleteRelicts(kNoon + 700 * kMillisecond), S_OK);
  EXPECT_EQ(Names(), "Next;");
}

// Before 30 December 1899 a date counts its time of day forward from its
// midnight: -1.25 is 29 December 1899, 06:00.
TEST_F(RelictsTest, InstantsBeforeTheEpochKeepTheirOwnSecond) {
  // At -1.25, subtracting moves later in the day. So -1.25 - 200 ms is 06:00:00.2, the same
  // second, and that row stays. -1.25 - kSecond is 06:00:01 and -1.25 + kSecond is 05:59:59; both
  // go. -2.25 is 06:00 one day earlier and goes.
  AddAll({
      {"SixOClock", SOURCE_MAPPED, -1.25},
      {"SixOClockAndABit", SOURCE_MAPPED, -1.25 - 200 * kMillisecond},
      {"SecondLater", SOURCE_MAPPED, -1.25 - kSecond},
      {"SecondEarlier", SOURCE_MAPPED, -1.25 + kSecond},
      {"OtherDaySameTime", SOURCE_MAPPED, -2.25},
  });
  ASSERT_EQ(symbols_->DeleteRelicts(-1.25), S_OK);
  EXPECT_EQ(Names(), "SixOClock;SixOClockAndABit;");

  // The second of midnight starts in the day before: 29 December 1899,
  // 23:59:59.8 is the date -1.99999... and the same second as 0.0.
  AddAll({
      {"Midnight", SOURCE_MAPPED, 0.0},
      {"JustBeforeMidnight", SOURCE_MAPPED, -1 - (1 - 200 * kMillisecond)},
      {"JustAfterMidnight", SOURCE_MAPPED, 200 * kMillisecond},
      {"StartOfTheDayBefore", SOURCE_MAPPED, -1.0},
  });
  // The row at -1.0 is the start of 29 December, a whole day away from 0.0, so it goes. The rows
  // 200 ms on either side of midnight round to the second of 0.0 and stay.
  ASSERT_EQ(symbols_->DeleteRelicts(0.0), S_OK);
  EXPECT_EQ(Names(), "JustAfterMidnight;JustBeforeMidnight;Midnight;");
}

// The sweep runs on a second resource whose Tag List name holds an apostrophe. It touches only
// that resource's table: PLC1's stale "Here" stays, "Old" one day before the run stamp goes, and
// "New" stays.
TEST_F(RelictsTest, WorksOnAResourceWhoseNameHoldsAnApostrophe) {
  tf::ComPtr<ITFResource2> plant = Added("O'Brien's");
  ASSERT_TRUE(plant);
  tf::ComPtr<ITFSymbolTable2> symbols;
  ASSERT_EQ(plant->get_SymbolTable(symbols.Put()), S_OK);
  AddAll({{"Here", SOURCE_MAPPED, kNoon - 1}});
  ASSERT_EQ(AddTyped("Old", StampedAt(kNoon - 1), symbols.Get()), S_OK);
  ASSERT_EQ(AddTyped("New", StampedAt(kNoon), symbols.Get()), S_OK);
  ASSERT_EQ(symbols->DeleteRelicts(kNoon), S_OK);
  // Square brackets quote the table name, so the apostrophe in it needs no escaping.
  EXPECT_EQ(Raw("SELECT [Symbol Name] FROM [Tag List O'Brien's]"), "New;");
  EXPECT_EQ(Names(), "Here;");
  // Nothing to delete is no failure.
  ASSERT_EQ(symbols->DeleteRelicts(kNoon), S_OK);
}

}  // namespace
}  // namespace tfs::engineering_test
