/*
 * Builds the nested variant arrays that describe one collected name-space entry to a browser. The
 * outer array has six elements: name, kind, flags, two empty slots and an attribute array, whose
 * layout depends on whether the entry is a resource or an item. The helpers wrap texts, dates and
 * bytes in variants and raise std::bad_alloc on failure. MakeBrowseEntry turns any exception into
 * E_OUTOFMEMORY and leaves its result empty.
 */
#include "namespace/browse_entry.h"

#include <initializer_list>
#include <new>
#include <utility>

#include "tfplatform/com/unique_safearray.h"

namespace tfs {

namespace {

tf::Variant Text(std::string_view text) {
  tf::Variant value(tf::Bstr::FromUtf8(text));
  // A text that does not convert is treated as memory running out.
  if (value->bstrVal == nullptr) throw std::bad_alloc();
  return value;
}

tf::Variant Date(DATE date) {
  tf::Variant value;
  value.Put()->vt = VT_DATE;
  value.Get()->date = date;
  return value;
}

tf::Variant Byte(BYTE byte) {
  tf::Variant value;
  value.Put()->vt = VT_UI1;
  value.Get()->bVal = byte;
  return value;
}

// An array of variants with lower bound 1, the values moved in.
tf::SafeArray VariantVector(std::initializer_list<tf::Variant*> values) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_VARIANT, 1, static_cast<ULONG>(values.size()));
  if (!array) throw std::bad_alloc();
  tf::SafeArrayData<VARIANT> data(array.Get());
  if (FAILED(data.Status())) throw std::bad_alloc();
  std::size_t i = 0;
  // Each value is detached into its array slot, so the array owns it from here on.
  for (tf::Variant* value : values) value->Detach(&data[i++]);
  return array;
}

tf::SafeArray AttributeArray(const ResourceAttributes& a) {
  tf::Variant vext_path = Text(EntryText(a.vext_path));
  tf::Variant dcom_address = Text(EntryText(a.dcom_address));
  tf::Variant time_stamp = Date(a.time_stamp);
  tf::Variant instance_name = Text(EntryText(a.instance_name));
  // Resource entries: elements 1 to 4 hold the vext path, the DCOM address, the time stamp and the
  // instance name.
  return VariantVector({&vext_path, &dcom_address, &time_stamp, &instance_name});
}

tf::SafeArray AttributeArray(const ItemAttributes& a) {
  tf::Variant address = Text(EntryText(a.address));
  tf::Variant var_type(a.var_type);
  tf::Variant time_stamp = Date(a.time_stamp);
  tf::Variant connection = Text(EntryText(a.connection));
  tf::Variant access = Text(AccessText(a.access));
  tf::Variant type_name = Text(a.type_name);
  tf::Variant visible = Byte(a.visible);
  tf::Variant eu_lo(a.eu_lo);
  tf::Variant eu_hi(a.eu_hi);
  return VariantVector({&address, &var_type, &time_stamp, &connection, &access, &type_name, &visible, &eu_lo, &eu_hi});
}

}  // namespace

// A column holding the text (null) reads as the empty text.
std::string EntryText(std::string_view column) { return column == "(null)" ? std::string() : std::string(column); }

const char* AccessText(LONG access) {
  switch (access) {
    case 1:
      return "W";
    case 2:
      return "R";
    case 3:
      return "RW";
    default:
      return "--";
  }
}

HRESULT MakeBrowseEntry(const CollectedEntry& entry, tf::Variant& out) noexcept {
  out.Clear();
  try {
    tf::Variant name = Text(entry.name);
    tf::Variant kind(entry.branch ? kBranchKind : kLeafKind);
    tf::Variant flags(entry.branch ? kBranchFlags : kLeafFlags);
    tf::Variant unused1;
    tf::Variant unused2;
    // std::visit picks the resource or the item overload by the alternative held in
    // entry.attributes.
    tf::Variant attributes(std::visit([](const auto& a) { return AttributeArray(a); }, entry.attributes));
    out = tf::Variant(VariantVector({&name, &kind, &flags, &unused1, &unused2, &attributes}));
    return S_OK;
  } catch (...) {
    // Any failure, not only std::bad_alloc, leaves out empty and reports E_OUTOFMEMORY.
    out.Clear();
    return E_OUTOFMEMORY;
  }
}

}  // namespace tfs
