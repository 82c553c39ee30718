/*
 * Collects attribute identifiers and variant values in two parallel vectors and turns them into
 * two SAFEARRAY variants, VT_I4 and VT_VARIANT, both indexed from 0 in the order of adding.
 * DateVariant wraps a DATE as a VT_DATE variant for the same arrays.
 */
#include "tools/tagfile/attribute_arrays.h"

#include <new>

#include "tfplatform/com/unique_safearray.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {

void AttributeArrays::Add(LONG id, tf::Variant value) {
  // A failed text conversion shows up as an empty variant, so it is reported as an allocation
  // failure.
  if (value.Type() == VT_EMPTY) throw std::bad_alloc();
  ids_.push_back(id);
  values_.push_back(std::move(value));
}

std::pair<tf::Variant, tf::Variant> AttributeArrays::Arrays() const {
  // Add grows ids_ and values_ together, so one count serves both arrays.
  const auto count = static_cast<ULONG>(ids_.size());
  tf::SafeArray id_array = tf::SafeArray::CreateVector(VT_I4, 0, count);
  tf::SafeArray value_array = tf::SafeArray::CreateVector(VT_VARIANT, 0, count);
  // CreateVector yields an empty wrapper when it cannot allocate.
  if (!id_array || !value_array) throw std::bad_alloc();
  for (ULONG i = 0; i < count; ++i) {
    LONG index = static_cast<LONG>(i);
    LONG id = ids_[i];
    // Both copy the element.
    ThrowIfFailed(SafeArrayPutElement(id_array.Get(), &index, &id), "cannot build the attribute arrays");
    // The cast only meets the non-const parameter of SafeArrayPutElement.
    ThrowIfFailed(SafeArrayPutElement(value_array.Get(), &index, const_cast<VARIANT*>(values_[i].Get())),
                  "cannot build the attribute arrays");
  }
  return {tf::Variant(std::move(id_array)), tf::Variant(std::move(value_array))};
}

tf::Variant DateVariant(DATE date) {
  tf::Variant value;
  VARIANT* slot = value.Put();
  slot->vt = VT_DATE;
  slot->date = date;
  return value;
}

}  // namespace tagfile
