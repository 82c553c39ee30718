// SAFEARRAY: bounds, layout, element ownership, locks, copies, resizing and
// arrays without elements.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/com/counting_object.h"
#include "tfplatform/com/variant.h"

namespace {

using tf::testing::CountingObject;

std::wstring TextOf(BSTR text) { return std::wstring(text, SysStringLen(text)); }

// Bounds are lower to lower + count - 1, here 1..3. Dimensions are numbered from 1, so dimensions
// 0 and 2 of a vector are DISP_E_BADINDEX.
TEST(SafeArray, VectorWithLowerBoundOne) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 1, 3);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(SafeArrayGetDim(array), 1u);
  EXPECT_EQ(SafeArrayGetElemsize(array), 4u);
  LONG lower = 0, upper = 0;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 3);
  EXPECT_EQ(SafeArrayGetLBound(array, 0, &lower), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(array, 2, &upper), DISP_E_BADINDEX);
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
  EXPECT_EQ(vt, VT_I4);

  for (LONG i = 1; i <= 3; ++i) {
    LONG value = i * 10;
    ASSERT_EQ(SafeArrayPutElement(array, &i, &value), S_OK);
  }
  // The neighbours of the bounds and the extremes of LONG are all refused, for both put and get.
  for (LONG bad : {0, 4, INT32_MIN, INT32_MAX}) {
    LONG value = 0;
    EXPECT_EQ(SafeArrayPutElement(array, &bad, &value), DISP_E_BADINDEX) << bad;
    EXPECT_EQ(SafeArrayGetElement(array, &bad, &value), DISP_E_BADINDEX) << bad;
  }
  LONG i = 2, value = 0;
  ASSERT_EQ(SafeArrayGetElement(array, &i, &value), S_OK);
  EXPECT_EQ(value, 20);
  LONG* element = nullptr;
  // Gives the element's address inside the data rather than a copy, here the 20 stored at index 2.
  ASSERT_EQ(SafeArrayPtrOfIndex(array, &i, reinterpret_cast<void**>(&element)), S_OK);
  EXPECT_EQ(*element, 20);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, TwoDimensionsLayTheLeftmostIndexFastest) {
  // Dimension 1: -1..1, dimension 2: 5..6.
  SAFEARRAYBOUND bounds[2] = {{3, -1}, {2, 5}};
  SAFEARRAY* array = SafeArrayCreate(VT_I2, 2, bounds);
  ASSERT_NE(array, nullptr);
  // Stored from the rightmost dimension.
  EXPECT_EQ(array->rgsabound[0].lLbound, 5);
  EXPECT_EQ(array->rgsabound[0].cElements, 2u);
  LONG lower = 0, upper = 0;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, -1);
  EXPECT_EQ(upper, 1);
  EXPECT_EQ(SafeArrayGetLBound(array, 2, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 2, &upper), S_OK);
  EXPECT_EQ(lower, 5);
  EXPECT_EQ(upper, 6);
  EXPECT_EQ(SafeArrayGetUBound(array, 3, &upper), DISP_E_BADINDEX);

  for (LONG j = 5; j <= 6; ++j)
    for (LONG i = -1; i <= 1; ++i) {
      LONG indices[2] = {i, j};
      SHORT value = static_cast<SHORT>(10 * i + j);
      ASSERT_EQ(SafeArrayPutElement(array, indices, &value), S_OK);
    }
  SHORT* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)), S_OK);
  // Offset is (i + 1) + 3 × (j - 5), so i varies fastest; data[3] is i = -1, j = 6, value 10 × -1
  // + 6 = -4.
  const SHORT expected[] = {-5, 5, 15, -4, 6, 16};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(data[k], expected[k]) << k;
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);

  // Each pair steps just outside one bound of one dimension.
  LONG outside[][2] = {{-2, 5}, {2, 5}, {0, 4}, {0, 7}};
  for (auto& indices : outside) {
    SHORT value = 0;
    EXPECT_EQ(SafeArrayGetElement(array, indices, &value), DISP_E_BADINDEX);
  }
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, TextElementsAreCopiedInAndOut) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 3);
  ASSERT_NE(array, nullptr);
  BSTR text = SysAllocString(L"first");
  LONG i = 0;
  ASSERT_EQ(SafeArrayPutElement(array, &i, text), S_OK);
  SysFreeString(text);  // the array holds its own copy
  BSTR replacement = SysAllocString(L"second");
  ASSERT_EQ(SafeArrayPutElement(array, &i, replacement), S_OK);  // frees "first"
  BSTR out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array, &i, &out), S_OK);
  // Get hands out a new copy, so out is another string and the caller frees both.
  EXPECT_NE(out, replacement);
  EXPECT_EQ(TextOf(out), L"second");
  SysFreeString(out);
  SysFreeString(replacement);

  // Null and empty texts stay distinct.
  BSTR empty = SysAllocString(L"");
  i = 1;
  ASSERT_EQ(SafeArrayPutElement(array, &i, empty), S_OK);
  SysFreeString(empty);
  i = 2;
  ASSERT_EQ(SafeArrayPutElement(array, &i, nullptr), S_OK);
  SAFEARRAY* copy = nullptr;
  // The copy keeps the empty text (non-null, length 0) and the null text apart.
  ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
  i = 1;
  ASSERT_EQ(SafeArrayGetElement(copy, &i, &out), S_OK);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(SysStringLen(out), 0u);
  SysFreeString(out);
  i = 2;
  ASSERT_EQ(SafeArrayGetElement(copy, &i, &out), S_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, InterfaceElementsHoldReferences) {
  CountingObject first, second;
  SAFEARRAY* array = SafeArrayCreateVector(VT_DISPATCH, 0, 2);
  ASSERT_NE(array, nullptr);
  LONG i = 0;
  ASSERT_EQ(SafeArrayPutElement(array, &i, static_cast<IDispatch*>(&first)), S_OK);
  EXPECT_EQ(first.Refs(), 1u);
  ASSERT_EQ(SafeArrayPutElement(array, &i, static_cast<IDispatch*>(&first)), S_OK);  // the same again
  // Putting the same object again leaves the count at 1.
  EXPECT_EQ(first.Refs(), 1u);
  IDispatch* out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array, &i, &out), S_OK);
  EXPECT_EQ(out, &first);
  // Get adds a reference for the caller, who releases it on the next line.
  EXPECT_EQ(first.Refs(), 2u);
  out->Release();
  ASSERT_EQ(SafeArrayPutElement(array, &i, static_cast<IDispatch*>(&second)), S_OK);
  // Replacing an element releases the object it held.
  EXPECT_EQ(first.Refs(), 0u);
  i = 1;
  ASSERT_EQ(SafeArrayPutElement(array, &i, static_cast<IDispatch*>(&first)), S_OK);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
  // Each holds one reference from the array and one from the copy.
  EXPECT_EQ(first.Refs(), 2u);
  EXPECT_EQ(second.Refs(), 2u);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  EXPECT_EQ(first.Refs(), 0u);
  EXPECT_EQ(second.Refs(), 0u);
}

