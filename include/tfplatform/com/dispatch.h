// IDispatch and the types of late-bound calls, IEnumVARIANT and ISupportErrorInfo.
#pragma once

#include "tfplatform/com/variant.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
// The identifier a property put gives its assigned value in rgdispidNamedArgs.
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;
constexpr DISPID DISPID_EVALUATE = -5;
constexpr DISPID DISPID_CONSTRUCTOR = -6;
constexpr DISPID DISPID_DESTRUCTOR = -7;
constexpr DISPID DISPID_COLLECT = -8;

// These are bit flags, so a caller may pass DISPATCH_METHOD | DISPATCH_PROPERTYGET when it cannot
// tell a method from a property get.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// Arguments are stored in reverse order: rgvarg[0] is the last argument.
struct DISPPARAMS {
  // With cArgs 2, a call f(a, b) has rgvarg[0] = b and rgvarg[1] = a; the cNamedArgs named
  // arguments come first, rgdispidNamedArgs[i] naming rgvarg[i].
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  // When set, the caller calls it to fill in the remaining fields, rather than the callee filling
  // them at once.
  HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

// Type information is not offered by our objects (GetTypeInfoCount answers 0);
// the type stays opaque.
struct ITypeInfo;

struct IDispatch : IUnknown {
  STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) = 0;
  STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
  // On DISP_E_TYPEMISMATCH or DISP_E_PARAMNOTFOUND, *puArgErr is the index into rgvarg of the
  // argument at fault, counted in its reversed order.
  STDMETHOD(Invoke)
  (DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
   EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

 protected:
  ~IDispatch() = default;
};
using LPDISPATCH = IDispatch*;
TF_DECLARE_INTERFACE_ID(IDispatch, "00020400-0000-0000-C000-000000000046")

struct IEnumVARIANT : IUnknown {
  // Answers S_FALSE when fewer than celt items remain; *pCeltFetched then tells how many were
  // written.
  STDMETHOD(Next)(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) = 0;
  STDMETHOD(Skip)(ULONG celt) = 0;
  STDMETHOD(Reset)() = 0;
  STDMETHOD(Clone)(IEnumVARIANT** ppEnum) = 0;

 protected:
  ~IEnumVARIANT() = default;
};
TF_DECLARE_INTERFACE_ID(IEnumVARIANT, "00020404-0000-0000-C000-000000000046")

struct ISupportErrorInfo : IUnknown {
  // S_OK when methods of riid set error information, S_FALSE otherwise.
  STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};
TF_DECLARE_INTERFACE_ID(ISupportErrorInfo, "DF0B3D60-548F-101B-8E65-08002B2BD119")
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
