// Declared types and range checks of the engine's field types.
#include "platform/dao/column_types.h"

#include <cstdlib>
#include <string>

#include "platform/dao/connection.h"

namespace tf::dao {

std::string DeclaredType(const FieldInfo& field, bool rowid_alias) {
  switch (field.type) {
    case FieldType::kText:
      // A size of zero or less declares 255 characters, the same default that RangeCheck uses, so
      // TEXT(0) is never declared.
      return "TEXT(" + std::to_string(field.size > 0 ? field.size : 255) + ")";
    case FieldType::kMemo:
      return "TEXT";
    case FieldType::kBoolean:
      return "BOOLEAN";
    case FieldType::kByte:
      return "TINYINT";
    case FieldType::kInteger:
      return "SMALLINT";
    case FieldType::kLong:
      // Exactly INTEGER makes a lone primary-key column the rowid.
      return rowid_alias ? "INTEGER" : "INT";
    case FieldType::kCurrency:
      return "CURRENCY REAL";
    case FieldType::kSingle:
      return "FLOAT";
    case FieldType::kDouble:
      return "DOUBLE";
    case FieldType::kDate:
      return "DATETIME REAL";
    case FieldType::kLongBinary:
      return "BLOB";
  }
  // This line is reached only for a value outside the listed enumerators, and such a field is
  // declared as a BLOB.
  return "BLOB";
}

bool IsTextType(FieldType type) { return type == FieldType::kText || type == FieldType::kMemo; }

std::string RangeCheck(const FieldInfo& field, const std::string& quoted_name) {
  // The constraint's name starts with the engine number that its failure
  // raises (see ThrowSqliteError) and ends with the column's name.
  auto named = [&](const char* number, const std::string& expression) {
    // For a byte field named Qty, the constraint is named tf3349 Qty, quoted, and checks the
    // column BETWEEN 0 AND 255.
    return "CONSTRAINT " + QuoteIdentifier(std::string("tf") + number + " " + field.name) + " CHECK (" + expression +
           ")";
  };
  auto between = [&](const char* low, const char* high) {
    return named("3349", quoted_name + " BETWEEN " + low + " AND " + high);
  };
  switch (field.type) {
    case FieldType::kText:
      return named("3163", "length(" + quoted_name + ") <= " + std::to_string(field.size > 0 ? field.size : 255));
    case FieldType::kByte:
      return between("0", "255");
    case FieldType::kInteger:
      return between("-32768", "32767");
    case FieldType::kLong:
      return between("-2147483648", "2147483647");
    case FieldType::kBoolean:
      // A boolean may hold -1, 0 or 1.
      return between("-1", "1");
    default:
      // Memo, real, date, currency and binary fields get no check, which the empty string signals.
      return {};
  }
}

FieldInfo InferField(std::string_view name, std::string_view declared_type) {
  FieldInfo field;
  field.name = std::string(name);
  std::string type = NameKey(declared_type);
  auto has = [&](const char* word) { return type.find(word) != std::string::npos; };
  // The tests run in order and the first match wins: CURRENCY REAL matches curr before real, and
  // tinyint and smallint must come before int, which both contain.
  if (has("char") || has("text") || has("clob")) {
    std::size_t open = type.find('(');
    if (open != std::string::npos) {
      field.type = FieldType::kText;
      // TEXT(50) gives size 50; with no digits after the parenthesis, strtol gives 0, which
      // DeclaredType writes back as 255.
      field.size = std::strtol(type.c_str() + open + 1, nullptr, 10);
    } else {
      field.type = FieldType::kMemo;
      field.size = 0;
    }
  } else if (has("tinyint")) {
    field.type = FieldType::kByte;
    field.size = 1;
  } else if (has("smallint")) {
    field.type = FieldType::kInteger;
    field.size = 2;
  } else if (has("int")) {
    field.type = FieldType::kLong;
    field.size = 4;
  } else if (has("date") || has("time")) {
    field.type = FieldType::kDate;
    field.size = 8;
  } else if (has("bool") || has("bit")) {
    field.type = FieldType::kBoolean;
    field.size = 1;
  } else if (has("curr")) {
    field.type = FieldType::kCurrency;
    field.size = 8;
  } else if (has("float") && !has("double")) {
    field.type = FieldType::kSingle;
    field.size = 4;
  } else if (has("real") || has("doub") || has("floa") || has("num") || has("dec")) {
    field.type = FieldType::kDouble;
    field.size = 8;
  } else {
    // Anything unrecognised, an empty declared type included, is read as long binary.
    field.type = FieldType::kLongBinary;
    field.size = 0;
  }
  return field;
}

}  // namespace tf::dao
