// File monikers: a file, bound by the class registered for its extension,
// which is created and given the file through IPersistFile::Load.
#include <sys/stat.h>

#include <new>
#include <string>

#include "platform/activation/class_keys.h"
#include "platform/activation/moniker_base.h"
#include "tfplatform/activation/activation.h"
#include "tfplatform/activation/file_path.h"
#include "tfplatform/com/no_throw.h"
#include "tfplatform/com/task_mem.h"
#include "tfplatform/com/text.h"

namespace tf::moniker {
namespace {

// The extension of the last component of `path`, with its dot; empty when
// that component has none.
std::string_view ExtensionOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

class FileMoniker final : public MonikerBase {
 public:
  explicit FileMoniker(std::wstring path) : MonikerBase(MKSYS_FILEMONIKER), path_(std::move(path)) {}

  STDMETHODIMP BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvResult) override {
    if (ppvResult == nullptr) return E_POINTER;
    *ppvResult = nullptr;
    if (pbc == nullptr) return E_INVALIDARG;
    // A file moniker names a file by itself; nothing to its left can change that.
    if (pmkToLeft != nullptr) return MK_E_NOTBINDABLE;
    return NoThrow([&] {
      std::string file;
      if (!FindExistingFile(WideToUtf8(path_), file)) return MK_E_CANTOPENFILE;
      CLSID clsid;
      if (HRESULT hr = activation::ReadClassOfExtension(ExtensionOf(file), clsid); FAILED(hr)) return hr;
      ComPtr<IPersistFile> object;
      HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, object.PutVoid());
      if (FAILED(hr)) return hr;
      // The object gets the file's path as found on disk.
      if (hr = object->Load(Utf8ToWide(file).c_str(), BindMode(pbc)); FAILED(hr)) return hr;
      hr = object->QueryInterface(riid, ppvResult);
      if (FAILED(hr)) *ppvResult = nullptr;
      return hr;
    });
  }

  // The file's object parses what follows the path. When no class is
  // registered for the file's extension, each "!"-separated name becomes an
  // item moniker.
  STDMETHODIMP ParseDisplayName(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR pszDisplayName, ULONG* pchEaten,
                                IMoniker** ppmkOut) override {
    if (pchEaten == nullptr || ppmkOut == nullptr) return E_POINTER;
    *pchEaten = 0;
    *ppmkOut = nullptr;
    if (pbc == nullptr || pszDisplayName == nullptr) return E_INVALIDARG;
    return NoThrow([&] {
      ComPtr<IParseDisplayName> parser;
      HRESULT hr = BindToObject(pbc, pmkToLeft, IID_IParseDisplayName, parser.PutVoid());
      if (hr == MK_E_INVALIDEXTENSION) return ParseItemNames(pszDisplayName, pchEaten, ppmkOut);
      if (FAILED(hr)) return hr;
      return parser->ParseDisplayName(pbc, pszDisplayName, pchEaten, ppmkOut);
    });
  }

  STDMETHODIMP GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* ppszDisplayName) override {
    if (ppszDisplayName == nullptr) return E_POINTER;
    *ppszDisplayName = TaskMemStrDup(path_.data(), path_.size());
    return *ppszDisplayName != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  STDMETHODIMP GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME* pFileTime) override {
    if (pFileTime == nullptr) return E_POINTER;
    return NoThrow([&] {
      std::string file;
      struct stat info;
      if (!FindExistingFile(WideToUtf8(path_), file) || ::stat(file.c_str(), &info) != 0) return MK_E_NOOBJECT;
      // 100-nanosecond intervals since 1601; 11644473600 seconds lie between 1601 and 1970.
      const ULONGLONG ticks = (static_cast<ULONGLONG>(info.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                              static_cast<ULONGLONG>(info.st_mtim.tv_nsec) / 100;
      pFileTime->dwLowDateTime = static_cast<DWORD>(ticks);
      pFileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
      return S_OK;
    });
  }

  // Paths compare without regard to case.
  bool Equals(MonikerBase& other) override { return EqualNoCase(path_, static_cast<FileMoniker&>(other).path_); }
  DWORD HashValue() override { return HashTextNoCase(path_); }

 private:
  const std::wstring path_;
};

}  // namespace

ComPtr<IMoniker> MakeFileMoniker(std::wstring path) {
  return ComPtr<IMoniker>::Adopt(new (std::nothrow) FileMoniker(std::move(path)));
}

}  // namespace tf::moniker

extern "C" HRESULT CreateFileMoniker(LPCOLESTR lpszPathName, IMoniker** ppmk) {
  if (ppmk == nullptr) return E_INVALIDARG;
  *ppmk = nullptr;
  if (lpszPathName == nullptr) return E_INVALIDARG;
  return tf::NoThrow([&] {
    tf::ComPtr<IMoniker> moniker = tf::moniker::MakeFileMoniker(lpszPathName);
    if (!moniker) return E_OUTOFMEMORY;
    *ppmk = moniker.Detach();
    return S_OK;
  });
}
