/*
 * Implements the symbol table of one resource through two interface faces. Every call runs inside
 * FinishCall and returns E_FAIL once resource_ is null. Each call turns its arguments into UTF-8
 * text and SymbolColumns and passes the row work to InsertRow, UpdateRow, ReadRow, DeleteRow or
 * DeleteMappedRowsNotStamped. The version-2 calls take each column as a separate argument; the
 * version-3 calls take parallel identifier and value arrays, read by ReadSymbolAttributes. Both
 * versions reach the same row helpers. Out-parameters are cleared before any check, and GetSymbol
 * fills them only after every allocation has succeeded.
 */
#include "engineering/symbol_table_object.h"

#include <new>
#include <optional>
#include <string>

#include "engineering/call_failures.h"
#include "engineering/date_argument.h"
#include "engineering/resource_object.h"
#include "engineering/symbol_columns.h"
#include "store/attribute_arrays.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"

namespace tfs {

namespace {

// Accepts null, so cleanup can run before the pointer checks.
template <typename T>
void Clear(T* out) {
  if (out != nullptr) *out = T{};
}

// A text argument that may be left out: null means no change.
std::optional<std::string> OptionalText(BSTR text) {
  // A non-null empty BSTR gives empty text, and that empty text is written.
  if (text == nullptr) return std::nullopt;
  return tf::BstrToUtf8(text);
}

// An integer argument whose 0 means no change.
std::optional<LONG> OptionalNumber(LONG value) {
  // A consequence of this rule is that version-2 UpdateSymbol cannot write 0 to an integer column.
  if (value == 0) return std::nullopt;
  return value;
}

// A text for an out-parameter; raises std::bad_alloc when memory runs out.
tf::Bstr OutText(const std::string& text) {
  // A null result from the conversion means allocation failed.
  tf::Bstr value = tf::Bstr::FromUtf8(text);
  if (value.IsNull()) throw std::bad_alloc();
  return value;
}

}  // namespace

tf::ComPtr<CTFSymbolTable> CTFSymbolTable::Create(CTFResource* resource) noexcept {
  // Adopt takes over the pointer without adding a reference; a failed allocation gives an empty
  // pointer.
  return tf::ComPtr<CTFSymbolTable>::Adopt(new (std::nothrow) CTFSymbolTable(resource));
}

STDMETHODIMP CTFSymbolTable::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  // IUnknown and IDispatch are answered through the ITFSymbolTable2 base; ITFSymbolTable3 gets its
  // own cast, because the two base pointers can differ.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITFSymbolTable2) {
    *ppvObject = static_cast<ITFSymbolTable2*>(this);
  } else if (riid == IID_ITFSymbolTable3) {
    *ppvObject = static_cast<ITFSymbolTable3*>(this);
  } else {
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  // A reference is added only when an interface was found.
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CTFSymbolTable::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) CTFSymbolTable::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// A detached table reports E_FAIL, while a table that is still attached reports the operation as
// not implemented.
HRESULT CTFSymbolTable::NotOffered() const noexcept { return resource_ == nullptr ? E_FAIL : E_NOTIMPL; }

STDMETHODIMP CTFSymbolTable::_NewEnum(IUnknown** ppEnum) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::_NewEnum", [&]() -> HRESULT {
    Clear(ppEnum);
    return NotOffered();
  });
}

STDMETHODIMP CTFSymbolTable::get_Resource(ITFResource2** pVal) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::get_Resource", [&]() -> HRESULT {
    // The out-parameter is cleared before resource_ is checked, so E_FAIL takes precedence over
    // E_POINTER.
    Clear(pVal);
    if (resource_ == nullptr) return E_FAIL;
    if (pVal == nullptr) return E_POINTER;
    *pVal = resource_;
    (*pVal)->AddRef();
    return S_OK;
  });
}

STDMETHODIMP CTFSymbolTable::DeleteSymbol(BSTR bstrTagName) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::DeleteSymbol", [&]() -> HRESULT {
    if (resource_ == nullptr) return E_FAIL;
    try {
      // Any exception from the conversion or from DeleteRow is reported as E_OUTOFMEMORY.
      return DeleteRow(tf::BstrToUtf8(bstrTagName));
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  });
}

