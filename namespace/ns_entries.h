// CNSEntries2: the browse object, a read-only automation collection of the
// browse entries of one listing. It is filled once, right after creation,
// and never changes; it lives while references to it are held and is
// counted in the module's object count.
//
// It answers IUnknown, IDispatch and INSEntries; late-bound calls are
// answered from the host's INSEntries dispatch table.
#pragma once

#include <string>
#include <vector>

#include "session/module_count.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/dispatch_table.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/host/ns_browse.h"
#include "tfplatform/host/ns_dispatch.h"

namespace tfs {

class TagFileSession;

class CNSEntries2 final : public tf::DualInterface<INSEntries> {
 public:
  // A new, empty browse object holding copies of the position, the filter
  // and the caller text ("INSInfo2" or "IUpdate"). `session` is not
  // referenced: it must outlive the fill. E_OUTOFMEMORY.
  static HRESULT Create(TagFileSession* session, std::string position, std::string filter, std::string caller,
                        tf::ComPtr<CNSEntries2>& out) noexcept;

  // Drops earlier entries and fills the object from the session's open tag
  // file (see FillBrowseEntries); the count stays 0 on failure.
  HRESULT SqlFillArray(LONG ordering) noexcept;

  // --- IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // --- INSEntries
  STDMETHODIMP get_Count(LONG* pVal) override;
  // A copy of entry lIndex (from 1); E_INVALIDARG unless 1 <= lIndex <= count.
  STDMETHODIMP get_Item(LONG lIndex, VARIANT* pVal) override;
  // An IEnumVARIANT that owns its own copy of all entries.
  STDMETHODIMP _NewEnum(IUnknown** ppEnum) override;
  // A listing is read-only: E_NOTIMPL.
  STDMETHODIMP Add(VARIANT varEntry) override;
  STDMETHODIMP Remove(LONG lIndex) override;
  STDMETHODIMP Sort(LONG lOrdering) override;

 private:
  CNSEntries2(TagFileSession* session, std::string position, std::string filter, std::string caller) noexcept
      : session_(session), position_(std::move(position)), filter_(std::move(filter)), caller_(std::move(caller)) {}
  ~CNSEntries2() = default;

  ModuleObjectToken module_object_;
  ULONG references_ = 0;
  TagFileSession* session_;  // no reference; used only by the fill
  std::vector<tf::Variant> entries_;
  LONG count_ = 0;
  std::string position_;
  std::string filter_;
  std::string caller_;
};

}  // namespace tfs
