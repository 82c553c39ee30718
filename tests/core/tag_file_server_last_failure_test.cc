// ITFLastFailure on the server object: the text of the last failed call, read
// early-bound and late-bound.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "tests/core/server_fixture.h"
#include "tests/support/unprivileged.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/failure_text.h"
#include "tfserver/status_codes.h"

namespace tfs::server_test {
namespace {

namespace fs = std::filesystem;

using LastFailureTest = ServerTest;

struct FailureText {
  HRESULT status;
  std::string text;
};

// Reads the early-bound text through whichever interface it is given. If ITFLastFailure cannot be
// queried, the EXPECT records the failure and the helper returns E_NOINTERFACE with an empty text
// instead of calling through a null pointer. The text is expected to be non-null even when the
// status is S_FALSE, so a server with no failure still hands out an empty string and not a null
// BSTR.
FailureText LastFailure(IUnknown* server) {
  tf::ComPtr<ITFLastFailure> failure;
  EXPECT_EQ(server->QueryInterface(IID_ITFLastFailure, failure.PutVoid()), S_OK);
  if (!failure) return {E_NOINTERFACE, ""};
  tf::Bstr text;
  const HRESULT status = failure->get_LastFailureText(text.Put());
  EXPECT_FALSE(text.IsNull());
  return {status, text.ToUtf8()};
}

// The text read late-bound: the name looked up, then a property get.
std::string LateBoundText(IUnknown* server) {
  tf::ComPtr<ITFLastFailure> failure;
  EXPECT_EQ(server->QueryInterface(IID_ITFLastFailure, failure.PutVoid()), S_OK);
  // The name is given in mixed case. The lookup must therefore match "LastFailureText" without
  // regard to case.
  std::wstring name = L"lastFAILUREtext";
  // GetIDsOfNames takes an array of writable wide-string pointers. data() points into name, so
  // name must outlive the call.
  LPOLESTR names[] = {name.data()};
  DISPID id = 0;
  EXPECT_EQ(failure->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  // No positional and no named arguments, since a property get takes none.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  tf::Variant result;
  EXPECT_EQ(
      failure->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result.Put(), nullptr, nullptr),
      S_OK);
  EXPECT_EQ(result->vt, VT_BSTR);
  // Falls back to an empty text when the variant is not a BSTR, so the caller's comparison still
  // runs and reports the mismatch.
  return result->vt == VT_BSTR ? tf::BstrToUtf8(result->bstrVal) : "";
}

// Holds an exclusive lock on a tag file through a connection of its own, as
// another process holding it would.
class ExclusiveHolder {
 public:
  // The file is opened read-write without SQLITE_OPEN_CREATE, so it must already exist. The
  // exclusive transaction is left open on purpose, which keeps the lock until the destructor
  // closes the connection.
  explicit ExclusiveHolder(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM sqlite_schema;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db_);
  }
  // Copying is deleted because two holders would both close the same db_.
  ExclusiveHolder(const ExclusiveHolder&) = delete;
  ExclusiveHolder& operator=(const ExclusiveHolder&) = delete;
  // Closing the connection abandons the open transaction and gives the lock up.
  ~ExclusiveHolder() { sqlite3_close(db_); }

 private:
  // Stays null if sqlite3_open_v2 never assigns it. sqlite3_close accepts a null handle as a
  // no-op.
  sqlite3* db_ = nullptr;
};

TEST_F(LastFailureTest, AFreshObjectHasNoFailureAndAnEmptyText) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  const FailureText none = LastFailure(server.Get());
  // S_FALSE means no call has failed yet. It stays apart from S_OK, which means a text is held,
  // even though here the text is empty.
  EXPECT_EQ(none.status, S_FALSE);
  EXPECT_EQ(none.text, "");
  EXPECT_EQ(LateBoundText(server.Get()), "");

  tf::ComPtr<ITFLastFailure> failure;
  ASSERT_EQ(server.As(failure), S_OK);
  // A null out location is answered with E_POINTER. The check below shows that this answer is not
  // itself recorded as the last failure.
  EXPECT_EQ(failure->get_LastFailureText(nullptr), E_POINTER);
  // Reading the text is no call that fails.
  EXPECT_EQ(LastFailure(server.Get()).status, S_FALSE);
}

