// ITFBatch on the server object: the calls between Begin and Commit land
// together and are invisible to other connections before; every way a batch
// ends without its commit leaves the file, and the server object's answers,
// as before Begin; the statuses of calls out of order; late binding.
#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/engineering/engineering_fixture.h"
#include "tests/support/sqlite_faults.h"
#include "tests/support/unprivileged.h"
#include "tests/support/write_lock.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/batch.h"
#include "tfserver/failure_text.h"
#include "tfserver/symbol_table.h"

namespace tfs::engineering_test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Fetches the batch face of a server object; a failed QueryInterface is reported and leaves the
// pointer empty.
tf::ComPtr<ITFBatch> BatchOf(IUnknown* server) {
  tf::ComPtr<ITFBatch> batch;
  EXPECT_EQ(server->QueryInterface(IID_ITFBatch, batch.PutVoid()), S_OK);
  return batch;
}

bool Active(ITFBatch* batch) {
  // Seeded with a value that is neither VARIANT_TRUE nor VARIANT_FALSE, so the check below fails
  // if get_Active answers S_OK without writing its result.
  VARIANT_BOOL active = 7;
  EXPECT_EQ(batch->get_Active(&active), S_OK);
  EXPECT_TRUE(active == VARIANT_TRUE || active == VARIANT_FALSE);
  return active == VARIANT_TRUE;
}

std::string LastFailure(IUnknown* server) {
  tf::ComPtr<ITFLastFailure> failure;
  EXPECT_EQ(server->QueryInterface(IID_ITFLastFailure, failure.PutVoid()), S_OK);
  tf::Bstr text;
  // Without the failure face the text is left unset; the EXPECT above has already reported the
  // missing face.
  if (failure) failure->get_LastFailureText(text.Put());
  return text.ToUtf8();
}

class ServerBatchTest : public EngineeringTest {
 protected:
  void SetUp() override {
    EngineeringTest::SetUp();
    ASSERT_TRUE(Added("PLC1"));
    ASSERT_EQ(AddSymbol("Motor"), S_OK);
    // A second server object on the file, opened before any batch takes the
    // write lock (its open makes the Lookup Table).
    second_ = SecondServer();
    // Taken last and from server_, so every test starts before any Begin on server_'s batch.
    batch_ = BatchOf(server_.Get());
  }
  void TearDown() override {
    // Released in reverse order of SetUp, before the base fixture tears down.
    batch_.Reset();
    second_.Reset();
    EngineeringTest::TearDown();
  }

  tf::ComPtr<ITFSymbolTable2> Symbols(ITFEngineer2* server) {
    tf::ComPtr<ITFResource2> resource;
    // PLC1 is looked up through the server's own Resources collection; if the lookup fails, the
    // returned pointer stays empty.
    EXPECT_EQ(Item(*TextVariant("PLC1"), resource, ResourcesOf(server).Get()), S_OK);
    tf::ComPtr<ITFSymbolTable2> symbols;
    if (resource) {
      EXPECT_EQ(resource->get_SymbolTable(symbols.Put()), S_OK);
    }
    return symbols;
  }
  HRESULT AddSymbol(const std::string& name, ITFEngineer2* server = nullptr) {
    tf::ComPtr<ITFSymbolTable2> symbols = Symbols(server != nullptr ? server : server_.Get());
    // Gives E_FAIL when the symbol table cannot be reached, so the caller's status check fails.
    // Every argument but the name is fixed, so symbols differ only by name.
    if (!symbols) return E_FAIL;
    return symbols->AddSymbol(Text(name).Get(), Text("MW 0").Get(), 4, Text("").Get(), 45000.5, 1, Text("").Get(), 2,
                              3);
  }
  // Whether the symbol table of `server` finds the symbol.
  bool HasSymbol(const std::string& name, ITFEngineer2* server) {
    tf::ComPtr<ITFSymbolTable2> symbols = Symbols(server);
    DATE stamp = 0;
    // GetTimeStamp serves as the lookup; the symbol counts as found only on S_OK.
    return symbols && symbols->GetTimeStamp(Text(name).Get(), &stamp) == S_OK;
  }
  // A snapshot of the tag file's contents; tests compare it before and after to show that the file
  // did not change.
  std::string State() const { return sqlite_faults::DatabaseState(path_); }

