// Automation values: VARIANT and SAFEARRAY, with the runtime's functions.
#pragma once

#include "tfplatform/com/bstr.h"
#include "tfplatform/com/unknown.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
struct IDispatch;

using VARTYPE = std::uint16_t;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

// Feature flags of a SAFEARRAY.
enum : USHORT {
  FADF_AUTO = 0x0001,
  FADF_STATIC = 0x0002,
  FADF_EMBEDDED = 0x0004,
  FADF_FIXEDSIZE = 0x0010,
  FADF_RECORD = 0x0020,
  FADF_HAVEIID = 0x0040,
  FADF_HAVEVARTYPE = 0x0080,
  FADF_BSTR = 0x0100,
  FADF_UNKNOWN = 0x0200,
  FADF_DISPATCH = 0x0400,
  FADF_VARIANT = 0x0800,
};

// rgsabound holds cDims bounds, stored from the rightmost dimension to the
// leftmost as the runtime lays them out: rgsabound[0] is the last dimension.
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  VARTYPE vt;  // element type; carried here rather than before the descriptor
  SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;

struct VARIANT;
using VARIANTARG = VARIANT;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    float* pfltVal;
    double* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    CHAR* pcVal;
    USHORT* puiVal;
    ULONG* pulVal;
    INT* pintVal;
    UINT* puintVal;
  };
};
using LPVARIANT = VARIANT*;

// Accessors in the runtime's spelling.
#define V_VT(v) ((v)->vt)
#define V_ISBYREF(v) (((v)->vt & VT_BYREF) != 0)
#define V_ISARRAY(v) (((v)->vt & VT_ARRAY) != 0)
#define V_I1(v) ((v)->cVal)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_UI1(v) ((v)->bVal)
#define V_UI2(v) ((v)->uiVal)
#define V_UI4(v) ((v)->ulVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_DATE(v) ((v)->date)
#define V_BSTR(v) ((v)->bstrVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_ERROR(v) ((v)->scode)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_ARRAY(v) ((v)->parray)
#define V_BYREF(v) ((v)->byref)
#define V_I2REF(v) ((v)->piVal)
#define V_I4REF(v) ((v)->plVal)
#define V_R8REF(v) ((v)->pdblVal)
#define V_BSTRREF(v) ((v)->pbstrVal)
#define V_BOOLREF(v) ((v)->pboolVal)
#define V_ARRAYREF(v) ((v)->pparray)
#define V_UNKNOWNREF(v) ((v)->ppunkVal)
#define V_DISPATCHREF(v) ((v)->ppdispVal)
#define V_VARIANTREF(v) ((v)->pvarVal)

// Flags of VariantChangeType. Conversions always use the invariant (US)
// conventions, so the locale flags are accepted and change nothing.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02;
constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;

// Variants hold: empty, null, I1, I2, I4, UI1, UI2, UI4, R4, R8, DATE, BSTR,
// BOOL, ERROR, UNKNOWN, DISPATCH (and CY, I8, UI8, INT, UINT as plain values
// that are copied but not converted); VT_ARRAY with one of those element types
// or VARIANT (the variant owns the SAFEARRAY); VT_BYREF with any of them or
// VARIANT (the variant owns nothing). Any other type is DISP_E_BADVARTYPE.
extern "C" {
void VariantInit(VARIANTARG* v);
// Frees a text, releases an interface, destroys an array (DISP_E_ARRAYISLOCKED
// when it is locked, and the variant stays as it was); a by-reference value
// frees nothing. The variant is empty afterwards.
HRESULT VariantClear(VARIANTARG* v);
// Deep copy (texts and arrays copied, interfaces AddRef'd; a by-reference
// value copies the reference). The destination is cleared first.
HRESULT VariantCopy(VARIANTARG* destination, const VARIANTARG* source);
// Copies and follows a by-reference source to its value.
HRESULT VariantCopyInd(VARIANT* destination, const VARIANTARG* source);
// Converts among the convertible types above; destination may be source.
// By-reference sources are followed; an object is read through its value
// property (DISPID_VALUE) unless VARIANT_NOVALUEPROP. Float to integer rounds
// half to even. Texts are parsed and printed in the invariant US convention
// whatever the locale: numbers with '.', dates as m/d/yyyy h:mm:ss AM|PM.
// DISP_E_OVERFLOW when the value does not fit, DISP_E_TYPEMISMATCH when it
// cannot be converted, DISP_E_BADVARTYPE for a type we do not convert. On
// failure the destination is left as it was.
HRESULT VariantChangeType(VARIANTARG* destination, const VARIANTARG* source, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* destination, const VARIANTARG* source, LCID lcid, USHORT flags, VARTYPE vt);

// Arrays of any number of dimensions (the system uses one and two), each
// with its own lower bound; elements are laid out with the leftmost index
// varying fastest. Element types: I1, UI1, I2, UI2, I4, UI4, R4, R8, DATE,
// BOOL, ERROR, BSTR, VARIANT, UNKNOWN, DISPATCH (and CY, I8, UI8, INT, UINT).
// bounds holds dims bounds, the leftmost dimension first. Null for a bad
// type, no dimension, an upper bound past the LONG range, or a size that
// does not fit in 32 bits.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
// Destroys the elements (frees texts, clears variants, releases interfaces)
// and the array. DISP_E_ARRAYISLOCKED while it is locked.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
// dim counts from 1, the leftmost dimension first; DISP_E_BADINDEX outside.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lowerBound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upperBound);
// indices holds one index per dimension, the leftmost dimension first;
// DISP_E_BADINDEX when one is outside its bounds.
// GetElement: value points at the place to fill (BSTR*, VARIANT*, IUnknown**,
// ...), which receives a copy: a new text, a deep-copied variant, an added
// reference. The place is an out-parameter: what it held is not freed.
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value);
// PutElement: value points at the value, except for BSTR, UNKNOWN and
// DISPATCH arrays, where it is the text or interface pointer itself. The
// array stores a copy and frees the element it replaces.
HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value);
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, LONG* indices, void** element);
// Locks the array and hands out its data (null when it has no element).
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
HRESULT SafeArrayLock(SAFEARRAY* array);
// E_UNEXPECTED when the array is not locked.
HRESULT SafeArrayUnlock(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
// A deep copy (texts, variants and arrays in variants copied, interfaces
// AddRef'd); a null source gives a null copy.
HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);
// Changes the bounds of the last (rightmost) dimension: elements beyond the
// new end are destroyed, new ones are zero (empty, null). Fails with
// DISP_E_ARRAYISLOCKED while locked and leaves the array as it was on failure.
HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* lastDimension);
}
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
