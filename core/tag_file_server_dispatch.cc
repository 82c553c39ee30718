// Late-bound calls on every dual face of the server object: not provided.
#include "core/not_provided.h"
#include "core/tag_file_server.h"

namespace tfs {

HRESULT CTagFileServer2::FaceGetTypeInfoCount(ServerFaceId, UINT* pctinfo) noexcept {
  // No type information is offered.
  if (pctinfo == nullptr) return failures_.Finish("GetTypeInfoCount", E_POINTER);
  *pctinfo = 0;
  return S_OK;
}

HRESULT CTagFileServer2::FaceGetTypeInfo(ServerFaceId, UINT, LCID, ITypeInfo** ppTInfo) noexcept {
  return failures_.Finish("GetTypeInfo", NotProvided(ppTInfo));
}

HRESULT CTagFileServer2::FaceGetIDsOfNames(ServerFaceId, REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept {
  return failures_.Finish("GetIDsOfNames", NotProvided());
}

HRESULT CTagFileServer2::FaceInvoke(ServerFaceId, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                    UINT*) noexcept {
  return failures_.Finish("Invoke", NotProvided());
}

}  // namespace tfs
