// The ITFLastFailure face of the server object: its IUnknown operations go to
// the controlling unknown like every face's, and it answers its one name
// late-bound by itself (LastFailureText, property get only).
#pragma once

#include "core/tag_file_server_faces.h"
#include "tfserver/failure_text.h"

namespace tfs::server_faces {

class LastFailureFace : public Face<ITFLastFailure> {
 public:
  // No type information is offered.
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) final;
  STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) final;
  // "LastFailureText" in any case gives DISPID_TFLASTFAILURETEXT; any other
  // name, and every name after the first (the property has no parameters),
  // gives DISPID_UNKNOWN and DISP_E_UNKNOWNNAME.
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) final;
  // DISPATCH_PROPERTYGET of DISPID_TFLASTFAILURETEXT without arguments: the
  // text as VT_BSTR (empty when no call has failed) and S_OK.
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) final;

 protected:
  ~LastFailureFace() = default;
};

}  // namespace tfs::server_faces
