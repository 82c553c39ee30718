/*
 * Tests the server's translation between Lookup Table element names, which are backslash paths,
 * and dotted runtime names, through GetRuntimeName and GetElementName; both take and return
 * VARIANTs that hold one-dimensional SAFEARRAYs. NamesArray builds the BSTR input arrays with a
 * chosen lower bound, and Texts and Codes read the result arrays back into vectors for comparison.
 * RuntimeNameTest::Make writes a tag file with resource PLC1 and a Lookup Table, creates a server
 * for it and opens it unless told not to. The last two tests turn tracing on and look for the
 * exact enter, error and leave lines in TraceText.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tag_file_server.h"
#include "tests/core/server_fixture.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/host/ns_status.h"

namespace tfs {

namespace {

using server_test::ServerOf;
using server_test::ServerTest;

// Builds a BSTR SAFEARRAY whose first index is `lower`; with lower 4 and one name, the name sits
// at index 4. SafeArrayPutElement copies a BSTR, so each temporary Bstr can be freed at the end of
// its loop pass.
tf::Variant NamesArray(const std::vector<const wchar_t*>& names, LONG lower = 0) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_BSTR, lower, static_cast<ULONG>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    LONG at = lower + static_cast<LONG>(i);
    tf::Bstr text(names[i]);
    EXPECT_EQ(SafeArrayPutElement(array.Get(), &at, text.Get()), S_OK);
  }
  return tf::Variant(std::move(array));
}

// Reads a BSTR array into strings from the first element on, whatever its lower bound, using the
// element count of dimension 0. A null BSTR becomes "<null>", and SysStringLen keeps embedded
// nulls in the text.
std::vector<std::wstring> Texts(const VARIANT& value) {
  std::vector<std::wstring> texts;
  EXPECT_EQ(value.vt, VT_ARRAY | VT_BSTR);
  // EXPECT_EQ does not stop the test, so this return keeps parray from being read as the wrong
  // element type.
  if (value.vt != (VT_ARRAY | VT_BSTR)) return texts;
  tf::SafeArrayData<BSTR> data(value.parray);
  for (ULONG i = 0; i < value.parray->rgsabound[0].cElements; ++i)
    texts.push_back(data[i] == nullptr ? L"<null>" : std::wstring(data[i], SysStringLen(data[i])));
  return texts;
}

// Reads a VT_I4 array, such as the per-name error codes, in the same way as Texts.
std::vector<LONG> Codes(const VARIANT& value) {
  std::vector<LONG> codes;
  EXPECT_EQ(value.vt, VT_ARRAY | VT_I4);
  if (value.vt != (VT_ARRAY | VT_I4)) return codes;
  tf::SafeArrayData<LONG> data(value.parray);
  for (ULONG i = 0; i < value.parray->rgsabound[0].cElements; ++i) codes.push_back(data[i]);
  return codes;
}

class RuntimeNameTest : public ServerTest {
 protected:
  // The server object is released before the base fixture's own teardown runs.
  void TearDown() override {
    server_.Reset();
    ServerTest::TearDown();
  }

  // A server object, with a tag file of these Lookup Table element names open
  // when `open` is set.
  void Make(const std::vector<std::string>& element_names, bool open = true, const Settings& settings = {}) {
    const std::string path = folder_.File("plant.ssd");
    {
      // The builder lives in its own scope, so it is gone before the server is given the path.
      tag_file_test::TagFileBuilder builder(path);
      builder.AddResource("PLC1").AddLookupTable();
      // Every Lookup row gets the same second value, "_M0".
      for (const std::string& name : element_names) builder.AddLookupRow(name, "_M0");
    }
    server_ = NewServer(settings);
    ASSERT_EQ(server_test::PutTagFile(server_.Get(), path), S_OK);
    // Left closed, the server has the path but no open file; tests use this to see rules that need
    // no table and failures on empty lookups.
    if (open) {
      ASSERT_EQ(server_->Open(), S_OK);
    }
  }
  CTagFileServer2& Server() { return ServerOf(server_.Get()); }

  tf::ComPtr<ITFEngineer2> server_;
};

// One GetRuntimeName case: the element name given, the value passed as the full-name argument, and
// the dotted text and error code expected back.
struct DottedCase {
  const wchar_t* element;
  LONG full_name;
  const wchar_t* dotted;
  LONG error;
};

// With no open file and the position PLC1/DB1, results come from the text alone: "X" without the
// full-name flag is prefixed with the position and gives PLC1.DB1.X, a leading slash is dropped,
// and "PLC1" or "" come back unchanged with E_NOSUCHITEM.
TEST_F(RuntimeNameTest, DottedNamesByTextRulesAlone) {
  Make({}, false);
  Server().NsPosition() = "PLC1/DB1";
  const DottedCase cases[] = {
      {L"PLC1\\DB1\\X", 1, L"PLC1\\DB1.X", 0},   {L"X", 0, L"PLC1.DB1.X", 0},
      {L"PLC1", 1, L"PLC1", E_NOSUCHITEM},       {L"", 1, L"", E_NOSUCHITEM},
      {L"/PLC1/Nothing", 1, L"PLC1.Nothing", 0}, {L"SYM::PLC1\\X", 1, L"M::PLC1.X", 0},
  };
  for (const DottedCase& c : cases) {
    tf::Variant runtime_names, errors;
    // The input array starts at index 4, to show that the output does not copy that bound.
    ASSERT_EQ(Server().GetRuntimeName(*NamesArray({c.element}, 4), *tf::Variant(), c.full_name, runtime_names.Put(),
                                      errors.Put()),
              S_OK);
    EXPECT_EQ(Texts(*runtime_names), std::vector<std::wstring>{c.dotted}) << c.element;
    EXPECT_EQ(Codes(*errors), std::vector<LONG>{c.error}) << c.element;
    // The output array starts at 0 even though the input started at 4.
    LONG lower = -1;
    SafeArrayGetLBound(runtime_names->parray, 1, &lower);
    EXPECT_EQ(lower, 0);
  }
}

// A single BSTR rather than an array of them is refused as a whole, with no output arrays checked.
TEST_F(RuntimeNameTest, GetRuntimeNameWantsAnArrayOfTexts) {
  Make({}, false);
  tf::Variant runtime_names, errors;
  EXPECT_EQ(Server().GetRuntimeName(*tf::Variant(L"PLC1\\X"), *tf::Variant(), 1, runtime_names.Put(), errors.Put()),
            E_INVALIDARG);
}

// Names holding an apostrophe or a pipe come back whole. The unknown PLC1.DB1.Y gives an empty
// name and E_NOSUCHITEM, which turns the call's result into S_FALSE. The error array keeps the
// input's lower bound, 2.
TEST_F(RuntimeNameTest, GetElementNameKeepsWhatTheLookupTableKnows) {
  Make({"PLC1\\DB1\\X", "O'Brien\\X", "A|B\\C"});
  tf::Variant element_names, errors;
  EXPECT_EQ(Server().GetElementName(*NamesArray({L"PLC1.DB1.X", L"O'Brien.X", L"PLC1.DB1.Y", L"A|B.C"}, 2),
                                    element_names.Put(), 0, errors.Put()),
            S_FALSE);
  EXPECT_EQ(Texts(*element_names), (std::vector<std::wstring>{L"PLC1\\DB1\\X", L"O'Brien\\X", L"", L"A|B\\C"}));
  EXPECT_EQ(Codes(*errors), (std::vector<LONG>{0, 0, E_NOSUCHITEM, 0}));
  LONG lower = -1;
  SafeArrayGetLBound(errors->parray, 1, &lower);
  EXPECT_EQ(lower, 2);

  // When every name is found, the result is S_OK.
  EXPECT_EQ(Server().GetElementName(*NamesArray({L"PLC1.DB1.X"}), element_names.Put(), 0, errors.Put()), S_OK);
}

// The row is in the file, but since the file was never opened the lookup finds nothing.
TEST_F(RuntimeNameTest, GetElementNameWithoutAnOpenTagFileFindsNothing) {
  Make({"PLC1\\X"}, false);
  tf::Variant element_names, errors;
  EXPECT_EQ(Server().GetElementName(*NamesArray({L"PLC1.X"}), element_names.Put(), 0, errors.Put()), S_FALSE);
  EXPECT_EQ(Codes(*errors), std::vector<LONG>{E_NOSUCHITEM});
}

// Each refused call writes its own enter, error and leave lines: null ElementNames or pErrors
// gives E_POINTER, and a non-array input gives E_INVALIDARG.
TEST_F(RuntimeNameTest, GetElementNameRefusesBadArgumentsWithTraceLines) {
  Settings settings;
  settings.trace_on = true;
  Make({}, false, settings);
  tf::Variant element_names, errors;
  EXPECT_EQ(Server().GetElementName(*NamesArray({L"A"}), nullptr, 0, errors.Put()), E_POINTER);
  EXPECT_EQ(Server().GetElementName(*NamesArray({L"A"}), element_names.Put(), 0, nullptr), E_POINTER);
  EXPECT_EQ(Server().GetElementName(*tf::Variant(L"A"), element_names.Put(), 0, errors.Put()), E_INVALIDARG);
  const std::string text = TraceText();
  const std::string expected =
      "> Enter TFServer::INSInfo2::GetElementName\n"
      "Error: ElementNames = NULL\n"
      "< Leave TFServer::INSInfo2::GetElementName lRetVal = E_POINTER\n"
      "> Enter TFServer::INSInfo2::GetElementName\n"
      "Error: pErrors = NULL\n"
      "< Leave TFServer::INSInfo2::GetElementName lRetVal = E_POINTER\n"
      "> Enter TFServer::INSInfo2::GetElementName\n"
      "Error: RuntimeNames does not contain a SAFEARRAY(BSTR)";
  // find rather than equality, since the trace text holds more than these lines.
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  // That line has no line end: the next time stamp follows on it.
  EXPECT_TRUE(text.ends_with(" < Leave TFServer::INSInfo2::GetElementName lRetVal = E_INVALIDARG\n")) << text;
}

TEST_F(RuntimeNameTest, TraceLinesOfATranslation) {
  Settings settings;
  settings.trace_on = true;
  Make({"PLC1\\X"}, true, settings);
  tf::Variant out, errors;
  Server().GetRuntimeName(*NamesArray({L"PLC1\\X"}), *tf::Variant(), 1, out.Put(), errors.Put());
  Server().GetElementName(*NamesArray({L"PLC1.X"}), out.Put(), 0, errors.Put());
  const std::string text = TraceText();
  const std::string expected =
      "> Enter TFServer::INSInfo2::GetRuntimeName\n"
      "  return RuntimeName(0) = PLC1.X; Error(0) = 0\n"
      "< Leave TFServer::INSInfo2::GetRuntimeName lRetVal = 0\n"
      "> Enter TFServer::INSInfo2::GetElementName\n"
      "Got Runtime Name 'PLC1.X'\n"
      "Set Element Name 'PLC1\\X'\n"
      "< Leave TFServer::INSInfo2::GetElementName returned: PLC1\\X (lRetVal = 0x00000000)\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

}  // namespace

}  // namespace tfs