TEST(SafeArray, VariantElementsAreDeepCopied) {
  CountingObject object;
  // Dimension 1 is 1..2 and dimension 2 is 0..1.
  SAFEARRAYBOUND bounds[2] = {{2, 1}, {2, 0}};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
  ASSERT_NE(array, nullptr);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_UNKNOWN;
  value.punkVal = &object;
  LONG indices[2] = {2, 1};
  ASSERT_EQ(SafeArrayPutElement(array, indices, &value), S_OK);
  // value does not own the object; the array takes its own reference for its copy.
  EXPECT_EQ(object.Refs(), 1u);
  // Overwriting value without clearing is harmless because it held no reference.
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(L"text");
  indices[0] = 1;
  ASSERT_EQ(SafeArrayPutElement(array, indices, &value), S_OK);
  ASSERT_EQ(SafeArrayPutElement(array, indices, &value), S_OK);  // replaces, frees the first copy
  VariantClear(&value);

  VARIANT out;
  ASSERT_EQ(SafeArrayGetElement(array, indices, &out), S_OK);  // an out-parameter: not cleared first
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(TextOf(out.bstrVal), L"text");
  VariantClear(&out);
  indices[0] = 2;
  ASSERT_EQ(SafeArrayGetElement(array, indices, &out), S_OK);
  // The copy in out adds a second reference, released by the next clear.
  EXPECT_EQ(object.Refs(), 2u);
  VariantClear(&out);
  indices[1] = 0;
  ASSERT_EQ(SafeArrayGetElement(array, indices, &out), S_OK);
  EXPECT_EQ(out.vt, VT_EMPTY);  // new elements are empty
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  // Destroying clears each variant element, releasing the object.
  EXPECT_EQ(object.Refs(), 0u);
}

