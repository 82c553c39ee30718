// Conversions of a column value.
#include "tfplatform/dao/value.h"

#include <cmath>
#include <limits>

#include "tfplatform/dao/dao_error.h"

namespace tf::dao {

namespace {
[[noreturn]] void Mismatch() {
  throw DaoError(ErrorNumber::kTypeMismatch, "Data type mismatch in criteria expression.");
}

const std::string& EmptyText() {
  static const std::string kEmpty;
  return kEmpty;
}
}  // namespace

// Null reads as 0 and text is a mismatch.
std::int64_t Value::AsInteger() const {
  switch (kind_) {
    case Kind::kNull:
      return 0;
    case Kind::kInteger:
      return integer_;
    case Kind::kDouble:
    case Kind::kDate: {
      // 2.5 gives 3 and -2.5 gives -3.
      double rounded = std::round(double_);  // half away from zero
      // Outside the 64-bit range (or NaN) no integer stands for it.
      if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) {
        throw DaoError(ErrorNumber::kNumericOverflow, "Numeric field overflow.");
      }
      return static_cast<std::int64_t>(rounded);
    }
    case Kind::kText:
      break;
  }
  Mismatch();
}

double Value::AsDouble() const {
  switch (kind_) {
    case Kind::kNull:
      return 0.0;
    case Kind::kInteger:
      return static_cast<double>(integer_);
    case Kind::kDouble:
    case Kind::kDate:
      return double_;
    case Kind::kText:
      break;
  }
  Mismatch();
}

const std::string& Value::AsText() const {
  if (kind_ == Kind::kText) return text_;
  // Null gives a shared static empty string, so the returned reference stays valid.
  if (kind_ == Kind::kNull) return EmptyText();
  Mismatch();
}

}  // namespace tf::dao
