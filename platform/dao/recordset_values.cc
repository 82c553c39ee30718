// Fields and values: reading the current row or the edit buffer, and setting
// edit-buffer values checked against the column's type.
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/dao/cell_values.h"
#include "platform/dao/recordset_state.h"
#include "tfplatform/com/text.h"

namespace tf::dao {

namespace {

using rs::AppendRealText;
using rs::IsIntegerType;
using rs::IsRealType;
using rs::RoundToInteger;

// A cell of a column of `type` as the value the engine gives for it.
Value CellValue(const rs::RowBlock& block, int row, int slot, FieldType type) {
  const rs::Cell& cell = block.At(row, slot);
  // The storage class picks the kind of value and the column type only decides how a stored number
  // is shown: an integer 5 reads as Integer 5 from an integer column, Double 5.0 from a real one,
  // Date 5.0 from a Date column and the text "5" from any other column.
  switch (cell.storage) {
    case SQLITE_NULL:
      return Value();
    case SQLITE_TEXT:
    case SQLITE_BLOB:
      return Value::Text(std::string(block.Text(cell)));
    case SQLITE_INTEGER:
      if (IsIntegerType(type)) return Value::Integer(cell.integer);
      if (IsRealType(type)) return Value::Double(static_cast<double>(cell.integer));
      if (type == FieldType::kDate) return Value::Date(static_cast<double>(cell.integer));
      return Value::Text(std::to_string(cell.integer));
    // Reached by a real stored value; an integer column gets a Double rather than a rounded
    // integer, so a fraction stored there reads back as stored.
    default: {
      if (IsIntegerType(type) || IsRealType(type)) return Value::Double(cell.real);
      if (type == FieldType::kDate) return Value::Date(cell.real);
      std::string text;
      AppendRealText(text, cell.real);
      return Value::Text(std::move(text));
    }
  }
}

// A number from a text, as the engine converts on assignment; the whole text
// (blanks around it aside) must be the number.
double ParseNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars takes no leading plus sign, so one is dropped here: " +2.5 " becomes "2.5" and
  // gives 2.5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double number = 0.0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // A text of blanks only is empty by now and raises; "12abc" stops the parse at 'a', so end falls
  // short and it raises too, quoting the trimmed text.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    ThrowDaoError(rs::kConversionError, "Data type conversion error: '" + std::string(text) + "' is not a number.");
  }
  return number;
}

// A text is first read as an exact integer, so a large value such as "9007199254740993" is not
// rounded through a double; only when that fails (blanks around it, a fraction, an exponent) does
// the strict number parse run, and its result goes through RoundToInteger.
std::int64_t IntegerOf(const Value& value) {
  switch (value.GetKind()) {
    case Value::Kind::kInteger:
      return value.AsInteger();
    case Value::Kind::kText: {
      std::string_view text = value.AsText();
      std::int64_t integer = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), integer);
      if (!text.empty() && error == std::errc() && end == text.data() + text.size()) return integer;
      return RoundToInteger(ParseNumber(text));
    }
    default:
      // Every other kind, Double and Date included, is read as a double and rounded; Coerce has
      // already passed null on before this is reached.
      return RoundToInteger(value.AsDouble());
  }
}

// Texts must be plain numbers, so "1e3" gives 1000 and " 7 " gives 7, while any word raises a
// conversion error.
double RealOf(const Value& value) {
  if (value.GetKind() == Value::Kind::kText) return ParseNumber(value.AsText());
  return value.AsDouble();
}

[[noreturn]] void FieldTooSmall(const FieldInfo& field) {
  ThrowDaoError(ErrorNumber::kFieldTooSmall,
                "The field is too small to accept the amount of data you attempted to add: '" + field.name +
                    "' holds at most " + std::to_string(field.size) + " characters.");
}

// Only Text columns with a positive size are limited; for size 3, "héé" has 5 bytes but 3
// characters, so it fits.
bool TooLong(const FieldInfo& field, std::string_view text) {
  // A text of no more bytes than the limit has no more characters either.
  return field.type == FieldType::kText && field.size > 0 && text.size() > static_cast<std::size_t>(field.size) &&
         Utf8Length(text) > static_cast<std::size_t>(field.size);
}