  // The writes of one batch: a symbol in a resource that was there, a new
  // resource with its tables, and two calls that fail as they would outside
  // a batch, which keep the batch open. The new resource's object is handed
  // out.
  void WriteInBatch(tf::ComPtr<ITFResource2>& added) {
    ASSERT_EQ(batch_->Begin(), S_OK);
    EXPECT_TRUE(Active(batch_.Get()));
    EXPECT_EQ(AddSymbol("Valve"), S_OK);
    EXPECT_EQ(Add("PLC2", &added), S_OK);
    // A second Valve fails because the Tag List's primary key is Symbol Name, and adding PLC2
    // again fails because the resource exists.
    EXPECT_EQ(AddSymbol("Valve"), E_DATABASEERROR);
    EXPECT_EQ(Add("PLC2"), E_ALREADYEXISTS);
    // Neither failure ends the batch.
    EXPECT_TRUE(Active(batch_.Get()));
    EXPECT_EQ(AddSymbol("Pump"), S_OK);
    // The batch's own connection already sees its uncommitted writes.
    EXPECT_TRUE(HasSymbol("Pump", server_.Get()));
    // PLC1 and the new PLC2.
    EXPECT_EQ(Count(), 2);
  }

  tf::ComPtr<ITFEngineer2> second_;
  tf::ComPtr<ITFBatch> batch_;
};

TEST_F(ServerBatchTest, OtherConnectionsSeeTheBatchOnlyOnceItCommits) {
  const std::string before = State();
  tf::ComPtr<ITFResource2> added;
  WriteInBatch(added);
  // Nothing reaches the file before Commit: the second server still sees one resource and no Pump.
  EXPECT_EQ(State(), before);
  EXPECT_EQ(Count(ResourcesOf(second_.Get()).Get()), 1);
  EXPECT_FALSE(HasSymbol("Pump", second_.Get()));

  ASSERT_EQ(batch_->Commit(), S_OK);
  EXPECT_FALSE(Active(batch_.Get()));
  EXPECT_EQ(Count(ResourcesOf(second_.Get()).Get()), 2);
  EXPECT_TRUE(HasSymbol("Pump", second_.Get()));
  // ORDER BY 1 sorts on the one column; Valve appears only once, because its second add failed.
  EXPECT_EQ(Raw("SELECT [Symbol Name] FROM [Tag List PLC1] ORDER BY 1"), "Motor;Pump;Valve;");
  EXPECT_THAT(Tables(), HasSubstr("Tag List PLC2;"));
  // Calls commit on their own again.
  EXPECT_EQ(AddSymbol("Later"), S_OK);
  EXPECT_TRUE(HasSymbol("Later", second_.Get()));
}

struct EndCase {
  const char* name;
  // Ends the batch without its commit.
  std::function<void()> end;
};

TEST_F(ServerBatchTest, EveryEndWithoutTheCommitLeavesTheFileAndTheAnswersAsBefore) {
  const std::vector<EndCase> cases = {
      {"Abandon", [this] { EXPECT_EQ(batch_->Abandon(), S_OK); }},
      {"Close", [this] { EXPECT_EQ(server_->Close(), S_OK); }},
      {"Open", [this] { EXPECT_EQ(server_->Open(), S_OK); }},
      {"Create", [this] { EXPECT_EQ(server_->Create(), E_CREATEDATABASEFAILED); }},
      {"Open of another file",
       [this] {
         // other.ssd does not exist, so the Open below fails; the path is then set back so later
         // steps use the real file.
         ASSERT_EQ(server_test::PutTagFile(server_.Get(), folder_.File("other.ssd")), S_OK);
         EXPECT_EQ(server_->Open(), E_DATABASEERROR);
         ASSERT_EQ(server_test::PutTagFile(server_.Get(), path_), S_OK);
       }},
  };
  // One snapshot serves every case, so a case that leaked a change would also fail every case
  // after it.
  const std::string before = State();
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    tf::ComPtr<ITFResource2> added;
    WriteInBatch(added);
    c.end();
    EXPECT_FALSE(Active(batch_.Get()));
    // S_FALSE, because no batch is left to abandon.
    EXPECT_EQ(batch_->Abandon(), S_FALSE);
    EXPECT_EQ(State(), before);

    // The server object answers from the file as it now stands.
    tf::ComPtr<ITFResources2> resources = ResourcesOf(server_.Get());
    LONG count = 0;
    // Ends that leave no tag file open answer E_NOTAGFILEOPEN here; the file is reopened so the
    // checks below can read it.
    if (resources->get_Count(&count) == E_NOTAGFILEOPEN) {
      // The end closed the tag file.
      ASSERT_EQ(server_->Open(), S_OK);
      resources = ResourcesOf(server_.Get());
    }
    EXPECT_EQ(Count(resources.Get()), 1);
    tf::ComPtr<ITFResource2> gone;
    EXPECT_NE(Item(*TextVariant("PLC2"), gone, resources.Get()), S_OK);
    // The resource object made in the abandoned batch now fails its reads, answering text that
    // starts with "<failed".
    EXPECT_THAT(Read(added.Get(), &ITFResource2::get_VextPath), StartsWith("<failed"));
    EXPECT_FALSE(HasSymbol("Valve", server_.Get()));
    EXPECT_FALSE(HasSymbol("Pump", server_.Get()));
    EXPECT_TRUE(HasSymbol("Motor", server_.Get()));
    EXPECT_EQ(State(), before);
  }
}

