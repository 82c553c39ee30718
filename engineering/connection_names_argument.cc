/*
 * Turns the connections argument of a new resource into UTF-8 strings. A text or empty variant is
 * read directly, and a one-dimensional SAFEARRAY, held by value or by reference, is read element
 * by element through ReadArray.
 */
#include "engineering/connection_names_argument.h"

#include "tfplatform/com/text.h"

namespace tfs {

namespace {

bool ReadArray(SAFEARRAY* array, VARTYPE element_type, std::vector<std::string>& names) {
  if (array == nullptr) return false;
  if (SafeArrayGetDim(array) != 1) return false;
  LONG lower = 0;
  LONG upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) return false;
  // The loop runs from the array's own lower bound: bounds 1 to 3 read three elements. An empty
  // array, whose upper bound lies below its lower bound, gives no names and true.
  for (LONG index = lower; index <= upper; ++index) {
    void* element = nullptr;
    if (FAILED(SafeArrayPtrOfIndex(array, &index, &element)) || element == nullptr) return false;
    if (element_type == VT_BSTR) {
      names.push_back(tf::BstrToUtf8(*static_cast<BSTR*>(element)));
      continue;
    }
    const VARIANT* held = static_cast<const VARIANT*>(element);
    if (V_VT(held) == VT_EMPTY) {
      names.emplace_back();
    } else if (V_VT(held) == VT_BSTR) {
      names.push_back(tf::BstrToUtf8(V_BSTR(held)));
    } else {
      // The whole argument fails; names may still hold the elements read before this one.
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadConnectionNames(const VARIANT& value, std::vector<std::string>& names) {
  // Cleared first so that earlier contents never mix with these names.
  names.clear();
  const VARTYPE type = V_VT(&value);
  switch (type) {
    case VT_EMPTY:
      return true;
    case VT_BSTR:
      names.push_back(tf::BstrToUtf8(V_BSTR(&value)));
      return true;
    case VT_ARRAY | VT_BSTR:
    case VT_ARRAY | VT_VARIANT:
      // Masking off VT_ARRAY and VT_BYREF leaves VT_BSTR or VT_VARIANT as the element type
      // ReadArray expects.
      return ReadArray(V_ARRAY(&value), type & VT_TYPEMASK, names);
    case VT_ARRAY | VT_BSTR | VT_BYREF:
    case VT_ARRAY | VT_VARIANT | VT_BYREF:
      return V_ARRAYREF(&value) != nullptr && ReadArray(*V_ARRAYREF(&value), type & VT_TYPEMASK, names);
    default:
      return false;
  }
}

}  // namespace tfs
