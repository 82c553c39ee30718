// GetProperties through the server object's IUpdate2 face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tag_file_server.h"
#include "tests/core/server_fixture.h"
#include "tests/editing/bulk_plant.h"
#include "tests/editing/bulk_properties_calls.h"
#include "tests/support/raw_sqlite.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/host/ns_status.h"
#include "tfserver/constants.h"
#include "tfserver/status_codes.h"

namespace tfs {
namespace {

using bulk_test::Get;
using bulk_test::GetAnswer;
using server_test::ServerTest;
using Strings = std::vector<std::string>;

// Each test gets a fresh plant tag file, a new server opened on it, and that server's IUpdate2
// interface in update_. The order matters: the tag file is set before Open, and the interface is
// asked for only once the file is open. A failing ASSERT here stops the test before its body runs.
class GetPropertiesTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    path_ = folder_.File("plant.ssd");
    bulk_test::BuildPlant(path_);
    engineer_ = NewServer();
    ASSERT_EQ(server_test::PutTagFile(engineer_.Get(), path_), S_OK);
    ASSERT_EQ(engineer_->Open(), S_OK);
    ASSERT_EQ(engineer_.As(update_), S_OK);
  }
  void TearDown() override {
    // Releases the update interface, then the server, before the base TearDown, so no reference to
    // the server is held when the fixture's own cleanup runs.
    update_.Reset();
    engineer_.Reset();
    ServerTest::TearDown();
  }

  // Direction 0 takes the whole text as the new position, so MoveTo sets the cursor outright. An
  // ASSERT inside this void helper ends only the helper, not the calling test.
  void MoveTo(const std::string& cursor) {
    ASSERT_EQ(update_->ChangePos(tf::Bstr::FromUtf8(cursor).Get(), *tf::Variant().Get(), 0), S_OK);
  }

  std::string path_;
  tf::ComPtr<ITFEngineer2> engineer_;
  tf::ComPtr<IUpdate2> update_;
};

// One read: the cursor to start from, the name and its full_name flag (1 takes the name whole, 0
// reads it relative to the cursor), the identifiers, and the expected status. For S_OK it also
// holds each result as type and value text, such as "I4:1" or "EMPTY". errors holds each
// identifier's code as text, and in these cases "1" goes with an EMPTY answer.
struct ReadCase {
  const char* label;
  const char* cursor;
  const char* name;
  LONG full_name;
  std::vector<LONG> ids;
  HRESULT status;
  Strings values;  // Describe of each value
  Strings errors;
};

// Lets gtest print only the label when it shows a failing case's parameter.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class GetPropertiesReadTest : public GetPropertiesTest, public testing::WithParamInterface<ReadCase> {};

// Both result arrays line up with the identifiers by position, so element i answers ids[i].
// Attributes come back as VARIANTs and errors as I4 codes.
TEST_P(GetPropertiesReadTest, GivesEachAttributeOfTheElementsRowOrNone) {
  const ReadCase& c = GetParam();
  MoveTo(c.cursor);
  const GetAnswer answer = Get(update_.Get(), c.name, c.full_name, c.ids);
  EXPECT_EQ(answer.status, c.status);
  if (c.status == S_OK) {
    EXPECT_EQ(answer.attributes.vt, VT_VARIANT);
    EXPECT_EQ(answer.errors.vt, VT_I4);
    EXPECT_EQ(answer.attributes.elements, c.values);
    EXPECT_EQ(answer.errors.elements, c.errors);
  } else {
    // A call that finds no element gives no arrays.
    EXPECT_FALSE(answer.attributes.given);
    EXPECT_FALSE(answer.errors.given);
  }
}

// The EveryId cases' expected strings follow this order position by position. For example, 5000 is
// the sixth identifier, so the sixth value in EveryIdOfASymbol, "BSTR:M0.0", matches what
// RelativeToTheCursor reads for 5000.
const std::vector<LONG> kEveryId = {1, 4, 5, 102, 103, 5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 7};

