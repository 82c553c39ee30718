// From SQLite result codes to the layer's error numbers, and the name rules
// shared by every part of the layer.
#include <sqlite3.h>

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "platform/dao/connection.h"
#include "tfplatform/text/ascii.h"

namespace tf::dao {

// Wraps the name in double quotes and doubles each double quote inside it, so a"b becomes "a""b";
// an empty name gives "".
std::string QuoteIdentifier(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '"';
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// The same rule with single quotes for a text literal: it's becomes 'it''s'.
std::string QuoteLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

// Only the exact lowercase prefix "file:" is changed: "file:x.db" becomes "./file:x.db", so SQLite
// takes it as a relative path and not as a URI name; every other path passes unchanged.
std::string SqliteFileName(std::string_view path) {
  if (path.substr(0, 5) == "file:") return "./" + std::string(path);
  return std::string(path);
}

bool SameName(std::string_view a, std::string_view b) { return text::EqualsIgnoringAsciiCase(a, b); }

// Lowercases each ASCII letter, so names that SameName treats as equal give the same key.
std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = text::AsciiLower(c);
  return key;
}

void ThrowDaoError(ErrorNumber number, std::string message) { throw DaoError(number, message); }

namespace {

// The layer's CHECK constraints and triggers name their engine number at the
// start of the constraint name or RAISE message: "tf3163 <column>" for a
// constraint, "tf3201 <message>" for a trigger. SQLite reports a constraint
// as "CHECK constraint failed: <name>". Answers the number and the text
// after it.
bool LayerNumber(std::string_view message, ErrorNumber* number, std::string* rest) {
  // Only the first "tf3" is looked at. It needs four digits after "tf", so "CHECK constraint
  // failed: tf3163 Price" reads 3163 with the rest "Price".
  std::size_t at = message.find("tf3");
  if (at == std::string_view::npos || at + 6 > message.size()) return false;
  int value = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    char c = message[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // Any other four-digit value is refused, and the caller falls back to the generic number.
  switch (value) {
    case 3163:
    case 3200:
    case 3201:
    case 3349:
      *number = static_cast<ErrorNumber>(value);
      break;
    default:
      return false;
  }
  std::size_t start = at + 6;
  // At most one space after the number is skipped; the rest is kept as it stands.
  if (start < message.size() && message[start] == ' ') ++start;
  *rest = std::string(message.substr(start));
  return true;
}

// "NOT NULL constraint failed: table.column" names the column.
std::string AfterColon(std::string_view message) {
  // Takes the text after the last ": ", so "NOT NULL constraint failed: Orders.Qty" gives
  // "Orders.Qty"; with no ": " the whole message is kept.
  std::size_t colon = message.rfind(": ");
  return std::string(colon == std::string_view::npos ? message : message.substr(colon + 2));
}

}  // namespace

void ThrowSqliteError(int extended_code, std::string_view message) {
  // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_NOTNULL is 19 | (5 <<
  // 8) = 1299, and 1299 & 0xff = 19, SQLITE_CONSTRAINT.
  int primary = extended_code & 0xff;
  std::string text(message);
  ErrorNumber number = ErrorNumber::kGeneric;
  switch (primary) {
    case SQLITE_NOMEM:
      // Out of memory is raised as std::bad_alloc, not as a DaoError.
      throw std::bad_alloc();
    case SQLITE_CONSTRAINT:
      switch (extended_code) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_ROWID:
          number = ErrorNumber::kDuplicateKey;
          break;
        case SQLITE_CONSTRAINT_NOTNULL:
          number = ErrorNumber::kFieldRequired;
          text = "The field '" + AfterColon(message) + "' cannot contain a Null value.";
          break;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
          number = ErrorNumber::kRelatedRecordRequired;
          break;
        // The remaining constraint codes, such as CHECK and trigger RAISE, carry their number in
        // the message. For the two field numbers the rest becomes the field name in the message.
        default: {
          std::string rest;
          if (!LayerNumber(message, &number, &rest)) {
            number = ErrorNumber::kGeneric;
          } else if (number == ErrorNumber::kFieldTooSmall) {
            text = "The field '" + rest + "' is too small to accept the amount of data you attempted to add.";
          } else if (number == ErrorNumber::kNumericOverflow) {
            text = "Numeric field overflow in field '" + rest + "'.";
          } else {
            // For the other layer numbers the message is the RAISE text without its "tfNNNN "
            // prefix.
            text = rest;
          }
          break;
        }
      }
      break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      number = ErrorNumber::kNotADatabase;
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      number = ErrorNumber::kLocked;
      break;
    case SQLITE_FULL:
      number = ErrorNumber::kDiskFull;
      break;
    case SQLITE_READONLY:
      number = ErrorNumber::kReadOnly;
      break;
    case SQLITE_CANTOPEN:
      number = ErrorNumber::kFileNotFound;
      break;
    case SQLITE_MISMATCH:
      number = ErrorNumber::kTypeMismatch;
      break;
    case SQLITE_TOOBIG:
      number = ErrorNumber::kFieldTooSmall;
      break;
    default:
      number = ErrorNumber::kGeneric;
      break;
  }
  // Every code except SQLITE_NOMEM ends here, so the function never returns normally.
  throw DaoError(number, text);
}

}  // namespace tf::dao