STDMETHODIMP CTFSymbolTable::GetTimeStamp(BSTR bstrTagName, DATE* pdateTimeStamp) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::GetTimeStamp", [&]() -> HRESULT {
    Clear(pdateTimeStamp);
    if (resource_ == nullptr) return E_FAIL;
    if (pdateTimeStamp == nullptr) return E_POINTER;
    try {
      store::TagListRow row;
      const HRESULT status = ReadRow(tf::BstrToUtf8(bstrTagName), row);
      // The time stamp is set only on success; otherwise it keeps the zero from Clear.
      if (SUCCEEDED(status)) *pdateTimeStamp = row.m_TimeStamp;
      return status;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  });
}

STDMETHODIMP CTFSymbolTable::DeleteRelicts(DATE dateDeleteDifferentFrom) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::DeleteRelicts", [&]() -> HRESULT {
    if (resource_ == nullptr) return E_FAIL;
    // The date is checked before any database work.
    if (!IsValidDateArgument(dateDeleteDifferentFrom)) return E_INVALIDARG;
    return DeleteMappedRowsNotStamped(dateDeleteDifferentFrom);
  });
}

STDMETHODIMP CTFSymbolTable::AddSymbol(BSTR bstrTagName, BSTR bstrAddress, LONG lDataType, BSTR bstrBlockType,
                                       DATE dateTimeStamp, LONG lSource, BSTR bstrConnection, LONG lVisible,
                                       LONG lAccess) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::AddSymbol", [&]() -> HRESULT {
    if (resource_ == nullptr) return E_FAIL;
    if (!IsValidDateArgument(dateTimeStamp)) return E_INVALIDARG;
    try {
      SymbolColumns columns;
      // All columns get a value, so an add through this face writes every column. EUHi and EULo
      // are written as 0.0 because version 2 has no argument for them.
      columns.address = tf::BstrToUtf8(bstrAddress);
      columns.block_type = tf::BstrToUtf8(bstrBlockType);
      columns.connection = tf::BstrToUtf8(bstrConnection);
      columns.data_type = lDataType;
      columns.source = lSource;
      columns.visible = lVisible;
      columns.access = lAccess;
      columns.time_stamp = dateTimeStamp;
      columns.eu_hi = 0.0;
      columns.eu_lo = 0.0;
      return InsertRow(tf::BstrToUtf8(bstrTagName), columns);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  });
}

STDMETHODIMP CTFSymbolTable::UpdateSymbol(BSTR bstrTagName, BSTR bstrAddress, LONG lDataType, BSTR bstrBlockType,
                                          DATE* pdateTimeStamp, LONG lSource, BSTR bstrConnection, LONG lVisible,
                                          LONG lAccess) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::UpdateSymbol", [&]() -> HRESULT {
    if (resource_ == nullptr) return E_FAIL;
    // A null pointer leaves the time stamp unchanged; a non-null pointer must hold a valid date.
    if (pdateTimeStamp != nullptr && !IsValidDateArgument(*pdateTimeStamp)) return E_INVALIDARG;
    try {
      SymbolColumns columns;
      columns.address = OptionalText(bstrAddress);
      columns.block_type = OptionalText(bstrBlockType);
      columns.connection = OptionalText(bstrConnection);
      // Example: a data type of 0 leaves DataType unchanged, while 3 writes 3.
      columns.data_type = OptionalNumber(lDataType);
      columns.source = OptionalNumber(lSource);
      columns.visible = OptionalNumber(lVisible);
      columns.access = OptionalNumber(lAccess);
      if (pdateTimeStamp != nullptr) columns.time_stamp = *pdateTimeStamp;
      return UpdateRow(tf::BstrToUtf8(bstrTagName), columns);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  });
}

