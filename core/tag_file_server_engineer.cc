// The ITFEngineer2 properties of the server object (Open, Create and Close are
// with the opening and closing of the tag file).
#include "core/tag_file_server.h"
#include "engineering/resources_collection.h"
#include "tfplatform/com/text.h"

namespace tfs {

STDMETHODIMP CTagFileServer2::get_TagFile(BSTR* pVal) {
  if (pVal == nullptr) return failures_.Finish("get_TagFile", E_POINTER);
  *pVal = tf::Utf8ToBstr(tag_file_path_);
  return failures_.Finish("get_TagFile", *pVal != nullptr ? S_OK : E_OUTOFMEMORY);
}

STDMETHODIMP CTagFileServer2::put_TagFile(BSTR newVal) {
  Trace("> CTagFileServer2::put_TagFile = %ws\n", static_cast<const wchar_t*>(newVal));
  try {
    SetTagFilePath(tf::BstrToUtf8(newVal));
  } catch (...) {
    return failures_.Finish("put_TagFile", E_OUTOFMEMORY);
  }
  Trace("< CTagFileServer2::put_TagFile return S_OK\n");
  return S_OK;
}

STDMETHODIMP CTagFileServer2::get_Resources(IDispatch** pVal) {
  if (pVal == nullptr) return failures_.Finish("get_Resources", E_POINTER);
  *pVal = nullptr;
  if (!resources_) return failures_.Finish("get_Resources", E_FAIL);
  return failures_.Finish("get_Resources", resources_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal)));
}

}  // namespace tfs
