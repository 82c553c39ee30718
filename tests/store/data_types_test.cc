/*
 * Checks the data type lookups against one table of codes: each code's name, runtime token,
 * variant type and default engineering range. Codes outside the known set, including gaps, a
 * negative code and 128, come back named "<invalid>" but still get a variant type and a range. The
 * name lookup also takes bound lists and appends one low...high pair per dimension. A last suite
 * sets an environment variable for its own tests only, to check the line written to stderr when a
 * code has no variant type.
 */
#include "store/data_types.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cfloat>
#include <string>
#include <vector>

namespace tfs {

namespace {

struct TypeCase {
  LONG code;
  std::string name;
  const char* token;  // null: no entry
  VARTYPE var_type;
  double eu_low;
  double eu_high;
};

// Code 13 and the codes from 24 up map to themselves as variant type, and -1 maps to 0xFFFF, its
// low 16 bits. A null token marks a code RuntimeToken has no entry for, while "<invalid>" is a
// real entry.
const TypeCase kTypes[] = {
    {0, "<invalid>", "<invalid>", 0, 0, 0},
    {1, "BOOL", "X", VT_BOOL, 0, 1},
    {2, "BYTE", "B", VT_UI1, 0, 255},
    {3, "CHAR", "CHAR", VT_I1, 0, 0},
    {4, "WORD", "W", VT_UI2, 0, 65535},
    {5, "INT", "INT", VT_I2, -32768, 32767},
    {6, "DWORD", "D", VT_UI4, 0, 4294967295.0},
    {7, "DINT", "DINT", VT_I4, -2147483648.0, 2147483647.0},
    {8, "REAL", "REAL", VT_R8, -3.4028234663852886e38, 3.4028234663852886e38},
    {9, "DATE", "W", 0x2011, 0, 0},
    {10, "TOD", "D", 0x2011, 0, 0},
    {11, "TIME", "DINT", 0x2011, 0, 0},
    {12, "K3TIME", "W", 0x2011, 0, 0},
    {13, "<invalid>", "<invalid>", 13, 0, 0},
    {14, "DT", "B", 0x2011, 0, 0},
    {19, "STRING", "STRING", VT_BSTR, 0, 0},
    {24, "<invalid>", "<invalid>", 24, 0, 0},
    {25, "DB", "<invalid>", 25, 0, 0},
    {28, "COUNTER", "COUNTER", 28, 0, 0},
    {29, "TIMER", "TIMER", 29, 0, 0},
    {30, "<invalid>", nullptr, 30, 0, 0},
    {32, "STRUCT", nullptr, 32, 0, 0},
    {33, "<invalid>", nullptr, 33, 0, 0},
    {34, "<invalid>", nullptr, 34, 0, 0},
    {64, "<invalid>", nullptr, 64, 0, 0},
    {128, "<invalid>", nullptr, 128, -1.7976931348623157e308, 1.7976931348623157e308},
    {-1, "<invalid>", nullptr, 0xFFFF, 0, 0},
};

// Names a failing parameter by its code in the test output.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << "code " << c.code; }

class DataTypeTest : public testing::TestWithParam<TypeCase> {};

TEST_P(DataTypeTest, TablesAgree) {
  const TypeCase& c = GetParam();
  EXPECT_EQ(DataTypeName(c.code), c.name);
  if (c.token == nullptr) {
    EXPECT_EQ(RuntimeToken(c.code), nullptr);
  } else {
    ASSERT_NE(RuntimeToken(c.code), nullptr);
    EXPECT_STREQ(RuntimeToken(c.code), c.token);
  }
  EXPECT_EQ(DataTypeToVarType(c.code), c.var_type);
  // The ranges compare exactly, so the REAL limits must be the exact doubles listed.
  EXPECT_EQ(DefaultEuLow(c.code), c.eu_low);
  EXPECT_EQ(DefaultEuHigh(c.code), c.eu_high);
}

INSTANTIATE_TEST_SUITE_P(Codes, DataTypeTest, testing::ValuesIn(kTypes));

TEST(DataTypeNameTest, AppendsTheBoundsOfEachDimension) {
  const std::vector<LONG> low = {0, 1};
  const std::vector<LONG> high = {9, 3};
  EXPECT_EQ(DataTypeName(TYPE_INT, low, high), "INT[0...9,1...3]");
  const std::vector<LONG> negative_low = {-5};
  const std::vector<LONG> negative_high = {-1};
  EXPECT_EQ(DataTypeName(TYPE_STRUCT, negative_low, negative_high), "STRUCT[-5...-1]");
  EXPECT_EQ(DataTypeName(13, negative_low, negative_high), "<invalid>[-5...-1]");
}

// Only as many pairs as the shorter list holds are printed, and an empty high list prints no
// brackets at all.
TEST(DataTypeNameTest, ListsOfUnequalLengthGiveThePairsTheyHave) {
  const std::vector<LONG> low = {0, 1};
  const std::vector<LONG> high = {9};
  EXPECT_EQ(DataTypeName(TYPE_WORD, low, high), "WORD[0...9]");
  EXPECT_EQ(DataTypeName(TYPE_WORD, low, {}), "WORD");
}

// The variable is set before each test and removed after it, so only this suite's tests write
// debug output.
class DebugOutputTest : public testing::Test {
 protected:
  void SetUp() override { setenv("TFSERVER_DEBUG_OUTPUT", "1", 1); }
  void TearDown() override { unsetenv("TFSERVER_DEBUG_OUTPUT"); }
};

TEST_F(DebugOutputTest, ACodeWithoutVariantTypeWritesTheDebuggerLine) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(DataTypeToVarType(TYPE_STRUCT), 32);
  // The code is printed as eight hex digits. A code that has a variant type, such as REAL, prints
  // nothing.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't convert TessaroNET DataType 0x00000020 to VARTYPE\n");

  testing::internal::CaptureStderr();
  EXPECT_EQ(DataTypeToVarType(TYPE_REAL), VT_R8);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace

}  // namespace tfs
