// The interface faces of the server object. Each face is one interface table
// of the object; its IUnknown operations go to the controlling unknown (the
// outer object when the server object is aggregated, else its own inner
// unknown), and the dispatch operations of a dual face go to the server
// object with the face named, since every face dispatches its own names.
//
// INSInfo2 and the tree-editing faces both have ChangePos and GetPos, with
// the same signatures but different behaviour: their faces turn them into
// operations of distinct names (NsChangePos/NsGetPos for the name space,
// TreeChangePos/TreeGetPos for the tree cursor, shared by IUpdate and
// IUpdate2).
#pragma once

#include "tfplatform/com/dispatch.h"
#include "tfplatform/host/ns_info.h"
#include "tfserver/engineer.h"
#include "tfserver/resources.h"
#include "tfserver/update.h"

namespace tfs {

enum class ServerFaceId { kNsInfo, kEngineer, kUpdate, kUpdate2, kControlEngine };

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

template <class Interface, ServerFaceId kFace>
class DualFace : public Face<Interface> {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) final { return FaceGetTypeInfoCount(kFace, pctinfo); }
  STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) final {
    return FaceGetTypeInfo(kFace, iTInfo, lcid, ppTInfo);
  }
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) final {
    return FaceGetIDsOfNames(kFace, riid, rgszNames, cNames, lcid, rgDispId);
  }
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) final {
    return FaceInvoke(kFace, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
  }

 protected:
  ~DualFace() = default;
  virtual HRESULT FaceGetTypeInfoCount(ServerFaceId face, UINT* pctinfo) noexcept = 0;
  virtual HRESULT FaceGetTypeInfo(ServerFaceId face, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) noexcept = 0;
  virtual HRESULT FaceGetIDsOfNames(ServerFaceId face, REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                    DISPID* rgDispId) noexcept = 0;
  virtual HRESULT FaceInvoke(ServerFaceId face, DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                             DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                             UINT* puArgErr) noexcept = 0;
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

class NsInfoFace : public DualFace<INSInfo2, ServerFaceId::kNsInfo> {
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

template <class Interface, ServerFaceId kFace>
class TreeFace : public DualFace<Interface, kFace> {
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

using EngineerFace = DualFace<ITFEngineer2, ServerFaceId::kEngineer>;
using UpdateFace = TreeFace<IUpdate, ServerFaceId::kUpdate>;
using Update2Face = TreeFace<IUpdate2, ServerFaceId::kUpdate2>;
using ControlEngineFace = DualFace<IControlEngine, ServerFaceId::kControlEngine>;

}  // namespace server_faces

}  // namespace tfs
