// The record of a server object's last failed call.
#include "session/failure_record.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "tfplatform/dao/dao_error.h"
#include "tfserver/status_codes.h"

namespace tfs {
namespace {

// Finish returns the status it is given. A success records nothing, and a failure with a noted
// cause records "<operation> failed (0x<eight hex digits>): <cause>".
TEST(FailureRecordTest, AFailureKeepsTheNotedCauseAndASuccessLeavesIt) {
  FailureRecord record;
  EXPECT_FALSE(record.HasFailure());
  EXPECT_EQ(record.Finish("Open", S_OK), S_OK);
  EXPECT_FALSE(record.HasFailure());

  // The message of the DaoError becomes the text after the colon.
  record.NoteCause(tf::dao::DaoError(tf::dao::ErrorNumber::kNotADatabase, "file is not a database ('/a.ssd')"));
  EXPECT_EQ(record.Finish("Open", E_DATABASEERROR), E_DATABASEERROR);
  ASSERT_TRUE(record.HasFailure());
  const std::string text = "Open failed (0xC0040212): file is not a database ('/a.ssd')";
  EXPECT_EQ(record.Text(), text);

  // S_FALSE passed to Finish counts as a success, so the Open failure stays the recorded text.
  EXPECT_EQ(record.Finish("LookupVar", S_FALSE), S_FALSE);
  EXPECT_EQ(record.Text(), text);
}

TEST(FailureRecordTest, ACauseNotedInACallThatSucceedsIsNotCarriedIntoTheNextFailure) {
  FailureRecord record;
  // An open that drops a failed step and goes on.
  record.NoteCause("the Lookup Table cannot be created");
  // Finishing with a success drops the pending note. The next failure has no note of its own, so
  // it falls back to the description of its status code.
  EXPECT_EQ(record.Finish("Open", S_OK), S_OK);
  EXPECT_FALSE(record.HasFailure());
  EXPECT_EQ(record.Finish("AddNewBlock", E_NOTIMPL), E_NOTIMPL);
  EXPECT_EQ(record.Text(), "AddNewBlock failed (0x80004001): the operation is not provided");
}

// Only the last NoteCause before Finish counts. Each line feed, carriage return and tab becomes
// one space, so "\r\t" turns into two spaces.
TEST(FailureRecordTest, TheLastNoteOfACallIsItsCauseAndTheTextStaysOneLine) {
  FailureRecord record;
  record.NoteCause("first");
  record.NoteCause(std::runtime_error("line one\nline two\r\tend"));
  record.Finish("Create", E_FAIL);
  EXPECT_EQ(record.Text(), "Create failed (0x80004005): line one line two  end");

  // A noted std::bad_alloc is recorded as "out of memory".
  record.NoteCause(std::bad_alloc());
  record.Finish("Open", E_DATABASEERROR);
  EXPECT_EQ(record.Text(), "Open failed (0xC0040212): out of memory");
}

// A code with no known description gets "the call failed", but the code is still printed in hex.
TEST(FailureRecordTest, AStatusWithoutADescriptionIsStillNamedByItsCode) {
  FailureRecord record;
  record.Finish("GetNSEntries", TF_HR(0x800A0BD6));
  EXPECT_EQ(record.Text(), "GetNSEntries failed (0x800A0BD6): the call failed");
}

// FinishFailed records even a success status as a failure, so S_FALSE shows as 0x00000001.
// LastCause keeps the inner call's cause so it can be passed on to an outer operation.
TEST(FailureRecordTest, AnOperationWhoseFailureIsFalseRecordsItWithTheCauseOfTheCallThatFailedInside) {
  FailureRecord record;
  record.NoteCause("UNIQUE constraint failed: Connection PLC1.Connection");
  record.Finish("ITFConnections::Add", E_DATABASEERROR);
  EXPECT_EQ(record.LastCause(), "UNIQUE constraint failed: Connection PLC1.Connection");

  // Noting the inner cause again hands it to the outer operation's record.
  record.NoteCause(record.LastCause());
  EXPECT_EQ(record.FinishFailed("AddControlEngine", S_FALSE), S_FALSE);
  EXPECT_EQ(record.Text(),
            "AddControlEngine failed (0x00000001): UNIQUE constraint failed: Connection PLC1.Connection");

  // Without a noted cause the code is described; a plain Finish of S_FALSE
  // stays a success.
  record.FinishFailed("DeleteControlEngine", S_FALSE);
  // Without a note, the fallback description is recorded and also becomes LastCause.
  EXPECT_EQ(record.Text(), "DeleteControlEngine failed (0x00000001): the call failed");
  EXPECT_EQ(record.LastCause(), "the call failed");
  // A plain Finish of S_FALSE leaves the earlier failure text in place.
  record.Finish("LookupVar", S_FALSE);
  EXPECT_EQ(record.Text(), "DeleteControlEngine failed (0x00000001): the call failed");
}

}  // namespace
}  // namespace tfs
