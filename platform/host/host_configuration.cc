/*
 * Implements the configuration object. Load reads the whole file with POSIX calls, parses it with
 * ParseDcf, and only then replaces the held document and path. GetTable looks a table up by name
 * in the loaded document and turns it into a two-dimensional SAFEARRAY of BSTR variants.
 * GetCurFile reports the loaded path, or the "*.dcf" prompt before any load. Errno values from
 * reading are mapped to the HRESULTs that Load returns.
 */
#include "platform/host/host_configuration.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "platform/host/host_config_module.h"
#include "tfplatform/com/no_throw.h"
#include "tfplatform/com/task_mem.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"

namespace tf::host {
namespace {

HRESULT StatusOfErrno(int error) {
  switch (error) {
    // ENOENT and ENOTDIR both mean the path leads to no file; any errno not listed here becomes
    // E_FAIL.
    case ENOENT:
    case ENOTDIR:
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EISDIR:
      return E_ACCESSDENIED;
    case ENOMEM:
      return E_OUTOFMEMORY;
    default:
      return E_FAIL;
  }
}

// A closed-on-exit file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The table as a two-dimensional array of text variants, rows in the first
// dimension, both starting at 0.
HRESULT MakeTableArray(const DcfTable& table, VARIANT* out) {
  const auto rows = static_cast<ULONG>(table.rows.size());
  // A table without rows gives a 0 by 0 array.
  const auto columns = static_cast<ULONG>(table.rows.empty() ? 0 : table.columns);
  // A row count beyond the ULONG range would be cut short by the cast, so that case is answered as
  // out of memory.
  if (rows != table.rows.size()) return E_OUTOFMEMORY;
  SafeArray array = SafeArray::Create2D(VT_VARIANT, 0, rows, 0, columns);
  if (!array) return E_OUTOFMEMORY;
  for (ULONG row = 0; row < rows; ++row) {
    for (ULONG column = 0; column < columns; ++column) {
      Variant cell(Bstr::FromUtf8(table.rows[row][column]));
      // A failed conversion leaves a variant that is not a BSTR or holds a null one; both count as
      // out of memory. SafeArrayPutElement copies the variant into the array, so cell can be freed
      // at the end of each pass.
      if (cell.Type() != VT_BSTR || cell->bstrVal == nullptr) return E_OUTOFMEMORY;
      LONG indices[2] = {static_cast<LONG>(row), static_cast<LONG>(column)};
      if (HRESULT hr = SafeArrayPutElement(array.Get(), indices, cell.Get()); FAILED(hr)) return hr;
    }
  }
  // out is written only after every cell has been stored, so on any failure the caller keeps the
  // empty variant that GetTable set. Detach hands ownership of the array to that variant.
  out->vt = VT_ARRAY | VT_VARIANT;
  out->parray = array.Detach();
  return S_OK;
}

}  // namespace

HRESULT ReadWholeFile(const std::string& path, std::string& contents) {
  int raw;
  do {
    raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return StatusOfErrno(errno);
  Fd fd(raw);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return StatusOfErrno(errno);
  // On POSIX a directory can be opened read-only, so it is refused here with the same status as
  // EISDIR.
  if (S_ISDIR(info.st_mode)) return E_ACCESSDENIED;
  contents.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return StatusOfErrno(errno);
    }
    // A read of 0 bytes means end of file; contents then holds the whole file, read in pieces of
    // 64 KiB.
    if (n == 0) return S_OK;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
}

HostConfiguration::HostConfiguration() { ModuleObjectCreated(); }
HostConfiguration::~HostConfiguration() { ModuleObjectDestroyed(); }

STDMETHODIMP HostConfiguration::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPersist || riid == IID_IPersistFile) {
    *ppvObject = static_cast<IPersistFile*>(this);
  } else if (riid == IID_IHostConfiguration) {
    *ppvObject = static_cast<IHostConfiguration*>(this);
  } else {
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) HostConfiguration::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) HostConfiguration::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP HostConfiguration::GetClassID(CLSID* pClassID) {
  if (pClassID == nullptr) return E_POINTER;
  *pClassID = CLSID_DistributionConfiguration;
  return S_OK;
}

// The object never changes a loaded file, so it never has anything to save.
STDMETHODIMP HostConfiguration::IsDirty() { return S_FALSE; }

STDMETHODIMP HostConfiguration::Load(LPCOLESTR pszFileName, DWORD) {
  if (pszFileName == nullptr) return E_POINTER;
  return NoThrow([&] {
    std::string contents;
    if (HRESULT hr = ReadWholeFile(WideToUtf8(pszFileName), contents); FAILED(hr)) return hr;
    DcfDocument document;
    // The parser's line and message are not kept; any syntax fault answers HOSTCONFIG_E_SYNTAX.
    if (!ParseDcf(contents, document)) return HOSTCONFIG_E_SYNTAX;
    // The path is copied before either member changes, so an allocation failure here leaves
    // document_ and file_ as they were.
    std::wstring file(pszFileName);
    document_ = std::move(document);
    file_ = std::move(file);
    return S_OK;
  });
}

STDMETHODIMP HostConfiguration::Save(LPCOLESTR, BOOL) { return E_NOTIMPL; }
STDMETHODIMP HostConfiguration::SaveCompleted(LPCOLESTR) { return E_NOTIMPL; }

STDMETHODIMP HostConfiguration::GetCurFile(LPOLESTR* ppszFileName) {
  if (ppszFileName == nullptr) return E_POINTER;
  const bool loaded = document_.has_value();
  const std::wstring_view text = loaded ? std::wstring_view(file_) : std::wstring_view(L"*.dcf");
  *ppszFileName = TaskMemStrDup(text.data(), text.size());
  if (*ppszFileName == nullptr) return E_OUTOFMEMORY;
  return loaded ? S_OK : S_FALSE;
}

STDMETHODIMP HostConfiguration::GetTable(LPCOLESTR TableName, VARIANT* Table) {
  if (Table == nullptr) return E_POINTER;
  // Table is initialised before the other checks, so the caller gets an empty variant on every
  // failure.
  VariantInit(Table);
  if (TableName == nullptr) return E_POINTER;
  if (!document_) return E_UNEXPECTED;
  return NoThrow([&] {
    const DcfTable* table = document_->Find(WideToUtf8(TableName));
    // A name that matches no table, compared without regard to ASCII case, is answered as an
    // invalid argument.
    if (table == nullptr) return E_INVALIDARG;
    return MakeTableArray(*table, Table);
  });
}

}  // namespace tf::host
