// The interface faces of the server object. Each face is one interface table
// of the object; its IUnknown operations go to the controlling unknown (the
// outer object when the server object is aggregated, else its own inner
// unknown), and the dispatch operations of a dual face answer from that
// face's own dispatch table.
//
// INSInfo2 and the tree-editing faces both have ChangePos and GetPos, with
// the same signatures but different behaviour: their faces turn them into
// operations of distinct names (NsChangePos/NsGetPos for the name space,
// TreeChangePos/TreeGetPos for the tree cursor, shared by IUpdate and
// IUpdate2).
#pragma once

#include "core/server_dispatch_tables.h"
#include "tfplatform/com/dispatch_table.h"
#include "tfplatform/host/ns_dispatch.h"
#include "tfplatform/host/ns_info.h"
#include "tfserver/batch.h"
#include "tfserver/engineer.h"
#include "tfserver/failure_text.h"
#include "tfserver/resources.h"
#include "tfserver/update.h"

namespace tfs {

namespace server_faces {

template <class Interface>
class Face : public Interface {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) final {
    return ControllingUnknown()->QueryInterface(riid, ppvObject);
  }
  STDMETHODIMP_(ULONG) AddRef() final { return ControllingUnknown()->AddRef(); }
  STDMETHODIMP_(ULONG) Release() final { return ControllingUnknown()->Release(); }

 protected:
  ~Face() = default;
  virtual IUnknown* ControllingUnknown() noexcept = 0;
};

// A dual face answers late-bound calls from its interface's dispatch table.
// A call that reaches an operation ends as the operation ends it; one that
// does not (an unknown name or member, arguments that do not fit) ends in
// FinishDispatch with the name of the dispatch operation.
template <class Interface>
class DualFace : public Face<Interface> {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) final {
    return FinishDispatch("GetTypeInfoCount", tf::DispatchGetTypeInfoCount(pctinfo));
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) final {
    return FinishDispatch("GetTypeInfo", tf::DispatchGetTypeInfo(ppTInfo));
  }
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) final {
    return FinishDispatch("GetIDsOfNames",
                          tf::DispatchTableOf<Interface>().GetIDsOfNames(riid, rgszNames, cNames, rgDispId));
  }
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) final {
    bool called = false;
    const HRESULT status = tf::DispatchTableOf<Interface>().Invoke(this, dispIdMember, riid, lcid, wFlags, pDispParams,
                                                                   pVarResult, pExcepInfo, puArgErr, &called);
    return called ? status : FinishDispatch("Invoke", status);
  }

 protected:
  ~DualFace() = default;
  virtual HRESULT FinishDispatch(const char* operation, HRESULT status) noexcept = 0;
};

// The first table of the object: ISupportErrorInfo, then the class's own
// operations in this slot order.
class ClassFace : public Face<ISupportErrorInfo> {
 public:
  // The step run when the last reference goes, before the object is deleted.
  virtual void FinalRelease() noexcept = 0;
  // Closes the cursors of the server cursor set and closes the database once.
  virtual HRESULT ReleaseTagFile() noexcept = 0;
  // Opens a tag file for a named module and lists its resources. A null
  // module name counts as empty; `resourceNames` may be null.
  virtual HRESULT OpenTagFileForModule(LPCSTR module_name, LPCOLESTR path, VARIANT* resource_names) noexcept = 0;

 protected:
  ~ClassFace() = default;
};

class NsInfoFace : public DualFace<INSInfo2> {
 public:
  STDMETHODIMP ChangePos(BSTR ElementName, VARIANT ID, LONG Direction) final {
    return NsChangePos(ElementName, ID, Direction);
  }
  STDMETHODIMP GetPos(BSTR ElementName, VARIANT ID, BSTR* FullPath) final {
    return NsGetPos(ElementName, ID, FullPath);
  }

 protected:
  ~NsInfoFace() = default;
  virtual HRESULT NsChangePos(BSTR ElementName, VARIANT ID, LONG Direction) noexcept = 0;
  virtual HRESULT NsGetPos(BSTR ElementName, VARIANT ID, BSTR* FullPath) noexcept = 0;
};

template <class Interface>
class TreeFace : public DualFace<Interface> {
 public:
  STDMETHODIMP ChangePos(BSTR ElementName, VARIANT ID, LONG Direction) final {
    return TreeChangePos(ElementName, ID, Direction);
  }
  STDMETHODIMP GetPos(BSTR ElementName, VARIANT ID, BSTR* FullPath) final {
    return TreeGetPos(ElementName, ID, FullPath);
  }

 protected:
  ~TreeFace() = default;
  virtual HRESULT TreeChangePos(BSTR ElementName, VARIANT ID, LONG Direction) noexcept = 0;
  virtual HRESULT TreeGetPos(BSTR ElementName, VARIANT ID, BSTR* FullPath) noexcept = 0;
};

using EngineerFace = DualFace<ITFEngineer2>;
using UpdateFace = TreeFace<IUpdate>;
using Update2Face = TreeFace<IUpdate2>;
using ControlEngineFace = DualFace<IControlEngine>;
using BatchFace = DualFace<ITFBatch>;
// Reading the last failure never changes it: this face's late-bound calls
// do not end in FinishDispatch.
using LastFailureFace = Face<tf::DualInterface<ITFLastFailure>>;

}  // namespace server_faces

}  // namespace tfs
