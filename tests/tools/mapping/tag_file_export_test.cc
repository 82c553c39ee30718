// The export of a tag file as a mapping description: what it hands out, in
// which order, from one state of the file, and what it refuses.
#include "tools/mapping/tag_file_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/raw_sqlite.h"
#include "tests/support/tag_file_builder.h"
#include "tests/tools/mapping/line_sink.h"
#include "tfplatform/dao/dao_error.h"

namespace mapping_test {
namespace {

using test_support::RawSql;

// PLC1 (symbolic, the default resource) with connections, symbols and
// blocks whose trees stand in the Structure table in another order than
// their Block Types, among rows that are no block's; PLC2 with two blocks
// whose trees follow each other in Block Type order.
class TagFileExportTest : public ::testing::Test {
 protected:
  // Each test starts from a freshly built plant.ssd in the fixture's temporary folder.
  void SetUp() override { Build("plant.ssd"); }

  void Build(const std::string& name) {
    path_ = folder_.File(name);
    {
      // The builder is confined to this block, so it is gone before the raw SQL below writes to
      // the same file.
      tag_file_test::TagFileBuilder builder(path_);
      builder.AddResource("PLC1").AddResource("PLC2", "/programs/line2.vext");
    }
    // Sets up the tricky rows. The connections are inserted with PN2 first. One symbol has a NULL
    // block type and NULL limits. Structure rows 3 and 5 each match DB10's block in only one of
    // block type and tag name, so only row 7's tree may appear under DB10. Bounds rows are given
    // for rows 0 and 4, which are no exported member's, and row 2's two dimensions are inserted in
    // reverse order.
    Sql("UPDATE Resource SET [DCOM Address] = 'host1', [Instance Name] = '', [Version] = 'Tessaro Net 1.0',"
        " [Default Resource] = 'True' WHERE [Resource ID] = 'PLC1';"
        "INSERT INTO [Connection PLC1] VALUES ('PN2', 'False'), ('PN1', 'True');"
        "INSERT INTO [Tag List PLC1] ([Symbol Name], [Data Type], [Block Type], [Address], [Source],"
        " [Connection], [Visible], [Access], [EUHi], [EULo]) VALUES"
        " ('Motor', 4, NULL, 'DB1,W0', 2, 'PN1', 2, 3, 100, -5.5),"
        " ('DB10', 25, 'DB10', 'DB10', 1, NULL, 1, 2, NULL, NULL),"
        " ('aux', 1, '', '', 3, '', 2, 1, 1, 0);"
        "INSERT INTO [Block PLC1] VALUES ('DB2', 'Pump', 0), ('DB10', 'Line', 0), ('DB7', 'Orphan', 0);"
        "INSERT INTO [Structure PLC1] ([ID], [Level], [Symbol Name], [Data Type], [Block Type], [Size], [Offset],"
        " [Connection]) VALUES"
        " (0, 1, 'Pump', 64, 'DB2', 64, 0, '---'),"
        " (1, 2, 'Speed', 4, NULL, 16, 0, 'PN1'),"
        " (2, 2, 'Arr', 4, NULL, 16, 16, NULL),"
        " (3, 1, 'Line', 64, 'db10', 99, 0, '---'),"
        " (4, 2, 'Wrong', 4, NULL, 16, 0, NULL),"
        " (5, 1, 'Other', 64, 'DB10', 8, 0, '---'),"
        " (6, 2, 'NotMine', 4, NULL, 16, 0, NULL),"
        " (7, 1, 'Line', 64, 'DB10', 128, 0, '---'),"
        " (8, 2, 'Head', 32, 'UDT1', 32, 0, NULL),"
        " (9, 3, 'A', 1, '', 1, 0, ''),"
        " (10, 3, 'B', 32, 'UDT2', 8, 8, NULL),"
        " (11, 4, 'C', 2, NULL, 8, 0, NULL),"
        " (12, 2, 'Tail', 5, NULL, 16, 32, NULL);"
        "INSERT INTO [Bounds PLC1] VALUES (0, 1, 0, 3), (2, 2, 1, 3), (2, 1, 0, 9), (4, 1, 5, 6), (9, 1, -8, 7);"
        "INSERT INTO [Block PLC2] VALUES ('DB1', 'First', 0), ('DB2', 'Second', 0);"
        "INSERT INTO [Structure PLC2] ([ID], [Level], [Symbol Name], [Data Type], [Block Type], [Size], [Offset])"
        " VALUES (0, 1, 'First', 64, 'DB1', 16, 0), (1, 2, 'X', 4, NULL, 16, 0),"
        " (2, 1, 'Second', 64, 'DB2', 48, 0), (3, 2, 'Y', 4, NULL, 16, 0), (4, 2, 'Z', 4, NULL, 32, 16);"
        "INSERT INTO [Bounds PLC2] VALUES (1, 1, 1, 2), (4, 1, 0, 1), (4, 2, 0, 2);");
  }

