/*
 * Tests for the conversions between VARIANTs and lists: VariantToStringArray reads a single text,
 * or an array of texts or of text variants held directly or by reference, into UTF-8 strings.
 * StringArrayToVariant and DWordArrayToVariant build zero-based arrays and leave the variant empty
 * for an empty list or a failure. BstrArray and VariantArray build the input arrays with any
 * chosen lower bound.
 */
#include "namespace/array_conversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tfplatform/com/bstr.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"

namespace tfs {

namespace {

// An array of text strings with the given lower bound; a null entry is a null BSTR.
tf::SafeArray BstrArray(LONG lower, const std::vector<const wchar_t*>& texts) {
  // Null entries are skipped, so those elements keep whatever value the new array gave them.
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_BSTR, lower, static_cast<ULONG>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == nullptr) continue;
    LONG at = lower + static_cast<LONG>(i);
    tf::Bstr text(texts[i]);
    // SafeArrayPutElement stores a copy of the BSTR, so the temporary text can be freed at the end
    // of each loop pass.
    EXPECT_EQ(SafeArrayPutElement(array.Get(), &at, text.Get()), S_OK);
  }
  return array;
}

tf::SafeArray VariantArray(LONG lower, std::vector<tf::Variant> items) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_VARIANT, lower, static_cast<ULONG>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    LONG at = lower + static_cast<LONG>(i);
    // Each variant is copied into the array, so the vector's items may be destroyed after this
    // function returns.
    EXPECT_EQ(SafeArrayPutElement(array.Get(), &at, items[i].Get()), S_OK);
  }
  return array;
}

using Texts = std::vector<std::string>;

TEST(VariantToStringArray, TextsAndArraysOfTexts) {
  Texts list{"left over"};
  // A failed conversion still clears the list; the "left over" entry is gone.
  EXPECT_EQ(VariantToStringArray(*tf::Variant(), list), E_FAIL);
  EXPECT_TRUE(list.empty());

  EXPECT_EQ(VariantToStringArray(*tf::Variant(L"PLC1\\Motor"), list), S_OK);
  EXPECT_EQ(list, Texts{"PLC1\\Motor"});
  // A variant holding a null BSTR reads as one empty text, not as an empty list.
  EXPECT_EQ(VariantToStringArray(*tf::Variant(static_cast<const OLECHAR*>(nullptr)), list), S_OK);
  EXPECT_EQ(list, Texts{""});

  // Null and empty texts both read as the empty text; the lower bound does not matter.
  tf::Variant direct(BstrArray(5, {L"A", nullptr, L"", L"\u00e4"}));
  EXPECT_EQ(VariantToStringArray(*direct, list), S_OK);
  // The non-ASCII character comes back as its UTF-8 byte encoding.
  EXPECT_EQ(list, (Texts{"A", "", "", "\xc3\xa4"}));
}

TEST(VariantToStringArray, ArraysByReference) {
  Texts list;
  tf::SafeArray texts = BstrArray(-1, {L"A", L"B"});
  SAFEARRAY* held = texts.Get();
  VARIANT by_ref;
  VariantInit(&by_ref);
  by_ref.vt = VT_BYREF | VT_ARRAY | VT_BSTR;
  by_ref.pparray = &held;
  EXPECT_EQ(VariantToStringArray(by_ref, list), S_OK);
  EXPECT_EQ(list, (Texts{"A", "B"}));

  tf::SafeArray items = VariantArray(0, [] {
    std::vector<tf::Variant> v;
    v.emplace_back(L"X");
    v.emplace_back();
    return v;
  }());
  // The same by-reference variant is reused: it still points at held, so changing held and the
  // type tag is enough to switch it to the variant array.
  held = items.Get();
  by_ref.vt = VT_BYREF | VT_ARRAY | VT_VARIANT;
  EXPECT_EQ(VariantToStringArray(by_ref, list), S_OK);
  // The empty variant in the array reads as an empty text.
  EXPECT_EQ(list, (Texts{"X", ""}));

  SAFEARRAY* none = nullptr;
  by_ref.pparray = &none;
  // A reference that leads to a null array fails.
  EXPECT_EQ(VariantToStringArray(by_ref, list), E_FAIL);
}

TEST(VariantToStringArray, VariantOfAnotherTypeEndsTheConversion) {
  std::vector<tf::Variant> items;
  items.emplace_back(L"A");
  items.emplace_back(LONG{7});
  items.emplace_back(L"C");
  tf::Variant value(VariantArray(1, std::move(items)));
  Texts list;
  EXPECT_EQ(VariantToStringArray(*value, list), E_FAIL);
  // Conversion stops at the first item that is not text, here the integer 7. It returns E_FAIL but
  // keeps the texts read before that item ("A"), so "C" is never reached.
  EXPECT_EQ(list, Texts{"A"});
}

