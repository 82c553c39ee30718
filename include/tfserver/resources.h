// The resources of a tag file: the resources collection, the resource object
// and the control-engine face of the server object.
#pragma once

#include "tfplatform/com/dispatch.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
struct ITFBlocks2;
struct ITFConnections;
struct ITFEngineer2;
struct ITFResource2;
struct ITFSymbolTable2;
struct ITFSymbolTable3;

struct ITFResources2 : IDispatch {
  // An IEnumVARIANT over the resource objects, through its IUnknown.
  STDMETHOD(_NewEnum)(IUnknown** ppEnum) = 0;
  // varIndexOrName: a 16- or 32-bit integer counting from 1, or a name.
  STDMETHOD(get_Item)(VARIANT varIndexOrName, ITFResource2** pVal) = 0;
  STDMETHOD(get_Count)(LONG* pVal) = 0;
  // varConnection: empty, a text, or an array of texts or of variants holding
  // texts; the first connection becomes the default.
  STDMETHOD(Add)
  (BSTR bstrName, BSTR bstrVextPath, BSTR bstrDCOMAddress, BSTR bstrInstanceName, VARIANT varConnection,
   ITFResource2** ppResource) = 0;
  STDMETHOD(GenerateMoniker)(BSTR bstrDCOMAddress, BSTR bstrInstanceName, BSTR* pbstrMoniker) = 0;

 protected:
  ~ITFResources2() = default;
};
TF_DECLARE_INTERFACE_ID(ITFResources2, "A1BB380D-1911-456A-A3CB-7E676F0442B8")

// One row of the Resource table. Default and DirtyFlag hold the texts "True"
// and "False".
struct ITFResource2 : IDispatch {
  STDMETHOD(get_Name)(BSTR* pVal) = 0;
  STDMETHOD(get_VextPath)(BSTR* pVal) = 0;
  STDMETHOD(put_VextPath)(BSTR newVal) = 0;
  STDMETHOD(get_DCOMAddress)(BSTR* pVal) = 0;
  STDMETHOD(put_DCOMAddress)(BSTR newVal) = 0;
  STDMETHOD(get_TimeStamp)(DATE* pVal) = 0;
  STDMETHOD(put_TimeStamp)(DATE newVal) = 0;
  STDMETHOD(get_Blocks)(ITFBlocks2** pVal) = 0;
  STDMETHOD(get_SymbolTable)(ITFSymbolTable2** pVal) = 0;
  STDMETHOD(get_Engineer)(ITFEngineer2** pVal) = 0;
  STDMETHOD(Delete)() = 0;
  STDMETHOD(get_InstanceName)(BSTR* pVal) = 0;
  STDMETHOD(put_InstanceName)(BSTR newVal) = 0;
  STDMETHOD(get_Moniker)(BSTR* pVal) = 0;
  STDMETHOD(put_Moniker)(BSTR newVal) = 0;
  STDMETHOD(get_Version)(BSTR* pVal) = 0;
  STDMETHOD(put_Version)(BSTR newVal) = 0;
  STDMETHOD(get_Default)(BSTR* pVal) = 0;
  // newVal names the resource that becomes the default.
  STDMETHOD(put_Default)(BSTR newVal) = 0;
  STDMETHOD(get_DirtyFlag)(BSTR* pVal) = 0;
  // Always stores "True", whatever newVal holds.
  STDMETHOD(put_DirtyFlag)(BSTR newVal) = 0;
  STDMETHOD(get_Connections)(ITFConnections** pVal) = 0;
  STDMETHOD(get_SymbolTable3)(ITFSymbolTable3** pVal) = 0;

 protected:
  ~ITFResource2() = default;
};
TF_DECLARE_INTERFACE_ID(ITFResource2, "F5F2F197-67FC-4193-AB1B-D979A927BA9D")

// Name-based shortcuts over the resources collection, a face of the server
// object. Each returns S_OK on success and S_FALSE on any failure.
struct IControlEngine : IDispatch {
  STDMETHOD(AddControlEngine)(BSTR bstrResourceName, BSTR bstrDCOMAddress, BSTR bstrInstanceName) = 0;
  STDMETHOD(EditControlEngine)(BSTR bstrResourceName, BSTR bstrDCOMAddress, BSTR bstrInstanceName) = 0;
  STDMETHOD(DeleteControlEngine)(BSTR bstrResourceName) = 0;
  STDMETHOD(SetAsDefaultControlEngine)(BSTR bstrResourceName) = 0;

 protected:
  ~IControlEngine() = default;
};
TF_DECLARE_INTERFACE_ID(IControlEngine, "6A92EA58-A363-4F1B-8E13-A225850243F3")
// NOLINTEND(readability-identifier-naming)
