// Enumerations of the tag-file server's automation interfaces. Each is an
// unscoped enumeration over LONG, so constants pass where a LONG is taken and
// every LONG value converts back without loss. In the update operations the
// value 0 of each means "no change".
#pragma once

#include "tfplatform/com/types.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
// Data type code of a symbol or structure member (the one-byte Data Type
// column). The tables also use code 25 for a symbol that stands for a data
// block; it has no constant here.
enum DataTypeConstants : LONG {
  TYPE_NOCHANGE = 0,
  TYPE_BOOL = 1,
  TYPE_BYTE = 2,
  TYPE_CHAR = 3,
  TYPE_WORD = 4,
  TYPE_INT = 5,
  TYPE_DWORD = 6,
  TYPE_DINT = 7,
  TYPE_REAL = 8,
  TYPE_DATE = 9,
  TYPE_TOD = 10,
  TYPE_TIME = 11,
  TYPE_K3TIME = 12,
  TYPE_DT = 14,
  TYPE_STRING = 19,
  TYPE_COUNTER = 28,
  TYPE_TIMER = 29,
  TYPE_STRUCT = 32,   // structured member or structured symbol
  TYPE_BLOCK = 64,    // level-1 row of a block in a Structure table
  TYPE_SYMBOL = 128,  // structure member that stands for a symbol and carries its own address
};

// Who wrote a symbol (the Source column).
enum SourceConstants : LONG {
  SOURCE_NOCHANGE = 0,
  SOURCE_MAPPED = 1,    // inserted by the tag file mapper
  SOURCE_EDITED = 2,    // edited by the user
  SOURCE_INSERTED = 3,  // inserted by the user
};

// Whether the name space shows a symbol or member (the Visible column).
enum VisibleConstants : LONG {
  ITEM_NOCHANGE = 0,
  ITEM_NOTVISIBLE = 1,
  ITEM_VISIBLE = 2,
};

// Access rights of a symbol or member (the Access column).
enum AccessConstants : LONG {
  ACCESS_NOCHANGE = 0,
  ACCESS_WRITABLE = 1,
  ACCESS_READABLE = 2,
  ACCESS_BOTH = 3,
};

// Attribute identifiers of the operations that take attributes as parallel
// arrays of identifiers and values. 1, 4, 5, 102 and 103 are the OPC
// data-access item property identifiers of the same meaning.
enum AttributeIdConstants : LONG {
  ATTRIBUTE_DATATYPE = 1,
  ATTRIBUTE_TIMESTAMP = 4,
  ATTRIBUTE_ACCESS = 5,
  ATTRIBUTE_EUHI = 102,
  ATTRIBUTE_EULO = 103,
  ATTRIBUTE_ADDRESS = 5000,
  ATTRIBUTE_CONNECTION = 5001,
  ATTRIBUTE_VISIBLE = 5002,
  ATTRIBUTE_BLOCKTYPE = 5003,
  ATTRIBUTE_SOURCE = 5004,
  ATTRIBUTE_LOWBOUNDS = 5005,   // structure members only: one low bound per dimension
  ATTRIBUTE_HIGHBOUNDS = 5006,  // structure members only: one high bound per dimension
  ATTRIBUTE_SIZE = 5007,        // structure members only
  ATTRIBUTE_OFFSET = 5008,      // structure members only, in bits
};

// Per-attribute entries of the Errors arrays of the attribute operations.
enum AttributeErrorConstants : LONG {
  ATTRIBUTE_DONE = 0,           // value given or taken, or identifier ignored
  ATTRIBUTE_NOT_AVAILABLE = 1,  // no such attribute for this element
  ATTRIBUTE_WRONG_TYPE = 2,     // the value's variant type is not the one the attribute takes
};
// NOLINTEND(readability-identifier-naming)
