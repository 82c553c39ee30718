// The ID of an appended member after the Structure table changed by a path
// other than the appends: an append that follows others must not take the
// ID the earlier ones would have led to, but the one the table asks for now.
#include <functional>
#include <string>
#include <vector>

#include "tests/engineering/block_fixture.h"
#include "tests/support/automation_arrays.h"
#include "tfserver/batch.h"
#include "tfserver/constants.h"
#include "tfserver/update.h"

namespace tfs::engineering_test {
namespace {

class MemberAppendIdTest : public BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    first_ = AddBlock("DB1", "Tank", 64);
    ASSERT_TRUE(first_);
    first_root_ = InterfaceOf(first_.Get());
    last_ = AddBlock("DB2", "Pump", 64);
    ASSERT_TRUE(last_);
    last_root_ = InterfaceOf(last_.Get());
    ASSERT_TRUE(first_root_ && last_root_);
  }
  void TearDown() override {
    first_root_.Reset();
    last_root_.Reset();
    first_.Reset();
    last_.Reset();
    BlockTest::TearDown();
  }

  static HRESULT Terminal(ITFInterface2* container, const std::string& name) {
    tf::Variant none;
    return container->AddTerminal(Text(name).Get(), 2, 0, 16, TYPE_INT, Text("PN1").Get(), *none.Get());
  }
  // The ID the next append takes by the rule, read as another tool reads
  // the table: above every ID and not below the row count plus one; 1 in
  // an empty table.
  LONG IdByTheRule() const {
    const std::string answer =
        Raw("SELECT CASE WHEN count(*) = 0 THEN 1 ELSE max(count(*) + 1, max(ID) + 1) END FROM [Structure PLC1]");
    return std::stol(answer.substr(0, answer.find(';')));
  }
  LONG IdOf(const std::string& name) const {
    const std::string answer = Raw("SELECT ID FROM [Structure PLC1] WHERE [Symbol Name] = '" + name + "'");
    return answer.empty() ? -1 : std::stol(answer.substr(0, answer.find(';')));
  }

  tf::ComPtr<ITFBlock2> first_;
  tf::ComPtr<ITFBlock2> last_;
  tf::ComPtr<ITFInterface2> first_root_;
  tf::ComPtr<ITFInterface2> last_root_;
};

TEST_F(MemberAppendIdTest, AnAppendAfterTheTableChangedByAnotherPathTakesTheIdTheTableAsksFor) {
  struct Case {
    std::string label;
    // Appends some members, changes the table by another path and answers
    // the ID that an append would take had nothing but the appends written.
    std::function<LONG()> change;
  };
  const std::vector<Case> cases = {
      {"another connection appended rows",
       [&] {
         EXPECT_EQ(Terminal(last_root_.Get(), "a"), S_OK);
         const LONG next = IdOf("a") + 1;
         RawMembers(next, next + 2);
         return next;
       }},
      {"another connection deleted the last rows",
       [&] {
         EXPECT_EQ(Terminal(last_root_.Get(), "a"), S_OK);
         EXPECT_EQ(Terminal(last_root_.Get(), "b"), S_OK);
         const LONG next = IdOf("b") + 1;
         EXPECT_EQ(Raw("DELETE FROM [Structure PLC1] WHERE [Symbol Name] IN ('a', 'b')"), "");
         return next;
       }},
      {"a member was inserted into the first block's tree",
       [&] {
         EXPECT_EQ(Terminal(last_root_.Get(), "a"), S_OK);
         const LONG next = IdOf("a") + 1;
         tf::Variant errors;
         EXPECT_EQ(last_root_->InsertSymbol(Text("PLC1\\Tank\\i").Get(), *test_support::LongArray({ATTRIBUTE_OFFSET}),
                                            *test_support::VariantArray({tf::Variant(LONG{0})}), errors.Put()),
                   S_OK);
         return next;
       }},
      {"a batch was abandoned after its appends",
       [&] {
         tf::ComPtr<ITFBatch> batch;
         EXPECT_EQ(server_->QueryInterface(IID_ITFBatch, batch.PutVoid()), S_OK);
         const LONG before = IdByTheRule();
         EXPECT_EQ(batch->Begin(), S_OK);
         EXPECT_EQ(Terminal(last_root_.Get(), "a"), S_OK);
         EXPECT_EQ(Terminal(last_root_.Get(), "b"), S_OK);
         EXPECT_EQ(batch->Abandon(), S_OK);
         return before + 2;
       }},
      {"the last block was deleted with its members",
       [&] {
         EXPECT_EQ(Terminal(last_root_.Get(), "a"), S_OK);
         EXPECT_EQ(Terminal(last_root_.Get(), "b"), S_OK);
         const LONG next = IdOf("b") + 1;
         EXPECT_EQ(last_->Delete(), S_OK);
         return next;
       }},
      {"the relicts were swept through the same server object",
       [&] {
         EXPECT_EQ(Terminal(first_root_.Get(), "a"), S_OK);
         const LONG next = IdOf("a") + 1;
         tf::ComPtr<IUpdate2> update;
         EXPECT_EQ(server_->QueryInterface(IID_IUpdate2, update.PutVoid()), S_OK);
         EXPECT_EQ(update->ClearUpdateFlags(), S_OK);
         EXPECT_EQ(update->DeleteRelicts(Text("PLC1").Get()), S_OK);
         return next;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case starts from the blocks alone, the last one's tree last; the
    // two last cases take the last block away and then every row.
    ASSERT_EQ(Raw("DELETE FROM [Structure PLC1] WHERE Level > 1"), "");
    const LONG stale = c.change();
    const LONG expected = IdByTheRule();
    ASSERT_NE(expected, stale) << "the change must leave the table asking for another ID";
    EXPECT_EQ(Terminal(first_root_.Get(), "late"), S_OK) << LastFailure();
    EXPECT_EQ(IdOf("late"), expected);
    ASSERT_EQ(Raw("DELETE FROM [Structure PLC1] WHERE [Symbol Name] = 'late'"), "");
  }
}

}  // namespace
}  // namespace tfs::engineering_test
