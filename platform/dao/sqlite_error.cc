// From SQLite result codes to the layer's error numbers, and the name rules
// shared by every part of the layer.
#include <sqlite3.h>

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "dao/connection.h"

namespace tf::dao {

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

namespace {
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = FoldAscii(c);
  return key;
}

void ThrowDaoError(ErrorNumber number, std::string message) { throw DaoError(number, message); }

namespace {

// The layer's CHECK constraints and triggers name their engine number at the
// start of the constraint name or RAISE message: "tf3163 ...". SQLite puts
// the constraint name after "CHECK constraint failed: ".
bool LayerNumber(std::string_view message, ErrorNumber* number) {
  std::size_t at = message.find("tf3");
  if (at == std::string_view::npos || at + 6 > message.size()) return false;
  int value = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    char c = message[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  switch (value) {
    case 3163:
    case 3200:
    case 3201:
    case 3314:
    case 3349:
    case 3022:
      *number = static_cast<ErrorNumber>(value);
      return true;
    default:
      return false;
  }
}

}  // namespace

void ThrowSqliteError(int extendedCode, std::string_view message) {
  int primary = extendedCode & 0xff;
  std::string text(message);
  ErrorNumber number = ErrorNumber::kGeneric;
  switch (primary) {
    case SQLITE_NOMEM:
      throw std::bad_alloc();
    case SQLITE_CONSTRAINT:
      switch (extendedCode) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_ROWID:
          number = ErrorNumber::kDuplicateKey;
          break;
        case SQLITE_CONSTRAINT_NOTNULL:
          number = ErrorNumber::kFieldRequired;
          break;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
          number = ErrorNumber::kRelatedRecordRequired;
          break;
        default:
          if (!LayerNumber(message, &number)) number = ErrorNumber::kGeneric;
          break;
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
  throw DaoError(number, text);
}

}  // namespace tf::dao
