// VariantInit, VariantClear, VariantCopy and VariantCopyInd: ownership of
// texts, interfaces and arrays, and by-reference values.
#include "tfplatform/com/variant.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/com/counting_object.h"

namespace {

using tf::testing::CountingObject;

// Text returns a variant owning a fresh text, which the caller must clear; SysAllocString(nullptr)
// gives a null text, so Text(nullptr) is a VT_BSTR holding null.
VARIANT Text(const wchar_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

VARIANT Object(IUnknown* object) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = object;
  // The variant gets its own reference, so clearing it balances this AddRef.
  object->AddRef();
  return v;
}

// A variant holding an array of two variants: a text and an object, and, as
// a third element, a variant holding an array of one object.
VARIANT Nested(CountingObject& object) {
  // Each put copies the element, so every local is cleared after its put. Putting element 3 copies
  // the whole inner array, and clearing element then destroys the original inner; the object ends
  // with 2 references, one in the copied inner array and one in element 2.
  SAFEARRAY* inner = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
  LONG i = 0;
  EXPECT_EQ(SafeArrayPutElement(inner, &i, static_cast<IUnknown*>(&object)), S_OK);
  // The outer array's indexes run from 1 to 3.
  SAFEARRAY* outer = SafeArrayCreateVector(VT_VARIANT, 1, 3);
  VARIANT element = Text(L"pump");
  i = 1;
  EXPECT_EQ(SafeArrayPutElement(outer, &i, &element), S_OK);
  VariantClear(&element);
  element = Object(&object);
  i = 2;
  EXPECT_EQ(SafeArrayPutElement(outer, &i, &element), S_OK);
  VariantClear(&element);
  // element was just cleared, so overwriting vt and parray drops nothing.
  element.vt = VT_ARRAY | VT_UNKNOWN;
  element.parray = inner;
  i = 3;
  EXPECT_EQ(SafeArrayPutElement(outer, &i, &element), S_OK);
  VariantClear(&element);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_VARIANT;
  v.parray = outer;
  return v;
}

// The stored length keeps embedded zeros, and a null text, whose length is 0, gives an empty
// string.
std::wstring TextOf(BSTR text) { return std::wstring(text, SysStringLen(text)); }

TEST(Variant, InitMakesEmpty) {
  VARIANT v;
  // vt is set first so the check shows that VariantInit overwrites a type already there.
  v.vt = VT_I4;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(Variant, CopyIsDeepAndClearingGivesEverythingBack) {
  CountingObject object;
  {
    VARIANT original = Nested(object);
    EXPECT_EQ(object.Refs(), 2u);
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &original), S_OK);
    EXPECT_EQ(copy.vt, VT_ARRAY | VT_VARIANT);
    EXPECT_NE(copy.parray, original.parray);
    // The deep copy adds a reference for each place the object appears, taking the count from 2 to
    // 4.
    EXPECT_EQ(object.Refs(), 4u);

    LONG i = 1;
    VARIANT from_original, from_copy;
    ASSERT_EQ(SafeArrayGetElement(original.parray, &i, &from_original), S_OK);
    ASSERT_EQ(SafeArrayGetElement(copy.parray, &i, &from_copy), S_OK);
    EXPECT_EQ(TextOf(from_copy.bstrVal), L"pump");
    VariantClear(&from_original);
    VariantClear(&from_copy);
    // The copy's texts are its own: changing one leaves the other.
    VARIANT changed = Text(L"valve");
    // Putting into the copy frees the copy's old text at index 1, while the original keeps its
    // own.
    ASSERT_EQ(SafeArrayPutElement(copy.parray, &i, &changed), S_OK);
    VariantClear(&changed);
    ASSERT_EQ(SafeArrayGetElement(original.parray, &i, &from_original), S_OK);
    EXPECT_EQ(TextOf(from_original.bstrVal), L"pump");
    VariantClear(&from_original);

    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(object.Refs(), 2u);
    EXPECT_EQ(VariantClear(&original), S_OK);
  }
  EXPECT_EQ(object.Refs(), 0u);
}

