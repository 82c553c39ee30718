// Converting one attribute value as the symbol table's attribute calls do.
#include "engineering/attribute_arguments.h"

#include <gtest/gtest.h>

#include "tests/support/automation_arrays.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_variant.h"

namespace tfs {
namespace {

using test_support::LongArray;
using test_support::ShortVariant;

// The value is widened from a short, parsed from numeric text, turned from long to double, and
// turned from long to text. Null, non-numeric text, a double far outside the 32-bit range, and an
// array are each refused with E_INVALIDARG, not converted.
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