TEST_F(ServerBatchTest, ReleasingTheServerObjectAbandonsItsBatch) {
  for (const bool another_lives : {true, false}) {
    SCOPED_TRACE(another_lives ? "another server object lives" : "the last server object");
    // The second pass drops the second server, so the batch's server is the last one on the file.
    if (!another_lives) second_.Reset();
    const std::string before = State();
    tf::ComPtr<ITFResource2> added;
    WriteInBatch(added);
    // Every reference to the server object and its faces is dropped, so the object goes away while
    // its batch is still open.
    added.Reset();
    batch_.Reset();
    resources_.Reset();
    server_.Reset();
    EXPECT_EQ(State(), before);

    // A fresh server on the file, for the next pass and for TearDown.
    server_ = NewServer();
    ASSERT_EQ(server_test::PutTagFile(server_.Get(), path_), S_OK);
    ASSERT_EQ(server_->Open(), S_OK);
    resources_ = ResourcesOf(server_.Get());
    batch_ = BatchOf(server_.Get());
    EXPECT_EQ(Count(), 1);
  }
}

struct StatusCase {
  const char* name;
  std::function<HRESULT()> call;
  HRESULT status;
  bool active_after;
  const char* failure;  // a part of the last failure's text; null for a success
};

TEST_F(ServerBatchTest, CallsOutOfOrderAnswerTheirStatusAndChangeNothing) {
  const std::vector<StatusCase> cases = {
      {"Begin twice",
       [this] {
         EXPECT_EQ(batch_->Begin(), S_OK);
         return batch_->Begin();
       },
       E_UNEXPECTED, true, "ITFBatch::Begin failed (0x8000FFFF): a batch is open already"},
      {"Commit without Begin", [this] { return batch_->Commit(); }, E_UNEXPECTED, false,
       "ITFBatch::Commit failed (0x8000FFFF): no batch is open"},
      {"Abandon without Begin", [this] { return batch_->Abandon(); }, S_FALSE, false, nullptr},
      {"Begin without a tag file",
       [this] {
         EXPECT_EQ(server_->Close(), S_OK);
         const HRESULT status = batch_->Begin();
         // Reopens the file so later cases have a tag file.
         EXPECT_EQ(server_->Open(), S_OK);
         return status;
       },
       E_NOTAGFILEOPEN, false, "ITFBatch::Begin failed (0xC0040213): no tag file is open"},
      {"Begin while another connection holds the write lock",
       [this] {
         // Another connection takes the write lock for the lambda's scope, so Begin finds the
         // database locked.
         test_support::WriteLock lock(path_);
         EXPECT_TRUE(lock.Held());
         return batch_->Begin();
       },
       E_DATABASEERROR, false, "ITFBatch::Begin failed (0xC0040212): database is locked"},
      {"Commit after a Commit",
       [this] {
         EXPECT_EQ(batch_->Begin(), S_OK);
         EXPECT_EQ(batch_->Commit(), S_OK);
         return batch_->Commit();
       },
       E_UNEXPECTED, false, "no batch is open"},
  };
  const std::string before = State();
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.status);
    EXPECT_EQ(Active(batch_.Get()), c.active_after);
    if (c.failure != nullptr) {
      EXPECT_THAT(LastFailure(server_.Get()), HasSubstr(c.failure));
    }
    // Closes whatever the case left open, so the next case starts without a batch; the status
    // differs by case and is not checked.
    batch_->Abandon();
    EXPECT_EQ(State(), before);
  }
}