// `value` as the column of `field` stores it; raises when it does not fit.
Value Coerce(const FieldInfo& field, Value&& value) {
  // A null fits every column type and skips both the length and the range check.
  if (value.IsNull()) return std::move(value);
  switch (field.type) {
    case FieldType::kText:
    case FieldType::kMemo:
    case FieldType::kLongBinary: {
      // Memo and long binary columns pass TooLong untouched, since it limits only kText.
      if (value.GetKind() == Value::Kind::kText) {
        // Handed on whole: a text row added in a loop costs no copy here.
        if (TooLong(field, value.AsText())) FieldTooSmall(field);
        return std::move(value);
      }
      // A number put into a text column is stored as its text: 12 in a Text field of size 1 gives
      // "12", two characters, and raises field too small.
      std::string text;
      if (value.GetKind() == Value::Kind::kInteger) {
        text = std::to_string(value.AsInteger());
      } else {
        AppendRealText(text, value.AsDouble());
      }
      if (TooLong(field, text)) FieldTooSmall(field);
      return Value::Text(std::move(text));
    }
    case FieldType::kBoolean:
    case FieldType::kByte:
    case FieldType::kInteger:
    case FieldType::kLong: {
      // Boolean and Long share the 32-bit range, Byte takes 0 to 255 and Integer the 16-bit range;
      // 300 into a Byte field raises numeric overflow naming 300, while the text "1e3" into an
      // Integer field becomes 1000 and fits.
      const std::int64_t integer = IntegerOf(value);
      std::int64_t low = std::numeric_limits<std::int32_t>::min();
      std::int64_t high = std::numeric_limits<std::int32_t>::max();
      if (field.type == FieldType::kByte) {
        low = 0;
        high = 255;
      } else if (field.type == FieldType::kInteger) {
        low = std::numeric_limits<std::int16_t>::min();
        high = std::numeric_limits<std::int16_t>::max();
      }
      if (integer < low || integer > high) {
        ThrowDaoError(rs::kNumericOverflow, "Numeric field overflow: " + std::to_string(integer) +
                                                " does not fit the field '" + field.name + "'.");
      }
      return Value::Integer(integer);
    }
    case FieldType::kDate:
      return Value::Date(RealOf(value));
    // Every remaining field type is stored as a Double with no range check.
    default:
      return Value::Double(RealOf(value));
  }
}

}  // namespace

// Live is checked before the bounds, and the index comes back unchanged so callers can use it
// directly.
int Recordset::State::CheckedField(int index) const {
  Live();
  if (index < 0 || index >= static_cast<int>(plan->fields.size())) {
    ThrowDaoError(ErrorNumber::kItemNotFound,
                  "Item not found in this collection: field " + std::to_string(index) + ".");
  }
  return index;
}

int Recordset::FieldCount() const {
  state_->Live();
  return static_cast<int>(state_->plan->fields.size());
}

const FieldInfo& Recordset::Field(int index) const {
  return state_->plan->fields[static_cast<std::size_t>(state_->CheckedField(index))];
}

// Gives a negative index for an unknown name; callers that need a field raise item not found
// themselves.
int Recordset::FieldIndex(std::string_view name) const {
  state_->Live();
  return state_->plan->FieldIndex(name);
}

Value Recordset::GetValue(int index) {
  State& s = *state_;
  s.CheckedField(index);
  // During AddNew or Edit, reads see the edit buffer, pending assignments included, rather than
  // the row; only outside edit mode is a current row required.
  if (s.edit_mode != 0) return s.buffer[static_cast<std::size_t>(index)];
  s.RequireCurrent();
  return CellValue(s.window, s.current, index, s.plan->fields[static_cast<std::size_t>(index)].type);
}

void Recordset::GetValues(std::span<const int> indexes, std::vector<Value>& out) {
  State& s = *state_;
  // Every index is checked before out is touched, so a bad index leaves out as it was; the same
  // index may appear more than once and is read each time.
  for (int index : indexes) s.CheckedField(index);
  out.resize(indexes.size());
  if (s.edit_mode != 0) {
    for (std::size_t i = 0; i < indexes.size(); ++i) out[i] = s.buffer[static_cast<std::size_t>(indexes[i])];
    return;
  }
  s.RequireCurrent();
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const int index = indexes[i];
    out[i] = CellValue(s.window, s.current, index, s.plan->fields[static_cast<std::size_t>(index)].type);
  }
}