  // RawSql returns an empty text on success and the error otherwise. A failing ASSERT only leaves
  // this helper, so the calling test goes on.
  void Sql(const std::string& sql) { ASSERT_EQ(RawSql(path_, sql), ""); }

  // Without a resource name every resource is exported. The result is the lines LineSink recorded.
  std::vector<std::string> Export(const std::optional<std::string>& resource = std::nullopt) {
    LineSink sink;
    mapping::ExportTagFile(path_, resource, sink);
    return sink.lines;
  }

  tag_file_test::TempFolder folder_;
  std::string path_;
};

// Symbols come sorted regardless of case (aux, DB10, Motor) and blocks by block type text (DB10,
// DB2, DB7). PN1 is listed before PN2 although it was inserted after it, and the default is
// starred. DB7 has no tree, so it shows size 0 and {}. Arr's two bounds rows come out by dimension
// as [0..9,1..3]. NULL limits show as 0/0.
const std::vector<std::string> kPlc1 = {
    std::string("resource PLC1 vext='<Symbolic>' dcom='host1' instance='' moniker=null version='Tessaro Net 1.0' ") +
        "default connections=PN1*,PN2",
    "symbol aux type=1 block='' address='' source=3 connection='' visible=2 access=1 eu=1/0",
    "symbol DB10 type=25 block='DB10' address='DB10' source=1 connection=null visible=1 access=2 eu=0/0",
    "symbol Motor type=4 block=null address='DB1,W0' source=2 connection='PN1' visible=2 access=3 eu=100/-5.5",
    std::string("block DB10 tag=Line size=128 {Head 32/0/32 'UDT1' {A 1/0/1 '' @'' [-8..7], B 32/8/8 'UDT2' ") +
        "{C 2/0/8}}, Tail 5/32/16}",
    "block DB2 tag=Pump size=64 {Speed 4/0/16 @'PN1', Arr 4/16/16 [0..9,1..3]}",
    "block DB7 tag=Orphan size=0 {}",
};
// PLC2's untouched columns come out as null, PLC2 is not the default and it has no connections.
// Z's two Bounds rows give [0..1,0..2].
const std::vector<std::string> kPlc2 = {
    "resource PLC2 vext='/programs/line2.vext' dcom=null instance=null moniker=null version=null connections=",
    "block DB1 tag=First size=16 {X 4/0/16 [1..2]}",
    "block DB2 tag=Second size=48 {Y 4/0/16, Z 4/16/32 [0..1,0..2]}",
};

// Concatenates the line lists in the order given.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(TagFileExportTest, HandsOutEveryResourceWithItsSymbolsAndBlockTrees) {
  EXPECT_EQ(Export(), Joined({kPlc1, kPlc2, {"end"}}));
}

TEST_F(TagFileExportTest, NamesEachItemsTableAsItsPlace) {
  LineSink sink;
  mapping::ExportTagFile(path_, "PLC2", sink);
  // The resource's place is the Resource table and each block's place is its Block table. PLC2 has
  // no symbols, so there are exactly three places.
  EXPECT_EQ(sink.places, (std::vector<std::string>{"Resource", "Block PLC2", "Block PLC2"}));
}

TEST_F(TagFileExportTest, OneResourceIsFoundAsTheServerFindsItsName) {
  struct Case {
    std::string asked;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"PLC2", Joined({kPlc2, {"end"}})},
      {"plc1", Joined({kPlc1, {"end"}})},
  };
  // Asking for "plc1" finds PLC1, so the name is matched without regard to case.
  for (const Case& c : cases) EXPECT_EQ(Export(c.asked), c.expected) << c.asked;

  LineSink sink;
  // An unknown name throws kNoSuchResource, and the check below shows that it does so before
  // handing anything to the sink.
  try {
    mapping::ExportTagFile(path_, "PLC9", sink);
    ADD_FAILURE() << "PLC9 exported";
  } catch (const mapping::ExportError& error) {
    EXPECT_EQ(error.GetKind(), mapping::ExportError::Kind::kNoSuchResource);
    EXPECT_EQ(std::string(error.what()), "no resource PLC9 in " + path_);
  }
  EXPECT_TRUE(sink.lines.empty());
}

