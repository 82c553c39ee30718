/*
 * Implements the containers of a block's member tree as ITFInterface2 objects. CreateRoot makes
 * the root container, and AddStruct makes a child that holds a reference on its parent and is
 * listed without a reference in the parent's children_. AddTerminal, AddBlock and AddStruct fill a
 * NewMember and pass it to Append, which checks the level, reads the dimensions and writes the
 * rows inside an OperationScope. InsertSymbol passes the name and attributes to the free
 * InsertSymbol on the resource's database. Invalidate walks the tree below a container and cuts
 * its links, so later calls answer E_FAIL; all methods but the TimeStamp pair run inside
 * FinishCall.
 */
#include "engineering/interface_container.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

#include "engineering/block_object.h"
#include "engineering/call_failures.h"
#include "engineering/insert_symbol.h"
#include "engineering/member_append.h"
#include "engineering/resource_object.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

// The lowest level a member has: 2, a direct member of its block.
constexpr LONG kMemberLevel = 2;

// AddBlock's member calls another block: no connection of its own.
constexpr const char* kNoConnection = "---";

}  // namespace

tf::ComPtr<InterfaceContainer> InterfaceContainer::CreateRoot(CTFBlock* block) noexcept {
  // The object starts with references_ at 1, which becomes the caller's reference; a failed
  // nothrow new leaves the pointer null.
  return tf::ComPtr<InterfaceContainer>::Adopt(new (std::nothrow) InterfaceContainer(block, nullptr));
}

InterfaceContainer::InterfaceContainer(CTFBlock* block, InterfaceContainer* parent) noexcept
    : block_(block), parent_(parent) {}

// A container goes only once nothing holds it, its children included: it
// lists none by now. It leaves its parent's list unless that was dropped.
InterfaceContainer::~InterfaceContainer() {
  // The root has no parent, and Invalidate has already moved parent_ out, so an invalidated
  // container skips the list search.
  if (!parent_) return;
  std::vector<InterfaceContainer*>& siblings = parent_->children_;
  // Containers mostly go in the reverse order of their making.
  const auto listed = std::find(siblings.rbegin(), siblings.rend(), this);
  // std::next(listed).base() turns the reverse iterator into the forward iterator of the same
  // element, which erase needs.
  if (listed != siblings.rend()) siblings.erase(std::next(listed).base());
}

STDMETHODIMP InterfaceContainer::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  // All three interface IDs answer with the same pointer, cast to ITFInterface2.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITFInterface2) {
    *ppvObject = static_cast<ITFInterface2*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) InterfaceContainer::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) InterfaceContainer::Release() {
  // The count is read into a local first, because no member may be read after delete this.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

void InterfaceContainer::Invalidate() noexcept {
  // Children let go of this container as they are invalidated: it stays
  // until the walk below is done.
  ++references_;
  invalid_ = true;
  block_ = nullptr;
  // The list is moved out and then cleared, so that a child's destructor searching this list finds
  // nothing and the moved-from vector is surely empty.
  std::vector<InterfaceContainer*> children = std::move(children_);
  children_.clear();
  for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->Invalidate();
  // Moving parent_ into a local makes the destructor skip its parent's list, and the local keeps
  // the parent alive until return, past the Release below.
  const tf::ComPtr<InterfaceContainer> parent = std::move(parent_);
  // This may delete the object, so nothing after it touches a member.
  Release();
}

CTFResource* InterfaceContainer::Resource() const noexcept {
  return !invalid_ && block_ != nullptr ? block_->Resource() : nullptr;
}

STDMETHODIMP InterfaceContainer::get_Block(ITFBlock2** pVal) {
  return FinishCall(FailuresOf(Resource()), "ITFInterface2::get_Block", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    // block_ is null once Invalidate has run, and invalid_ is already checked above.
    if (invalid_ || block_ == nullptr) return E_FAIL;
    *pVal = block_;
    (*pVal)->AddRef();
    return S_OK;
  });
}

STDMETHODIMP InterfaceContainer::get_Parent(ITFInterface2** pVal) {
  return FinishCall(FailuresOf(Resource()), "ITFInterface2::get_Parent", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    if (invalid_) return E_FAIL;
    // The root container answers S_OK with a null parent.
    if (parent_) {
      *pVal = parent_.Get();
      (*pVal)->AddRef();
    }
    return S_OK;
  });
}

STDMETHODIMP InterfaceContainer::get_TimeStamp(DATE* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = 0.0;
  return E_NOTIMPL;
}

STDMETHODIMP InterfaceContainer::put_TimeStamp(DATE) { return E_NOTIMPL; }

HRESULT InterfaceContainer::Append(NewMember& member, LONG level, const VARIANT& dimensions,
                                   tf::ComPtr<InterfaceContainer> child) {
  FailureRecord* const failures = FailuresOf(Resource());
  if (level < kMemberLevel) {
    if (failures != nullptr) failures->NoteCause("a member's level is 2 or more");
    return E_INVALIDARG;
  }
  std::vector<ArrayDimension> bounds;
  // The dimensions are read before anything is written, so a bad argument leaves the table
  // untouched.
  const HRESULT read = ReadDimensionsArgument(dimensions, bounds);
  if (FAILED(read)) {
    if (failures != nullptr) {
      failures->NoteCause("the dimensions are neither empty nor an array of up to 255 (low, high) pairs");
    }
    return read;
  }
  // This is checked after the arguments, so on an invalid container the argument errors are
  // reported first.
  CTFResource* resource = Resource();
  if (resource == nullptr) return E_FAIL;
  member.level = level;
  try {
    // Room for the child first: once the rows are written, listing it
    // cannot fail.
    if (child) children_.reserve(children_.size() + 1);
    // When AppendMember throws, the scope ends without Commit.
    tf::dao::OperationScope scope(resource->GetDatabase());
    AppendMember(*resource, member, bounds);
    scope.Commit();
    if (child) {
      children_.push_back(child.Get());
    }
    return S_OK;
  } catch (...) {
    return CaughtStatus(E_DATABASEERROR, failures);
  }
}

