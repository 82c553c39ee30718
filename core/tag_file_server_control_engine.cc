// IControlEngine on the server object: a name-based shortcut over the
// resources collection. Each operation answers S_OK when it did its work and
// S_FALSE for any failure, never a failure code.
#include <exception>
#include <utility>

#include "core/tag_file_server.h"
#include "engineering/resources_collection.h"
#include "session/failure_record.h"
#include "store/sql_text.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/resources.h"

namespace tfs {

namespace {

// The resource named `name` through the collection's Item, or null.
tf::ComPtr<ITFResource2> ResourceNamed(ITFResources2& resources, BSTR name) {
  tf::Variant key(tf::Bstr(name != nullptr ? name : L""));
  tf::ComPtr<ITFResource2> resource;
  if (V_BSTR(key.Get()) == nullptr || FAILED(resources.get_Item(*key.Get(), resource.Put()))) return {};
  return resource;
}

// Ends a control-engine operation whose work was the inner call that
// answered `inner`: S_OK, or S_FALSE recorded as a failure for the cause
// the inner call recorded.
HRESULT FinishControlEngine(FailureRecord& failures, const char* operation, HRESULT inner) noexcept {
  if (SUCCEEDED(inner)) return failures.Finish(operation, S_OK);
  failures.NoteCause(failures.LastCause());
  return failures.FinishFailed(operation, S_FALSE);
}

// S_FALSE recorded as a failure: no resource goes by `name`.
HRESULT FinishNotFound(FailureRecord& failures, const char* operation, BSTR name) noexcept {
  try {
    failures.NoteCause("no resource is named '" + tf::BstrToUtf8(name) + "'");
  } catch (...) {
    failures.NoteCause(DescribeStatus(E_OUTOFMEMORY));
  }
  return failures.FinishFailed(operation, S_FALSE);
}

}  // namespace

STDMETHODIMP CTagFileServer2::AddControlEngine(BSTR bstrResourceName, BSTR bstrDCOMAddress, BSTR bstrInstanceName) {
  if (!resources_) return failures_.FinishFailed("AddControlEngine", S_FALSE);
  try {
    tf::Bstr name = tf::Bstr::FromUtf8(MakeSafeName(tf::BstrToUtf8(bstrResourceName)));
    tf::Bstr path(L"<Symbolic>");
    if (name.IsNull() || path.IsNull()) {
      failures_.NoteCause(DescribeStatus(E_OUTOFMEMORY));
      return failures_.FinishFailed("AddControlEngine", S_FALSE);
    }
    // The lookup only asks whether the name is free: its failure is no
    // failure of this call, and the record stays as it was.
    FailureRecord before_lookup = failures_;
    if (!ResourceNamed(*resources_.Get(), name.Get())) {
      failures_ = std::move(before_lookup);
    } else {
      failures_.NoteCause("a resource named '" + tf::BstrToUtf8(name.Get()) + "' exists");
      return failures_.FinishFailed("AddControlEngine", S_FALSE);
    }
    tf::Variant no_connections;
    tf::ComPtr<ITFResource2> added;
    const HRESULT hr =
        resources_->Add(name.Get(), path.Get(), bstrDCOMAddress, bstrInstanceName, *no_connections.Get(), added.Put());
    return FinishControlEngine(failures_, "AddControlEngine", hr);
  } catch (const std::exception& error) {
    failures_.NoteCause(error);
    return failures_.FinishFailed("AddControlEngine", S_FALSE);
  } catch (...) {
    return failures_.FinishFailed("AddControlEngine", S_FALSE);
  }
}

STDMETHODIMP CTagFileServer2::EditControlEngine(BSTR bstrResourceName, BSTR bstrDCOMAddress, BSTR bstrInstanceName) {
  if (!resources_) return failures_.FinishFailed("EditControlEngine", S_FALSE);
  tf::ComPtr<ITFResource2> resource = ResourceNamed(*resources_.Get(), bstrResourceName);
  if (!resource) return FinishNotFound(failures_, "EditControlEngine", bstrResourceName);
  // The outcome of the writes is not asked: the resource was there.
  resource->put_DCOMAddress(bstrDCOMAddress);
  resource->put_InstanceName(bstrInstanceName);
  // The moniker follows the new address and instance name.
  tf::Bstr moniker;
  if (SUCCEEDED(resources_->GenerateMoniker(bstrDCOMAddress, bstrInstanceName, moniker.Put()))) {
    resource->put_Moniker(moniker.Get());
  }
  return failures_.Finish("EditControlEngine", S_OK);
}

STDMETHODIMP CTagFileServer2::DeleteControlEngine(BSTR bstrResourceName) {
  if (!resources_) return failures_.FinishFailed("DeleteControlEngine", S_FALSE);
  tf::ComPtr<ITFResource2> resource = ResourceNamed(*resources_.Get(), bstrResourceName);
  if (!resource) return FinishNotFound(failures_, "DeleteControlEngine", bstrResourceName);
  return FinishControlEngine(failures_, "DeleteControlEngine", resource->Delete());
}

STDMETHODIMP CTagFileServer2::SetAsDefaultControlEngine(BSTR bstrResourceName) {
  if (!resources_) return failures_.FinishFailed("SetAsDefaultControlEngine", S_FALSE);
  tf::ComPtr<ITFResource2> resource = ResourceNamed(*resources_.Get(), bstrResourceName);
  if (!resource) return FinishNotFound(failures_, "SetAsDefaultControlEngine", bstrResourceName);
  // The resource's own name: the name it was found by may differ from it
  // by the characters a resource name cannot hold.
  tf::Bstr own_name;
  const HRESULT named = resource->get_Name(own_name.Put());
  if (FAILED(named)) return FinishControlEngine(failures_, "SetAsDefaultControlEngine", named);
  return FinishControlEngine(failures_, "SetAsDefaultControlEngine", resource->put_Default(own_name.Get()));
}

}  // namespace tfs
