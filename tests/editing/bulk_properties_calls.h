// GetProperties and PutProperties called through IUpdate2 with plain lists,
// and their answers as plain lists, for the tests of the bulk properties.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tfplatform/com/unique_variant.h"
#include "tfserver/update.h"

namespace tfs::bulk_test {

// A variant holding a one-dimensional array of 32-bit integers from `lower`.
tf::Variant IdArray(const std::vector<LONG>& ids, LONG lower = 0);
// A variant holding a one-dimensional array of variants (copies) from `lower`.
tf::Variant ValueArray(const std::vector<tf::Variant>& values, LONG lower = 0);
// A date variant.
tf::Variant DateValue(DATE date);

// A value as the tests compare it: "I4:5", "R8:100", "DATE:46279.5",
// "BSTR:M0.0" ("BSTR<null>" for a null text), "EMPTY", or "VT:<n>".
std::string Describe(const VARIANT& value);

// A one-dimensional array in a variant: its type, lower bound and elements.
struct ArrayAnswer {
  bool given = false;  // the variant held an array
  VARTYPE vt = VT_EMPTY;
  LONG lower = 0;
  std::vector<std::string> elements;  // Describe of each element (of a VT_I4 array: the number)
};
ArrayAnswer ReadArray(const VARIANT& value);

struct GetAnswer {
  HRESULT status = E_UNEXPECTED;
  ArrayAnswer attributes;
  ArrayAnswer errors;
};
GetAnswer GetWithIds(IUpdate2* update, const std::string& name, LONG full_name, const VARIANT& ids);
GetAnswer Get(IUpdate2* update, const std::string& name, LONG full_name, const std::vector<LONG>& ids, LONG lower = 0);

struct PutAnswer {
  HRESULT status = E_UNEXPECTED;
  ArrayAnswer errors;
};
PutAnswer PutWithArrays(IUpdate2* update, const std::string& name, LONG full_name, const VARIANT& ids,
                        const VARIANT& values);
// The pairs as two arrays from `lower`.
PutAnswer Put(IUpdate2* update, const std::string& name, LONG full_name,
              const std::vector<std::pair<LONG, tf::Variant>>& pairs, LONG lower = 0);

}  // namespace tfs::bulk_test