STDMETHODIMP CTFSymbolTable::GetSymbol(BSTR bstrTagName, BSTR* pbstrAddress, LONG* plDataType, BSTR* pbstrBlockType,
                                       DATE* pdateTimeStamp, LONG* plSource, BSTR* bstrConnection, LONG* plVisible,
                                       LONG* plAccess) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::GetSymbol", [&]() -> HRESULT {
    Clear(pbstrAddress);
    Clear(plDataType);
    Clear(pbstrBlockType);
    Clear(pdateTimeStamp);
    Clear(plSource);
    Clear(bstrConnection);
    Clear(plVisible);
    Clear(plAccess);
    if (resource_ == nullptr) return E_FAIL;
    // All eight pointers are required; a null in any one gives E_POINTER, and the others have
    // already been cleared.
    if (pbstrAddress == nullptr || plDataType == nullptr || pbstrBlockType == nullptr || pdateTimeStamp == nullptr ||
        plSource == nullptr || bstrConnection == nullptr || plVisible == nullptr || plAccess == nullptr) {
      return E_POINTER;
    }
    try {
      store::TagListRow row;
      const HRESULT status = ReadRow(tf::BstrToUtf8(bstrTagName), row);
      if (FAILED(status)) return status;
      // All three texts are allocated into owning wrappers before any out-parameter is set. If the
      // third allocation fails, the first two are freed and nothing is handed out.
      tf::Bstr address = OutText(row.m_Address);
      tf::Bstr block_type = OutText(row.m_BlockType);
      tf::Bstr connection = OutText(row.m_Connection);
      *pbstrAddress = address.Detach();
      *pbstrBlockType = block_type.Detach();
      *bstrConnection = connection.Detach();
      *plDataType = row.m_DataType;
      *pdateTimeStamp = row.m_TimeStamp;
      *plSource = row.m_Source;
      *plVisible = row.m_Visible;
      *plAccess = row.m_Access;
      return S_OK;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  });
}

STDMETHODIMP CTFSymbolTable::AddSymbol(BSTR bstrTagName, VARIANT AttributeIDs, VARIANT Attributes) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable3::AddSymbol", [&]() -> HRESULT {
    if (resource_ == nullptr) return E_FAIL;
    try {
      SymbolColumns columns;
      const HRESULT status = ReadSymbolAttributes(AttributeIDs, Attributes, columns);
      // When the attributes do not read, the columns are reset and no row is touched.
      if (FAILED(status)) return status;
      // Columns the arrays do not name have no value and go to InsertRow that way.
      return InsertRow(tf::BstrToUtf8(bstrTagName), columns);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  });
}

STDMETHODIMP CTFSymbolTable::UpdateSymbol(BSTR bstrTagName, VARIANT AttributeIDs, VARIANT Attributes) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable3::UpdateSymbol", [&]() -> HRESULT {
    if (resource_ == nullptr) return E_FAIL;
    try {
      SymbolColumns columns;
      const HRESULT status = ReadSymbolAttributes(AttributeIDs, Attributes, columns);
      if (FAILED(status)) return status;
      return UpdateRow(tf::BstrToUtf8(bstrTagName), columns);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  });
}

STDMETHODIMP CTFSymbolTable::GetSymbol(BSTR bstrTagName, VARIANT AttributeIDs, VARIANT* Attributes) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable3::GetSymbol", [&]() -> HRESULT {
    // The VARIANT is initialised before any check, so every failure returns it empty.
    if (Attributes != nullptr) VariantInit(Attributes);
    if (resource_ == nullptr) return E_FAIL;
    if (Attributes == nullptr) return E_POINTER;
    try {
      store::AttributeIds ids;
      // The identifiers are read before the row, so a bad array fails without any database work.
      HRESULT status = store::ReadAttributeIds(AttributeIDs, ids);
      if (FAILED(status)) return status;
      store::TagListRow row;
      status = ReadRow(tf::BstrToUtf8(bstrTagName), row);
      if (FAILED(status)) return status;
      // Same bounds as the identifier array: element i answers identifier i.
      tf::SafeArray values = tf::SafeArray::CreateVector(VT_VARIANT, ids.lower_bound, ids.ids.size());
      if (!values) return E_OUTOFMEMORY;
      {
        tf::SafeArrayData<VARIANT> data(values.Get());
        if (FAILED(data.Status())) return E_OUTOFMEMORY;
        // If AttributeOfRow throws, `values` still owns the array, which is freed, and Attributes
        // stays empty.
        for (std::size_t i = 0; i < ids.ids.size(); ++i) AttributeOfRow(row, ids.ids[i], data[i]);
      }
      // The inner braces have already released the data lock, so the array is detached only after
      // it is unlocked.
      V_ARRAY(Attributes) = values.Detach();
      V_VT(Attributes) = VT_ARRAY | VT_VARIANT;
      return S_OK;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  });
}

}  // namespace tfs
