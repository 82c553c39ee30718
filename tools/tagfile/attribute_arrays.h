// The (AttributeIDs, Attributes) pair of an ITFSymbolTable3 call, built from
// identifier and value pairs in the order they are added.
#pragma once

#include <utility>
#include <vector>

#include "tfplatform/com/types.h"
#include "tfplatform/com/unique_variant.h"

namespace tagfile {

class AttributeArrays {
 public:
  // An empty value (a text that could not be made) throws std::bad_alloc.
  void Add(LONG id, tf::Variant value);
  bool Empty() const { return ids_.empty(); }
  // The array of identifiers and the array of values, both from 0.
  std::pair<tf::Variant, tf::Variant> Arrays() const;

 private:
  std::vector<LONG> ids_;
  std::vector<tf::Variant> values_;
};

tf::Variant DateVariant(DATE date);

}  // namespace tagfile
