/*
 * Turns one column of a symbol's Tag List row or a member's Structure row into a variant, chosen
 * by attribute identifier. Each public reader handles its own row's columns and falls back to
 * ReadSharedAttribute. An identifier that no case reads answers false.
 */
#include "editing/readable_attributes.h"

#include <new>
#include <string>

#include "tfserver/constants.h"

namespace tfs {

namespace {

tf::Variant Text(const std::string& text) {
  tf::Variant value = tf::Variant::FromUtf8(text);
  // A null BSTR from the conversion is treated as out of memory, so this raises std::bad_alloc.
  if (value->bstrVal == nullptr) throw std::bad_alloc();
  return value;
}

tf::Variant Date(DATE date) {
  tf::Variant value(date);
  // The variant is built from the double and then retagged as VT_DATE, so the caller receives a
  // date rather than a plain number.
  value.Get()->vt = VT_DATE;
  return value;
}

// The columns a symbol's and a member's row share.
template <class Row>
bool ReadSharedAttribute(const Row& row, LONG id, tf::Variant& value) {
  switch (id) {
    case ATTRIBUTE_DATATYPE:
      value = tf::Variant(static_cast<LONG>(row.m_DataType));
      return true;
    case ATTRIBUTE_ACCESS:
      value = tf::Variant(static_cast<LONG>(row.m_Access));
      return true;
    case ATTRIBUTE_EUHI:
      value = tf::Variant(row.m_EUHi);
      return true;
    case ATTRIBUTE_EULO:
      value = tf::Variant(row.m_EULo);
      return true;
    case ATTRIBUTE_ADDRESS:
      value = Text(row.m_Address);
      return true;
    case ATTRIBUTE_CONNECTION:
      value = Text(row.m_Connection);
      return true;
    case ATTRIBUTE_VISIBLE:
      value = tf::Variant(static_cast<LONG>(row.m_Visible));
      return true;
    default:
      return false;
  }
}

}  // namespace

bool ReadSymbolAttribute(const store::TagListRow& row, LONG id, tf::Variant& value) {
  // Only symbol rows give a timestamp. ReadMemberAttribute answers false for this identifier.
  if (id == ATTRIBUTE_TIMESTAMP) {
    value = Date(row.m_TimeStamp);
    return true;
  }
  return ReadSharedAttribute(row, id, value);
}

bool ReadMemberAttribute(const store::StructureRow& row, LONG id, tf::Variant& value) {
  switch (id) {
    case ATTRIBUTE_BLOCKTYPE:
      value = Text(row.m_BlockType);
      return true;
    case ATTRIBUTE_SIZE:
      value = tf::Variant(row.m_Size);
      return true;
    case ATTRIBUTE_OFFSET:
      value = tf::Variant(row.m_Offset);
      return true;
    default:
      return ReadSharedAttribute(row, id, value);
  }
}

}  // namespace tfs