TEST(Variant, CopyKeepsNullAndEmptyTextsApartAndKeepsOddByteLengths) {
  // copy is reused; each VariantCopy clears the destination's earlier value before writing the new
  // one.
  VARIANT null = Text(nullptr), empty = Text(L""), copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &null), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_EQ(copy.bstrVal, nullptr);
  ASSERT_EQ(VariantCopy(&copy, &empty), S_OK);
  ASSERT_NE(copy.bstrVal, nullptr);
  EXPECT_NE(copy.bstrVal, empty.bstrVal);
  EXPECT_EQ(SysStringLen(copy.bstrVal), 0u);

  VARIANT odd;
  VariantInit(&odd);
  odd.vt = VT_BSTR;
  // Three bytes are not a whole number of wide characters; the copy must keep the odd byte length.
  odd.bstrVal = SysAllocStringByteLen("abc", 3);
  ASSERT_EQ(VariantCopy(&copy, &odd), S_OK);
  EXPECT_EQ(SysStringByteLen(copy.bstrVal), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.bstrVal), 3), "abc");
  for (VARIANT* v : {&null, &empty, &odd, &copy}) EXPECT_EQ(VariantClear(v), S_OK);
}

TEST(Variant, CopyOntoItselfOrFromInsideTheDestination) {
  VARIANT v = Text(L"same");
  const BSTR before = v.bstrVal;
  EXPECT_EQ(VariantCopy(&v, &v), S_OK);
  EXPECT_EQ(v.bstrVal, before);
  VariantClear(&v);

  // The source is an element of the array the destination owns: copying
  // must not free the source before reading it.
  CountingObject object;
  VARIANT holder = Nested(object);
  VARIANT* element = nullptr;
  LONG i = 1;
  // element points into the storage of the array that holder owns, not to a copy.
  ASSERT_EQ(SafeArrayPtrOfIndex(holder.parray, &i, reinterpret_cast<void**>(&element)), S_OK);
  ASSERT_EQ(VariantCopy(&holder, element), S_OK);
  EXPECT_EQ(holder.vt, VT_BSTR);
  EXPECT_EQ(TextOf(holder.bstrVal), L"pump");
  VariantClear(&holder);
  EXPECT_EQ(object.Refs(), 0u);
}

TEST(Variant, ClearingALockedArrayFailsAndKeepsTheVariant) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_I4;
  v.parray = SafeArrayCreateVector(VT_I4, 0, 2);
  ASSERT_EQ(SafeArrayLock(v.parray), S_OK);
  // While the lock is held, clearing fails and the variant keeps its type and array; VariantCopy,
  // which clears its destination first, fails the same way.
  EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
  VARIANT text = Text(L"x");
  EXPECT_EQ(VariantCopy(&v, &text), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
  ASSERT_EQ(SafeArrayUnlock(v.parray), S_OK);
  EXPECT_EQ(VariantCopy(&v, &text), S_OK);
  EXPECT_EQ(TextOf(v.bstrVal), L"x");
  VariantClear(&v);
  VariantClear(&text);
}

TEST(Variant, RefusesTypesItDoesNotHold) {
  // Each of these types is refused by both VariantClear and VariantCopy, and neither touches its
  // variant.
  for (VARTYPE bad : {VARTYPE{VT_VARIANT}, VARTYPE{VT_DECIMAL}, VARTYPE{0x0FFF}, VARTYPE{VT_ARRAY | VT_EMPTY},
                      VARTYPE{VT_BYREF | VT_NULL}, VARTYPE{0x1000 | VT_I4}, VARTYPE{0x8000 | VT_I4}}) {
    VARIANT v;
    VariantInit(&v);
    v.vt = bad;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << bad;
    EXPECT_EQ(v.vt, bad);
    VARIANT destination = Text(L"kept");
    EXPECT_EQ(VariantCopy(&destination, &v), DISP_E_BADVARTYPE) << bad;
    EXPECT_EQ(TextOf(destination.bstrVal), L"kept");
    VariantClear(&destination);
  }
}

