// InterfaceContainer: one container of a block's member tree as an
// ITFInterface2 object: the block's own interface (the root container, made
// with the block object) or a structured member made by AddStruct. It is a
// handle, not a cursor: the appends write the member with the level and
// offset they are given, always at the end of the resource's Structure
// table.
//
// It links to its block object without a reference and holds one on its
// parent container, so that a container's parent lives as long as it does.
// Its child list holds no reference: a container AddStruct made lives while
// a client holds it (or a container below it), and leaves its parent's list
// when it goes; no call hands out a child again, so one that no client
// holds is of no use to keep. Invalidate (the block deleted, detached or
// gone) marks the whole tree below invalid for good and drops every link,
// so that a container a client still holds answers E_FAIL and reaches
// nothing freed.
#pragma once

#include <vector>

#include "engineering/dispatch_tables.h"
#include "session/module_count.h"
#include "tfplatform/com/com_ptr.h"
#include "tfserver/block_interface.h"

namespace tfs {

class CTFBlock;
class CTFResource;
struct NewMember;

class InterfaceContainer final : public tf::DualInterface<ITFInterface2> {
 public:
  // The root container of `block`; one reference for the caller, null when
  // memory runs out.
  static tf::ComPtr<InterfaceContainer> CreateRoot(CTFBlock* block) noexcept;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // --- ITFInterface2
  STDMETHODIMP get_Block(ITFBlock2** pVal) override;
  STDMETHODIMP get_Parent(ITFInterface2** pVal) override;
  STDMETHODIMP get_TimeStamp(DATE* pVal) override;
  STDMETHODIMP put_TimeStamp(DATE newVal) override;
  STDMETHODIMP AddTerminal(BSTR bstrElementName, LONG lLevel, LONG lOffset, LONG lSize, DataTypeConstants lDataType,
                           BSTR bstrConnection, VARIANT varsaDimensions) override;
  STDMETHODIMP AddBlock(BSTR bstrElementName, LONG lLevel, LONG lOffset, LONG lSize, BSTR bstrTypeName,
                        VARIANT varsaDimensions) override;
  STDMETHODIMP AddStruct(BSTR bstrElementName, LONG lLevel, LONG lOffset, LONG lSize, BSTR bstrTypeName,
                         BSTR bstrConnection, VARIANT varsaDimensions, ITFInterface2** ppStructElement) override;
  STDMETHODIMP InsertSymbol(BSTR ElementName, VARIANT AttribubteIDs, VARIANT Attributes, VARIANT* Errors) override;

  // --- for the block object
  // Invalid for good, here and in every container below (the last child
  // first); the child list is emptied and the links dropped.
  void Invalidate() noexcept;
  bool IsInvalid() const noexcept { return invalid_; }

 private:
  InterfaceContainer(CTFBlock* block, InterfaceContainer* parent) noexcept;
  ~InterfaceContainer();

  // The block's resource; null when invalid or when the block no longer
  // reaches one.
  CTFResource* Resource() const noexcept;
  // The three appends: checks, reads the dimensions, writes the rows. A
  // non-null `child` (made beforehand, so that running out of memory writes
  // nothing) goes into the child list once the rows are written.
  HRESULT Append(NewMember& member, LONG level, const VARIANT& dimensions, tf::ComPtr<InterfaceContainer> child);

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  CTFBlock* block_;                            // no reference
  tf::ComPtr<InterfaceContainer> parent_;      // null for the root container
  std::vector<InterfaceContainer*> children_;  // no reference; in the order made
  bool invalid_ = false;
};

}  // namespace tfs
