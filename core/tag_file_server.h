// CTagFileServer2: the server object through which every client reaches a
// tag file. It carries seven interface tables, in this order: ISupportErrorInfo
// (with the class's own operations after it), INSInfo2, ITFEngineer2,
// IUpdate, IUpdate2, IControlEngine, ITFLastFailure, ITFBatch. IUnknown and
// IDispatch are answered by the INSInfo2 face, the object's identity.
//
// Every call of its interfaces (but IUnknown's and ITFLastFailure's) ends in
// FailureRecord::Finish with the operation's name, so that a failed call
// leaves the text that ITFLastFailure hands out.
//
// The object lives on the thread of the apartment that made it (the server
// class is registered "Single": the main single-threaded apartment), takes no
// locks and counts references with a plain counter. It may be the inner part
// of an aggregate.
//
// The module's components reach the class operations (SetTagFilePath,
// OpenTagFile, OpenTagFileForModule, ReleaseTagFile) through a plain pointer
// to the object.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/tag_file_server_faces.h"
#include "editing/tree_cursor.h"
#include "namespace/name_space.h"
#include "session/module_count.h"
#include "session/tag_file_session.h"
#include "session/write_batch.h"
#include "tfplatform/com/com_ptr.h"

namespace tfs {

class CTFResources;

class CTagFileServer2 final : public server_faces::ClassFace,
                              public server_faces::NsInfoFace,
                              public server_faces::EngineerFace,
                              public server_faces::UpdateFace,
                              public server_faces::Update2Face,
                              public server_faces::ControlEngineFace,
                              public server_faces::LastFailureFace,
                              public server_faces::BatchFace,
                              private TagFileSession {
 public:
  // A new server object queried for riid. `outer` makes it the inner object
  // of an aggregate: riid must then be IUnknown (else CLASS_E_NOAGGREGATION),
  // and what is handed out is the non-delegating inner unknown. The settings
  // are read from the registry during construction. E_POINTER for a null
  // ppvObject, E_OUTOFMEMORY when the object or its resources collection
  // cannot be made, E_NOINTERFACE (the object is destroyed again).
  static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppvObject) noexcept;
  // The same with settings given instead of read.
  static HRESULT CreateInstance(IUnknown* outer, const Settings& settings, REFIID riid, void** ppvObject) noexcept;

  // The server object behind an interface that one of its faces answers, or
  // null for any other object. For the module's own components.
  static CTagFileServer2* FromUnknown(IUnknown* unknown) noexcept;

  // Server objects that finished construction and are not yet finally
  // released (the live server count).
  static std::size_t LiveServerCount() noexcept;

  // --- ISupportErrorInfo
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override;

  // --- the class's operations
  void FinalRelease() noexcept override;
  HRESULT ReleaseTagFile() noexcept override;
  HRESULT OpenTagFileForModule(LPCSTR module_name, LPCOLESTR path, VARIANT* resource_names) noexcept override;
  // Stores the path as given and its upper-cased copy, which TagFile reads.
  void SetTagFilePath(const std::string& path);
  // The item provider's way in: opens `path` (E_INVALIDARG when it is empty
  // or another tag file is open).
  HRESULT OpenTagFile(LPCOLESTR path) noexcept;
  // Opens the tag file at the stored path (also when one is open under it:
  // the open count goes up and the lookup index is built anew).
  HRESULT OpenDatabase() noexcept;

  // --- state the other parts of the module reach
  // What the subsystems share while the tag file is open (the server object
  // alone opens and closes it).
  TagFileSession& Session() noexcept { return *this; }
  using TagFileSession::CursorSet;
  using TagFileSession::Database;
  using TagFileSession::Distribution;
  using TagFileSession::GivenTagFilePath;
  using TagFileSession::Index;
  using TagFileSession::TagFileDatabase;
  using TagFileSession::TagFilePath;
  using TagFileSession::TraceFile;
  // The name-space position of INSInfo2 (elements joined by "/"), against which relative names resolve.
  std::string& NsPosition() noexcept { return name_space_.Position(); }
  CTFResources* Resources() const noexcept { return resources_.Get(); }
  // The item provider that made this object; released with the object.
  void SetProviderLink(IUnknown* provider) noexcept { provider_ = tf::ComPtr<IUnknown>(provider); }