// Five different causes all make Open return E_DATABASEERROR. The text must start with the same
// prefix, name its own cause, stay on one line, read the same late-bound, and differ from every
// other case's text.
TEST_F(LastFailureTest, EachWayAnOpenFailsGivesItsOwnText) {
  // A plain text file that carries a tag-file name.
  std::ofstream(folder_.File("notes.ssd")) << "this is not a database, just some text that is long enough\n";
  // A directory whose name looks like a tag file.
  fs::create_directory(folder_.Path() / "folder.ssd");
  const std::string locked = folder_.File("locked.ssd");
  // A real tag file, so in the locked case only the lock held by ExclusiveHolder makes Open fail.
  tag_file_test::BuildTagFile(locked);

  struct Case {
    const char* name;
    std::string path;
    const char* cause;  // what the text must name
  };
  // Apart from the missing folder, each cause is the standard system or SQLite wording for its
  // error, and the text must contain it.
  const Case cases[] = {
      {"missing file", folder_.File("missing.ssd"), "Could not find file"},
      {"folder", folder_.File("folder.ssd"), "Is a directory"},
      {"not a database", folder_.File("notes.ssd"), "file is not a database"},
      {"missing folder", folder_.File("nowhere/plant.ssd"), "is not a valid path"},
      {"locked", locked, "database is locked"},
  };
  // Equal texts collapse in the set, so the size check after the loop proves that all five texts
  // differ.
  std::set<std::string> texts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server for each case, so no earlier failure's text can satisfy the checks.
    tf::ComPtr<ITFEngineer2> server = NewServer();
    // put_TagFile accepts any path. The path is only checked by Open.
    ASSERT_EQ(PutTagFile(server.Get(), c.path), S_OK);
    {
      // The holder lives in this inner scope, so the lock is released as soon as Open returns.
      // Only the locked case creates one.
      std::optional<ExclusiveHolder> holder;
      if (c.path == locked) holder.emplace(locked);
      EXPECT_EQ(server->Open(), E_DATABASEERROR);
    }
    const FailureText failure = LastFailure(server.Get());
    // Once a failure has been recorded, reading it gives S_OK.
    EXPECT_EQ(failure.status, S_OK);
    // rfind with position 0 only matches at the start, so a result of 0 proves the text begins
    // with the method name and the status.
    EXPECT_EQ(failure.text.rfind("Open failed (0xC0040212): ", 0), 0u) << failure.text;
    EXPECT_NE(failure.text.find(c.cause), std::string::npos) << failure.text;
    // The text must be one line, even where the underlying message might span lines.
    EXPECT_EQ(failure.text.find('\n'), std::string::npos) << failure.text;
    EXPECT_EQ(LateBoundText(server.Get()), failure.text);
    texts.insert(failure.text);
  }
  EXPECT_EQ(texts.size(), std::size(cases));
}

// chmod 0 does not stop the superuser, so the open runs inside RunUnprivileged. The lambda returns
// 2 if setup or Open does not behave as expected, 3 if the text lacks "Permission denied", and 0
// only on success.
TEST_F(LastFailureTest, AFileThatCannotBeReadIsToldApartFromTheOtherFailures) {
  const std::string path = folder_.File("private.ssd");
  tag_file_test::BuildTagFile(path);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  EXPECT_EQ(test_support::RunUnprivileged([&] {
              tf::ComPtr<ITFEngineer2> server = NewServer();
              if (PutTagFile(server.Get(), path) != S_OK || server->Open() != E_DATABASEERROR) return 2;
              const std::string text = LastFailure(server.Get()).text;
              return text.find("Permission denied") != std::string::npos ? 0 : 3;
            }),
            0);
}

TEST_F(LastFailureTest, ASuccessfulCallLeavesTheTextOfTheLastFailure) {
  const std::string good = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(good, {{"PLC1\\A", "_A"}});
  tf::ComPtr<ITFEngineer2> server = NewServer();
  // Open with no path set fails with E_FAIL, and that failure is the text the rest of the test
  // follows.
  EXPECT_EQ(server->Open(), E_FAIL);
  const std::string no_path = LastFailure(server.Get()).text;
  EXPECT_NE(no_path.find("Open failed (0x80004005): no tag-file path is set"), std::string::npos) << no_path;

  ASSERT_EQ(PutTagFile(server.Get(), good), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  // A successful put_TagFile and Open record nothing. The status stays S_OK and the text stays the
  // one from the failed Open.
  const FailureText kept = LastFailure(server.Get());
  EXPECT_EQ(kept.status, S_OK);
  EXPECT_EQ(kept.text, no_path);

  // The next failure replaces it.
  EXPECT_EQ(server->Create(), E_CREATEDATABASEFAILED);
  EXPECT_EQ(LastFailure(server.Get()).text.rfind("Create failed (0xC0040214): a tag file is open", 0), 0u);
}

TEST_F(LastFailureTest, ACallWithoutACauseOfItsOwnIsDescribedByItsStatus) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  tf::ComPtr<IUpdate2> update;
  ASSERT_EQ(server.As(update), S_OK);
  tf::Variant none;
  // The null first argument alone is enough to make GetProperties fail with E_POINTER.
  EXPECT_EQ(update->GetProperties(nullptr, *none.Get(), 0, *none.Get(), nullptr, nullptr), E_POINTER);
  // A failure with no cause of its own gets a fixed description taken from its status. The text is
  // checked whole, not just for a substring.
  EXPECT_EQ(LastFailure(server.Get()).text,
            "GetProperties failed (0x80004003): a required in or out location is missing");
  // A failure on another interface of the same object overwrites the text, because the record is
  // kept per server object.
  EXPECT_EQ(server->get_TagFile(nullptr), E_POINTER);
  EXPECT_EQ(LastFailure(server.Get()).text,
            "get_TagFile failed (0x80004003): a required in or out location is missing");
}

