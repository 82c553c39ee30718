// Building the automation arrays the attribute operations take, as a client
// or a script engine passes them.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"

namespace test_support {

inline tf::Variant LongArray(const std::vector<LONG>& values, LONG lower_bound = 0) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_I4, lower_bound, static_cast<ULONG>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    LONG index = lower_bound + static_cast<LONG>(i);
    LONG value = values[i];
    SafeArrayPutElement(array.Get(), &index, &value);
  }
  return tf::Variant(std::move(array));
}

inline tf::Variant VariantArray(const std::vector<tf::Variant>& values, LONG lower_bound = 0) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_VARIANT, lower_bound, static_cast<ULONG>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    LONG index = lower_bound + static_cast<LONG>(i);
    SafeArrayPutElement(array.Get(), &index, const_cast<VARIANT*>(values[i].Get()));
  }
  return tf::Variant(std::move(array));
}

inline tf::Variant ShortVariant(SHORT value) {
  tf::Variant v;
  V_VT(v.Put()) = VT_I2;
  V_I2(v.Get()) = value;
  return v;
}

inline tf::Variant DateVariant(DATE value) {
  tf::Variant v;
  V_VT(v.Put()) = VT_DATE;
  V_DATE(v.Get()) = value;
  return v;
}

// A by-reference variant pointing at the array `target` holds.
inline tf::Variant ArrayRef(tf::Variant& target) {
  tf::Variant v;
  V_VT(v.Put()) = static_cast<VARTYPE>(VT_BYREF | V_VT(target.Get()));
  V_ARRAYREF(v.Get()) = &V_ARRAY(target.Get());
  return v;
}

// A script engine's variable: a reference to the variant `target`.
inline tf::Variant VariableRef(tf::Variant& target) {
  tf::Variant v;
  V_VT(v.Put()) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(v.Get()) = target.Get();
  return v;
}

}  // namespace test_support
