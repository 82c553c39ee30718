// Reading the parallel (AttributeIDs, Attributes) arrays of the attribute
// operations: the pairs, and the attributes a row write remembers from them.
#include "store/attribute_arrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/automation_arrays.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/constants.h"

namespace tfs::store {
namespace {

using test_support::ArrayRef;
using test_support::DateVariant;
using test_support::LongArray;
using test_support::ShortVariant;
using test_support::VariableRef;
using test_support::VariantArray;

// Renders the pairs as "id:type;" with the variant type number of each value, e.g. 8 for a text, 3
// for a 32-bit integer, 0 for empty, 2 for a 16-bit integer, 5 for a double.
std::string Ids(const std::vector<AttributePair>& pairs) {
  std::string text;
  for (const AttributePair& pair : pairs)
    text += std::to_string(pair.id) + ":" + std::to_string(pair.value.Type()) + ";";
  return text;
}

TEST(AttributeArraysTest, PairsAreReadInArrayOrderWithTheirOwnBounds) {
  tf::Variant ids = LongArray({5000, 1, 7}, 1);
  tf::Variant values = VariantArray({tf::Variant::FromUtf8("MW0"), tf::Variant(LONG{4}), tf::Variant()}, 1);
  std::vector<AttributePair> pairs;
  // Pairs come in array order, not sorted by id, and an empty value still makes a pair:
  // "5000:8;1:3;7:0;".
  ASSERT_EQ(ReadAttributePairs(*ids, *values, pairs), S_OK);
  EXPECT_EQ(Ids(pairs), "5000:8;1:3;7:0;");

  AttributeIds read;
  // ReadAttributeIds reads the identifier array alone and keeps its lower bound, 1 here, next to
  // the ids.
  ASSERT_EQ(ReadAttributeIds(*ids, read), S_OK);
  EXPECT_EQ(read.lower_bound, 1);
  EXPECT_EQ(read.ids, (std::vector<LONG>{5000, 1, 7}));
}

TEST(AttributeArraysTest, ScriptArraysOfVariantsAndArraysByReferenceAreRead) {
  // A script engine passes arrays of variants holding 16-bit integers.
  tf::Variant ids = VariantArray({ShortVariant(1), tf::Variant(LONG{102})});
  // The 16-bit id is read as id 1, like a 32-bit one, while the 16-bit value keeps its own type,
  // giving "1:2".
  tf::Variant values = VariantArray({ShortVariant(4), tf::Variant(2.5)});
  std::vector<AttributePair> pairs;
  ASSERT_EQ(ReadAttributePairs(*ids, *values, pairs), S_OK);
  EXPECT_EQ(Ids(pairs), "1:2;102:5;");

  // ArrayRef passes the same arrays by reference; the pairs read are identical.
  tf::Variant ids_ref = ArrayRef(ids);
  tf::Variant values_ref = ArrayRef(values);
  ASSERT_EQ(ReadAttributePairs(*ids_ref, *values_ref, pairs), S_OK);
  EXPECT_EQ(Ids(pairs), "1:2;102:5;");

  // A script engine's variables: references to the variants holding the arrays.
  tf::Variant ids_variable;
  V_VT(ids_variable.Put()) = VT_BYREF | VT_VARIANT;
  // The variable only points at ids' variant, so ids must outlive ids_variable; the read follows
  // the reference to the array.
  V_VARIANTREF(ids_variable.Get()) = ids.Get();
  tf::Variant values_variable;
  V_VT(values_variable.Put()) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(values_variable.Get()) = values.Get();
  ASSERT_EQ(ReadAttributePairs(*ids_variable, *values_variable, pairs), S_OK);
  EXPECT_EQ(Ids(pairs), "1:2;102:5;");
}

TEST(AttributeArraysTest, ArraysThatAreNotOfTheRightKindsOrDoNotPairAreRefused) {
  struct Case {
    std::string label;
    std::function<tf::Variant()> ids;
    std::function<tf::Variant()> values;
  };
  // longs and variants return factories, so each case builds fresh arrays when it runs.
  auto longs = [](std::vector<LONG> v, LONG lower = 0) { return [=] { return LongArray(v, lower); }; };
  auto variants = [](std::size_t count, LONG lower = 0) {
    return [=] { return VariantArray(std::vector<tf::Variant>(count), lower); };
  };
  // Refused: identifiers that are not a one-dimensional array of integers or of variants holding
  // integers, and values that are not a one-dimensional array of variants with the same count and
  // lower bound as the identifiers.
  const Case cases[] = {
      {"ids empty", [] { return tf::Variant(); }, variants(1)},
      {"ids a single integer", [] { return tf::Variant(LONG{1}); }, variants(1)},
      {"ids an array of texts",
       [] {
         tf::SafeArray array = tf::SafeArray::CreateVector(VT_BSTR, 0, 1);
         return tf::Variant(std::move(array));
       },
       variants(1)},
      {"ids holding a text element", [] { return VariantArray({tf::Variant::FromUtf8("1")}); }, variants(1)},
      {"ids holding a double element", [] { return VariantArray({tf::Variant(1.0)}); }, variants(1)},
      {"ids two-dimensional", [] { return tf::Variant(tf::SafeArray::Create2D(VT_I4, 0, 1, 0, 1)); }, variants(1)},
      {"values empty", longs({1}), [] { return tf::Variant(); }},
      {"values an array of integers", longs({1}), longs({4})},
      {"values a single variant", longs({1}), [] { return tf::Variant(LONG{4}); }},
      {"more values than ids", longs({1}), variants(2)},
      {"fewer values than ids", longs({1, 5}), variants(1)},
      {"other lower bound", longs({1, 5}, 0), variants(2, 1)},
      {"values two-dimensional", longs({1}),
       [] { return tf::Variant(tf::SafeArray::Create2D(VT_VARIANT, 0, 1, 0, 1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    tf::Variant ids = c.ids();
    tf::Variant values = c.values();
    // Starts with one element so the check below shows a refusal empties it.
    std::vector<AttributePair> pairs(1);
    EXPECT_EQ(ReadAttributePairs(*ids, *values, pairs), E_INVALIDARG);
    EXPECT_TRUE(pairs.empty());
    AttributeArrays arrays;
    // ReadAttributeArrays refuses the same inputs, and its Count is zero afterwards.
    EXPECT_EQ(ReadAttributeArrays(*ids, *values, arrays), E_INVALIDARG);
    EXPECT_EQ(arrays.Count(), 0U);
  }
  // A by-reference array that points nowhere.
  tf::Variant dangling;
  // A by-reference integer array whose pointer is null; even ReadAttributeIds alone refuses it.
  V_VT(dangling.Put()) = VT_BYREF | VT_ARRAY | VT_I4;
  V_ARRAYREF(dangling.Get()) = nullptr;
  AttributeIds read;
  EXPECT_EQ(ReadAttributeIds(*dangling, read), E_INVALIDARG);
}

// What a read remembered, one "name=value" per attribute present.
std::string Remembered(const RememberedAttributes& v) {
  // Attributes print in this fixed order whatever the order of the ids; doubles through
  // std::to_string show six decimals, so 100.0 prints "100.000000"; the last blank is removed.
  std::string text;
  auto add = [&](const char* name, const std::string& value) { text += std::string(name) + "=" + value + " "; };
  auto list = [](const std::vector<LONG>& values) {
    std::string joined;
    for (const LONG value : values) joined += (joined.empty() ? "" : ",") + std::to_string(value);
    return "(" + joined + ")";
  };
  if (v.data_type) add("type", std::to_string(*v.data_type));
  if (v.time_stamp) add("stamp", std::to_string(*v.time_stamp));
  if (v.access) add("access", std::to_string(*v.access));
  if (v.eu_high) add("hi", std::to_string(*v.eu_high));
  if (v.eu_low) add("lo", std::to_string(*v.eu_low));
  if (v.address) add("address", "'" + *v.address + "'");
  if (v.connection) add("connection", "'" + *v.connection + "'");
  if (v.visible) add("visible", std::to_string(*v.visible));
  if (v.block_type) add("blocktype", "'" + *v.block_type + "'");
  if (v.low_bounds) add("low", list(*v.low_bounds));
  if (v.high_bounds) add("high", list(*v.high_bounds));
  if (v.size) add("size", std::to_string(*v.size));
  if (v.offset) add("offset", std::to_string(*v.offset));
  if (!text.empty()) text.pop_back();
  return text;
}

std::string Errors(const AttributeArrays& arrays) {
  std::string text;
  // Concatenates one code per position, so "02" means the first position was taken and the second
  // was not.
  for (const LONG error : arrays.errors) text += std::to_string(error);
  return text;
}

tf::Variant Text(const char* text) { return tf::Variant::FromUtf8(text); }

// A variant element that refers to a value, as a script engine may pass one.
tf::Variant LongRef(LONG* target) {
  tf::Variant v;
  V_VT(v.Put()) = VT_BYREF | VT_I4;
  // The variant only points at target, so target must outlive it.
  V_I4REF(v.Get()) = target;
  return v;
}

// A case for ReadAttributeArrays: ids and the values factory line up by position; errors is one
// digit per position, 0 where the value was taken and 2 where its type was refused, as the cases
// below expect; remembered is the Remembered text.
struct ReadCase {
  std::string label;
  std::vector<LONG> ids;
  std::function<std::vector<tf::Variant>()> values;
  std::string errors;
  std::string remembered;
};

TEST(AttributeArraysTest, EachPositionIsTakenOrMarkedWrongType) {
  // Static so the lambda below, which captures nothing, can name it, and the pointer stays valid
  // through every read.
  static LONG referred = 77;
  // The first case pairs each identifier with its attribute: 1 type, 4 time stamp, 5 access, 102
  // EU high, 103 EU low, 5000 address, 5001 connection, 5002 visible, 5003 block type, 5005 low
  // bounds, 5006 high bounds, 5007 size, 5008 offset.
  const ReadCase cases[] = {
      {"every attribute of its type",
       {1, 4, 5, 102, 103, 5000, 5001, 5002, 5003, 5005, 5006, 5007, 5008},
       [] {
         return std::vector<tf::Variant>{
             tf::Variant(LONG{5}), DateVariant(38710.5),  tf::Variant(LONG{3}), tf::Variant(100.0), tf::Variant(-1.5),
             Text("MW2"),          Text("S1\\CP1"),       tf::Variant(LONG{2}), Text("UDT1"),       LongArray({0, 1}),
             LongArray({9, 3}),    tf::Variant(LONG{16}), tf::Variant(LONG{48})};
       },
       "0000000000000",
       "type=5 stamp=38710.500000 access=3 hi=100.000000 lo=-1.500000 address='MW2' connection='S1\\CP1' visible=2 "
       "blocktype='UDT1' low=(0,1) high=(9,3) size=16 offset=48"},
      {"values of other types are not used",
       {1, 4, 5, 102, 103, 5000, 5005, 5006, 5007},
       [] {
         // Each value has a type its id does not take, e.g. a text for the type, a plain double
         // instead of a date for the stamp, a 16-bit access, an integer EU high, a two-dimensional
         // array of high bounds and a double offset; all are marked 2 and nothing is remembered.
         return std::vector<tf::Variant>{Text("5"),        tf::Variant(38710.5),
                                         ShortVariant(3),  tf::Variant(LONG{100}),
                                         tf::Variant(),    tf::Variant(LONG{1}),
                                         Text("0"),        tf::Variant(tf::SafeArray::Create2D(VT_I4, 0, 1, 0, 2)),
                                         tf::Variant(16.0)};
       },
       "222222222",
       ""},
      {"Source and unknown identifiers are ignored",
       {5004, 7, -1, 1},
       [] {
         // Ids 5004, 7 and -1 are marked 0, as taken, though nothing is remembered for them; only
         // the type 4 is.
         return std::vector<tf::Variant>{tf::Variant(LONG{1}), Text("x"), tf::Variant(), tf::Variant(LONG{4})};
       },
       "0000",
       "type=4"},
      {"a later position replaces an earlier one",
       {5000, 1, 5000, 1},
       [] {
         // Later positions overwrite earlier ones: type 4 becomes 260, and address "MW0" becomes
         // the empty text.
         return std::vector<tf::Variant>{Text("MW0"), tf::Variant(LONG{4}), Text(""), tf::Variant(LONG{260})};
       },
       "0000",
       "type=260 address=''"},
      {"a later value of another type keeps the earlier one",
       {1, 1},
       [] {
         // The later text is refused with 2 and does not clear the earlier type 4.
         return std::vector<tf::Variant>{tf::Variant(LONG{4}), Text("7")};
       },
       "02",
       "type=4"},
      {"a value by reference is followed",
       {5008},
       [] { return std::vector<tf::Variant>{LongRef(&referred)}; },
       "0",
       "offset=77"},
      {"bounds as a script engine passes them, and empty",
       {5006, 5005},
       [] {
         // High bounds come as variants with lower bound 1, mixing 16-bit and 32-bit integers; an
         // empty low-bound array is taken and prints "()".
         return std::vector<tf::Variant>{VariantArray({ShortVariant(1), tf::Variant(LONG{-2})}, 1), LongArray({}, 0)};
       },
       "00",
       "low=() high=(1,-2)"},
      {"no attributes at all", {}, [] { return std::vector<tf::Variant>{}; }, "", ""},
  };
  // Every case runs with arrays starting at 0 and at 1; lower_bound must follow them, while errors
  // and remembered values stay the same.
  for (const LONG lower : {0, 1}) {
    for (const ReadCase& c : cases) {
      SCOPED_TRACE(c.label + ", lower bound " + std::to_string(lower));
      tf::Variant ids = LongArray(c.ids, lower);
      tf::Variant values = VariantArray(c.values(), lower);
      AttributeArrays arrays;
      ASSERT_EQ(ReadAttributeArrays(*ids, *values, arrays), S_OK);
      EXPECT_EQ(arrays.lower_bound, lower);
      EXPECT_EQ(Errors(arrays), c.errors);
      EXPECT_EQ(Remembered(arrays.values), c.remembered);
    }
  }
}

TEST(AttributeArraysTest, ArraysByReferenceAndScriptVariablesAreReadAlike) {
  tf::Variant ids = VariantArray({ShortVariant(5005), tf::Variant(LONG{5006}), ShortVariant(5002)}, 1);
  tf::Variant low = LongArray({0, 1});
  tf::Variant low_ref = ArrayRef(low);
  // Low bounds arrive as an array by reference inside the values array, high bounds as variants
  // holding 16-bit integers, and visible as a 16-bit integer.
  tf::Variant values = VariantArray({low_ref, VariantArray({ShortVariant(9), ShortVariant(3)}), ShortVariant(2)}, 1);
  const std::string expected = "low=(0,1) high=(9,3)";
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    // way 0 passes the arrays directly, 1 as arrays by reference, 2 as references to variants
    // holding them.
    tf::Variant ids_arg = way == 0 ? tf::Variant(ids) : way == 1 ? ArrayRef(ids) : VariableRef(ids);
    tf::Variant values_arg = way == 0 ? tf::Variant(values) : way == 1 ? ArrayRef(values) : VariableRef(values);
    AttributeArrays arrays;
    ASSERT_EQ(ReadAttributeArrays(*ids_arg, *values_arg, arrays), S_OK);
    EXPECT_EQ(arrays.lower_bound, 1);
    // Visible takes a 32-bit integer, not the 16-bit one a script passes.
    EXPECT_EQ(Errors(arrays), "002");
    EXPECT_EQ(Remembered(arrays.values), expected);
  }
}

TEST(AttributeArraysTest, ValuesNoRowCanTakeRefuseTheCall) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // These values refuse the whole call with E_INVALIDARG instead of marking one position: a
  // non-finite EU limit, a time stamp that is not finite or beyond the year 9999, fewer high
  // bounds than low, or 256 bounds each.
  const ReadCase cases[] = {
      {"EUHi not a number", {102}, [=] { return std::vector<tf::Variant>{tf::Variant(nan)}; }, "", ""},
      {"EULo infinite",
       {1, 103},
       [=] {
         return std::vector<tf::Variant>{tf::Variant(LONG{4}), tf::Variant(-infinity)};
       },
       "",
       ""},
      {"a replaced EUHi infinite",
       {102, 102},
       [=] {
         // The infinite EU high is replaced by 1.0 at a later position, yet the call is still
         // refused, so each value is checked as it is read, not only the last one kept.
         return std::vector<tf::Variant>{tf::Variant(infinity), tf::Variant(1.0)};
       },
       "",
       ""},
      {"time stamp not a number", {4}, [=] { return std::vector<tf::Variant>{DateVariant(nan)}; }, "", ""},
      {"time stamp infinite", {4}, [=] { return std::vector<tf::Variant>{DateVariant(infinity)}; }, "", ""},
      {"time stamp past the year 9999", {4}, [] { return std::vector<tf::Variant>{DateVariant(3.0e6)}; }, "", ""},
      {"fewer high bounds than low bounds",
       {5005, 5006},
       [] {
         return std::vector<tf::Variant>{LongArray({0, 1}), LongArray({9})};
       },
       "",
       ""},
      {"more dimensions than a byte counts",
       {5005, 5006},
       [] {
         return std::vector<tf::Variant>{LongArray(std::vector<LONG>(256, 0)), LongArray(std::vector<LONG>(256, 1))};
       },
       "",
       ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.label);
    tf::Variant ids = LongArray(c.ids);
    tf::Variant values = VariantArray(c.values());
    AttributeArrays arrays;
    // Pre-filled so the checks show a refused call leaves no errors and no remembered values.
    arrays.errors = {1};
    EXPECT_EQ(ReadAttributeArrays(*ids, *values, arrays), E_INVALIDARG);
    EXPECT_EQ(arrays.Count(), 0U);
    EXPECT_EQ(Remembered(arrays.values), "");
  }
  // More high bounds than low bounds are no fault: the low ones count.
  tf::Variant ids = LongArray({5005, 5006});
  tf::Variant values = VariantArray({LongArray({0}), LongArray({9, 3})});
  AttributeArrays arrays;
  ASSERT_EQ(ReadAttributeArrays(*ids, *values, arrays), S_OK);
  // One low bound and two high bounds give one dimension: the count of low bounds decides it.
  EXPECT_EQ(arrays.values.DimensionCount(), 1U);
}

TEST(AttributeArraysTest, ErrorsKeepTheIdentifierArraysBounds) {
  tf::Variant ids = LongArray({1, 5000, 7}, 1);
  tf::Variant values = VariantArray({Text("x"), Text("MW0"), tf::Variant()}, 1);
  AttributeArrays arrays;
  ASSERT_EQ(ReadAttributeArrays(*ids, *values, arrays), S_OK);
  tf::Variant errors(LONG{5});
  // errors held an integer, 5; Put releases it and receives the new array.
  ASSERT_EQ(ErrorsToVariant(arrays, *errors.Put()), S_OK);
  ASSERT_EQ(errors.Type(), VT_ARRAY | VT_I4);
  SAFEARRAY* array = V_ARRAY(errors.Get());
  LONG lower = 0;
  LONG upper = 0;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  EXPECT_EQ(lower, 1);
  // The errors array copies the identifiers' bounds, 1 to 3, so error i belongs to identifier i.
  EXPECT_EQ(upper, 3);
  std::vector<LONG> read;
  for (LONG i = lower; i <= upper; ++i) {
    LONG value = -1;
    SafeArrayGetElement(array, &i, &value);
    read.push_back(value);
  }
  EXPECT_EQ(read, (std::vector<LONG>{ATTRIBUTE_WRONG_TYPE, ATTRIBUTE_DONE, ATTRIBUTE_DONE}));

  AttributeArrays none;
  ASSERT_EQ(ErrorsToVariant(none, *errors.Put()), S_OK);
  EXPECT_EQ(errors.Type(), VT_ARRAY | VT_I4);
  EXPECT_EQ(SafeArrayGetUBound(V_ARRAY(errors.Get()), 1, &upper), S_OK);
  // With nothing read, the result is still an integer array, an empty one whose upper bound reads
  // -1.
  EXPECT_EQ(upper, -1);
}

}  // namespace
}  // namespace tfs::store