// The name generator turns each label into the test name, so labels must be unique and hold only
// characters gtest accepts in a name.
INSTANTIATE_TEST_SUITE_P(
    Elements, GetPropertiesReadTest,
    testing::Values(
        ReadCase{"RelativeToTheCursor",
                 "PLC1",
                 "Motor",
                 0,
                 {5000, 7, 102},
                 S_OK,
                 Strings{"BSTR:M0.0", "EMPTY", "R8:100"},
                 Strings{"0", "1", "0"}},
        ReadCase{"FullName",
                 "PLC1/DB1",
                 "PLC1/Motor",
                 1,
                 {5000, 7, 102},
                 S_OK,
                 Strings{"BSTR:M0.0", "EMPTY", "R8:100"},
                 Strings{"0", "1", "0"}},
        ReadCase{"FullNameWithOtherSeparators", "", "SYM:\\PLC1.Motor", 1, {1}, S_OK, Strings{"I4:1"}, Strings{"0"}},
        ReadCase{"EveryIdOfASymbol", "", "PLC1/Motor", 1, kEveryId, S_OK,
                 Strings{"I4:1", "DATE:46279.5", "I4:3", "R8:100", "R8:0", "BSTR:M0.0", "BSTR:S1\\CP1", "I4:2", "EMPTY",
                         "EMPTY", "EMPTY", "EMPTY", "EMPTY", "EMPTY", "EMPTY"},
                 Strings{"0", "0", "0", "0", "0", "0", "0", "0", "1", "1", "1", "1", "1", "1", "1"}},
        // A block symbol's two-element name reads its Tag List row, not its level-1 row.
        ReadCase{"BlockSymbol",
                 "PLC1",
                 "DB1",
                 0,
                 {1, 5000, 5001},
                 S_OK,
                 Strings{"I4:25", "BSTR:DB1", "BSTR:S1\\CP1"},
                 Strings{"0", "0", "0"}},
        ReadCase{"EveryIdOfAMember", "PLC1/DB1", "A", 0, kEveryId, S_OK,
                 Strings{"I4:32", "EMPTY", "I4:3", "R8:100", "R8:0", "BSTR:DB1.DBB0", "BSTR:S1\\CP1", "I4:2",
                         "BSTR:T_A", "EMPTY", "EMPTY", "EMPTY", "I4:32", "I4:0", "EMPTY"},
                 Strings{"0", "1", "0", "0", "0", "0", "0", "0", "0", "1", "1", "1", "0", "0", "1"}},
        // Byte columns zero-extended; null texts as empty texts.
        ReadCase{"ByteAboveSigned", "", "PLC1/DB1/A/X", 1, {5002}, S_OK, Strings{"I4:255"}, Strings{"0"}},
        ReadCase{"NullTexts", "", "PLC1/DB1/S", 1, {5000, 5003}, S_OK, Strings{"BSTR:", "BSTR:"}, Strings{"0", "0"}},
        ReadCase{
            "MemberOfTheSecondTree", "", "PLC1/DB2/A", 1, {1, 5008}, S_OK, Strings{"I4:5", "I4:0"}, Strings{"0", "0"}},
        ReadCase{"NoIds", "", "PLC1/Motor", 1, {}, S_OK, Strings{}, Strings{}},
        ReadCase{"AtTheRoot", "", "Motor", 0, {1}, E_INVALIDITEMLEXICAL, {}, {}},
        ReadCase{"DoubledSeparator", "", "PLC1//Motor", 1, {1}, E_INVALIDITEMLEXICAL, {}, {}},
        ReadCase{"AResource", "", "PLC1", 1, {1}, E_INVALIDARG, {}, {}},
        ReadCase{"Empty", "", "", 1, {1}, E_INVALIDARG, {}, {}},
        ReadCase{"NoSuchSymbol", "", "PLC1/Nothing", 1, {1}, E_ENTRYNOTFOUND, {}, {}},
        ReadCase{"NoSuchMember", "", "PLC1/DB1/Z", 1, {1}, E_ENTRYNOTFOUND, {}, {}},
        // Y is a member of DB2's tree only.
        ReadCase{"MemberOfAnotherTree", "", "PLC1/DB1/C/Y", 1, {1}, E_ENTRYNOTFOUND, {}, {}},
        ReadCase{"BlockWithoutTree", "", "PLC1/Lonely/a", 1, {1}, E_ENTRYNOTFOUND, {}, {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

// The identifier array's lower bound carries over to both result arrays, even a negative one. With
// -3, identifier 1 answers at index -3 and identifier 7 at -2.
TEST_F(GetPropertiesTest, TheResultsTakeTheBoundsOfTheIdentifierArray) {
  for (const LONG lower : {0, 1, -3}) {
    SCOPED_TRACE(lower);
    const GetAnswer answer = Get(update_.Get(), "PLC1/Speed", 1, {1, 7}, lower);
    ASSERT_EQ(answer.status, S_OK);
    EXPECT_EQ(answer.attributes.lower, lower);
    EXPECT_EQ(answer.errors.lower, lower);
    EXPECT_EQ(answer.attributes.elements, (Strings{"I4:5", "EMPTY"}));
    EXPECT_EQ(answer.errors.elements, (Strings{"0", "1"}));
  }
}

// Identifiers may also come by reference, in two forms: a VARIANT pointing at the VARIANT that
// holds the array, or one pointing at the array pointer itself.
TEST_F(GetPropertiesTest, IdentifiersHeldByReferenceAreRead) {
  tf::Variant ids = bulk_test::IdArray({1, 5000}, 1);
  VARIANT by_reference;
  VariantInit(&by_reference);
  // by_reference owns nothing and is not cleared. ids keeps the array and must outlive both calls.
  by_reference.vt = VT_BYREF | VT_VARIANT;
  by_reference.pvarVal = ids.Get();
  GetAnswer answer = bulk_test::GetWithIds(update_.Get(), "PLC1/Speed", 1, by_reference);
  EXPECT_EQ(answer.status, S_OK);
  EXPECT_EQ(answer.attributes.elements, (Strings{"I4:5", "BSTR:MW2"}));
  // In the second form the reference is the address of ids' own parray member.
  by_reference.vt = VT_BYREF | VT_ARRAY | VT_I4;
  by_reference.pparray = &ids.Get()->parray;
  answer = bulk_test::GetWithIds(update_.Get(), "PLC1/Speed", 1, by_reference);
  EXPECT_EQ(answer.status, S_OK);
  EXPECT_EQ(answer.attributes.elements, (Strings{"I4:5", "BSTR:MW2"}));
}

// Each of these is refused with E_INVALIDARG and no arrays: an empty VARIANT, a single LONG, an
// array of VARIANTs holding a text, a vector of BSTRs, and a two-dimensional I4 array.
TEST_F(GetPropertiesTest, IdentifiersThatAreNoArrayOfIntegersAreRefused) {
  std::vector<tf::Variant> cases;
  cases.emplace_back();
  cases.emplace_back(LONG{1});
  cases.push_back(bulk_test::ValueArray({tf::Variant(L"1")}));
  tf::SafeArray texts = tf::SafeArray::CreateVector(VT_BSTR, 0, 1);
  cases.emplace_back(std::move(texts));
  tf::SafeArray two_dimensions = tf::SafeArray::Create2D(VT_I4, 0, 2, 0, 2);
  cases.emplace_back(std::move(two_dimensions));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const GetAnswer answer = bulk_test::GetWithIds(update_.Get(), "PLC1/Speed", 1, *cases[i].Get());
    EXPECT_EQ(answer.status, E_INVALIDARG);
    EXPECT_FALSE(answer.attributes.given);
    EXPECT_FALSE(answer.errors.given);
  }
}

// A null location for either result gives E_POINTER while the file is open. Close comes last
// because it ends the open tag file for the rest of the test.
TEST_F(GetPropertiesTest, MissingOutLocationsAndAClosedTagFileAreRefused) {
  tf::Variant ids = bulk_test::IdArray({1});
  tf::Variant out;
  const tf::Bstr name(L"PLC1/Speed");
  EXPECT_EQ(update_->GetProperties(name.Get(), *tf::Variant().Get(), 1, *ids.Get(), nullptr, out.Put()), E_POINTER);
  EXPECT_EQ(update_->GetProperties(name.Get(), *tf::Variant().Get(), 1, *ids.Get(), out.Put(), nullptr), E_POINTER);
  ASSERT_EQ(engineer_->Close(), S_OK);
  const GetAnswer answer = Get(update_.Get(), "PLC1/Speed", 1, {1});
  EXPECT_EQ(answer.status, E_NOTAGFILEOPEN);
  EXPECT_FALSE(answer.attributes.given);
}

// The rename is done straight in SQLite, where the apostrophe must be doubled inside the literal;
// RawSql answers an empty text on success. The call then names the symbol with its apostrophe and
// bar as they stand and still reads 5000 as "MB6".
TEST_F(GetPropertiesTest, ASymbolNameHoldingAnApostropheAndABarIsFound) {
  ASSERT_EQ(test_support::RawSql(path_,
                                 "UPDATE [Tag List PLC1] SET [Symbol Name] = 'O''Neil|x' "
                                 "WHERE [Symbol Name] = 'Flag'"),
            "");
  const GetAnswer answer = Get(update_.Get(), "PLC1/O'Neil|x", 1, std::vector<LONG>{5000});
  EXPECT_EQ(answer.status, S_OK);
  EXPECT_EQ(answer.attributes.elements, (Strings{"BSTR:MB6"}));
}

}  // namespace
}  // namespace tfs
