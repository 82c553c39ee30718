// One column value as the engine access layer exchanges it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf::dao {

class Value {
 public:
  enum class Kind { kNull, kInteger, kDouble, kText, kDate };

  Value() = default;  // null
  static Value Integer(std::int64_t v) { return Value(Kind::kInteger, v, 0.0, {}); }
  static Value Double(double v) { return Value(Kind::kDouble, 0, v, {}); }
  // Texts are UTF-8.
  static Value Text(std::string v) { return Value(Kind::kText, 0, 0.0, std::move(v)); }
  // An automation date: days since 30 December 1899, the time as the fraction.
  static Value Date(double v) { return Value(Kind::kDate, 0, v, {}); }

  Kind GetKind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::kNull; }

  // Numbers convert between each other (a double to an integer rounds half
  // away from zero); a null reads as 0 or the empty text. Reading a text as a
  // number or a number as a text raises the engine's type-mismatch error.
  std::int64_t AsInteger() const;
  double AsDouble() const;
  const std::string& AsText() const;
  double AsDate() const { return AsDouble(); }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  Value(Kind kind, std::int64_t i, double d, std::string t)
      : kind_(kind), integer_(i), double_(d), text_(std::move(t)) {}

  Kind kind_ = Kind::kNull;
  std::int64_t integer_ = 0;
  double double_ = 0.0;  // doubles and dates
  std::string text_;
};

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
