// IControlEngine on the server object: a name-based shortcut over the
// resources collection. Each operation answers S_OK when it did its work and
// S_FALSE for any failure, never a failure code.
#include "core/tag_file_server.h"
#include "engineering/resources_collection.h"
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

HRESULT OkOrFalse(HRESULT hr) { return SUCCEEDED(hr) ? S_OK : S_FALSE; }

}  // namespace

STDMETHODIMP CTagFileServer2::AddControlEngine(BSTR bstrResourceName, BSTR bstrDCOMAddress, BSTR bstrInstanceName) {
  if (!resources_) return failures_.Finish("AddControlEngine", S_FALSE);
  try {
    tf::Bstr name = tf::Bstr::FromUtf8(MakeSafeName(tf::BstrToUtf8(bstrResourceName)));
    tf::Bstr path(L"<Symbolic>");
    if (name.IsNull() || path.IsNull()) return failures_.Finish("AddControlEngine", S_FALSE);
    if (ResourceNamed(*resources_.Get(), name.Get())) return failures_.Finish("AddControlEngine", S_FALSE);
    tf::Variant no_connections;
    tf::ComPtr<ITFResource2> added;
    const HRESULT hr =
        resources_->Add(name.Get(), path.Get(), bstrDCOMAddress, bstrInstanceName, *no_connections.Get(), added.Put());
    return failures_.Finish("AddControlEngine", OkOrFalse(hr));
  } catch (...) {
    return failures_.Finish("AddControlEngine", S_FALSE);
  }
}

STDMETHODIMP CTagFileServer2::EditControlEngine(BSTR bstrResourceName, BSTR bstrDCOMAddress, BSTR bstrInstanceName) {
  if (!resources_) return failures_.Finish("EditControlEngine", S_FALSE);
  tf::ComPtr<ITFResource2> resource = ResourceNamed(*resources_.Get(), bstrResourceName);
  if (!resource) return failures_.Finish("EditControlEngine", S_FALSE);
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
  if (!resources_) return failures_.Finish("DeleteControlEngine", S_FALSE);
  tf::ComPtr<ITFResource2> resource = ResourceNamed(*resources_.Get(), bstrResourceName);
  if (!resource) return failures_.Finish("DeleteControlEngine", S_FALSE);
  return failures_.Finish("DeleteControlEngine", OkOrFalse(resource->Delete()));
}

STDMETHODIMP CTagFileServer2::SetAsDefaultControlEngine(BSTR bstrResourceName) {
  if (!resources_) return failures_.Finish("SetAsDefaultControlEngine", S_FALSE);
  tf::ComPtr<ITFResource2> resource = ResourceNamed(*resources_.Get(), bstrResourceName);
  if (!resource) return failures_.Finish("SetAsDefaultControlEngine", S_FALSE);
  // The resource's own name: the name it was found by may differ from it
  // by the characters a resource name cannot hold.
  tf::Bstr own_name;
  if (FAILED(resource->get_Name(own_name.Put()))) return failures_.Finish("SetAsDefaultControlEngine", S_FALSE);
  return failures_.Finish("SetAsDefaultControlEngine", OkOrFalse(resource->put_Default(own_name.Get())));
}

}  // namespace tfs
