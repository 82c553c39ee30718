// How the engine's field types are stored as SQLite columns.
//
//   text(n)      TEXT(n) COLLATE NOCASE, CHECK length(value) <= n characters
//   memo         TEXT COLLATE NOCASE
//   boolean      BOOLEAN (INTEGER storage)
//   byte         TINYINT, CHECK 0..255
//   short        SMALLINT, CHECK -32768..32767
//   long         INT, CHECK -2^31..2^31-1
//   auto-number  INTEGER PRIMARY KEY (the rowid) when it is the whole primary
//                key, else INT filled by a trigger from the rowid
//   single       FLOAT, double DOUBLE, currency CURRENCY REAL
//   date         DATETIME REAL (an automation date)
//   long binary  BLOB
// The declared types are chosen so that SQLite gives each column the right
// affinity and any SQLite tool sees a sensible type; a table that a tool
// made without the layer's metadata is read back by the same names.
#pragma once

#include <string>
#include <string_view>

#include "tfplatform/dao/schema.h"

namespace tf::dao {

// The declared SQLite type of a field (without collation or constraints).
std::string DeclaredType(const FieldInfo& field, bool rowid_alias);
// The CHECK expression that keeps values of the field in range, or empty.
// `quotedName` is the column as QuoteIdentifier gives it.
std::string RangeCheck(const FieldInfo& field, const std::string& quoted_name);
// Whether the engine number of a failed range check is 3163 (text too long)
// rather than 3349 (number out of range).
bool IsTextType(FieldType type);
// A field read from a declared SQLite type, for columns without metadata.
FieldInfo InferField(std::string_view name, std::string_view declared_type);

}  // namespace tf::dao
