// Any text given as an element name to SplitElementName, LookupVar,
// QueryAttributeIDs or GetDescription gets an answer from the documented set,
// never a crash, a hang or a leak; a split that succeeds gives non-empty
// elements free of separators.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/tag_file_server.h"
#include "store/element_name.h"
#include "tests/support/tag_file_builder.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/host/ns_info.h"
#include "tfplatform/host/ns_status.h"

namespace tfs {
namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
  }
}

// The ID argument, which the operations do not use.
VARIANT NoId() {
  VARIANT none;
  VariantInit(&none);
  return none;
}

// The server object and its tag file live for the whole run: building them
// per input would drown the name handling in file creation.
struct Fixture {
  tag_file_test::TempFolder folder;
  tf::ComPtr<INSInfo2> names;

  Fixture() {
    ::setenv("TFSERVER_REGISTRY", folder.File("registry").c_str(), 1);
    ::unsetenv("TFSERVER_TRACE_DIR");
    Check(CoInitialize(nullptr) == S_OK, "apartment");
    const std::string path = folder.File("plant.ssd");
    {
      tag_file_test::TagFileBuilder builder(path);
      builder.AddResource("PLC1")
          .AddSymbol("PLC1", "Motor", "DB5,W2")
          .AddSymbol("PLC1", "O'Brien", "DB5,W4")
          .AddSymbol("PLC1", "DB1", "DB1")
          .AddMember("PLC1", 1, 1, "DB1")
          .AddMember("PLC1", 2, 2, "S")
          .AddMember("PLC1", 3, 3, "X")
          .AddMember("PLC1", 4, 2, "Y")
          .AddLookupTable()
          .AddLookupRow("PLC1\\Motor", "_DB5,W2{accessrights:=RW|band:=0.000000e+00,1.000000e+02}")
          .AddLookupRow("PLC1\\O'Brien", "_DB5,W4{accessrights:=R|band:=0.000000e+00,1.000000e+02}")
          .AddLookupRow("PLC1\\DB1\\S\\X", "_DB1,W0{accessrights:=R|band:=0.000000e+00,1.000000e+02}");
    }
    tf::ComPtr<ITFEngineer2> engineer;
    Check(tfs::CTagFileServer2::CreateInstance(nullptr, Settings{}, IID_ITFEngineer2, engineer.PutVoid()) == S_OK,
          "server object");
    tf::Bstr file = tf::Bstr::FromUtf8(path);
    Check(engineer->put_TagFile(file.Get()) == S_OK, "TagFile");
    Check(engineer->Open() == S_OK, "Open");
    Check(engineer->QueryInterface(IID_INSInfo2, names.PutVoid()) == S_OK, "INSInfo2");
    tf::Bstr position(L"PLC1/DB1");
    Check(names->ChangePos(position.Get(), NoId(), NS_BROWSE_TO) == S_OK, "ChangePos");
  }
};

Fixture& Shared() {
  static Fixture* fixture = new Fixture();  // never destroyed: the run ends with the process
  return *fixture;
}

void CheckSplit(std::string_view text) {
  std::vector<std::string> elements;
  if (!SplitElementName(text, elements)) return;
  for (const std::string& element : elements) {
    Check(!element.empty(), "a split gives no empty element");
    Check(element.find_first_of(kElementSeparators) == std::string::npos, "elements hold no separator");
  }
}

void CheckLookupVar(INSInfo2* names, BSTR name, LONG full_name) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_BSTR, 0, 1);
  LONG at = 0;
  Check(SafeArrayPutElement(array.Get(), &at, name) == S_OK, "array");
  tf::Variant input(std::move(array));
  tf::Variant servers, runtime_names, errors;
  const HRESULT result =
      names->LookupVar(*input.Get(), NoId(), full_name, servers.Put(), runtime_names.Put(), errors.Put());
  Check(result == S_OK || result == S_FALSE, "LookupVar answers S_OK or S_FALSE");
  Check(errors.Get()->vt == (VT_ARRAY | VT_I4), "LookupVar hands out its Errors");
  const LONG error = static_cast<const LONG*>(errors.Get()->parray->pvData)[0];
  Check(error == 0 || error == static_cast<LONG>(E_NOSUCHITEM), "per-element error");
  Check((error == 0) == (result == S_OK), "the result follows the element");
}

void CheckAttributes(INSInfo2* names, BSTR name) {
  tf::Variant ids, types, texts;
  const HRESULT query = names->QueryAttributeIDs(name, NoId(), 1, ids.Put(), types.Put(), texts.Put());
  Check(query == S_OK || query == E_NOSUCHITEM, "QueryAttributeIDs finds the item or not");

  tf::SafeArray wanted = tf::SafeArray::CreateVector(VT_I4, 0, 5);
  const LONG kIds[] = {1, 5, 102, 103, 7};
  for (LONG i = 0; i < 5; ++i) Check(SafeArrayPutElement(wanted.Get(), &i, const_cast<LONG*>(&kIds[i])) == S_OK, "ids");
  tf::Variant attribute_ids(std::move(wanted));
  tf::Variant attributes, errors;
  const HRESULT result = names->GetDescription(name, NoId(), 1, *attribute_ids.Get(), attributes.Put(), errors.Put());
  // S_FALSE at least for the unknown identifier 7 whenever a row was read.
  // At the member level the engine's own code comes through, for a text it
  // refuses to compare (a NUL, bytes that are not UTF-8).
  const bool engine_code = (static_cast<unsigned>(result) & 0xFFFF0000u) == 0x800A0000u;
  Check(result == S_OK || result == S_FALSE || result == E_NOSUCHITEM || result == E_INVALIDITEMLEXICAL ||
            result == E_FAIL || engine_code,
        "GetDescription answers from its set");
  if (result != E_INVALIDITEMLEXICAL) {
    Check(attributes.Get()->vt == (VT_ARRAY | VT_VARIANT), "Attributes handed out");
    Check(errors.Get()->vt == (VT_ARRAY | VT_I4), "Errors handed out");
  }
}

}  // namespace
}  // namespace tfs

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tfs::CheckSplit(text);
  tfs::Fixture& fixture = tfs::Shared();
  tf::Bstr name = tf::Bstr::FromUtf8(text);
  tfs::CheckLookupVar(fixture.names.Get(), name.Get(), 1);
  tfs::CheckLookupVar(fixture.names.Get(), name.Get(), 0);
  tfs::CheckAttributes(fixture.names.Get(), name.Get());
  return 0;
}