TEST_F(ServerBatchTest, BeginOnAReadOnlyTagFileFailsAndReadingGoesOn) {
  // All server objects are dropped first, so none holds the file while its modes change.
  batch_.Reset();
  resources_.Reset();
  server_.Reset();
  second_.Reset();
  const std::string before = State();
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0555), 0);
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  // Runs without privileges, where the modes take effect. Each failing step returns its own code
  // from 2 to 5, and 0 means every step passed.
  EXPECT_EQ(test_support::RunUnprivileged([&] {
              tf::ComPtr<ITFEngineer2> server = NewServer();
              if (server_test::PutTagFile(server.Get(), path_) != S_OK || server->Open() != S_OK) return 2;
              tf::ComPtr<ITFBatch> batch = BatchOf(server.Get());
              // Begin fails with E_DATABASEERROR and leaves no batch, while reading goes on below.
              if (batch->Begin() != E_DATABASEERROR || Active(batch.Get())) return 3;
              if (LastFailure(server.Get()).find("read-only") == std::string::npos) return 4;
              return Count(ResourcesOf(server.Get()).Get()) == 1 ? 0 : 5;
            }),
            0);
  // Gives write access back to the folder; the file stays at mode 0444.
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
  EXPECT_EQ(State(), before);
}

TEST_F(ServerBatchTest, LateBoundCallsReachEveryMember) {
  struct Member {
    const wchar_t* name;
    DISPID id;
  };
  // The names are in mixed case, so the lookup must ignore case.
  for (const Member& member : {Member{L"begin", DISPID_TFBATCHBEGIN}, Member{L"COMMIT", DISPID_TFBATCHCOMMIT},
                               Member{L"Abandon", DISPID_TFBATCHABANDON}, Member{L"aCTIVE", DISPID_TFBATCHACTIVE}}) {
    std::wstring name = member.name;
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(batch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, member.id);
  }
  // Calls a member with no arguments; the result goes to a throwaway Variant when the caller does
  // not want it.
  const auto invoke = [&](DISPID id, WORD flags, tf::Variant* result) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    tf::Variant ignored;
    return batch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &none,
                          (result != nullptr ? result : &ignored)->Put(), nullptr, nullptr);
  };
  const auto active = [&] {
    tf::Variant value;
    EXPECT_EQ(invoke(DISPID_TFBATCHACTIVE, DISPATCH_PROPERTYGET, &value), S_OK);
    // Active must come back as a VT_BOOL, not just as something that converts to true.
    EXPECT_EQ(value->vt, VT_BOOL);
    return value->vt == VT_BOOL && value->boolVal == VARIANT_TRUE;
  };

  const std::string before = State();
  EXPECT_FALSE(active());
  ASSERT_EQ(invoke(DISPID_TFBATCHBEGIN, DISPATCH_METHOD, nullptr), S_OK);
  EXPECT_TRUE(active());
  EXPECT_EQ(AddSymbol("Valve"), S_OK);
  EXPECT_EQ(invoke(DISPID_TFBATCHABANDON, DISPATCH_METHOD, nullptr), S_OK);
  EXPECT_FALSE(active());
  EXPECT_EQ(State(), before);

  ASSERT_EQ(invoke(DISPID_TFBATCHBEGIN, DISPATCH_METHOD, nullptr), S_OK);
  EXPECT_EQ(AddSymbol("Valve"), S_OK);
  // Begin while the batch is open fails with E_UNEXPECTED and leaves the batch open for the commit
  // that follows.
  EXPECT_EQ(invoke(DISPID_TFBATCHBEGIN, DISPATCH_METHOD, nullptr), E_UNEXPECTED);
  EXPECT_EQ(invoke(DISPID_TFBATCHCOMMIT, DISPATCH_METHOD, nullptr), S_OK);
  EXPECT_FALSE(active());
  // The committed symbol is visible to the other connection.
  EXPECT_TRUE(HasSymbol("Valve", second_.Get()));
  // Active is read-only when late bound, so a put finds no member.
  EXPECT_EQ(invoke(DISPID_TFBATCHACTIVE, DISPATCH_PROPERTYPUT, nullptr), DISP_E_MEMBERNOTFOUND);
}

}  // namespace
}  // namespace tfs::engineering_test