TEST_F(TagFileExportTest, ReadsOneStateOfTheFileWhileAnotherProcessCommits) {
  // Commits from another connection as soon as the export has begun: a
  // symbol and a block's rows go, others come, a resource goes.
  class CommittingSink : public LineSink {
   public:
    std::function<void()> commit;
    void OnResource(const mapping::ResourceDescription& resource, const mapping::InputPlace& place) override {
      // std::exchange clears commit before calling it, so the other connection commits only once,
      // at the first resource.
      if (commit) std::exchange(commit, nullptr)();
      LineSink::OnResource(resource, place);
    }
  };
  CommittingSink sink;
  sink.commit = [&] {
    // After this commit the file lacks Motor, DB2's block row, DB10's real tree (rows 7 to 12) and
    // PLC2. It gains Zeta, raised bounds and a new PLC2 member.
    Sql("DELETE FROM [Tag List PLC1] WHERE [Symbol Name] = 'Motor';"
        "INSERT INTO [Tag List PLC1] ([Symbol Name], [Data Type]) VALUES ('Zeta', 4);"
        "DELETE FROM [Block PLC1] WHERE [Block Type] = 'DB2';"
        "DELETE FROM [Structure PLC1] WHERE [ID] >= 7;"
        "UPDATE [Bounds PLC2] SET [High Bound] = 9;"
        "INSERT INTO [Structure PLC2] ([ID], [Level], [Symbol Name], [Data Type]) VALUES (5, 2, 'New', 4);"
        "DELETE FROM Resource WHERE [Resource ID] = 'PLC2'");
  };
  mapping::ExportTagFile(path_, std::nullopt, sink);
  // The export still yields the file as it stood when it began, so it reads a single state
  // throughout.
  EXPECT_EQ(sink.lines, Joined({kPlc1, kPlc2, {"end"}}));
  // The commits are there for the next export.
  EXPECT_EQ(Export().size(), 7U);
}

TEST_F(TagFileExportTest, ATextThatIsNoUtf8FailsNamingTheTableAndTheRow) {
  struct Case {
    std::string sql;
    std::string message;
  };
  const Case cases[] = {
      {"UPDATE Resource SET [Moniker] = CAST(X'41FF' AS TEXT) WHERE [Resource ID] = 'PLC2'",
       "the table Resource, row Resource ID = 'PLC2': the Moniker is no UTF-8 text"},
      {"UPDATE [Connection PLC1] SET [Connection] = CAST(X'50C3' AS TEXT) WHERE [Connection] = 'PN2'",
       "the table Connection PLC1, row Connection = 'P\xC3': the Connection is no UTF-8 text"},
      {"UPDATE [Tag List PLC1] SET [Address] = CAST(X'C0AF' AS TEXT) WHERE [Symbol Name] = 'Motor'",
       "the table Tag List PLC1, row Symbol Name = 'Motor': the Address is no UTF-8 text"},
      {"UPDATE [Block PLC2] SET [Symbol Name] = CAST(X'EDA080' AS TEXT) WHERE [Block Type] = 'DB2'",
       "the table Block PLC2, row Block Type = 'DB2': the Symbol Name is no UTF-8 text"},
      {"UPDATE [Structure PLC1] SET [Block Type] = CAST(X'55DF' AS TEXT) WHERE [ID] = 10",
       "the table Structure PLC1, row ID = 10: the Block Type is no UTF-8 text"},
  };
  int made = 0;
  for (const Case& c : cases) {
    // Each case gets its own file, bad1.ssd, bad2.ssd and so on, so one case's bad text cannot
    // reach the next case.
    Build("bad" + std::to_string(++made) + ".ssd");
    Sql(c.sql);
    LineSink sink;
    try {
      mapping::ExportTagFile(path_, std::nullopt, sink);
      ADD_FAILURE() << "exported after " << c.sql;
    } catch (const mapping::ExportError& error) {
      EXPECT_EQ(error.GetKind(), mapping::ExportError::Kind::kBadText);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    // Lines may have been handed out before the bad row was reached, but the export never ends.
    EXPECT_TRUE(sink.lines.empty() || sink.lines.back() != "end") << c.sql;
  }
}

TEST_F(TagFileExportTest, AFileTheEngineCannotReadRaisesItsError) {
  const std::string not_a_database = folder_.File("notes.ssd");
  // A file holding plain text, which the engine does not take for a database.
  std::ofstream(not_a_database) << "This is a text file, not a tag file.\n";
  struct Case {
    std::string path;
    std::function<void()> prepare;
    tf::dao::ErrorNumber number;
  };
  const Case cases[] = {
      {folder_.File("missing.ssd"), [] {}, tf::dao::ErrorNumber::kFileNotFound},
      {not_a_database, [] {}, tf::dao::ErrorNumber::kNotADatabase},
      {path_, [&] { Sql("DROP TABLE [Bounds PLC2]"); }, tf::dao::ErrorNumber::kTableNotFound},
  };
  for (const Case& c : cases) {
    c.prepare();
    LineSink sink;
    try {
      mapping::ExportTagFile(c.path, std::nullopt, sink);
      ADD_FAILURE() << "exported " << c.path;
    } catch (const tf::dao::DaoError& error) {
      // Errors from the engine reach the caller as DaoError with their own number, not as
      // ExportError.
      EXPECT_EQ(error.Number(), c.number) << c.path << ": " << error.what();
    }
    // As in the bad-text cases, an export may stop after some lines but never reaches end.
    EXPECT_TRUE(sink.lines.empty() || sink.lines.back() != "end") << c.path;
  }
}

}  // namespace
}  // namespace mapping_test
