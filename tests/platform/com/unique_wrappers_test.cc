// tf::Bstr, tf::Variant and tf::SafeArray: ownership, null versus empty
// texts, copies and hand-over to out-parameters.
#include <gtest/gtest.h>

#include "tests/platform/com/counting_object.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"

namespace {

using tf::testing::CountingObject;

// Default construction and a null pointer both give a null text, while an empty literal, an empty
// view and an empty UTF-8 string each give an allocated text of length zero.
TEST(Bstr, KeepsNullAndEmptyApart) {
  const tf::Bstr null;
  const tf::Bstr from_null_pointer(static_cast<const OLECHAR*>(nullptr));
  const tf::Bstr empty(L"");
  const tf::Bstr empty_view{std::wstring_view()};
  const tf::Bstr empty_utf8 = tf::Bstr::FromUtf8("");
  EXPECT_TRUE(null.IsNull());
  EXPECT_TRUE(from_null_pointer.IsNull());
  for (const tf::Bstr* e : {&empty, &empty_view, &empty_utf8}) {
    EXPECT_FALSE(e->IsNull());
    EXPECT_EQ(e->Length(), 0u);
  }
  // Equality tells a null text from an empty one, even though both have no characters.
  EXPECT_FALSE(null == empty);
  EXPECT_TRUE(empty == empty_utf8);

  const tf::Bstr null_copy(null), empty_copy(empty);
  EXPECT_TRUE(null_copy.IsNull());
  EXPECT_FALSE(empty_copy.IsNull());
  // Copy construction allocates its own text, so even an empty copy gets a pointer of its own.
  EXPECT_NE(empty_copy.Get(), empty.Get());
  EXPECT_EQ(null.Copy(), nullptr);
  // out starts out pointing at itself, a non-null value, so the next check proves that CopyTo
  // writes nullptr for a null source rather than leaving the slot as it was.
  BSTR out = reinterpret_cast<BSTR>(&out);
  EXPECT_EQ(null.CopyTo(&out), S_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(empty.CopyTo(&out), S_OK);
  ASSERT_NE(out, nullptr);
  // The caller owns the text that CopyTo produced and frees it here.
  SysFreeString(out);
}

TEST(Bstr, ConvertsUtf8AndKeepsEmbeddedZeros) {
  const tf::Bstr motor = tf::Bstr::FromUtf8("Motor \xC3\xA4");
  EXPECT_EQ(motor.View(), L"Motor \u00E4");
  EXPECT_EQ(motor.ToUtf8(), "Motor \xC3\xA4");
  // The explicit length 3 keeps the embedded zero; a plain literal would stop at it and give
  // length 1.
  const tf::Bstr zeros(std::wstring_view(L"a\0b", 3));
  EXPECT_EQ(zeros.Length(), 3u);
  EXPECT_EQ(tf::Bstr(zeros).View(), std::wstring_view(L"a\0b", 3));
}

TEST(Bstr, HandsOverAndTakesBack) {
  tf::Bstr text(L"value");
  // Detach hands the raw text to the caller and leaves the wrapper null, so the text is freed only
  // once; Adopt takes the same pointer back without copying, as the Get check shows.
  BSTR raw = text.Detach();
  EXPECT_TRUE(text.IsNull());
  tf::Bstr adopted = tf::Bstr::Adopt(raw);
  EXPECT_EQ(adopted.Get(), raw);
  // Put frees the old text and lends the slot to a function that fills it.
  BSTR* slot = adopted.Put();
  EXPECT_EQ(*slot, nullptr);
  *slot = SysAllocString(L"filled");
  EXPECT_EQ(adopted.View(), L"filled");
  tf::Bstr moved = std::move(adopted);
  EXPECT_TRUE(adopted.IsNull());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  moved = tf::Bstr(L"replaced");
  EXPECT_EQ(moved.View(), L"replaced");
}

TEST(Variant, ConstructorsSetTypeAndValue) {
  EXPECT_EQ(tf::Variant().Type(), VT_EMPTY);
  EXPECT_EQ(tf::Variant(LONG{-3})->lVal, -3);
  EXPECT_EQ(tf::Variant(2.5)->dblVal, 2.5);
  EXPECT_EQ(tf::Variant(true)->boolVal, VARIANT_TRUE);
  EXPECT_EQ(tf::Variant(false)->boolVal, VARIANT_FALSE);
  const tf::Variant text(L"abc");
  EXPECT_EQ(text.Type(), VT_BSTR);
  EXPECT_EQ(std::wstring(text->bstrVal), L"abc");
  const tf::Variant null_text(static_cast<const OLECHAR*>(nullptr));
  EXPECT_EQ(null_text.Type(), VT_BSTR);
  EXPECT_EQ(null_text->bstrVal, nullptr);
  const tf::Variant utf8 = tf::Variant::FromUtf8("\xC3\xA4");
  EXPECT_EQ(std::wstring(utf8->bstrVal), L"\u00E4");
  // The arguments are the element type, the lower bound and the element count, so this vector
  // holds two VT_I4 elements starting at index 1.
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_I4, 1, 2);
  SAFEARRAY* raw = array.Get();
  // Moving a SafeArray into a Variant hands over the array pointer itself, and the type becomes
  // VT_ARRAY combined with the element type.
  const tf::Variant holding(std::move(array));
  EXPECT_EQ(holding.Type(), VT_ARRAY | VT_I4);
  EXPECT_EQ(holding->parray, raw);
  EXPECT_FALSE(array);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
}

TEST(Variant, CopiesDeeplyAndReleasesOnDestruction) {
  // CountingObject counts its references; each Variant holding it adds one, and the count must be
  // back at zero once every wrapper in the inner scope is destroyed.
  CountingObject object;
  {
    const tf::Variant unknown(static_cast<IUnknown*>(&object));
    const tf::Variant dispatch(static_cast<IDispatch*>(&object));
    EXPECT_EQ(unknown.Type(), VT_UNKNOWN);
    EXPECT_EQ(dispatch.Type(), VT_DISPATCH);
    EXPECT_EQ(object.Refs(), 2u);
    // Copying an object variant adds a reference, taking the count from 2 to 3.
    tf::Variant copy(dispatch);
    EXPECT_EQ(object.Refs(), 3u);
    // Assigning a text over the copy releases its object reference, so the count falls back to 2.
    copy = tf::Variant(L"text");
    EXPECT_EQ(object.Refs(), 2u);
    const tf::Variant text_copy(copy);
    EXPECT_NE(text_copy->bstrVal, copy->bstrVal);
  }
  EXPECT_EQ(object.Refs(), 0u);
}

TEST(Variant, DetachesIntoAnOutParameter) {
  tf::Variant text(L"out");
  const BSTR held = text->bstrVal;
  VARIANT out;  // an out-parameter: its old bits are not read
  ASSERT_EQ(text.Detach(&out), S_OK);
  EXPECT_EQ(text.Type(), VT_EMPTY);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(out.bstrVal, held);
  // A null out-parameter is refused with E_POINTER.
  EXPECT_EQ(text.Detach(nullptr), E_POINTER);
  // Adopt takes the contents and resets out to VT_EMPTY, so the text has only one owner.
  tf::Variant back = tf::Variant::Adopt(out);
  EXPECT_EQ(out.vt, VT_EMPTY);
  EXPECT_EQ(back->bstrVal, held);
  VARIANT copied;
  ASSERT_EQ(back.CopyTo(&copied), S_OK);
  EXPECT_NE(copied.bstrVal, held);
  VariantClear(&copied);
  // The text "out" is not a boolean word, so the conversion fails, and the variant keeps its type
  // and its text.
  ASSERT_EQ(back.ChangeType(VT_BOOL), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(back.Type(), VT_BSTR);
  *back.Put() = *tf::Variant(LONG{1});
  EXPECT_EQ(back.Type(), VT_I4);
}

TEST(SafeArray, WrapperCreatesAndHandsOver) {
  // The arguments are the element type and then a lower bound and a count for each dimension:
  // dimension 1 runs from 1 to 4 and dimension 2 holds 2 elements, 8 in all.
  tf::SafeArray grid = tf::SafeArray::Create2D(VT_BSTR, 1, 4, 0, 2);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid.Dims(), 2u);
  EXPECT_EQ(grid.LowerBound(1), 1);
  EXPECT_EQ(grid.UpperBound(1), 4);
  EXPECT_EQ(grid.Count(2), 2u);
  // A dimension the array does not have counts as zero.
  EXPECT_EQ(grid.Count(3), 0u);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(grid.CopyTo(&copy), S_OK);
  // adopted owns the copy that CopyTo made and destroys it at the end of the test.
  tf::SafeArray adopted = tf::SafeArray::Adopt(copy);
  {
    // SafeArrayData keeps the array locked for as long as it lives: cLocks is 1 inside the scope
    // and 0 after it; index 7 is the last of the 8 elements, still a null text.
    tf::SafeArrayData<BSTR> data(grid.Get());
    ASSERT_EQ(data.Status(), S_OK);
    EXPECT_EQ(grid.Get()->cLocks, 1u);
    EXPECT_EQ(data[7], nullptr);
  }
  EXPECT_EQ(grid.Get()->cLocks, 0u);
  // After Detach the wrapper is empty, so the test destroys the raw array itself.
  SAFEARRAY* raw = grid.Detach();
  EXPECT_FALSE(grid);
  EXPECT_EQ(SafeArrayDestroy(raw), S_OK);
  const tf::SafeArray empty = tf::SafeArray::CreateVector(VT_I4, 0, 0);
  EXPECT_TRUE(empty);
  EXPECT_EQ(empty.Count(), 0u);
  // VT_EMPTY is not a valid element type, so CreateVector returns an empty wrapper.
  EXPECT_FALSE(tf::SafeArray::CreateVector(VT_EMPTY, 0, 1));
}

}  // namespace
