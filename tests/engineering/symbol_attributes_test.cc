// The symbol table through its attribute face (ITFSymbolTable3): columns
// named by attribute identifiers, values in parallel arrays.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engineering/symbol_table_fixture.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfserver/constants.h"

namespace tfs::engineering_test {
namespace {

// Short makers for the value arrays below: L from a LONG, D from a double, S from UTF-8 text.
tf::Variant L(LONG value) { return tf::Variant(value); }
tf::Variant D(double value) { return tf::Variant(value); }
tf::Variant S(const std::string& text) { return tf::Variant::FromUtf8(text); }

// Sets the type tag first and lets fill write the matching payload. It is used for values the
// makers above cannot express: VT_I2, VT_UI1, a VT_I4 by reference, VT_NULL, VT_ERROR and a null
// BSTR.
tf::Variant VariantOf(VARTYPE type, const std::function<void(VARIANT&)>& fill) {
  tf::Variant v;
  V_VT(v.Put()) = type;
  fill(*v.Get());
  return v;
}

// What GetSymbol gives for `ids`: each element as type:value, or the status.
std::string Attributes(ITFSymbolTable3* symbols, const std::string& name, const tf::Variant& ids) {
  tf::Variant values;
  const HRESULT hr = symbols->GetSymbol(Text(name).Get(), *ids, values.Put());
  // The status is printed as an unsigned decimal so the tests can format the expected constant the
  // same way.
  if (FAILED(hr)) return "<failed " + std::to_string(static_cast<unsigned>(hr)) + ">";
  if (values.Type() != (VT_ARRAY | VT_VARIANT)) return "<type " + std::to_string(values.Type()) + ">";
  SAFEARRAY* array = V_ARRAY(values.Get());
  LONG lower = 0;
  // Seeded so that a failed bound query prints a range with no elements. An empty array with lower
  // bound -3 prints "-3..-4:".
  LONG upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  std::string text = std::to_string(lower) + ".." + std::to_string(upper) + ":";
  for (LONG i = lower; i <= upper; ++i) {
    tf::Variant element;
    SafeArrayGetElement(array, &i, element.Put());
    text += " ";
    switch (element.Type()) {
      case VT_EMPTY:
        text += "empty";
        break;
      case VT_I4:
        text += "i4 " + std::to_string(V_I4(element.Get()));
        break;
      case VT_R8: {
        char number[32];
        // %g prints 100.0 as "r8 100", while dates use %.17g so noon prints in full as 45000.5.
        std::snprintf(number, sizeof number, "r8 %g", V_R8(element.Get()));
        text += number;
        break;
      }
      case VT_DATE: {
        char number[32];
        std::snprintf(number, sizeof number, "date %.17g", V_DATE(element.Get()));
        text += number;
        break;
      }
      case VT_BSTR:
        text += "text '" + tf::BstrToUtf8(V_BSTR(element.Get())) + "'";
        break;
      default:
        text += "type " + std::to_string(element.Type());
        break;
    }
  }
  return text;
}

using AttributeTableTest = SymbolTableTest;

// The answer array takes the lower bound and length of the identifier array, so {5000, 7, 102}
// from 1 gives "1..3:". Each known identifier comes back in its own type, and unknown ones such as
// 7, 0 and -1 come back empty. A variant array of identifiers works too. An unknown symbol gives
// E_ENTRYNOTFOUND, and a text in place of an array gives E_INVALIDARG.
TEST_F(AttributeTableTest, GetSymbolAnswersEachIdentifierInItsTypeWithTheIdentifiersBounds) {
  ASSERT_EQ(AddTyped("Motor"), S_OK);
  // Written straight into the table so identifiers 102 and 103 have non-zero values to read.
  Raw("UPDATE [Tag List PLC1] SET EUHi = 100.0, EULo = -5.0");
  EXPECT_EQ(Attributes(symbols3_.Get(), "Motor", LongArrayVariant({5000, 7, 102}, 1)), "1..3: text 'MW0' empty r8 100");
  EXPECT_EQ(Attributes(symbols3_.Get(), "Motor",
                       LongArrayVariant({1, 4, 5, 102, 103, 5000, 5001, 5002, 5003, 5004, 5005, 0, -1})),
            "0..12: i4 4 date 45000.5 i4 3 r8 100 r8 -5 text 'MW0' text 'PN1' i4 2 text '' i4 1 empty empty empty");
  EXPECT_EQ(Attributes(symbols3_.Get(), "Motor", LongArrayVariant({}, -3)), "-3..-4:");
  // A script's array of variants.
  EXPECT_EQ(Attributes(symbols3_.Get(), "Motor", VariantArrayVariant({L(1)}, 0)), "0..0: i4 4");
  EXPECT_EQ(Attributes(symbols3_.Get(), "Pump", LongArrayVariant({1})),
            "<failed " + std::to_string(static_cast<unsigned>(E_ENTRYNOTFOUND)) + ">");
  EXPECT_EQ(Attributes(symbols3_.Get(), "Motor", S("1")),
            "<failed " + std::to_string(static_cast<unsigned>(E_INVALIDARG)) + ">");
}

// On add, the address is rewritten ("PQW 2" becomes "PAW2") and the block type loses its blanks ("
// UDT 1" becomes "UDT1"). Identifier 7 writes nothing.
TEST_F(AttributeTableTest, AddSymbolWritesTheColumnsNamedAndZerosForTheRest) {
  ASSERT_EQ(AddAttributes("Motor", {5000, 1, 4, 5, 102, 103, 5001, 5002, 5003, 5004, 7},
                          {S("PQW 2"), L(8), DateVariant(kNoon), L(3), D(100.0), D(-1.5), S("PN2"), L(2), S(" UDT 1"),
                           L(2), S("ignored")}),
            S_OK);
  EXPECT_EQ(Row("Motor"), "PAW2|8|UDT1|45000.5|2|PN2|3|2|100.0|-1.5|1;");

  // With no identifiers, every text column is NULL and every number is zero; the last column reads
  // 1 either way.
  ASSERT_EQ(AddAttributes("Bare", {}, {}), S_OK);
  EXPECT_EQ(Row("Bare"), "NULL|0|NULL|0.0|0|NULL|0|0|0.0|0.0|1;");

  // The last occurrence of an identifier wins; a no-change value there
  // leaves the column at its zero.
  ASSERT_EQ(AddAttributes("Twice", {1, 1, 5000, 5000, 5, 5}, {L(2), L(5), S("MW1"), S("MW2"), L(3), L(0)}), S_OK);
  EXPECT_EQ(Row("Twice"), "MW2|5|NULL|0.0|0|NULL|0|0|0.0|0.0|1;");

  // Adding a name already present fails with E_DATABASEERROR and leaves the row unchanged.
  EXPECT_EQ(AddAttributes("Motor", {5000}, {S("MW4")}), E_DATABASEERROR);
  EXPECT_EQ(Row("Motor"), "PAW2|8|UDT1|45000.5|2|PN2|3|2|100.0|-1.5|1;");
}

// Unlike AddSymbol, update writes texts as given, so "QB 2" keeps its blank. Access 0 and a null
// text mean no change, yet a double 0.0 for EUHi is written and an empty text sets the column to
// NULL. Identifier 1 keeps only its low eight bits, so 0x113 lands as 19.
TEST_F(AttributeTableTest, UpdateSymbolWritesOnlyTheColumnsGivenWithAValue) {
  ASSERT_EQ(AddAttributes("Motor", {5000, 1, 5, 102, 103}, {S("MW0"), L(4), L(3), D(10.0), D(-1.0)}), S_OK);
  struct Case {
    std::string label;
    std::vector<LONG> ids;
    std::vector<tf::Variant> values;
    std::string row;
  };
  // A VT_BSTR whose pointer is null, which the cases treat apart from S(""), the empty text.
  tf::Variant null_text = VariantOf(VT_BSTR, [](VARIANT& v) { V_BSTR(&v) = nullptr; });
  const Case cases[] = {
      {"EUHi to 0.0", {102}, {D(0.0)}, "MW0|4|NULL|0.0|0|NULL|3|0|0.0|-1.0|1;"},
      {"Access 0 is no change", {5}, {L(0)}, "MW0|4|NULL|0.0|0|NULL|3|0|0.0|-1.0|1;"},
      {"a null text is no change", {5000}, {null_text}, "MW0|4|NULL|0.0|0|NULL|3|0|0.0|-1.0|1;"},
      {"texts as given",
       {5000, 5003, 5001},
       {S("QB 2"), S(" FB 1"), S("PN 1")},
       "QB 2|4| FB 1|0.0|0|PN 1|3|0|0.0|-1.0|1;"},
      {"an empty text empties", {5003}, {S("")}, "QB 2|4|NULL|0.0|0|PN 1|3|0|0.0|-1.0|1;"},
      {"time stamp, visible, source, EULo",
       {4, 5002, 5004, 103},
       {DateVariant(kNoon), L(1), L(3), D(2.5)},
       "QB 2|4|NULL|45000.5|3|PN 1|3|1|0.0|2.5|1;"},
      {"unknown identifiers are ignored",
       {7, 5005, 0},
       {S("x"), L(1), L(2)},
       "QB 2|4|NULL|45000.5|3|PN 1|3|1|0.0|2.5|1;"},
      {"low 8 bits", {1}, {L(0x113)}, "QB 2|19|NULL|45000.5|3|PN 1|3|1|0.0|2.5|1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(UpdateAttributes("Motor", c.ids, c.values), S_OK);
    EXPECT_EQ(Row("Motor"), c.row);
  }
  // Updating a missing symbol gives E_ENTRYNOTFOUND and does not create it.
  EXPECT_EQ(UpdateAttributes("Pump", {5000}, {S("MW2")}), E_ENTRYNOTFOUND);
  EXPECT_EQ(Names(), "Motor;");
}

// Values of another type than the identifier's are converted as the
// runtime converts them; a value that does not convert is refused.
TEST_F(AttributeTableTest, ValuesOfOtherTypesAreConvertedOrRefused) {
  // The first row shows the conversions. VT_I2 5 lands as 5 for identifier 1, the double 2.5 for
  // Access lands as 2 under round-half-to-even, and the referenced 7 is read through its pointer.
  // L(12) becomes the address text "12", and the date text yields the same 45000.5 as kNoon.
  tf::Variant small = VariantOf(VT_I2, [](VARIANT& v) { V_I2(&v) = 5; });
  tf::Variant byte = VariantOf(VT_UI1, [](VARIANT& v) { V_UI1(&v) = 2; });
  LONG referenced = 7;
  tf::Variant by_reference = VariantOf(VT_BYREF | VT_I4, [&](VARIANT& v) { V_I4REF(&v) = &referenced; });
  ASSERT_EQ(AddAttributes("Motor", {1, 5, 5002, 102, 103, 5000, 4},
                          {small, D(2.5), by_reference, L(100), S("-1.5"), L(12), S("3/15/2023 12:00:00 PM")}),
            S_OK);
  EXPECT_EQ(Row("Motor"), "12|5|NULL|45000.5|0|NULL|2|7|100.0|-1.5|1;");
  // The byte 2 lands in the column of identifier 5004, and the double 3.0 becomes the text "3" in
  // the column of 5001.
  ASSERT_EQ(UpdateAttributes("Motor", {5004, 5001}, {byte, D(3.0)}), S_OK);
  EXPECT_EQ(Row("Motor"), "12|5|NULL|45000.5|2|3|2|7|100.0|-1.5|1;");

  tf::Variant null_value = VariantOf(VT_NULL, [](VARIANT&) {});
  tf::Variant error = VariantOf(VT_ERROR, [](VARIANT& v) { V_ERROR(&v) = DISP_E_PARAMNOTFOUND; });
  struct Case {
    std::string label;
    LONG id;
    tf::Variant value;
  };
  // Each case is refused with E_INVALIDARG by both calls: a null value, a non-numeric text or 1e12
  // for identifier 1, a null address, a missing-argument error value for EUHi, an unreadable date
  // text, and an array as a value.
  const Case cases[] = {
      {"null data type", 1, null_value},
      {"text data type", 1, S("four")},
      {"data type out of range", 1, D(1e12)},
      {"null address", 5000, null_value},
      {"missing EUHi", 102, error},
      {"text time stamp", 4, S("yesterday")},
      {"array value", 5000, LongArrayVariant({1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The valid address beside the bad value shows that the whole call is refused: Pump is never
    // created and Motor keeps its row.
    EXPECT_EQ(AddAttributes("Pump", {5000, c.id}, {S("MW2"), c.value}), E_INVALIDARG);
    EXPECT_EQ(UpdateAttributes("Motor", {5000, c.id}, {S("MW2"), c.value}), E_INVALIDARG);
  }
  EXPECT_EQ(Names(), "Motor;");
  EXPECT_EQ(Row("Motor"), "12|5|NULL|45000.5|2|3|2|7|100.0|-1.5|1;");
}

// Identifiers must be an array of LONGs or of variants holding numbers, and values an array of
// variants, both with the same lower bound and length. Any other shape is refused with
// E_INVALIDARG before anything is written.
TEST_F(AttributeTableTest, ArraysThatAreNotArraysOfTheRightKindsWriteNothing) {
  ASSERT_EQ(AddTyped("Motor"), S_OK);
  const std::string before = Row("Motor");
  struct Case {
    std::string label;
    tf::Variant ids;
    tf::Variant values;
  };
  std::vector<Case> cases;
  cases.push_back({"ids empty", tf::Variant(), VariantArrayVariant({S("MW2")})});
  cases.push_back({"ids a number", L(5000), VariantArrayVariant({S("MW2")})});
  cases.push_back({"values a text", LongArrayVariant({5000}), S("MW2")});
  cases.push_back({"values an array of integers", LongArrayVariant({1}), LongArrayVariant({2})});
  cases.push_back({"other lower bound", LongArrayVariant({5000}, 1), VariantArrayVariant({S("MW2")}, 0)});
  cases.push_back({"fewer values", LongArrayVariant({5000, 1}), VariantArrayVariant({S("MW2")})});
  cases.push_back({"more values", LongArrayVariant({5000}), VariantArrayVariant({S("MW2"), L(1)})});
  cases.push_back({"ids holding texts", VariantArrayVariant({S("5000")}), VariantArrayVariant({S("MW2")})});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(symbols3_->AddSymbol(Text("Pump").Get(), *c.ids, *c.values), E_INVALIDARG);
    EXPECT_EQ(symbols3_->UpdateSymbol(Text("Motor").Get(), *c.ids, *c.values), E_INVALIDARG);
    EXPECT_EQ(Names(), "Motor;");
    EXPECT_EQ(Row("Motor"), before);
  }
  // The caller's arrays are read, not taken.
  tf::Variant ids = LongArrayVariant({5000});
  tf::Variant values = VariantArrayVariant({S("MW2")});
  // Both calls use the same two arrays; the second call succeeding and reading back shows the
  // first left them intact.
  ASSERT_EQ(symbols3_->UpdateSymbol(Text("Motor").Get(), *ids, *values), S_OK);
  ASSERT_EQ(symbols3_->AddSymbol(Text("Pump").Get(), *ids, *values), S_OK);
  EXPECT_EQ(Attributes(symbols3_.Get(), "Pump", ids), "0..0: text 'MW2'");
}

}  // namespace
}  // namespace tfs::engineering_test