  // --- INSInfo2 (name resolution, browsing, attributes, notification)
  STDMETHODIMP GetNSEntries(BSTR Filter, LONG Ordering, VARIANT SpecType, LONG AttributeID,
                            INSEntries** pBrowseObject) override;
  STDMETHODIMP LookupVar(VARIANT ElementNames, VARIANT ID, LONG FullName, VARIANT* Servers, VARIANT* RuntimeNames,
                         VARIANT* Errors) override;
  STDMETHODIMP GetDescription(BSTR ElementName, VARIANT ID, LONG FullName, VARIANT AttributeIDs, VARIANT* Attributes,
                              VARIANT* Errors) override;
  STDMETHODIMP QueryAttributeIDs(BSTR ElementName, VARIANT ID, LONG FullName, VARIANT* AttributeIDs, VARIANT* VarTypes,
                                 VARIANT* Texts) override;
  STDMETHODIMP GetRuntimeName(VARIANT ElementNames, VARIANT ID, LONG FullName, VARIANT* RuntimeNames,
                              VARIANT* Errors) override;
  STDMETHODIMP GetElementName(VARIANT RuntimeNames, VARIANT* ElementNames, LONG Reserved, VARIANT* Errors) override;
  STDMETHODIMP AdviseDataChange(LONG Reserved, IUnknown* pCallback, IDispatch* pDispatchCallback,
                                DWORD* pdwCookie) override;
  STDMETHODIMP UnadviseDataChange(DWORD dwCookie) override;

  // --- ITFEngineer2
  STDMETHODIMP get_TagFile(BSTR* pVal) override;
  STDMETHODIMP put_TagFile(BSTR newVal) override;
  STDMETHODIMP get_Resources(IDispatch** pVal) override;
  STDMETHODIMP Open() override;
  STDMETHODIMP Create() override;
  STDMETHODIMP Close() override;

  // --- IUpdate and IUpdate2 (the operations both have are one)
  STDMETHODIMP GetEntries(BSTR Filter, LONG Ordering, VARIANT SpecType, LONG AttributeID,
                          INSEntries** pBrowseObject) override;
  STDMETHODIMP get_Visible(VisibleConstants* pVal) override;
  STDMETHODIMP put_Visible(VisibleConstants newVal) override;
  STDMETHODIMP get_Connection(BSTR* pVal) override;
  STDMETHODIMP put_Connection(BSTR newVal) override;
  STDMETHODIMP GetConnections(VARIANT* Connections) override;
  STDMETHODIMP CreateDatabase(BSTR DatabaseName, VARIANT_BOOL Size) override;
  STDMETHODIMP AddNewBlock(BSTR Name) override;
  STDMETHODIMP AddNewSymbol(BSTR Name, BSTR Address, BSTR Connection, AccessConstants Access) override;
  STDMETHODIMP Delete(BSTR Name) override;
  STDMETHODIMP get_AccessRights(AccessConstants* pVal) override;
  STDMETHODIMP put_AccessRights(AccessConstants newVal) override;
  STDMETHODIMP get_Address(BSTR* pVal) override;
  STDMETHODIMP put_Address(BSTR newVal) override;
  STDMETHODIMP GetProperties(BSTR ElementName, VARIANT ID, LONG FullName, VARIANT AttributeIDs, VARIANT* Attributes,
                             VARIANT* Errors) override;
  STDMETHODIMP PutProperties(BSTR ElementName, VARIANT ID, LONG FullName, VARIANT AttributeIDs, VARIANT Attributes,
                             VARIANT* Errors) override;
  STDMETHODIMP ClearUpdateFlags() override;
  STDMETHODIMP DeleteRelicts(BSTR sResource) override;
  STDMETHODIMP CreateLookUpTable() override;

