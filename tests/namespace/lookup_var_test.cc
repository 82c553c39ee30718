/*
 * Tests LookupVar, which maps an array of element names to runtime names and servers through the
 * Lookup Table of an open tag file. Open writes a tag file with the Lookup rows a test gives and
 * opens it on a new server. Lookup calls LookupVar and unpacks its three out arrays into an
 * Answer. As the expectations show, a stored runtime name loses its leading underscore and
 * trailing brace part, unless a distribution prefix matches it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tag_file_server.h"
#include "tests/core/server_fixture.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/host/ns_status.h"

namespace tfs {

namespace {

using server_test::ServerOf;
using server_test::ServerTest;

// What one LookupVar call returned. On failure only result is set and the vectors stay empty;
// lower is the first index of the errors array.
struct Answer {
  HRESULT result;
  std::vector<std::wstring> servers;  // L"<null>" for a null text
  std::vector<std::wstring> runtime_names;
  std::vector<LONG> errors;
  LONG lower;
};

// Builds a BSTR array whose first index is `lower`. SafeArrayPutElement stores its own copy of
// each BSTR, so the Bstr may be freed at the end of each pass.
tf::Variant NamesArray(const std::vector<const wchar_t*>& names, LONG lower = 0) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_BSTR, lower, static_cast<ULONG>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    LONG at = lower + static_cast<LONG>(i);
    tf::Bstr text(names[i]);
    EXPECT_EQ(SafeArrayPutElement(array.Get(), &at, text.Get()), S_OK);
  }
  return tf::Variant(std::move(array));
}

std::vector<std::wstring> Texts(const VARIANT& value) {
  std::vector<std::wstring> texts;
  EXPECT_EQ(value.vt, VT_ARRAY | VT_BSTR);
  tf::SafeArrayData<BSTR> data(value.parray);
  for (ULONG i = 0; i < value.parray->rgsabound[0].cElements; ++i)
    texts.push_back(data[i] == nullptr ? L"<null>" : std::wstring(data[i], SysStringLen(data[i])));
  return texts;
}

class LookupVarTest : public ServerTest {
 protected:
  void TearDown() override {
    server_.Reset();
    ServerTest::TearDown();
  }

  // A server object with the tag file open: the Lookup Table rows are
  // (element name, runtime name, server).
  void Open(const std::vector<std::vector<std::string>>& rows, const Settings& settings = {}) {
    const std::string path = folder_.File("plant.ssd");
    {
      tag_file_test::TagFileBuilder builder(path);
      builder.AddResource("PLC1").AddLookupTable();
      // A row with only two parts gets an empty server column.
      for (const auto& row : rows) builder.AddLookupRow(row[0], row[1], row.size() > 2 ? row[2] : "");
    }
    server_ = NewServer(settings);
    ASSERT_EQ(server_test::PutTagFile(server_.Get(), path), S_OK);
    ASSERT_EQ(server_->Open(), S_OK);
  }

  Answer Lookup(const tf::Variant& names, LONG full_name = 1) {
    tf::Variant servers, runtime_names, errors;
    Answer answer;
    answer.result = ServerOf(server_.Get())
                        .LookupVar(*names, *tf::Variant(), full_name, servers.Put(), runtime_names.Put(), errors.Put());
    // Returns before touching the outs, since they are unpacked only after a successful call.
    if (FAILED(answer.result)) return answer;
    answer.servers = Texts(*servers);
    answer.runtime_names = Texts(*runtime_names);
    EXPECT_EQ(errors.Type(), VT_ARRAY | VT_I4);
    tf::SafeArrayData<LONG> data(errors->parray);
    for (ULONG i = 0; i < errors->parray->rgsabound[0].cElements; ++i) answer.errors.push_back(data[i]);
    // Only the errors array's lower bound is recorded.
    SafeArrayGetLBound(errors->parray, 1, &answer.lower);
    return answer;
  }

  tf::ComPtr<ITFEngineer2> server_;
};

// A stored runtime name in full; only the text between the leading underscore and the opening
// brace is expected back.
constexpr const char* kMotorAddress = "_DB1,W0{accessrights:=R|band:=0.000000e+000,0.000000e+000}";

TEST_F(LookupVarTest, EverySpellingOfAFullNameFindsTheSameEntry) {
  Open({{"PLC1\\Motor", kMotorAddress}});
  const Answer answer =
      Lookup(NamesArray({L"PLC1\\Motor", L"plc1.MOTOR", L"SYM:\\PLC1/Motor", L"\\SYM:\\PLC1\\Motor"}));
  EXPECT_EQ(answer.result, S_OK);
  EXPECT_EQ(answer.runtime_names, std::vector<std::wstring>(4, L"DB1,W0"));
  EXPECT_EQ(answer.servers, std::vector<std::wstring>(4, L"@TessaroNET"));
  EXPECT_EQ(answer.errors, std::vector<LONG>(4, 0));
}

TEST_F(LookupVarTest, RelativeNamesResolveAgainstThePosition) {
  Open({{"PLC1\\DB1\\X", "_DB1,X0.0{r}"}, {"X", "_M0{r}"}});
  ServerOf(server_.Get()).NsPosition() = "PLC1/DB1";
  // With full_name 0 the name is joined to NsPosition, so X finds the PLC1\DB1\X row, not the row
  // named plain X; the out arrays keep lower bound 3.
  const Answer answer = Lookup(NamesArray({L"X"}, 3), 0);
  EXPECT_EQ(answer.result, S_OK);
  EXPECT_EQ(answer.lower, 3);
  EXPECT_EQ(answer.errors, std::vector<LONG>{0});
  EXPECT_EQ(answer.runtime_names, std::vector<std::wstring>{L"DB1,X0.0"});
}

TEST_F(LookupVarTest, ADistributionRowKeepsTheRuntimeNameWholeAndGivesItsServer) {
  Settings settings;
  settings.distribution.prefixes = {"Vext:", "DB"};
  settings.distribution.servers = {"OPC.Vext", "OPC.DB"};
  // The index spells the default server "@TessaroNET", so a row naming
  // "@TessaroNet" is adjusted too.
  Open({{"PLC1\\A", "_Vext:a{x}"}, {"PLC1\\B", "_M0{x}"}, {"PLC1\\C", "_DB1,W0", "@TessaroNet"}, {"PLC1\\D", "_{x}"}},
       settings);
  const Answer answer = Lookup(NamesArray({L"PLC1\\A", L"PLC1\\B", L"PLC1\\C", L"PLC1\\D"}));
  EXPECT_EQ(answer.result, S_OK);
  // B matches no prefix, so it is stripped and gets the default server. D is only an underscore
  // and a brace part, so it comes back empty.
  EXPECT_EQ(answer.runtime_names, (std::vector<std::wstring>{L"_Vext:a{x}", L"M0", L"_DB1,W0", L""}));
  EXPECT_EQ(answer.servers, (std::vector<std::wstring>{L"OPC.Vext", L"@TessaroNET", L"OPC.DB", L"@TessaroNET"}));
}

TEST_F(LookupVarTest, AMissingNameIsReportedPerElement) {
  Open({{"PLC1\\A", "_A{x}"}, {"PLC1\\C", "_C{x}"}});
  const Answer answer = Lookup(NamesArray({L"PLC1\\A", L"PLC1\\B", L"PLC1\\C"}));
  // A missing name gets E_NOSUCHITEM and null texts in its own slot, the other names are still
  // filled, and the call returns S_FALSE.
  EXPECT_EQ(answer.result, S_FALSE);
  EXPECT_EQ(answer.errors, (std::vector<LONG>{0, E_NOSUCHITEM, 0}));
  EXPECT_EQ(answer.runtime_names, (std::vector<std::wstring>{L"A", L"<null>", L"C"}));
  EXPECT_EQ(answer.servers, (std::vector<std::wstring>{L"@TessaroNET", L"<null>", L"@TessaroNET"}));
}

TEST_F(LookupVarTest, TheTraceShowsEachName) {
  Settings settings;
  settings.trace_on = true;
  Open({{"PLC1\\A", "_A{x}"}}, settings);
  Lookup(NamesArray({L"PLC1.A", L"PLC1\\B"}));
  const std::string text = TraceText();
  // The names are traced as given, not normalised, and the S_FALSE result is printed as 1.
  const std::string expected =
      "> Enter TFServer::INSInfo2::LookupVar: FullName = true\n"
      "'PLC1.A': found.\n"
      "  return runtime name = 'A' server = '@TessaroNET'\n"
      "  'PLC1\\B': not found.\n"
      "< Leave TFServer::INSInfo2::LookupVar lRetVal = 1\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(LookupVarTest, WithoutAnArrayOfTextsTheCallIsRefused) {
  Open({});
  // A single text rather than an array gives E_INVALIDARG. The call below, with a null errors
  // pointer, gives E_POINTER.
  EXPECT_EQ(Lookup(tf::Variant(L"PLC1\\A")).result, E_INVALIDARG);
  tf::Variant servers, runtime_names;
  EXPECT_EQ(ServerOf(server_.Get())
                .LookupVar(*NamesArray({L"A"}), *tf::Variant(), 1, servers.Put(), runtime_names.Put(), nullptr),
            E_POINTER);
}

}  // namespace

}  // namespace tfs