TEST(VariantToStringArray, OtherVariantTypesFail) {
  Texts list{"left over"};
  EXPECT_EQ(VariantToStringArray(*tf::Variant(LONG{1}), list), E_FAIL);
  EXPECT_TRUE(list.empty());
}

// The texts of an array of text strings or of variants holding text strings.
Texts ReadBack(const VARIANT& value) {
  Texts list;
  EXPECT_EQ(VariantToStringArray(value, list), S_OK);
  return list;
}

TEST(StringArrayToVariant, ArrayOfTextsOrOfVariantsWithLowerBoundZero) {
  const Texts texts{"PLC1", "", "\xc3\xa4"};
  for (bool as_variants : {false, true}) {
    tf::Variant out;
    ASSERT_EQ(StringArrayToVariant(texts, out.Put(), as_variants), S_OK);
    // Both forms are checked on each pass: as_variants selects VT_ARRAY|VT_VARIANT instead of
    // VT_ARRAY|VT_BSTR.
    EXPECT_EQ(out.Type(), VT_ARRAY | (as_variants ? VT_VARIANT : VT_BSTR));
    LONG lower = -1;
    ASSERT_EQ(SafeArrayGetLBound(out->parray, 1, &lower), S_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(ReadBack(*out), texts);
    // An empty text is stored as an empty text string, never a null one.
    LONG at = 1;
    if (as_variants) {
      tf::Variant item;
      ASSERT_EQ(SafeArrayGetElement(out->parray, &at, item.Put()), S_OK);
      ASSERT_EQ(item.Type(), VT_BSTR);
      EXPECT_NE(item->bstrVal, nullptr);
    } else {
      BSTR item = nullptr;
      ASSERT_EQ(SafeArrayGetElement(out->parray, &at, &item), S_OK);
      EXPECT_NE(item, nullptr);
      // SafeArrayGetElement returns its own copy of the BSTR, and the caller must free it.
      SysFreeString(item);
    }
  }
}

TEST(StringArrayToVariant, EmptyListLeavesTheVariantEmpty) {
  VARIANT out;
  out.vt = VT_I4;  // an out-parameter's stale content is not cleared
  EXPECT_EQ(StringArrayToVariant(Texts{}, &out), S_OK);
  EXPECT_EQ(out.vt, VT_EMPTY);
  // The integer conversion also leaves the variant VT_EMPTY for an empty list.
  EXPECT_EQ(DWordArrayToVariant(std::vector<LONG>{}, &out), S_OK);
  EXPECT_EQ(out.vt, VT_EMPTY);
  EXPECT_EQ(StringArrayToVariant(Texts{"A"}, nullptr), E_POINTER);
}

TEST(DWordArrayToVariant, ArrayOfIntegers) {
  // The cast of 0xC0048101 gives a negative LONG; the test checks that its bits are stored
  // unchanged.
  const std::vector<LONG> values{0, static_cast<LONG>(0xC0048101), 7};
  tf::Variant out;
  ASSERT_EQ(DWordArrayToVariant(values, out.Put()), S_OK);
  ASSERT_EQ(out.Type(), VT_ARRAY | VT_I4);
  tf::SafeArrayData<LONG> data(out->parray);
  ASSERT_EQ(data.Status(), S_OK);
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[1], static_cast<LONG>(0xC0048101));
  EXPECT_EQ(data[2], 7);
}

// The arrays are indexed with a 16-bit signed index: 32,767 elements fit,
// one more fails as a failing store does and leaves the variant empty.
TEST(ArrayConversions, SixteenBitIndexLimit) {
  Texts texts(32767, "x");
  std::vector<LONG> values(32767, 1);
  tf::Variant out;
  // The same out variant is filled again by each call through Put().
  EXPECT_EQ(StringArrayToVariant(texts, out.Put()), S_OK);
  EXPECT_EQ(out.Type(), VT_ARRAY | VT_BSTR);
  EXPECT_EQ(DWordArrayToVariant(values, out.Put()), S_OK);
  EXPECT_EQ(out.Type(), VT_ARRAY | VT_I4);

  texts.emplace_back("x");
  values.push_back(1);
  for (bool as_variants : {false, true}) {
    EXPECT_TRUE(FAILED(StringArrayToVariant(texts, out.Put(), as_variants)));
    EXPECT_EQ(out.Type(), VT_EMPTY);
  }
  EXPECT_TRUE(FAILED(DWordArrayToVariant(values, out.Put())));
  EXPECT_EQ(out.Type(), VT_EMPTY);
}

}  // namespace

}  // namespace tfs
