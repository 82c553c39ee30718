/*
 * Converts between plain vectors and the SAFEARRAY variants that IUpdate2's GetProperties and
 * PutProperties take and return. Get and Put build identifier and value arrays from vectors with a
 * chosen lower bound and call through GetWithIds and PutWithArrays, which tests can also call with
 * hand-made variants. Every returned array is turned into strings by ReadArray and Describe, so
 * answers compare as text.
 */
#include "tests/editing/bulk_properties_calls.h"

#include <cstdio>

#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"

namespace tfs::bulk_test {

tf::Variant IdArray(const std::vector<LONG>& ids, LONG lower) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_I4, lower, static_cast<ULONG>(ids.size()));
  {
    tf::SafeArrayData<LONG> data(array.Get());
    for (std::size_t i = 0; i < ids.size(); ++i) data[i] = ids[i];
  }
  return tf::Variant(std::move(array));
}

tf::Variant ValueArray(const std::vector<tf::Variant>& values, LONG lower) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_VARIANT, lower, static_cast<ULONG>(values.size()));
  {
    tf::SafeArrayData<VARIANT> data(array.Get());
    // CopyTo duplicates each variant into the array, so the caller's values keep their own
    // contents.
    for (std::size_t i = 0; i < values.size(); ++i) values[i].CopyTo(&data[i]);
  }
  return tf::Variant(std::move(array));
}

tf::Variant DateValue(DATE date) {
  tf::Variant value(date);
  // DATE is a double, so the variant is built as a number; retagging vt makes the same value a
  // date.
  value.Get()->vt = VT_DATE;
  return value;
}

std::string Describe(const VARIANT& value) {
  char number[40];
  switch (value.vt) {
    case VT_EMPTY:
      return "EMPTY";
    case VT_I4:
      return "I4:" + std::to_string(value.lVal);
    case VT_R8:
      // %.17g gives enough digits for any double to read back exactly while dropping trailing
      // zeros: 100.0 prints "R8:100" and 46279.5 prints "DATE:46279.5".
      std::snprintf(number, sizeof number, "R8:%.17g", value.dblVal);
      return number;
    case VT_DATE:
      std::snprintf(number, sizeof number, "DATE:%.17g", value.date);
      return number;
    case VT_BSTR:
      // A null BSTR is kept apart from an empty one, which would print "BSTR:".
      return value.bstrVal == nullptr ? "BSTR<null>" : "BSTR:" + tf::BstrToUtf8(value.bstrVal);
    default:
      return "VT:" + std::to_string(value.vt);
  }
}

ArrayAnswer ReadArray(const VARIANT& value) {
  ArrayAnswer answer;
  // A value that is not an array, or a null array, leaves given false, so a missing output differs
  // from an empty array.
  if ((value.vt & VT_ARRAY) == 0 || value.parray == nullptr) return answer;
  answer.given = true;
  answer.vt = static_cast<VARTYPE>(value.vt & ~VT_ARRAY);
  SAFEARRAY* array = value.parray;
  LONG upper = 0;
  // Only dimension 1 is read, from lower to upper inclusive: three elements from lower 1 give
  // upper 3 and i runs 1, 2, 3; an empty array from 0 has upper -1 and adds nothing.
  SafeArrayGetLBound(array, 1, &answer.lower);
  SafeArrayGetUBound(array, 1, &upper);
  for (LONG i = answer.lower; i <= upper; ++i) {
    // Elements of any other type are skipped, so such an array reports its bounds with no
    // elements.
    if (answer.vt == VT_I4) {
      LONG number = 0;
      SafeArrayGetElement(array, &i, &number);
      answer.elements.push_back(std::to_string(number));
    } else if (answer.vt == VT_VARIANT) {
      tf::Variant element;
      SafeArrayGetElement(array, &i, element.Put());
      answer.elements.push_back(Describe(*element.Get()));
    }
  }
  return answer;
}

GetAnswer GetWithIds(IUpdate2* update, const std::string& name, LONG full_name, const VARIANT& ids) {
  GetAnswer answer;
  tf::Variant attributes;
  tf::Variant errors;
  // The second argument is an empty temporary variant; temporaries live to the end of the full
  // call, so the pointers passed stay valid.
  answer.status = update->GetProperties(tf::Bstr::FromUtf8(name).Get(), *tf::Variant().Get(), full_name, ids,
                                        attributes.Put(), errors.Put());
  // Both outputs are read whatever the status, so tests can check the arrays a failed call still
  // returns.
  answer.attributes = ReadArray(*attributes.Get());
  answer.errors = ReadArray(*errors.Get());
  return answer;
}

GetAnswer Get(IUpdate2* update, const std::string& name, LONG full_name, const std::vector<LONG>& ids, LONG lower) {
  return GetWithIds(update, name, full_name, *IdArray(ids, lower).Get());
}

PutAnswer PutWithArrays(IUpdate2* update, const std::string& name, LONG full_name, const VARIANT& ids,
                        const VARIANT& values) {
  PutAnswer answer;
  tf::Variant errors;
  answer.status =
      update->PutProperties(tf::Bstr::FromUtf8(name).Get(), *tf::Variant().Get(), full_name, ids, values, errors.Put());
  answer.errors = ReadArray(*errors.Get());
  return answer;
}

PutAnswer Put(IUpdate2* update, const std::string& name, LONG full_name,
              const std::vector<std::pair<LONG, tf::Variant>>& pairs, LONG lower) {
  std::vector<LONG> ids;
  std::vector<tf::Variant> values;
  for (const auto& [id, value] : pairs) {
    ids.push_back(id);
    values.push_back(value);
  }
  // Both arrays start at the same lower bound, so each identifier and its value share an index.
  return PutWithArrays(update, name, full_name, *IdArray(ids, lower).Get(), *ValueArray(values, lower).Get());
}

}  // namespace tfs::bulk_test
