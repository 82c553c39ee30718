// A server object with a new, empty tag file open, its resources collection,
// and ways to add resources and to read the file as another tool would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/server_fixture.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/connections.h"
#include "tfserver/engineer.h"
#include "tfserver/resources.h"
#include "tfserver/status_codes.h"

namespace tfs::engineering_test {

// A variant holding a text.
tf::Variant TextVariant(const std::string& text);
// A variant holding a 32-bit integer.
tf::Variant IndexVariant(LONG index);
// A one-dimensional array of texts in a variant.
tf::Variant TextArrayVariant(const std::vector<std::string>& texts);
// A BSTR owned by the caller's scope.
tf::Bstr Text(const std::string& text);

// What a BSTR getter of `object` gives, or "<failed 0x...>".
template <class Object>
std::string Read(Object* object, HRESULT (STDMETHODCALLTYPE Object::*getter)(BSTR*)) {
  tf::Bstr value;
  const HRESULT hr = (object->*getter)(value.Put());
  if (FAILED(hr)) {
    char text[32];
    std::snprintf(text, sizeof text, "<failed 0x%08X>", static_cast<unsigned>(hr));
    return text;
  }
  return value.ToUtf8();
}

class EngineeringTest : public server_test::ServerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Another server object with the same tag file open.
  tf::ComPtr<ITFEngineer2> SecondServer();
  static tf::ComPtr<ITFResources2> ResourcesOf(ITFEngineer2* engineer);

  // Add on `resources` (this fixture's by default); the resource handed out.
  HRESULT Add(const std::string& name, tf::ComPtr<ITFResource2>* resource = nullptr,
              const VARIANT* connections = nullptr, ITFResources2* resources = nullptr,
              const std::string& dcom_address = {}, const std::string& instance_name = {});
  tf::ComPtr<ITFResource2> Added(const std::string& name, const VARIANT* connections = nullptr);
  HRESULT Item(const VARIANT& key, tf::ComPtr<ITFResource2>& resource, ITFResources2* resources = nullptr);
  long Count(ITFResources2* resources = nullptr);

  // SQL run on the tag file through a connection of its own.
  std::string Raw(const std::string& sql) const;
  // The tag file's tables (without the engine's own), ";"-terminated.
  std::string Tables() const;
  // The relations the engine keeps, ";"-terminated.
  std::string Relations() const;

  std::string path_;
  tf::ComPtr<ITFEngineer2> server_;
  tf::ComPtr<ITFResources2> resources_;
};

}  // namespace tfs::engineering_test