TEST(Variant, ByReferenceValuesAreCopiedAsReferencesAndNeverFreed) {
  BSTR text = SysAllocString(L"referenced");
  VARIANT by_ref;
  VariantInit(&by_ref);
  by_ref.vt = VT_BYREF | VT_BSTR;
  by_ref.pbstrVal = &text;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &by_ref), S_OK);
  EXPECT_EQ(copy.vt, VT_BYREF | VT_BSTR);
  EXPECT_EQ(copy.pbstrVal, &text);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(VariantClear(&by_ref), S_OK);
  EXPECT_EQ(TextOf(text), L"referenced");  // still alive: ASan would see a use after free
  SysFreeString(text);
}

// VariantCopyInd replaces a reference with a copy of the referenced value: texts and arrays are
// copied deeply, with the array's lower bound of 5 kept, and an object gains a reference, 2 while
// a case holds it.
TEST(Variant, CopyIndFollowsReferences) {
  CountingObject object;
  BSTR text = SysAllocString(L"tag");
  LONG number = 42;
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 5, 2);
  VARIANT inner = Object(&object);
  VARIANT inner_ref;
  VariantInit(&inner_ref);
  inner_ref.vt = VT_BYREF | VT_I4;
  inner_ref.plVal = &number;

  struct Case {
    VARTYPE vt;
    void* ref;
    VARTYPE expected;
  };
  const Case cases[] = {
      {VT_BYREF | VT_BSTR, &text, VT_BSTR},
      {VT_BYREF | VT_I4, &number, VT_I4},
      {VT_BYREF | VT_ARRAY | VT_I4, &array, VT_ARRAY | VT_I4},
      {VT_BYREF | VT_VARIANT, &inner, VT_UNKNOWN},
      {VT_BYREF | VT_VARIANT, &inner_ref, VT_I4},  // a referenced reference is followed too
  };
  for (const Case& c : cases) {
    VARIANT source;
    VariantInit(&source);
    source.vt = c.vt;
    source.byref = c.ref;
    // The destination starts out holding a text of its own, which the copy replaces.
    VARIANT copy = Text(L"old");
    ASSERT_EQ(VariantCopyInd(&copy, &source), S_OK) << c.vt;
    EXPECT_EQ(copy.vt, c.expected);
    if (c.expected == VT_BSTR) {
      EXPECT_NE(copy.bstrVal, text);
      EXPECT_EQ(TextOf(copy.bstrVal), L"tag");
    }
    if (c.expected == VT_I4) {
      EXPECT_EQ(copy.lVal, 42);
    }
    if (c.expected == (VT_ARRAY | VT_I4)) {
      EXPECT_NE(copy.parray, array);
      LONG lower = 0;
      EXPECT_EQ(SafeArrayGetLBound(copy.parray, 1, &lower), S_OK);
      EXPECT_EQ(lower, 5);
    }
    if (c.expected == VT_UNKNOWN) {
      EXPECT_EQ(object.Refs(), 2u);
    }
    VariantClear(&copy);
    // In place: the reference is replaced by the value.
    ASSERT_EQ(VariantCopyInd(&source, &source), S_OK);
    EXPECT_EQ(source.vt, c.expected);
    VariantClear(&source);
  }
  EXPECT_EQ(TextOf(text), L"tag");
  // After the loop only inner still holds the object.
  EXPECT_EQ(object.Refs(), 1u);
  VariantClear(&inner);
  EXPECT_EQ(object.Refs(), 0u);
  SysFreeString(text);
  SafeArrayDestroy(array);
}

TEST(Variant, CopyIndRefusesBrokenReferences) {
  VARIANT source, copy;
  VariantInit(&source);
  VariantInit(&copy);
  source.vt = VT_BYREF | VT_I4;
  source.plVal = nullptr;
  // A by-reference value with a null target is refused.
  EXPECT_EQ(VariantCopyInd(&copy, &source), E_INVALIDARG);
  VARIANT middle;
  VariantInit(&middle);
  middle.vt = VT_BYREF | VT_VARIANT;
  middle.pvarVal = &copy;
  source.vt = VT_BYREF | VT_VARIANT;
  source.pvarVal = &middle;
  // A reference chain that ends at the destination itself is refused too, and copy stays VT_EMPTY.
  EXPECT_EQ(VariantCopyInd(&copy, &source), E_INVALIDARG);
  EXPECT_EQ(copy.vt, VT_EMPTY);
}

}  // namespace