Value Recordset::GetValue(std::string_view name) {
  const int index = FieldIndex(name);
  if (index < 0) ThrowDaoError(ErrorNumber::kItemNotFound, "Item not found in this collection: " + std::string(name));
  return GetValue(index);
}

// Outside edit mode this reads the cell's storage class directly, without building a Value.
bool Recordset::IsNull(int index) {
  State& s = *state_;
  s.CheckedField(index);
  if (s.edit_mode != 0) return s.buffer[static_cast<std::size_t>(index)].IsNull();
  s.RequireCurrent();
  return s.window.At(s.current, index).storage == SQLITE_NULL;
}

std::int64_t Recordset::GetInteger(int index) {
  State& s = *state_;
  s.CheckedField(index);
  if (s.edit_mode != 0) return s.buffer[static_cast<std::size_t>(index)].AsInteger();
  s.RequireCurrent();
  // The cell is converted by the column type without first building a Value.
  return rs::CellInteger(s.window.At(s.current, index), s.plan->fields[static_cast<std::size_t>(index)].type);
}

double Recordset::GetDouble(int index) {
  State& s = *state_;
  s.CheckedField(index);
  if (s.edit_mode != 0) return s.buffer[static_cast<std::size_t>(index)].AsDouble();
  s.RequireCurrent();
  return rs::CellDouble(s.window.At(s.current, index), s.plan->fields[static_cast<std::size_t>(index)].type);
}

// The view points into the edit buffer, the row window or the shared scratch string; a numeric
// cell's text is written to scratch, so the next GetText of a number overwrites it. A null gives
// an empty view, just as an empty text does; IsNull tells them apart.
std::string_view Recordset::GetText(int index) {
  State& s = *state_;
  s.CheckedField(index);
  if (s.edit_mode != 0) return s.buffer[static_cast<std::size_t>(index)].AsText();
  s.RequireCurrent();
  const rs::Cell& cell = s.window.At(s.current, index);
  const FieldType type = s.plan->fields[static_cast<std::size_t>(index)].type;
  switch (cell.storage) {
    case SQLITE_NULL:
      return {};
    case SQLITE_TEXT:
    case SQLITE_BLOB:
      return s.window.Text(cell);
    default:
      rs::CellNumberText(cell, type, s.scratch);
      return s.scratch;
  }
}

void Recordset::SetValue(int index, Value value) {
  State& s = *state_;
  s.CheckedField(index);
  if (s.edit_mode == 0) ThrowDaoError(rs::kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
  // Coerce runs before anything is stored, so a value that raises leaves both the buffered value
  // and the dirty mark as they were.
  s.buffer[static_cast<std::size_t>(index)] = Coerce(s.plan->fields[static_cast<std::size_t>(index)], std::move(value));
  s.dirty[static_cast<std::size_t>(index)] = 1;
}

void Recordset::SetValue(std::string_view name, Value value) {
  const int index = FieldIndex(name);
  if (index < 0) ThrowDaoError(ErrorNumber::kItemNotFound, "Item not found in this collection: " + std::string(name));
  SetValue(index, std::move(value));
}

void Recordset::SetFieldNull(int index, bool null) {
  State& s = *state_;
  s.CheckedField(index);
  if (s.edit_mode == 0) ThrowDaoError(rs::kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
  // Passing false changes nothing once the checks are done; no earlier value is brought back.
  if (!null) return;
  s.buffer[static_cast<std::size_t>(index)] = Value();
  s.dirty[static_cast<std::size_t>(index)] = 1;
}

void Recordset::SetFieldDirty(int index, bool dirty) {
  State& s = *state_;
  s.CheckedField(index);
  if (s.edit_mode == 0) ThrowDaoError(rs::kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
  // Clearing the mark keeps the buffered value and only removes the mark that SetValue and
  // SetFieldNull set.
  s.dirty[static_cast<std::size_t>(index)] = dirty ? 1 : 0;
}

}  // namespace tf::dao
