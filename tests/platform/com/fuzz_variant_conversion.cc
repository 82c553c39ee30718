// Fuzzes VariantChangeType: builds a variant from the input (a type byte and
// a payload: numbers, texts, objects, references, arrays, bad types) and
// converts it to every type with each flag, also in place; checks that a
// success gives the asked type, that numbers printed as text read back, and
// that every object reference taken is given back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "tfplatform/com/dispatch.h"
#include "tfplatform/com/variant.h"

namespace {

// Traps instead of returning, so a broken expectation stops the fuzzer at the failing check;
// unlike assert it stays active in every build.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Reads the input front to back. Once the input is used up every further byte reads as 0, so any
// input, even an empty one, builds a complete variant: with no bytes, Build reads kind 0 % 24 = 0
// and leaves VT_EMPTY.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  template <typename T>
  T Raw() {
    T value{};
    unsigned char bytes[sizeof(T)] = {};
    for (auto& b : bytes) b = Byte();
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// An object whose value property answers a variant it owns.
class FuzzObject final : public IDispatch {
 public:
  FuzzObject() { VariantInit(&value); }
  ~FuzzObject() { VariantClear(&value); }
  // Hands out IDispatch only when dispatch is set, so the fuzzer sees objects that give the
  // dispatch interface and objects that refuse it; every success takes a reference the caller must
  // release.
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    if (riid == IID_IUnknown || (riid == IID_IDispatch && dispatch)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  // Never deletes, because the arena owns the object; the check catches a Release that has no
  // matching AddRef.
  STDMETHODIMP_(ULONG) Release() override {
    Check(refs > 0);
    return --refs;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  // Only the value property exists, and only once value holds something; the result is a copy, so
  // the object keeps its own value.
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
    if (member != DISPID_VALUE || value.vt == VT_EMPTY) return DISP_E_MEMBERNOTFOUND;
    VariantInit(result);
    return VariantCopy(result, &value);
  }

  // Counts only references taken since creation; Build takes one for the variant that holds the
  // object, and the end of each input needs the count back at 0.
  ULONG refs = 0;
  bool dispatch = true;
  // Built one level deeper, so it may itself hold objects, references or arrays, and clearing it
  // can release other arena objects.
  VARIANT value;
};

// Storage that by-reference variants point at; lives until the input is done.
struct Arena {
  // Targets of the VT_BYREF|VT_VARIANT and VT_BYREF|VT_BSTR variants; they are cleared at the end
  // of each input and again here, which is harmless because VariantClear leaves them VT_EMPTY.
  std::vector<std::unique_ptr<VARIANT>> variants;
  // One 8-byte cell per by-reference scalar, large enough for every type in kScalars, including
  // VT_R8 and VT_DATE.
  std::vector<std::unique_ptr<std::uint64_t>> scalars;
  std::vector<std::unique_ptr<FuzzObject>> objects;

  // The body runs before the members are destroyed, so variants that point at objects release them
  // while those objects still exist.
  ~Arena() {
    for (auto& v : variants) VariantClear(v.get());
  }
};

// Characters that number, date, currency and boolean parsing react to, so random texts often
// parse; the trailing null is left out by the -1 in MakeText.
constexpr wchar_t kAlphabet[] = L"0123456789./:- +eEAMPamp,TrueFals\t";

// Length is 0 to 47 from one byte. Bytes below 0xE0 pick from kAlphabet, 0xE0 to 0xEF give an
// embedded null, and 0xF0 upward give characters from 0xA0 in steps of 0x1111, e.g. byte 0xF1
// gives 0x11B1. Passing the length keeps embedded nulls in the text.
BSTR MakeText(Reader& in) {
  const std::size_t length = in.Byte() % 48;
  std::vector<wchar_t> text(length);
  for (auto& c : text) {
    const std::uint8_t b = in.Byte();
    if (b < 0xE0)
      c = kAlphabet[b % (sizeof(kAlphabet) / sizeof(wchar_t) - 1)];
    else if (b < 0xF0)
      c = 0;
    else
      c = static_cast<wchar_t>(0xA0 + (b - 0xF0) * 0x1111);
  }
  return SysAllocStringLen(text.data(), static_cast<UINT>(length));
}

void Build(Reader& in, Arena& arena, int depth, VARIANT& v);

// A vector with 0 to 3 elements and a lower bound taken as a signed byte; bytes 2, 0xFE, 3 give a
// VT_VARIANT vector over -2..0.
SAFEARRAY* MakeArray(Reader& in, Arena& arena, int depth) {
  static constexpr VARTYPE kTypes[] = {VT_I4, VT_BSTR, VT_VARIANT, VT_UI1, VT_UNKNOWN};
  const VARTYPE vt = kTypes[in.Byte() % 5];
  const LONG lower = static_cast<signed char>(in.Byte());
  const ULONG count = in.Byte() % 4;
  SAFEARRAY* array = SafeArrayCreateVector(vt, lower, count);
  Check(array != nullptr);
  for (ULONG i = 0; i < count; ++i) {
    LONG index = lower + static_cast<LONG>(i);
    if (vt == VT_BSTR) {
      BSTR text = MakeText(in);
      Check(SafeArrayPutElement(array, &index, text) == S_OK);
      SysFreeString(text);
    } else if (vt == VT_VARIANT) {
      VARIANT element;
      Build(in, arena, depth + 1, element);
      const HRESULT put = SafeArrayPutElement(array, &index, &element);
      // A nested element may carry a raw bad type, so a refusal with DISP_E_BADVARTYPE is accepted
      // here.
      Check(put == S_OK || put == DISP_E_BADVARTYPE);
      // The array keeps its own copy, so the built element is released here.
      VariantClear(&element);
    } else if (vt == VT_UNKNOWN) {
      // Reuses the first arena object, so these elements are set only when an object was built
      // earlier in this input and otherwise stay null.
      if (!arena.objects.empty())
        Check(SafeArrayPutElement(array, &index, static_cast<IUnknown*>(arena.objects.front().get())) == S_OK);
    } else {
      // Covers VT_I4 and VT_UI1; both read four bytes, and for VT_UI1 the array copies only its
      // one-byte element size from the start of value.
      std::uint32_t value = in.Raw<std::uint32_t>();
      Check(SafeArrayPutElement(array, &index, &value) == S_OK);
    }
  }
  return array;
}

// Kinds 0 to 15 are plain values; 16 is a raw type, 17 and 18 objects, 19 to 21 references and 22
// and 23 arrays. Past depth 3 only plain kinds remain, so nesting through objects, references and
// arrays ends by depth 4 and the recursion is bounded.
void Build(Reader& in, Arena& arena, int depth, VARIANT& v) {
  VariantInit(&v);
  // The same byte 40 gives 40 % 24 = 16, a raw type, at depth 0, but 40 % 16 = 8, a VT_R4, at
  // depth 4.
  const std::uint8_t kind = depth > 3 ? in.Byte() % 16 : in.Byte() % 24;
  switch (kind) {
    case 0:
      break;
    case 1:
      v.vt = VT_NULL;
      break;
    case 2:
      v.vt = VT_I1;
      v.cVal = in.Raw<CHAR>();
      break;
    case 3:
      v.vt = VT_I2;
      v.iVal = in.Raw<SHORT>();
      break;
    case 4:
      v.vt = VT_I4;
      v.lVal = in.Raw<LONG>();
      break;
    case 5:
      v.vt = VT_UI1;
      v.bVal = in.Byte();
      break;
    case 6:
      v.vt = VT_UI2;
      v.uiVal = in.Raw<USHORT>();
      break;
    case 7:
      v.vt = VT_UI4;
      v.ulVal = in.Raw<ULONG>();
      break;
    case 8:
      v.vt = VT_R4;
      v.fltVal = in.Raw<float>();
      break;
    case 9:
      v.vt = VT_R8;
      v.dblVal = in.Raw<double>();
      break;
    case 10:
      v.vt = VT_DATE;
      // Dividing a 32-bit integer by 64 keeps dates finite, within about ±33.5 million days, in
      // steps of 1/64 day.
      v.date = in.Raw<std::int32_t>() / 64.0;
      break;
    case 11:
      v.vt = VT_BOOL;
      // Any 16 bits, not only VARIANT_TRUE and VARIANT_FALSE.
      v.boolVal = in.Raw<VARIANT_BOOL>();
      break;
    case 12:
      v.vt = VT_ERROR;
      v.scode = in.Raw<SCODE>();
      break;
    case 13:
    case 14:
      v.vt = VT_BSTR;
      v.bstrVal = MakeText(in);
      break;
    case 15:
      v.vt = VT_BSTR;  // a null text
      break;
    case 16:
      v.vt = in.Raw<VARTYPE>();  // any type, most of them bad
      // Keeps the raw type only when the payload is plain data; types whose payload would be read
      // as a pointer (text, object, array, reference) and VT_NULL fall back to VT_EMPTY. llVal
      // fills all 8 payload bytes.
      if (v.vt != VT_EMPTY && v.vt != VT_NULL && (v.vt & VT_BYREF) == 0 && (v.vt & VT_TYPEMASK) != VT_BSTR &&
          (v.vt & VT_ARRAY) == 0 && (v.vt & VT_TYPEMASK) != VT_UNKNOWN && (v.vt & VT_TYPEMASK) != VT_DISPATCH) {
        v.llVal = in.Raw<std::int64_t>();
      } else {
        v.vt = VT_EMPTY;
      }
      break;
    case 17:
    case 18: {
      auto object = std::make_unique<FuzzObject>();
      object->dispatch = (in.Byte() & 1) != 0;
      Build(in, arena, depth + 1, object->value);
      if (kind == 17) {
        v.vt = VT_UNKNOWN;
        v.punkVal = object.get();
      } else {
        v.vt = VT_DISPATCH;
        v.pdispVal = object.get();
      }
      // The object's own value is already built one level deeper; this reference belongs to v and
      // comes back when v is cleared.
      object->AddRef();
      arena.objects.push_back(std::move(object));
      break;
    }
    case 19: {
      static constexpr VARTYPE kScalars[] = {VT_I1,  VT_I2, VT_I4, VT_UI1,  VT_UI2,
                                             VT_UI4, VT_R4, VT_R8, VT_DATE, VT_BOOL};
      // The stored bytes are read before the type byte, so the pointed-to value does not depend on
      // the type chosen.
      auto storage = std::make_unique<std::uint64_t>(in.Raw<std::uint64_t>());
      v.vt = static_cast<VARTYPE>(VT_BYREF | kScalars[in.Byte() % 10]);
      v.byref = storage.get();
      arena.scalars.push_back(std::move(storage));
      break;
    }
    case 20: {
      auto inner = std::make_unique<VARIANT>();
      // Owned by the arena, so v points at it without owning it and clearing v leaves it alone.
      Build(in, arena, depth + 1, *inner);
      v.vt = VT_BYREF | VT_VARIANT;
      v.pvarVal = inner.get();
      arena.variants.push_back(std::move(inner));
      break;
    }
    case 21: {
      auto inner = std::make_unique<VARIANT>();
      VariantInit(inner.get());
      inner->vt = VT_BSTR;
      inner->bstrVal = MakeText(in);
      v.vt = VT_BYREF | VT_BSTR;
      // Points into an arena variant, so the text is freed when the arena clears that variant.
      v.pbstrVal = &inner->bstrVal;
      arena.variants.push_back(std::move(inner));
      break;
    }
    default:
      v.vt = VT_ARRAY | VT_VARIANT;
      v.parray = MakeArray(in, arena, depth);
      // Replaces the placeholder type with the array's own element type and adds VT_ARRAY back, so
      // v.vt always matches the array, e.g. VT_BSTR becomes VT_ARRAY|VT_BSTR.
      Check(SafeArrayGetVartype(v.parray, &v.vt) == S_OK);
      v.vt = static_cast<VARTYPE>(v.vt | VT_ARRAY);
      break;
  }
}

constexpr VARTYPE kTargets[] = {VT_EMPTY,
                                VT_NULL,
                                VT_I2,
                                VT_I4,
                                VT_R4,
                                VT_R8,
                                VT_CY,
                                VT_DATE,
                                VT_BSTR,
                                VT_DISPATCH,
                                VT_ERROR,
                                VT_BOOL,
                                VT_VARIANT,
                                VT_UNKNOWN,
                                VT_I1,
                                VT_UI1,
                                VT_UI2,
                                VT_UI4,
                                VT_I8,
                                VT_ARRAY | VT_I4,
                                VT_ARRAY | VT_VARIANT,
                                VT_BYREF | VT_I4,
                                VT_BYREF | VT_VARIANT,
                                0x0FFF};
// Each target is tried with no flag and with each of these two; the read-back check uses only the
// no-flag text.
constexpr USHORT kFlags[] = {0, VARIANT_ALPHABOOL, VARIANT_NOVALUEPROP};

// A number printed as text reads back as the same number.
void CheckReadsBack(const VARIANT& source, const VARIANT& text) {
  if (source.vt != VT_I4 && source.vt != VT_UI4 && source.vt != VT_I2 && source.vt != VT_R8) return;
  if (source.vt == VT_R8 && !std::isfinite(source.dblVal)) return;
  VARIANT back;
  VariantInit(&back);
  // Parses the text back into the source's own type, with no flags.
  const HRESULT hr = VariantChangeType(&back, &text, 0, source.vt);
  switch (source.vt) {
    case VT_I2:
      Check(hr == S_OK && back.iVal == source.iVal);
      break;
    case VT_I4:
      Check(hr == S_OK && back.lVal == source.lVal);
      break;
    case VT_UI4:
      Check(hr == S_OK && back.ulVal == source.ulVal);
      break;
    default:
      // 15 significant digits; the largest doubles print rounded up past
      // the range and no longer read back.
      if (hr == DISP_E_OVERFLOW) {
        Check(std::fabs(source.dblVal) > 1.79769313486231e308);
      } else {
        Check(hr == S_OK);
        // Relative error at most 1e-14; rounding to 15 significant digits stays below about 5e-15,
        // and a source of 0 must come back exactly.
        Check(std::fabs(back.dblVal - source.dblVal) <= std::fabs(source.dblVal) * 1e-14);
      }
      break;
  }
  VariantClear(&back);
}

}  // namespace

// Builds one source, converts it to every target with every flag into a fresh variant and in
// place, copies it through its references, then clears everything and checks that every object's
// count is 0; the inner block ends the arena before returning.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  {
    Arena arena;
    VARIANT source;
    Build(in, arena, 0, source);
    for (VARTYPE vt : kTargets) {
      for (USHORT flags : kFlags) {
        VARIANT out;
        VariantInit(&out);
        const HRESULT hr = VariantChangeType(&out, &source, flags, vt);
        if (SUCCEEDED(hr)) {
          Check(out.vt == vt);
          if (vt == VT_BSTR && flags == 0) CheckReadsBack(source, out);
        } else {
          // A failed conversion must leave out empty, never partly filled.
          Check(out.vt == VT_EMPTY);
        }
        Check(VariantClear(&out) == S_OK);

        VARIANT in_place;
        VariantInit(&in_place);
        // Works on a copy so source stays unchanged for the later targets; when the copy fails
        // this step is skipped.
        if (VariantCopy(&in_place, &source) == S_OK) {
          const HRESULT again = VariantChangeType(&in_place, &in_place, flags, vt);
          // Converting in place must give the same result as converting into a separate variant
          // and, on failure, keep the copy's type.
          Check(again == hr);
          Check(SUCCEEDED(again) ? in_place.vt == vt : in_place.vt == source.vt);
        }
        VariantClear(&in_place);
      }
    }
    VARIANT copy;
    VariantInit(&copy);
    // VariantCopyInd follows references, so a successful copy is never by reference.
    if (SUCCEEDED(VariantCopyInd(&copy, &source))) Check((copy.vt & VT_BYREF) == 0);
    VariantClear(&copy);
    VariantClear(&source);
    // What is left holding references: the arena's variants and the objects'
    // values. Once they are cleared every reference must be back.
    for (auto& object : arena.objects) VariantClear(&object->value);
    for (auto& v : arena.variants) VariantClear(v.get());
    // Checked before the arena is destroyed, so a leaked reference is caught while the objects
    // still exist.
    for (auto& object : arena.objects) Check(object->refs == 0);
  }
  return 0;
}
