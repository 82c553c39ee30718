// Table definitions, fields, indexes, relations: the schema objects of the
// engine access layer, as plain values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf::dao {

// Field types by the engine's numbers.
enum class FieldType : int {
  kBoolean = 1,
  kByte = 2,
  kInteger = 3,  // signed 16-bit ("short")
  kLong = 4,     // signed 32-bit
  kCurrency = 5,
  kSingle = 6,
  kDouble = 7,
  kDate = 8,
  kText = 10,
  kLongBinary = 11,
  kMemo = 12,
};

// NOLINTBEGIN(readability-identifier-naming): the engine's documented constants
// Field attributes.
constexpr long dbFixedField = 0x1;
constexpr long dbVariableField = 0x2;
constexpr long dbAutoIncrField = 0x10;
constexpr long dbUpdatableField = 0x20;

// Relation attributes.
constexpr long dbRelationUnique = 0x1;
constexpr long dbRelationDontEnforce = 0x2;
constexpr long dbRelationUpdateCascade = 0x100;
constexpr long dbRelationDeleteCascade = 0x1000;

// Record set types and options, and Execute options.
constexpr int dbOpenTable = 1;
constexpr int dbOpenDynaset = 2;
constexpr int dbOpenSnapshot = 4;
constexpr int dbForwardOnly = 0x100;
constexpr int dbFailOnError = 0x80;

// The locale text new databases are created with.
inline constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";
// NOLINTEND(readability-identifier-naming)

struct FieldInfo {
  std::string name;
  FieldType type = FieldType::kText;
  long size = 0;        // characters for text fields; informational otherwise
  long attributes = 0;  // dbAutoIncrField, dbUpdatableField, ...
  bool required = false;
  bool allow_zero_length = false;
  int ordinal_position = 0;  // position in the table, from 0 (filled when read back)
};

struct IndexField {
  std::string name;
  bool descending = false;
};

struct IndexInfo {
  std::string name;
  std::vector<IndexField> fields;
  bool primary = false;
  bool unique = false;
  bool required = false;
  bool ignore_nulls = false;
  bool clustered = false;
};

struct TableDefInfo {
  std::string name;
  std::vector<FieldInfo> fields;   // in column order
  std::vector<IndexInfo> indexes;  // those appended with the table; the layer's own extra indexes are not listed
};

struct RelationInfo {
  std::string name;
  std::string table;          // the primary table
  std::string foreign_table;  // the table whose rows depend on the primary table's
  std::string field;
  std::string foreign_field;
  long attributes = 0;
};

// An index the layer adds, beside the indexes of the table layout, to every
// table whose name begins with `tablePrefix` (case-sensitive): on tables
// created from now on, and on existing tables when a database is opened
// writable. It serves the filters the system runs; it is never listed among a
// table's indexes.
struct ExtraIndex {
  std::string table_prefix;
  std::string suffix;  // distinguishes the index names of one table
  std::vector<std::string> columns;
};

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
