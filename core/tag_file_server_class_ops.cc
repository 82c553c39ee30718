// The server object's own operations, reached by the module's components
// through a plain pointer: setting the tag-file path, opening a tag file for
// the item provider or for a named module, releasing it.
#include <cstring>
#include <string>
#include <vector>

#include "core/tag_file_server.h"
#include "engineering/resources_collection.h"
#include "namespace/array_conversions.h"
#include "tfplatform/com/bstr.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/variant.h"

namespace tfs {

namespace {

// The module's base name: the one module name, besides none, that
// OpenTagFileForModule accepts.
constexpr char kModuleBaseName[] = "ovtagsrv";

}  // namespace

void CTagFileServer2::SetTagFilePath(const std::string& path) {
  std::string upper = tf::ToUpperUtf8(path);
  given_tag_file_path_ = path;
  tag_file_path_ = std::move(upper);
}

HRESULT CTagFileServer2::OpenTagFile(LPCOLESTR path) noexcept {
  return failures_.Finish("OpenTagFile", OpenTagFileAt(path));
}

HRESULT CTagFileServer2::OpenTagFileAt(LPCOLESTR path) noexcept {
  try {
    const std::string text = tf::WideToUtf8(path != nullptr ? std::wstring_view(path) : std::wstring_view());
    if (text.empty()) {
      failures_.NoteCause("no tag-file path is given");
      return E_INVALIDARG;
    }
    const bool open = database_ != nullptr && database_->OpenCount() > 0;
    if (open && tf::ToUpperUtf8(text) != tag_file_path_) {
      failures_.NoteCause("another tag file is open in this server object");
      return E_INVALIDARG;
    }
    SetTagFilePath(text);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return OpenDatabase();
}

HRESULT CTagFileServer2::OpenTagFileForModule(LPCSTR module_name, LPCOLESTR path, VARIANT* resource_names) noexcept {
  return failures_.Finish("OpenTagFileForModule", OpenTagFileForModuleAt(module_name, path, resource_names));
}

HRESULT CTagFileServer2::OpenTagFileForModuleAt(LPCSTR module_name, LPCOLESTR path, VARIANT* resource_names) noexcept {
  if (module_name != nullptr && module_name[0] != '\0' && std::strcmp(module_name, kModuleBaseName) != 0) {
    failures_.NoteCause("the module name is not this module's");
    return E_FAIL;
  }
  if (resource_names != nullptr) VariantInit(resource_names);
  const HRESULT opened = OpenTagFileAt(path);
  if (FAILED(opened) || resource_names == nullptr) return opened;

  std::vector<std::string> names;
  try {
    CResourceRecordSet& cursor = cursor_set_.Resources();
    if (!(cursor.IsBOF() && cursor.IsEOF())) cursor.MoveFirst();
    while (!cursor.IsEOF()) {
      names.push_back(cursor.m_ResourceID);
      cursor.MoveNext();
    }
  } catch (const std::exception& error) {
    failures_.NoteCause(error);
    return E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
  return StringArrayToVariant(names, resource_names);
}

HRESULT CTagFileServer2::ReleaseTagFile() noexcept {
  if (database_ == nullptr) return S_OK;
  cursor_set_.CloseAll();
  HRESULT result = S_OK;
  try {
    database_->Close();
  } catch (const std::exception& error) {
    failures_.NoteCause(error);
    result = E_FAIL;
  } catch (...) {
    result = E_FAIL;
  }
  // The database object stays; once it has closed, nothing may keep reaching
  // the engine database it had.
  if (database_->Engine() == nullptr) {
    if (resources_) resources_->DetachAll();
    cursor_set_.SetDatabase(nullptr);
  }
  return failures_.Finish("ReleaseTagFile", result);
}

}  // namespace tfs
