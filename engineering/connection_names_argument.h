// The connections handed to a new resource: empty, one text, or a
// one-dimensional array of texts or of variants holding texts (also held by
// reference).
#pragma once

#include <string>
#include <vector>

#include "tfplatform/com/variant.h"

namespace tfs {

// The texts in `value`, in order, as UTF-8; a null text and an empty
// variant element give the empty text. False for any other variant type,
// an array of more than one dimension, or an element that is neither a text
// nor empty. Raises std::bad_alloc when memory runs out.
bool ReadConnectionNames(const VARIANT& value, std::vector<std::string>& names);

}  // namespace tfs
