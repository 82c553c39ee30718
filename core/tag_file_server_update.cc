// IUpdate and IUpdate2 on the server object: the update cycle and the
// listing at the tree cursor are the name space's; the tree cursor and the
// element properties are the editing part's (the tree edits and the copies:
// tag_file_server_tree_edits.cc) and the bulk properties.
#include "core/tag_file_server.h"
#include "editing/element_properties.h"
#include "editing/get_properties.h"
#include "editing/put_properties.h"
#include "editing/resource_connections.h"
#include "editing/tree_cursor.h"
#include "namespace/array_conversions.h"
#include "namespace/create_lookup_table.h"
#include "namespace/tree_entries.h"
#include "namespace/update_cycle.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"

namespace tfs {

namespace {

// The property operations' view of the server object: its tag file, the
// tree cursor and where a failure notes its cause.
ElementAccess AccessAt(TagFileSession& session, const TreeCursor& cursor) noexcept {
  // Builds a fresh view for each call, so a cursor move between calls is seen. The failures
  // pointer refers into the session, so the view lives only as long as the session.
  ElementAccess access;
  access.database = session.Database();
  access.cursor = cursor.Text();
  access.failures = &session.Failures();
  return access;
}

// Narrows the stored number with static_cast to the out-parameter's enum or integer type. *out is
// written only on success; on a failure it keeps the caller's value.
template <class Number>
HRESULT GetNumberProperty(const ElementAccess& access, ElementProperty property, Number* out) noexcept {
  if (out == nullptr) return E_POINTER;
  PropertyValue value;
  const HRESULT status = ReadElementProperty(access, property, value);
  if (SUCCEEDED(status)) *out = static_cast<Number>(value.number);
  return status;
}

// The enum arguments (VisibleConstants, AccessConstants) convert to LONG at the call, and only the
// number field of the value is set.
HRESULT PutNumberProperty(const ElementAccess& access, ElementProperty property, LONG number) noexcept {
  PropertyValue value;
  value.number = number;
  return WriteElementProperty(access, property, value);
}

// *out is nulled first, so every failure path leaves null behind.
HRESULT GetTextProperty(const ElementAccess& access, ElementProperty property, BSTR* out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  PropertyValue value;
  const HRESULT status = ReadElementProperty(access, property, value);
  if (FAILED(status)) return status;
  tf::Bstr text = tf::Bstr::FromUtf8(value.text);
  // A null result from the UTF-8 conversion is taken as an allocation failure.
  if (text.IsNull()) return E_OUTOFMEMORY;
  *out = text.Detach();
  return status;
}

HRESULT PutTextProperty(const ElementAccess& access, ElementProperty property, BSTR text) noexcept {
  try {
    PropertyValue value;
    value.text = tf::BstrToUtf8(text);
    return WriteElementProperty(access, property, value);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

// An array of text strings from 0, or nothing for an empty list.
HRESULT ConnectionsVariant(const ElementAccess& access, VARIANT* out) noexcept {
  // Clears *out on entry, releasing any array or text the caller put there. On a read failure it
  // stays empty.
  if (out == nullptr) return E_POINTER;
  VariantClear(out);
  std::vector<std::string> names;
  const HRESULT status = ReadConnectionNames(access, names);
  if (FAILED(status)) return status;
  // A failed conversion clears *out again, so no partial array is left, and is reported as
  // E_OUTOFMEMORY.
  if (FAILED(StringArrayToVariant(names, out, false))) {
    VariantClear(out);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace

// Each method passes its operation name and result to failures_.Finish, which is the single exit
// for every method in this file.
STDMETHODIMP CTagFileServer2::ClearUpdateFlags() {
  return failures_.Finish("ClearUpdateFlags", update_cycle::ClearUpdateFlags(Session()));
}
// sResource goes on as a BSTR without conversion.
STDMETHODIMP CTagFileServer2::DeleteRelicts(BSTR sResource) {
  return failures_.Finish("DeleteRelicts", update_cycle::DeleteRelicts(Session(), sResource));
}
STDMETHODIMP CTagFileServer2::CreateLookUpTable() {
  return failures_.Finish("CreateLookUpTable", tfs::CreateLookUpTable(Session()));
}

// The unnamed VARIANT and LONG are ignored. The listing is taken at the tree cursor's text.
STDMETHODIMP CTagFileServer2::GetEntries(BSTR Filter, LONG Ordering, VARIANT, LONG, INSEntries** pBrowseObject) {
  return failures_.Finish("GetEntries",
                          ListTreeEntries(Session(), tree_cursor_.Text(), Filter, Ordering, pBrowseObject));
}
// Only the cursor object changes. Finish reports under the dispatch name "ChangePos", not the
// method's name.
HRESULT CTagFileServer2::TreeChangePos(BSTR ElementName, VARIANT, LONG Direction) noexcept {
  return failures_.Finish("ChangePos", ChangeTreeCursor(tree_cursor_, ElementName, Direction));
}
HRESULT CTagFileServer2::TreeGetPos(BSTR ElementName, VARIANT, BSTR* FullPath) noexcept {
  return failures_.Finish("GetPos", TreeCursorPath(tree_cursor_, ElementName, FullPath));
}
// The scalar properties all act on the element under the tree cursor, read or written through the
// element-property operations.
STDMETHODIMP CTagFileServer2::get_Visible(VisibleConstants* pVal) {
  return failures_.Finish("get_Visible",
                          GetNumberProperty(AccessAt(Session(), tree_cursor_), ElementProperty::kVisible, pVal));
}
STDMETHODIMP CTagFileServer2::put_Visible(VisibleConstants newVal) {
  return failures_.Finish("put_Visible",
                          PutNumberProperty(AccessAt(Session(), tree_cursor_), ElementProperty::kVisible, newVal));
}
STDMETHODIMP CTagFileServer2::get_Connection(BSTR* pVal) {
  return failures_.Finish("get_Connection",
                          GetTextProperty(AccessAt(Session(), tree_cursor_), ElementProperty::kConnection, pVal));
}
STDMETHODIMP CTagFileServer2::put_Connection(BSTR newVal) {
  return failures_.Finish("put_Connection",
                          PutTextProperty(AccessAt(Session(), tree_cursor_), ElementProperty::kConnection, newVal));
}
// The connection names come back as a text array from 0, or as an empty VARIANT for none.
STDMETHODIMP CTagFileServer2::GetConnections(VARIANT* Connections) {
  return failures_.Finish("GetConnections", ConnectionsVariant(AccessAt(Session(), tree_cursor_), Connections));
}
STDMETHODIMP CTagFileServer2::get_AccessRights(AccessConstants* pVal) {
  return failures_.Finish("get_AccessRights",
                          GetNumberProperty(AccessAt(Session(), tree_cursor_), ElementProperty::kAccessRights, pVal));
}
STDMETHODIMP CTagFileServer2::put_AccessRights(AccessConstants newVal) {
  return failures_.Finish("put_AccessRights",
                          PutNumberProperty(AccessAt(Session(), tree_cursor_), ElementProperty::kAccessRights, newVal));
}
STDMETHODIMP CTagFileServer2::get_Address(BSTR* pVal) {
  return failures_.Finish("get_Address",
                          GetTextProperty(AccessAt(Session(), tree_cursor_), ElementProperty::kAddress, pVal));
}
STDMETHODIMP CTagFileServer2::put_Address(BSTR newVal) {
  return failures_.Finish("put_Address",
                          PutTextProperty(AccessAt(Session(), tree_cursor_), ElementProperty::kAddress, newVal));
}
// The unnamed VARIANT is ignored. ElementName, FullName and the cursor text go to the bulk code,
// which decides how the name joins the cursor.
STDMETHODIMP CTagFileServer2::GetProperties(BSTR ElementName, VARIANT, LONG FullName, VARIANT AttributeIDs,
                                            VARIANT* Attributes, VARIANT* Errors) {
  return failures_.Finish("GetProperties", GetElementProperties(Session(), tree_cursor_.Text(), ElementName, FullName,
                                                                AttributeIDs, Attributes, Errors));
}
STDMETHODIMP CTagFileServer2::PutProperties(BSTR ElementName, VARIANT, LONG FullName, VARIANT AttributeIDs,
                                            VARIANT Attributes, VARIANT* Errors) {
  return failures_.Finish("PutProperties", PutElementProperties(Session(), tree_cursor_.Text(), ElementName, FullName,
                                                                AttributeIDs, Attributes, Errors));
}

}  // namespace tfs