TEST(SafeArray, LockedArraysAreNotDestroyed) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 1);
  ASSERT_NE(array, nullptr);
  // With no locks held, unlocking fails.
  EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);
  void* data = nullptr;
  // AccessData counts as a lock and hands out pvData.
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  EXPECT_EQ(data, array->pvData);
  ASSERT_EQ(SafeArrayLock(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  SAFEARRAYBOUND bigger{4, 0};
  EXPECT_EQ(SafeArrayRedim(array, &bigger), DISP_E_ARRAYISLOCKED);
  // Element access works while locked.
  LONG i = 0;
  BSTR text = SysAllocString(L"x");
  ASSERT_EQ(SafeArrayPutElement(array, &i, text), S_OK);
  SysFreeString(text);
  // One lock from AccessData plus one from SafeArrayLock.
  EXPECT_EQ(array->cLocks, 2u);
  EXPECT_EQ(SafeArrayUnlock(array), S_OK);
  // The lock from AccessData is still held until UnaccessData.
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, CopyKeepsBoundsAndOwnsItsData) {
  // Dimension 1 is 3..4 and dimension 2 is -2..0; {4, 0} is the last element of both.
  SAFEARRAYBOUND bounds[2] = {{2, 3}, {3, -2}};
  SAFEARRAY* array = SafeArrayCreate(VT_R8, 2, bounds);
  ASSERT_NE(array, nullptr);
  LONG indices[2] = {4, 0};
  double value = 1.25;
  ASSERT_EQ(SafeArrayPutElement(array, indices, &value), S_OK);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->pvData, array->pvData);
  for (UINT dim : {1u, 2u}) {
    LONG a = 0, b = 0;
    SafeArrayGetLBound(array, dim, &a);
    SafeArrayGetLBound(copy, dim, &b);
    EXPECT_EQ(a, b);
    SafeArrayGetUBound(array, dim, &a);
    SafeArrayGetUBound(copy, dim, &b);
    EXPECT_EQ(a, b);
  }
  double out = 0;
  ASSERT_EQ(SafeArrayGetElement(copy, indices, &out), S_OK);
  EXPECT_EQ(out, 1.25);
  EXPECT_EQ(copy->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  // nothing starts non-null, so the test shows that copying a null array writes null.
  SAFEARRAY* nothing = array;
  EXPECT_EQ(SafeArrayCopy(nullptr, &nothing), S_OK);
  EXPECT_EQ(nothing, nullptr);
}

TEST(SafeArray, RedimChangesTheLastDimension) {
  CountingObject object;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, 3);
  ASSERT_NE(array, nullptr);
  for (LONG i = 0; i < 3; ++i) ASSERT_EQ(SafeArrayPutElement(array, &i, static_cast<IUnknown*>(&object)), S_OK);
  SAFEARRAYBOUND shorter{1, 10};
  // Shrinking also moves the lower bound to 10; the element at index 0 is kept and now sits at
  // index 10.
  ASSERT_EQ(SafeArrayRedim(array, &shorter), S_OK);
  EXPECT_EQ(object.Refs(), 1u);  // the dropped elements were released
  LONG lower = 0, upper = 0;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  EXPECT_EQ(lower, 10);
  EXPECT_EQ(upper, 10);
  SAFEARRAYBOUND longer{4, 10};
  ASSERT_EQ(SafeArrayRedim(array, &longer), S_OK);
  IUnknown* out = nullptr;
  LONG i = 10;
  ASSERT_EQ(SafeArrayGetElement(array, &i, &out), S_OK);
  EXPECT_EQ(out, &object);
  out->Release();
  i = 13;
  // Index 13 = 10 + 3 is one of the grown elements, which start null.
  ASSERT_EQ(SafeArrayGetElement(array, &i, &out), S_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  EXPECT_EQ(object.Refs(), 0u);

  // Two dimensions: the rightmost one grows, the columns stay.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {1, 0}};
  array = SafeArrayCreate(VT_I4, 2, bounds);
  ASSERT_NE(array, nullptr);
  LONG indices[2] = {1, 0};
  LONG value = 7;
  ASSERT_EQ(SafeArrayPutElement(array, indices, &value), S_OK);
  SAFEARRAYBOUND columns{3, 0};
  // Only the last given dimension changes, to 0..2; element {1, 0} keeps its offset 1 because each
  // step of that dimension is a whole block of dimension 1.
  ASSERT_EQ(SafeArrayRedim(array, &columns), S_OK);
  value = 0;
  ASSERT_EQ(SafeArrayGetElement(array, indices, &value), S_OK);
  EXPECT_EQ(value, 7);
  SafeArrayGetUBound(array, 1, &upper);
  EXPECT_EQ(upper, 1);
  SafeArrayGetUBound(array, 2, &upper);
  EXPECT_EQ(upper, 2);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, ArraysWithoutElements) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 0);
  ASSERT_NE(array, nullptr);
  // lower starts at 1 to show it is written; upper = 0 + 0 - 1 = -1.
  LONG lower = 1, upper = 0;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, -1);
  LONG i = 0;
  BSTR out = nullptr;
  // With no elements every index is out of range.
  EXPECT_EQ(SafeArrayGetElement(array, &i, &out), DISP_E_BADINDEX);
  void* data = nullptr;
  EXPECT_EQ(SafeArrayAccessData(array, &data), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);

  VARIANT v, copy;
  VariantInit(&v);
  VariantInit(&copy);
  v.vt = VT_ARRAY | VT_BSTR;
  v.parray = array;
  // Copying the empty array gives a new array, not null.
  ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
  ASSERT_NE(copy.parray, nullptr);
  EXPECT_EQ(SafeArrayGetUBound(copy.parray, 1, &upper), S_OK);
  EXPECT_EQ(upper, -1);
  SAFEARRAYBOUND three{3, 0}, none{0, 5};
  ASSERT_EQ(SafeArrayRedim(copy.parray, &three), S_OK);
  BSTR text = SysAllocString(L"x");
  ASSERT_EQ(SafeArrayPutElement(copy.parray, &i, text), S_OK);
  SysFreeString(text);
  ASSERT_EQ(SafeArrayRedim(copy.parray, &none), S_OK);  // frees the text
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(VariantClear(&v), S_OK);

  // A zero-sized dimension next to a large one.
  SAFEARRAYBOUND bounds[2] = {{0, 0}, {0xFFFFFFFF, INT32_MIN}};
  array = SafeArrayCreate(VT_VARIANT, 2, bounds);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, RefusesBadShapesAndSizesThatOverflow) {
  SAFEARRAYBOUND one{1, 0};
  // Zero dimensions and a null bound list are refused.
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &one), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
  for (VARTYPE vt :
       {VARTYPE{VT_EMPTY}, VARTYPE{VT_NULL}, VARTYPE{VT_DECIMAL}, VARTYPE{VT_ARRAY | VT_I4}, VARTYPE{0x0FFF}})
    EXPECT_EQ(SafeArrayCreateVector(vt, 0, 1), nullptr) << vt;
  // Upper bounds past the LONG range.
  EXPECT_EQ(SafeArrayCreateVector(VT_I4, INT32_MAX, 2), nullptr);
  // Upper bound INT32_MIN - 1 is below the LONG range.
  EXPECT_EQ(SafeArrayCreateVector(VT_I4, INT32_MIN, 0), nullptr);
  // Upper bound 1 + 0xFFFFFFFF - 1 = 0x100000000 is past the LONG range.
  EXPECT_EQ(SafeArrayCreateVector(VT_I4, 1, 0xFFFFFFFF), nullptr);
  // Element counts and byte sizes that do not fit.
  SAFEARRAYBOUND huge[2] = {{0x10000, 0}, {0x10001, 0}};
  // 0x10000 × 0x10001 = 0x100010000 elements, more than 32 bits can count.
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 2, huge), nullptr);
  SAFEARRAYBOUND wrap[3] = {{0x80000000, 0}, {0x80000000, 0}, {4, 0}};
  // 0x80000000 × 0x80000000 × 4 = 2^64, which wraps to zero in 64 bits.
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 3, wrap), nullptr);
  // 0x10000000 elements of at least 16 bytes each come to 4 GiB or more.
  EXPECT_EQ(SafeArrayCreateVector(VT_VARIANT, 0, 0x10000000), nullptr);

  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  ASSERT_NE(array, nullptr);
  SAFEARRAYBOUND too_many{0x10000000, 0}, past_long{2, INT32_MAX};
  EXPECT_EQ(SafeArrayRedim(array, &too_many), E_OUTOFMEMORY);
  // Upper bound INT32_MAX + 2 - 1 is past the LONG range.
  EXPECT_EQ(SafeArrayRedim(array, &past_long), E_INVALIDARG);
  // After both failed resizes the array keeps its shape, still 0..0.
  EXPECT_EQ(SafeArrayGetDim(array), 1u);
  LONG upper = 0;
  SafeArrayGetUBound(array, 1, &upper);
  EXPECT_EQ(upper, 0);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

}  // namespace
