/*
 * Converts between attribute-identifier/value arrays and a symbol's Tag List columns.
 * ReadSymbolAttributes pairs identifiers with values, converts each value to the type that
 * AttributeType gives, and records it in SymbolColumns through TakeValue. SetSymbolColumns copies
 * the columns that have a value into a row. AttributeOfRow reads one column back into a VARIANT.
 * AttributeType and the two identifier switches cover the same ten identifiers, so a new column
 * must be added to all three.
 */
#include "engineering/symbol_columns.h"

#include <new>
#include <vector>

#include "engineering/attribute_arguments.h"
#include "engineering/date_argument.h"
#include "store/attribute_arrays.h"
#include "tfplatform/com/text.h"
#include "tfserver/constants.h"

namespace tfs {

namespace {

// The variant type in which identifier `id` carries its column; VT_EMPTY for
// an identifier that names no Tag List column.
VARTYPE AttributeType(LONG id) {
  // Any identifier not listed gives VT_EMPTY, and ReadSymbolAttributes skips it.
  switch (id) {
    case ATTRIBUTE_DATATYPE:
    case ATTRIBUTE_ACCESS:
    case ATTRIBUTE_VISIBLE:
    case ATTRIBUTE_SOURCE:
      return VT_I4;
    case ATTRIBUTE_TIMESTAMP:
      return VT_DATE;
    case ATTRIBUTE_EUHI:
    case ATTRIBUTE_EULO:
      return VT_R8;
    case ATTRIBUTE_ADDRESS:
    case ATTRIBUTE_CONNECTION:
    case ATTRIBUTE_BLOCKTYPE:
      return VT_BSTR;
    default:
      return VT_EMPTY;
  }
}

// A null text and an integer 0 mean no change: the column is left out (and
// an earlier occurrence of the identifier with it).
template <class T>
void Take(std::optional<T>& column, bool given, T value) {
  // A value that is not given resets the column. For example, DATATYPE 5 followed later by
  // DATATYPE 0 leaves data_type without a value.
  if (given) {
    column = std::move(value);
  } else {
    column.reset();
  }
}

void TakeInteger(std::optional<LONG>& column, LONG value) { Take(column, value != 0, value); }

void TakeText(std::optional<std::string>& column, BSTR value) {
  // Only a null pointer counts as not given; a non-null empty BSTR writes empty text.
  Take(column, value != nullptr, value != nullptr ? tf::BstrToUtf8(value) : std::string());
}

// Puts a value already of the identifier's type into its column.
HRESULT TakeValue(LONG id, const VARIANT& value, SymbolColumns& columns) {
  switch (id) {
    case ATTRIBUTE_DATATYPE:
      TakeInteger(columns.data_type, V_I4(&value));
      break;
    case ATTRIBUTE_ACCESS:
      TakeInteger(columns.access, V_I4(&value));
      break;
    case ATTRIBUTE_VISIBLE:
      TakeInteger(columns.visible, V_I4(&value));
      break;
    case ATTRIBUTE_SOURCE:
      TakeInteger(columns.source, V_I4(&value));
      break;
    case ATTRIBUTE_TIMESTAMP:
      // An invalid date fails the whole read, and the caller then resets every column.
      if (!IsValidDateArgument(V_DATE(&value))) return E_INVALIDARG;
      // The time stamp, EUHi and EULo are taken whenever their identifier appears, even when the
      // value is 0.
      columns.time_stamp = V_DATE(&value);
      break;
    case ATTRIBUTE_EUHI:
      columns.eu_hi = V_R8(&value);
      break;
    case ATTRIBUTE_EULO:
      columns.eu_lo = V_R8(&value);
      break;
    case ATTRIBUTE_ADDRESS:
      TakeText(columns.address, V_BSTR(&value));
      break;
    case ATTRIBUTE_CONNECTION:
      TakeText(columns.connection, V_BSTR(&value));
      break;
    case ATTRIBUTE_BLOCKTYPE:
      TakeText(columns.block_type, V_BSTR(&value));
      break;
    // Unknown identifiers never reach this point, because ReadSymbolAttributes skips them first.
    default:
      break;
  }
  return S_OK;
}

// Because the parameter is a BYTE, a read returns the stored byte widened to VT_I4, so the value
// is in the range 0 to 255.
void PutInteger(BYTE value, VARIANT& out) {
  V_VT(&out) = VT_I4;
  V_I4(&out) = value;
}

void PutDouble(double value, VARIANT& out) {
  V_VT(&out) = VT_R8;
  V_R8(&out) = value;
}

// Raises std::bad_alloc when memory runs out.
void PutText(const std::string& text, VARIANT& out) {
  BSTR value = tf::Utf8ToBstr(text);
  // The type is set only after the allocation succeeds, so on failure `out` keeps the VT_EMPTY it
  // was given.
  if (value == nullptr) throw std::bad_alloc();
  V_VT(&out) = VT_BSTR;
  V_BSTR(&out) = value;
}

}  // namespace

HRESULT ReadSymbolAttributes(const VARIANT& ids, const VARIANT& values, SymbolColumns& columns) noexcept {
  // The columns are reset first, so a failure never leaves a partial set behind.
  columns = SymbolColumns{};
  try {
    std::vector<store::AttributePair> pairs;
    HRESULT status = store::ReadAttributePairs(ids, values, pairs);
    if (FAILED(status)) return status;
    for (const store::AttributePair& pair : pairs) {
      const VARTYPE type = AttributeType(pair.id);
      if (type == VT_EMPTY) continue;
      tf::Variant converted;
      status = AttributeValueAs(*pair.value, type, converted);
      // The value is converted first and then taken; a failure in either step clears all columns.
      if (SUCCEEDED(status)) status = TakeValue(pair.id, *converted, columns);
      if (FAILED(status)) {
        columns = SymbolColumns{};
        return status;
      }
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    columns = SymbolColumns{};
    return E_OUTOFMEMORY;
  }
}

void SetSymbolColumns(const SymbolColumns& columns, store::TagListRow& row) {
  // Only columns with a value overwrite the row; every other member keeps what the row already
  // held.
  if (columns.address) row.m_Address = *columns.address;
  if (columns.block_type) row.m_BlockType = *columns.block_type;
  if (columns.connection) row.m_Connection = *columns.connection;
  // Byte columns keep the low 8 bits of the 32-bit argument.
  if (columns.data_type) row.m_DataType = static_cast<BYTE>(*columns.data_type);
  // Example: a Source of 0x1FF is stored as 0xFF.
  if (columns.source) row.m_Source = static_cast<BYTE>(*columns.source);
  if (columns.visible) row.m_Visible = static_cast<BYTE>(*columns.visible);
  if (columns.access) row.m_Access = static_cast<BYTE>(*columns.access);
  if (columns.time_stamp) row.m_TimeStamp = *columns.time_stamp;
  if (columns.eu_hi) row.m_EUHi = *columns.eu_hi;
  if (columns.eu_lo) row.m_EULo = *columns.eu_lo;
}

void AttributeOfRow(const store::TagListRow& row, LONG id, VARIANT& out) {
  // The VARIANT is initialised first, so an unknown identifier leaves it empty.
  VariantInit(&out);
  switch (id) {
    case ATTRIBUTE_DATATYPE:
      PutInteger(row.m_DataType, out);
      break;
    case ATTRIBUTE_ACCESS:
      PutInteger(row.m_Access, out);
      break;
    case ATTRIBUTE_VISIBLE:
      PutInteger(row.m_Visible, out);
      break;
    case ATTRIBUTE_SOURCE:
      PutInteger(row.m_Source, out);
      break;
    case ATTRIBUTE_TIMESTAMP:
      V_VT(&out) = VT_DATE;
      V_DATE(&out) = row.m_TimeStamp;
      break;
    case ATTRIBUTE_EUHI:
      PutDouble(row.m_EUHi, out);
      break;
    case ATTRIBUTE_EULO:
      PutDouble(row.m_EULo, out);
      break;
    case ATTRIBUTE_ADDRESS:
      PutText(row.m_Address, out);
      break;
    case ATTRIBUTE_CONNECTION:
      PutText(row.m_Connection, out);
      break;
    case ATTRIBUTE_BLOCKTYPE:
      PutText(row.m_BlockType, out);
      break;
    default:
      break;
  }
}

}  // namespace tfs
