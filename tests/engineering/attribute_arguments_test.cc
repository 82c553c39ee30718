// Reading the parallel (AttributeIDs, Attributes) arrays of the attribute
// operations.
#include "engineering/attribute_arguments.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"

namespace tfs {
namespace {

tf::Variant LongArray(const std::vector<LONG>& values, LONG lower_bound = 0) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_I4, lower_bound, static_cast<ULONG>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    LONG index = lower_bound + static_cast<LONG>(i);
    LONG value = values[i];
    SafeArrayPutElement(array.Get(), &index, &value);
  }
  return tf::Variant(std::move(array));
}

tf::Variant VariantArray(const std::vector<tf::Variant>& values, LONG lower_bound = 0) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_VARIANT, lower_bound, static_cast<ULONG>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    LONG index = lower_bound + static_cast<LONG>(i);
    SafeArrayPutElement(array.Get(), &index, const_cast<VARIANT*>(values[i].Get()));
  }
  return tf::Variant(std::move(array));
}

tf::Variant ShortVariant(SHORT value) {
  tf::Variant v;
  V_VT(v.Put()) = VT_I2;
  V_I2(v.Get()) = value;
  return v;
}

// A by-reference variant pointing at the array `target` holds.
tf::Variant ArrayRef(tf::Variant& target) {
  tf::Variant v;
  V_VT(v.Put()) = static_cast<VARTYPE>(VT_BYREF | V_VT(target.Get()));
  V_ARRAYREF(v.Get()) = &V_ARRAY(target.Get());
  return v;
}

std::string Ids(const std::vector<AttributePair>& pairs) {
  std::string text;
  for (const AttributePair& pair : pairs)
    text += std::to_string(pair.id) + ":" + std::to_string(pair.value.Type()) + ";";
  return text;
}

TEST(AttributeArgumentsTest, PairsAreReadInArrayOrderWithTheirOwnBounds) {
  tf::Variant ids = LongArray({5000, 1, 7}, 1);
  tf::Variant values = VariantArray({tf::Variant::FromUtf8("MW0"), tf::Variant(LONG{4}), tf::Variant()}, 1);
  std::vector<AttributePair> pairs;
  ASSERT_EQ(ReadAttributePairs(*ids, *values, pairs), S_OK);
  EXPECT_EQ(Ids(pairs), "5000:8;1:3;7:0;");

  AttributeIds read;
  ASSERT_EQ(ReadAttributeIds(*ids, read), S_OK);
  EXPECT_EQ(read.lower_bound, 1);
  EXPECT_EQ(read.ids, (std::vector<LONG>{5000, 1, 7}));
}

TEST(AttributeArgumentsTest, ScriptArraysOfVariantsAndArraysByReferenceAreRead) {
  // A script engine passes arrays of variants holding 16-bit integers.
  tf::Variant ids = VariantArray({ShortVariant(1), tf::Variant(LONG{102})});
  tf::Variant values = VariantArray({ShortVariant(4), tf::Variant(2.5)});
  std::vector<AttributePair> pairs;
  ASSERT_EQ(ReadAttributePairs(*ids, *values, pairs), S_OK);
  EXPECT_EQ(Ids(pairs), "1:2;102:5;");

  tf::Variant ids_ref = ArrayRef(ids);
  tf::Variant values_ref = ArrayRef(values);
  ASSERT_EQ(ReadAttributePairs(*ids_ref, *values_ref, pairs), S_OK);
  EXPECT_EQ(Ids(pairs), "1:2;102:5;");

  // A script engine's variables: references to the variants holding the arrays.
  tf::Variant ids_variable;
  V_VT(ids_variable.Put()) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(ids_variable.Get()) = ids.Get();
  tf::Variant values_variable;
  V_VT(values_variable.Put()) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(values_variable.Get()) = values.Get();
  ASSERT_EQ(ReadAttributePairs(*ids_variable, *values_variable, pairs), S_OK);
  EXPECT_EQ(Ids(pairs), "1:2;102:5;");
}

TEST(AttributeArgumentsTest, ArraysThatAreNotOfTheRightKindsOrDoNotPairAreRefused) {
  struct Case {
    std::string label;
    std::function<tf::Variant()> ids;
    std::function<tf::Variant()> values;
  };
  auto longs = [](std::vector<LONG> v, LONG lower = 0) { return [=] { return LongArray(v, lower); }; };
  auto variants = [](std::size_t count, LONG lower = 0) {
    return [=] { return VariantArray(std::vector<tf::Variant>(count), lower); };
  };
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
    std::vector<AttributePair> pairs(1);
    EXPECT_EQ(ReadAttributePairs(*ids, *values, pairs), E_INVALIDARG);
    EXPECT_TRUE(pairs.empty());
  }
  // A by-reference array that points nowhere.
  tf::Variant dangling;
  V_VT(dangling.Put()) = VT_BYREF | VT_ARRAY | VT_I4;
  V_ARRAYREF(dangling.Get()) = nullptr;
  AttributeIds read;
  EXPECT_EQ(ReadAttributeIds(*dangling, read), E_INVALIDARG);
}

TEST(AttributeArgumentsTest, ValuesConvertByTheRuntimeRulesOrAreRefused) {
  tf::Variant out;
  ASSERT_EQ(AttributeValueAs(*ShortVariant(7), VT_I4, out), S_OK);
  EXPECT_EQ(V_I4(out.Get()), 7);
  ASSERT_EQ(AttributeValueAs(*tf::Variant::FromUtf8("12"), VT_I4, out), S_OK);
  EXPECT_EQ(V_I4(out.Get()), 12);
  ASSERT_EQ(AttributeValueAs(*tf::Variant(LONG{100}), VT_R8, out), S_OK);
  EXPECT_EQ(V_R8(out.Get()), 100.0);
  ASSERT_EQ(AttributeValueAs(*tf::Variant(LONG{12}), VT_BSTR, out), S_OK);
  EXPECT_EQ(tf::BstrToUtf8(V_BSTR(out.Get())), "12");

  tf::Variant null_value;
  V_VT(null_value.Put()) = VT_NULL;
  EXPECT_EQ(AttributeValueAs(*null_value, VT_I4, out), E_INVALIDARG);
  EXPECT_EQ(AttributeValueAs(*tf::Variant::FromUtf8("abc"), VT_I4, out), E_INVALIDARG);
  EXPECT_EQ(AttributeValueAs(*tf::Variant(1e20), VT_I4, out), E_INVALIDARG);
  EXPECT_EQ(AttributeValueAs(*LongArray({1}), VT_I4, out), E_INVALIDARG);
}

}  // namespace
}  // namespace tfs