TEST_F(LastFailureTest, LateBoundCallsAnswerOnlyTheOneReadOnlyProperty) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  tf::ComPtr<ITFLastFailure> failure;
  ASSERT_EQ(server.As(failure), S_OK);

  std::wstring unknown = L"LastFailure";
  std::wstring text = L"LastFailureText";
  std::wstring argument = L"Index";
  LPOLESTR one[] = {unknown.data()};
  DISPID id = 0;
  // An unknown name is refused, and its id slot is set to DISPID_UNKNOWN.
  EXPECT_EQ(failure->GetIDsOfNames(IID_NULL, one, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  LPOLESTR two[] = {text.data(), argument.data()};
  DISPID ids[2] = {0, 0};
  // The property takes no named arguments, so the second name is unknown and the whole call fails.
  // The first slot is still filled with the property's id.
  EXPECT_EQ(failure->GetIDsOfNames(IID_NULL, two, 2, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_TFLASTFAILURETEXT);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  // Only IID_NULL is accepted as the reserved interface argument.
  EXPECT_EQ(failure->GetIDsOfNames(IID_ITFLastFailure, one, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNINTERFACE);

  DISPPARAMS none{nullptr, nullptr, 0, 0};
  tf::Variant result;
  // Any id other than the property's own is not found.
  EXPECT_EQ(failure->Invoke(DISPID_TFLASTFAILURETEXT + 1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, result.Put(),
                            nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // A property put is refused with DISP_E_MEMBERNOTFOUND, which keeps the property read-only.
  EXPECT_EQ(failure->Invoke(DISPID_TFLASTFAILURETEXT, IID_NULL, 0, DISPATCH_PROPERTYPUT, &none, result.Put(), nullptr,
                            nullptr),
            DISP_E_MEMBERNOTFOUND);
  tf::Variant value(tf::Bstr(L"x"));
  // One positional argument for a get that takes none must be reported as a bad count.
  DISPPARAMS one_argument{value.Put(), nullptr, 1, 0};
  EXPECT_EQ(failure->Invoke(DISPID_TFLASTFAILURETEXT, IID_NULL, 0, DISPATCH_PROPERTYGET, &one_argument, result.Put(),
                            nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
  // count starts at 1, so reading 0 afterwards proves the call wrote it.
  UINT count = 1;
  EXPECT_EQ(failure->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
}

// ITFLastFailure must obey the COM identity rules. Its IUnknown is the server's IUnknown, and a
// round trip through ITFEngineer2 and back returns the very same pointers.
TEST_F(LastFailureTest, TheFaceBelongsToTheServerObjectsIdentity) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  tf::ComPtr<ITFLastFailure> failure;
  ASSERT_EQ(server.As(failure), S_OK);
  tf::ComPtr<IUnknown> from_server;
  tf::ComPtr<IUnknown> from_face;
  ASSERT_EQ(server->QueryInterface(IID_IUnknown, from_server.PutVoid()), S_OK);
  ASSERT_EQ(failure->QueryInterface(IID_IUnknown, from_face.PutVoid()), S_OK);
  EXPECT_EQ(from_face.Get(), from_server.Get());
  tf::ComPtr<ITFEngineer2> back;
  ASSERT_EQ(failure->QueryInterface(IID_ITFEngineer2, back.PutVoid()), S_OK);
  EXPECT_EQ(back.Get(), server.Get());
  tf::ComPtr<ITFLastFailure> again;
  ASSERT_EQ(back->QueryInterface(IID_ITFLastFailure, again.PutVoid()), S_OK);
  EXPECT_EQ(again.Get(), failure.Get());
}

}  // namespace
}  // namespace tfs::server_test
