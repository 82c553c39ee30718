// The common part of the platform's monikers: reference counting, the
// IPersist and IPersistStream slots (monikers are immutable and not saved to
// streams here), and the IMoniker operations that have one answer for all.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "tfplatform/activation/item_container.h"
#include "tfplatform/com/com_ptr.h"

namespace tf::moniker {

class MonikerBase : public IMoniker {
 public:
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

  STDMETHOD(GetClassID)(CLSID* pClassID) override;

  STDMETHOD(IsDirty)() override;
  STDMETHOD(Load)(IStream* pStm) override;
  STDMETHOD(Save)(IStream* pStm, BOOL fClearDirty) override;
  STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pcbSize) override;

  STDMETHOD(BindToStorage)(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvObj) override;
  STDMETHOD(Reduce)(IBindCtx* pbc, DWORD dwReduceHowFar, IMoniker** ppmkToLeft, IMoniker** ppmkReduced) override;
  STDMETHOD(ComposeWith)(IMoniker* pmkRight, BOOL fOnlyIfNotGeneric, IMoniker** ppmkComposite) override;
  STDMETHOD(Enum)(BOOL fForward, IEnumMoniker** ppenumMoniker) override;
  STDMETHOD(IsEqual)(IMoniker* pmkOtherMoniker) override;
  STDMETHOD(Hash)(DWORD* pdwHash) override;
  STDMETHOD(IsRunning)(IBindCtx* pbc, IMoniker* pmkToLeft, IMoniker* pmkNewlyRunning) override;
  STDMETHOD(GetTimeOfLastChange)(IBindCtx* pbc, IMoniker* pmkToLeft, FILETIME* pFileTime) override;
  STDMETHOD(Inverse)(IMoniker** ppmk) override;
  STDMETHOD(CommonPrefixWith)(IMoniker* pmkOther, IMoniker** ppmkPrefix) override;
  STDMETHOD(RelativePathTo)(IMoniker* pmkOther, IMoniker** ppmkRelPath) override;
  STDMETHOD(IsSystemMoniker)(DWORD* pdwMksys) override;

  // MKSYS_FILEMONIKER, MKSYS_ITEMMONIKER or MKSYS_GENERICCOMPOSITE.
  DWORD Kind() const { return kind_; }
  // Equality with another of the platform's monikers of the same kind.
  virtual bool Equals(MonikerBase& other) = 0;
  virtual DWORD HashValue() = 0;

 protected:
  explicit MonikerBase(DWORD kind) : kind_(kind) {}
  virtual ~MonikerBase() = default;

 private:
  std::atomic<ULONG> references_{1};
  const DWORD kind_;
};

// The platform's own implementation behind `moniker`, or null for a moniker
// implemented elsewhere. Adds no reference: valid while `moniker` is held.
MonikerBase* AsPlatformMoniker(IMoniker* moniker);

// Hash of a text compared without regard to case.
DWORD HashTextNoCase(std::wstring_view text);
bool EqualNoCase(std::wstring_view a, std::wstring_view b);

// The deadline of the bind options as the speed asked of item containers.
DWORD BindSpeed(IBindCtx* pbc);
// The access mode of the bind options (STGM_READWRITE when they cannot be read).
DWORD BindMode(IBindCtx* pbc);

// The object named by `left` as an item container; E_NOINTERFACE from the
// left object is reported as MK_E_INTERMEDIATEINTERFACENOTSUPPORTED. The
// container is also registered in the bind context, which keeps it alive for
// the rest of the binding operation.
HRESULT BindContainer(IBindCtx* pbc, IMoniker* left, ComPtr<IOleItemContainer>& container);

// New monikers, each with one reference that the caller owns.
ComPtr<IMoniker> MakeFileMoniker(std::wstring path);
ComPtr<IMoniker> MakeItemMoniker(std::wstring delimiter, std::wstring item);

// Item monikers with the delimiter "!" for each "!"-separated name of `text`
// ("!a!b" gives two), composed. MK_E_SYNTAX when `text` does not start with
// "!" or holds an empty name. *eaten is the length of `text` on success.
HRESULT ParseItemNames(std::wstring_view text, ULONG* eaten, IMoniker** out);

}  // namespace tf::moniker
