// A mapping input that cannot be taken: where it stands and why.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "tools/mapping/description.h"

namespace mapping {

class InputError : public std::runtime_error {
 public:
  InputError(InputPlace place, const std::string& reason)
      : std::runtime_error(place.file + ": " + place.where + ": " + reason),
        place_(std::move(place)),
        reason_(reason) {}

  const InputPlace& Place() const { return place_; }
  const std::string& Reason() const { return reason_; }

 private:
  InputPlace place_;
  std::string reason_;
};

}  // namespace mapping
