// The server object as a component object: making it, its interfaces, its
// reference count and aggregation, and its destruction.
#include "core/tag_file_server.h"

#include <unistd.h>

#include <new>
#include <utility>

#include "core/server_waits.h"
#include "engineering/resources_collection.h"
#include "session/server_name_pool.h"

namespace tfs {

namespace {

// Asked for by FromUnknown: answered only by a server object of this module,
// with its class face. Never handed outside the module.
constexpr IID kServerObjectIid = ::tf::MakeGuid("5B1F0C64-2E7A-4C55-9B0D-6C1E4F2A9D31");

// Touched only on the main apartment's thread, like the server objects.
std::size_t g_live_servers = 0;

}  // namespace

HRESULT CTagFileServer2::CreateInstance(IUnknown* outer, REFIID riid, void** ppvObject) noexcept {
  return CreateInstance(outer, nullptr, riid, ppvObject);
}

HRESULT CTagFileServer2::CreateInstance(IUnknown* outer, const Settings& settings, REFIID riid,
                                        void** ppvObject) noexcept {
  return CreateInstance(outer, &settings, riid, ppvObject);
}

HRESULT CTagFileServer2::CreateInstance(IUnknown* outer, const Settings* settings, REFIID riid,
                                        void** ppvObject) noexcept {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  if (outer != nullptr && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  auto* server = new (std::nothrow) CTagFileServer2(outer);
  if (server == nullptr) return E_OUTOFMEMORY;
  if (!server->Construct(settings)) {
    // Never handed out half-built.
    delete server;
    return E_OUTOFMEMORY;
  }
  if (outer != nullptr) {
    // The outer object holds the inner unknown with the one reference.
    server->inner_.AddRef();
    *ppvObject = static_cast<IUnknown*>(&server->inner_);
    return S_OK;
  }
  server->inner_.AddRef();
  const HRESULT hr = server->NonDelegatingQueryInterface(riid, ppvObject);
  // Destroys the object when the query failed.
  server->inner_.Release();
  return hr;
}

CTagFileServer2::CTagFileServer2(IUnknown* outer) noexcept : outer_(outer != nullptr ? outer : &inner_) {
  inner_.server = this;
}

bool CTagFileServer2::Construct(const Settings* settings) noexcept {
  CTFResources* resources = CTFResources::Create(&Session(), static_cast<ITFEngineer2*>(this));
  if (resources == nullptr) return false;
  resources_ = tf::ComPtr<CTFResources>::Adopt(resources);

  distribution_ = {};
  try {
    Settings read = settings != nullptr ? *settings : ReadSettings();
    if (read.trace_on) trace_.OpenDefault();
    distribution_ = std::move(read.distribution);
  } catch (...) {
    // Out of memory while taking the settings: construction goes on with
    // what is set, as with a missing setting.
  }

  ++g_live_servers;
  counted_live_ = true;
  return true;
}

void CTagFileServer2::FinalRelease() noexcept {
  // Before the engine may shut down, which would close the database.
  batch_.End();
  if (!counted_live_) return;
  counted_live_ = false;
  if (--g_live_servers != 0) return;
  ModuleServerNamePool().Clear();
  ShutdownEngineAndWait();
}

CTagFileServer2::~CTagFileServer2() {
  // The engine may have been shut down just now: the database and the
  // workspace are then closed already, and only their objects go.
  CloseTagFile();
  Trace("CTagFileServer2 Class destroyed in process %x \n", static_cast<unsigned>(::getpid()));
  trace_.Close();
  if (resources_) {
    resources_->ServerGone();
    resources_.Reset();
  }
  provider_.Reset();
}

std::size_t CTagFileServer2::LiveServerCount() noexcept { return g_live_servers; }

CTagFileServer2* CTagFileServer2::FromUnknown(IUnknown* unknown) noexcept {
  if (unknown == nullptr) return nullptr;
  void* found = nullptr;
  if (FAILED(unknown->QueryInterface(kServerObjectIid, &found)) || found == nullptr) return nullptr;
  auto* server = static_cast<CTagFileServer2*>(static_cast<server_faces::ClassFace*>(found));
  // The caller's own reference keeps the object alive.
  server->server_faces::ClassFace::Release();
  return server;
}

// --- reference counting and interfaces ----------------------------------------

STDMETHODIMP CTagFileServer2::InnerUnknown::QueryInterface(REFIID riid, void** ppvObject) {
  return server->NonDelegatingQueryInterface(riid, ppvObject);
}

STDMETHODIMP_(ULONG) CTagFileServer2::InnerUnknown::AddRef() { return server->NonDelegatingAddRef(); }

STDMETHODIMP_(ULONG) CTagFileServer2::InnerUnknown::Release() { return server->NonDelegatingRelease(); }

ULONG CTagFileServer2::NonDelegatingAddRef() noexcept { return ++references_; }

ULONG CTagFileServer2::NonDelegatingRelease() noexcept {
  const ULONG left = --references_;
  if (left == 0) {
    // Held at 1 while the object goes, so that a reference taken and given
    // back during destruction does not destroy it a second time.
    references_ = 1;
    FinalRelease();
    delete this;
  }
  return left;
}

HRESULT CTagFileServer2::NonDelegatingQueryInterface(REFIID riid, void** ppvObject) noexcept {
  if (ppvObject == nullptr) return E_POINTER;
  IUnknown* face = nullptr;
  if (riid == IID_IUnknown) {
    // Inside an aggregate the inner unknown answers for itself; alone, the
    // INSInfo2 face is the object's identity.
    face = outer_ != &inner_ ? static_cast<IUnknown*>(&inner_) : static_cast<INSInfo2*>(this);
  } else if (riid == IID_IDispatch || riid == IID_INSInfo2) {
    face = static_cast<INSInfo2*>(this);
  } else if (riid == IID_IUpdate) {
    face = static_cast<IUpdate*>(this);
  } else if (riid == IID_IUpdate2) {
    face = static_cast<IUpdate2*>(this);
  } else if (riid == IID_ITFEngineer2) {
    face = static_cast<ITFEngineer2*>(this);
  } else if (riid == IID_IControlEngine) {
    face = static_cast<IControlEngine*>(this);
  } else if (riid == IID_ITFLastFailure) {
    face = static_cast<ITFLastFailure*>(this);
  } else if (riid == IID_ITFBatch) {
    face = static_cast<ITFBatch*>(this);
  } else if (riid == IID_ISupportErrorInfo || riid == kServerObjectIid) {
    face = static_cast<server_faces::ClassFace*>(this);
  } else {
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  face->AddRef();
  *ppvObject = face;
  return S_OK;
}

STDMETHODIMP CTagFileServer2::InterfaceSupportsErrorInfo(REFIID riid) {
  return riid == IID_ITFEngineer2 ? S_OK : S_FALSE;
}

}  // namespace tfs