  // --- IControlEngine
  STDMETHODIMP AddControlEngine(BSTR bstrResourceName, BSTR bstrDCOMAddress, BSTR bstrInstanceName) override;
  STDMETHODIMP EditControlEngine(BSTR bstrResourceName, BSTR bstrDCOMAddress, BSTR bstrInstanceName) override;
  STDMETHODIMP DeleteControlEngine(BSTR bstrResourceName) override;
  STDMETHODIMP SetAsDefaultControlEngine(BSTR bstrResourceName) override;

  // --- ITFLastFailure
  STDMETHODIMP get_LastFailureText(BSTR* pVal) override;

  // --- ITFBatch
  STDMETHODIMP Begin() override;
  STDMETHODIMP Commit() override;
  STDMETHODIMP Abandon() override;
  STDMETHODIMP get_Active(VARIANT_BOOL* pVal) override;

 private:
  // The non-delegating unknown: it alone owns the reference count.
  class InnerUnknown final : public IUnknown {
   public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    CTagFileServer2* server = nullptr;
  };

  // `settings` null: read from the registry during construction.
  static HRESULT CreateInstance(IUnknown* outer, const Settings* settings, REFIID riid, void** ppvObject) noexcept;
  explicit CTagFileServer2(IUnknown* outer) noexcept;
  ~CTagFileServer2();
  // Construction steps 2 to 4; false when the resources collection cannot be
  // made (the object is then not counted and must be deleted).
  bool Construct(const Settings* settings) noexcept;

  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppvObject) noexcept;
  ULONG NonDelegatingAddRef() noexcept;
  ULONG NonDelegatingRelease() noexcept;

  // --- faces
  IUnknown* ControllingUnknown() noexcept override { return outer_; }
  HRESULT FinishDispatch(const char* operation, HRESULT status) noexcept override {
    return failures_.Finish(operation, status);
  }
  HRESULT NsChangePos(BSTR ElementName, VARIANT ID, LONG Direction) noexcept override;
  HRESULT NsGetPos(BSTR ElementName, VARIANT ID, BSTR* FullPath) noexcept override;
  HRESULT TreeChangePos(BSTR ElementName, VARIANT ID, LONG Direction) noexcept override;
  HRESULT TreeGetPos(BSTR ElementName, VARIANT ID, BSTR* FullPath) noexcept override;

  // --- opening and closing (tag_file_server_open.cc)
  // OpenTagFile's and OpenTagFileForModule's common part.
  HRESULT OpenTagFileAt(LPCOLESTR path) noexcept;
  // OpenTagFileForModule's steps.
  HRESULT OpenTagFileForModuleAt(LPCSTR module_name, LPCOLESTR path, VARIANT* resource_names) noexcept;
  // Create's steps; the failures note their causes.
  HRESULT CreateTagFile() noexcept;
  // Steps 3 to 6 of OpenDatabase: raise as the engine does.
  void OpenAndIndex();
  void BuildLookupIndex(tf::dao::Database& database);
  // Destroys the database (closing it) and every cursor on it.
  void DropDatabase() noexcept;
  // Close's steps, also run by destruction.
  void CloseTagFile() noexcept;
  // CreateDatabase's steps: closes the tag file, writes the copies, opens it
  // again.
  HRESULT CopyTagFile(BSTR database_name, bool full_copy) noexcept;

  ModuleObjectToken module_object_;
  ULONG references_ = 0;
  InnerUnknown inner_;
  IUnknown* outer_;  // the controlling unknown: the outer object, or &inner_

  tf::ComPtr<CTFResources> resources_;
  NameSpace name_space_{Session()};
  // The tree cursor of IUpdate and IUpdate2, apart from the name-space position.
  TreeCursor tree_cursor_;
  // Ended (abandoned) before the tag file is closed or opened anew.
  WriteBatch batch_;
  tf::ComPtr<IUnknown> provider_;
  bool counted_live_ = false;  // construction finished: counted in the live server count
};

}  // namespace tfs
