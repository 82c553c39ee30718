// The host's configuration object: a distribution configuration file loaded
// through IPersistFile and its tables handed out through IHostConfiguration
// (tfplatform/host/configuration.h). It lives in the apartment that made it
// and counts its references without locks; each object counts as live for
// the module's DllCanUnloadNow.
#pragma once

#include <optional>
#include <string>

#include "platform/host/dcf_parser.h"
#include "tfplatform/activation/persist.h"
#include "tfplatform/host/configuration.h"

namespace tf::host {

class HostConfiguration final : public IPersistFile, public IHostConfiguration {
 public:
  HostConfiguration();
  HostConfiguration(const HostConfiguration&) = delete;
  HostConfiguration& operator=(const HostConfiguration&) = delete;

  // IUnknown (the IPersistFile face is the object's identity).
  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IPersist, IPersistFile. Load reads and parses the whole file (dwMode is
  // not needed: the file is only read); on failure the object keeps what it
  // held. Save answers E_NOTIMPL: the object never writes the file.
  STDMETHODIMP GetClassID(CLSID* pClassID) override;
  STDMETHODIMP IsDirty() override;
  STDMETHODIMP Load(LPCOLESTR pszFileName, DWORD dwMode) override;
  STDMETHODIMP Save(LPCOLESTR pszFileName, BOOL fRemember) override;
  STDMETHODIMP SaveCompleted(LPCOLESTR pszFileName) override;
  // The loaded file's path; before a load S_FALSE with the prompt "*.dcf".
  STDMETHODIMP GetCurFile(LPOLESTR* ppszFileName) override;

  // IHostConfiguration.
  STDMETHODIMP GetTable(LPCOLESTR TableName, VARIANT* Table) override;

 private:
  ~HostConfiguration();

  ULONG references_ = 1;
  std::optional<DcfDocument> document_;  // none until a file is loaded
  std::wstring file_;
};

// Reads a whole file; S_OK or the status that Load answers for it.
HRESULT ReadWholeFile(const std::string& path, std::string& contents);

}  // namespace tf::host