STDMETHODIMP InterfaceContainer::AddTerminal(BSTR bstrElementName, LONG lLevel, LONG lOffset, LONG lSize,
                                             DataTypeConstants lDataType, BSTR bstrConnection,
                                             VARIANT varsaDimensions) {
  return FinishCall(FailuresOf(Resource()), "ITFInterface2::AddTerminal", [&]() -> HRESULT {
    if (invalid_) return E_FAIL;
    try {
      NewMember member;
      member.name = tf::BstrToUtf8(bstrElementName);
      member.data_type = lDataType;
      member.size = lSize;
      member.offset = lOffset;
      member.connection = tf::BstrToUtf8(bstrConnection);
      // A terminal makes no container, so no child is passed.
      return Append(member, lLevel, varsaDimensions, {});
    } catch (...) {
      return CaughtStatus(E_FAIL);
    }
  });
}

STDMETHODIMP InterfaceContainer::AddBlock(BSTR bstrElementName, LONG lLevel, LONG lOffset, LONG lSize,
                                          BSTR bstrTypeName, VARIANT varsaDimensions) {
  return FinishCall(FailuresOf(Resource()), "ITFInterface2::AddBlock", [&]() -> HRESULT {
    if (invalid_) return E_FAIL;
    try {
      NewMember member;
      member.name = tf::BstrToUtf8(bstrElementName);
      // A called block is stored as a STRUCT row that carries its type name, with the fixed "---"
      // connection.
      member.data_type = TYPE_STRUCT;
      member.block_type = tf::BstrToUtf8(bstrTypeName);
      member.size = lSize;
      member.offset = lOffset;
      member.connection = kNoConnection;
      return Append(member, lLevel, varsaDimensions, {});
    } catch (...) {
      return CaughtStatus(E_FAIL);
    }
  });
}

STDMETHODIMP InterfaceContainer::AddStruct(BSTR bstrElementName, LONG lLevel, LONG lOffset, LONG lSize,
                                           BSTR bstrTypeName, BSTR bstrConnection, VARIANT varsaDimensions,
                                           ITFInterface2** ppStructElement) {
  return FinishCall(FailuresOf(Resource()), "ITFInterface2::AddStruct", [&]() -> HRESULT {
    if (ppStructElement == nullptr) return E_POINTER;
    *ppStructElement = nullptr;
    if (invalid_) return E_FAIL;
    try {
      NewMember member;
      member.name = tf::BstrToUtf8(bstrElementName);
      member.data_type = TYPE_STRUCT;
      member.block_type = tf::BstrToUtf8(bstrTypeName);
      member.size = lSize;
      member.offset = lOffset;
      member.connection = tf::BstrToUtf8(bstrConnection);
      // The child is made before any write, so running out of memory writes no rows.
      tf::ComPtr<InterfaceContainer> child =
          tf::ComPtr<InterfaceContainer>::Adopt(new (std::nothrow) InterfaceContainer(block_, this));
      if (!child) return E_OUTOFMEMORY;
      // A second reference is kept because `child` is moved into Append. On success the list holds
      // only a raw pointer, and this reference goes to the client through Detach.
      tf::ComPtr<InterfaceContainer> handed_out = child;
      const HRESULT hr = Append(member, lLevel, varsaDimensions, std::move(child));
      if (FAILED(hr)) {
        // Never listed: it goes with the last reference here.
        handed_out->Invalidate();
        return hr;
      }
      *ppStructElement = handed_out.Detach();
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_FAIL);
    }
  });
}

STDMETHODIMP InterfaceContainer::InsertSymbol(BSTR ElementName, VARIANT AttribubteIDs, VARIANT Attributes,
                                              VARIANT* Errors) {
  // The failure record is fetched once and is used both by FinishCall and by the insert.
  FailureRecord* const failures = FailuresOf(Resource());
  return FinishCall(failures, "ITFInterface2::InsertSymbol", [&]() -> HRESULT {
    // Errors is set to empty before any check, so the caller never reads an uninitialised variant
    // on failure.
    if (Errors != nullptr) VariantInit(Errors);
    // The container gives only the database: the name says where the
    // element goes, in any resource of the tag file.
    CTFResource* resource = Resource();
    if (resource == nullptr || resource->GetDatabase() == nullptr) return E_FAIL;
    try {
      // BstrToUtf8 can throw, and the catch below maps that to E_FAIL.
      return tfs::InsertSymbol(*resource->GetDatabase(), tf::BstrToUtf8(ElementName), AttribubteIDs, Attributes, Errors,
                               failures);
    } catch (...) {
      return CaughtStatus(E_FAIL, failures);
    }
  });
}

}  // namespace tfs
