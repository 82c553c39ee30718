// Objects a client still holds after their resource was deleted, their tag
// file closed or their server object destroyed: every call fails with
// E_FAIL, out-parameters null, nothing freed is touched.
#include <functional>
#include <string>
#include <vector>

#include "session/module_count.h"
#include "tests/engineering/engineering_fixture.h"
#include "tfplatform/com/variant.h"
#include "tfserver/blocks.h"
#include "tfserver/symbol_table.h"

namespace tfs::engineering_test {
namespace {

// Everything a client may hold of one resource.
struct Held {
  tf::ComPtr<ITFResource2> resource;
  tf::ComPtr<ITFSymbolTable2> symbols;
  tf::ComPtr<ITFSymbolTable3> symbols3;
  tf::ComPtr<ITFBlocks2> blocks;
  tf::ComPtr<ITFConnections> connections;
  tf::ComPtr<ITFConnection> connection;
  tf::ComPtr<ITFConnection> deleted_connection;  // its row deleted, still linked
};

// One call on a held object; the pointer it should leave null, if any.
struct Call {
  std::string label;
  std::function<HRESULT(Held&, void** out)> run;
  // This is false for calls that hand back no object or text. Those calls check their own
  // out-values inside run.
  bool has_out = true;
};

// Slot reinterprets a typed out-pointer as void** so it fits the signature of Call::run.
template <class T>
void** Slot(T** out) {
  return reinterpret_cast<void**>(out);
}

// Every call receives the Held objects and a void* slot that the caller has already set to
// non-null. Each must return E_FAIL on a detached object.
std::vector<Call> Calls() {
  // The wrapper adapts a BSTR getter to the generic signature by treating the slot as a BSTR slot.
  // The caller's null check then proves that the getter wrote a null BSTR.
  auto text = [](auto getter) {
    return [getter](Held& h, void** out) {
      BSTR* value = reinterpret_cast<BSTR*>(out);
      return getter(h, value);
    };
  };
  return {
      {"Resource.VextPath", text([](Held& h, BSTR* v) { return h.resource->get_VextPath(v); })},
      {"Resource.put_VextPath", [](Held& h, void**) { return h.resource->put_VextPath(Text("x").Get()); }, false},
      {"Resource.DCOMAddress", text([](Held& h, BSTR* v) { return h.resource->get_DCOMAddress(v); })},
      {"Resource.InstanceName", text([](Held& h, BSTR* v) { return h.resource->get_InstanceName(v); })},
      {"Resource.Moniker", text([](Held& h, BSTR* v) { return h.resource->get_Moniker(v); })},
      {"Resource.put_Moniker", [](Held& h, void**) { return h.resource->put_Moniker(Text("m").Get()); }, false},
      {"Resource.Version", text([](Held& h, BSTR* v) { return h.resource->get_Version(v); })},
      {"Resource.Default", text([](Held& h, BSTR* v) { return h.resource->get_Default(v); })},
      {"Resource.put_Default", [](Held& h, void**) { return h.resource->put_Default(Text("PLC1").Get()); }, false},
      {"Resource.DirtyFlag", text([](Held& h, BSTR* v) { return h.resource->get_DirtyFlag(v); })},
      {"Resource.put_DirtyFlag", [](Held& h, void**) { return h.resource->put_DirtyFlag(Text("").Get()); }, false},
      {"Resource.TimeStamp",
       [](Held& h, void**) {
         // Only the HRESULT of get_TimeStamp is checked; its out value is not.
         DATE d = 1;
         return h.resource->get_TimeStamp(&d);
       },
       false},
      {"Resource.put_TimeStamp", [](Held& h, void**) { return h.resource->put_TimeStamp(2.0); }, false},
      {"Resource.Name", text([](Held& h, BSTR* v) {
         // The name is still given.
         const HRESULT hr = h.resource->get_Name(v);
         // Even when detached, get_Name fills in the name while returning E_FAIL. The string is
         // freed and the slot cleared so the generic null check still applies to the call.
         EXPECT_EQ(tf::BstrToUtf8(*v), "PLC1");
         SysFreeString(*v);
         *v = nullptr;
         return hr;
       })},
      {"Resource.Blocks",
       [](Held& h, void** out) { return h.resource->get_Blocks(reinterpret_cast<ITFBlocks2**>(out)); }},
      {"Resource.SymbolTable",
       [](Held& h, void** out) { return h.resource->get_SymbolTable(reinterpret_cast<ITFSymbolTable2**>(out)); }},
      {"Resource.SymbolTable3",
       [](Held& h, void** out) { return h.resource->get_SymbolTable3(reinterpret_cast<ITFSymbolTable3**>(out)); }},
      {"Resource.Connections",
       [](Held& h, void** out) { return h.resource->get_Connections(reinterpret_cast<ITFConnections**>(out)); }},
      {"Resource.Engineer",
       [](Held& h, void** out) { return h.resource->get_Engineer(reinterpret_cast<ITFEngineer2**>(out)); }},
      {"Resource.Delete", [](Held& h, void**) { return h.resource->Delete(); }, false},
      {"SymbolTable.Resource",
       [](Held& h, void** out) { return h.symbols->get_Resource(reinterpret_cast<ITFResource2**>(out)); }},
      {"SymbolTable._NewEnum",
       [](Held& h, void** out) { return h.symbols->_NewEnum(reinterpret_cast<IUnknown**>(out)); }},
      {"SymbolTable.DeleteSymbol", [](Held& h, void**) { return h.symbols->DeleteSymbol(Text("S").Get()); }, false},
      {"SymbolTable3.GetSymbol",
       [](Held& h, void**) {
         tf::Variant ids;
         VARIANT values;
         // VT_I4 is preset so that the check below proves the detached GetSymbol reset the VARIANT
         // to VT_EMPTY.
         V_VT(&values) = VT_I4;
         const HRESULT hr = h.symbols3->GetSymbol(Text("S").Get(), *ids.Get(), &values);
         EXPECT_EQ(V_VT(&values), VT_EMPTY);
         return hr;
       },
       false},
      {"SymbolTable3.DeleteRelicts", [](Held& h, void**) { return h.symbols3->DeleteRelicts(1.0); }, false},
      {"SymbolTable3.Resource",
       [](Held& h, void** out) { return h.symbols3->get_Resource(reinterpret_cast<ITFResource2**>(out)); }},
      {"SymbolTable.AddSymbol",
       [](Held& h, void**) {
         return h.symbols->AddSymbol(Text("S2").Get(), Text("MW0").Get(), 4, nullptr, 1.0, 1, nullptr, 2, 3);
       },
       false},
      {"SymbolTable.UpdateSymbol",
       [](Held& h, void**) {
         DATE stamp = 2.0;
         return h.symbols->UpdateSymbol(Text("S").Get(), Text("MW2").Get(), 4, nullptr, &stamp, 1, nullptr, 2, 3);
       },
       false},
      {"SymbolTable.GetSymbol",
       [](Held& h, void**) {
         // Every out slot is seeded non-null or non-zero, so the checks below prove the call
         // cleared each one. The BSTR seeds are not real strings, so the call is expected to
         // overwrite them, never free them.
         BSTR texts[3] = {reinterpret_cast<BSTR>(&h), reinterpret_cast<BSTR>(&h), reinterpret_cast<BSTR>(&h)};
         LONG numbers[4] = {9, 9, 9, 9};
         DATE stamp = 9;
         const HRESULT hr = h.symbols->GetSymbol(Text("S").Get(), &texts[0], &numbers[0], &texts[1], &stamp,
                                                 &numbers[1], &texts[2], &numbers[2], &numbers[3]);
         for (BSTR text : texts) EXPECT_EQ(text, nullptr);
         for (LONG number : numbers) EXPECT_EQ(number, 0);
         EXPECT_EQ(stamp, 0);
         return hr;
       },
       false},
      {"SymbolTable.GetTimeStamp",
       [](Held& h, void**) {
         // The stamp starts at 9, so a reading of 0 afterwards shows that the failing call cleared
         // it.
         DATE stamp = 9;
         const HRESULT hr = h.symbols->GetTimeStamp(Text("S").Get(), &stamp);
         EXPECT_EQ(stamp, 0);
         return hr;
       },
       false},
      {"SymbolTable3.AddSymbol",
       [](Held& h, void**) {
         tf::Variant ids;
         tf::Variant values;
         return h.symbols3->AddSymbol(Text("S3").Get(), *ids.Get(), *values.Get());
       },
       false},
      {"SymbolTable3.UpdateSymbol",
       [](Held& h, void**) {
         tf::Variant ids;
         tf::Variant values;
         return h.symbols3->UpdateSymbol(Text("S").Get(), *ids.Get(), *values.Get());
       },
       false},
      {"SymbolTable3.DeleteSymbol", [](Held& h, void**) { return h.symbols3->DeleteSymbol(Text("S").Get()); }, false},
      {"Blocks.Count",
       [](Held& h, void**) {
         LONG count = 0;
         return h.blocks->get_Count(&count);
       },
       false},
      {"Blocks.Item",
       [](Held& h, void** out) {
         return h.blocks->get_Item(*IndexVariant(1).Get(), reinterpret_cast<ITFBlock2**>(out));
       }},
      {"Blocks.Add",
       [](Held& h, void** out) {
         return h.blocks->Add(Text("FB1").Get(), 0, Text("T").Get(), 4, reinterpret_cast<ITFBlock2**>(out));
       }},
      {"Connections.Count",
       [](Held& h, void**) {
         LONG count = 0;
         return h.connections->get_Count(&count);
       },
       false},
      {"Connections.Add",
       [](Held& h, void** out) {
         return h.connections->Add(Text("PN9").Get(), reinterpret_cast<ITFConnection**>(out));
       }},
      {"Connections.Item",
       [](Held& h, void** out) {
         return h.connections->get_Item(*IndexVariant(1).Get(), reinterpret_cast<ITFConnection**>(out));
       }},
      {"Connections.ItemByName",
       [](Held& h, void** out) {
         return h.connections->get_Item(*TextVariant("PN1").Get(), reinterpret_cast<ITFConnection**>(out));
       }},
      {"Connections._NewEnum",
       [](Held& h, void** out) { return h.connections->_NewEnum(reinterpret_cast<IUnknown**>(out)); }},
      {"Connections.DefaultConnection",
       [](Held& h, void** out) {
         return h.connections->get_DefaultConnection(reinterpret_cast<ITFConnection**>(out));
       }},
      {"Connection.Default", text([](Held& h, BSTR* v) { return h.connection->get_Default(v); })},
      {"Connection.put_Default", [](Held& h, void**) { return h.connection->put_Default(Text("PN1").Get()); }, false},
      {"Connection.Delete", [](Held& h, void**) { return h.connection->Delete(); }, false},
      {"Connection.Resource",
       [](Held& h, void** out) { return h.connection->get_Resource(reinterpret_cast<ITFResource2**>(out)); }},
      {"DeletedConnection.Resource",
       [](Held& h, void** out) { return h.deleted_connection->get_Resource(reinterpret_cast<ITFResource2**>(out)); }},
      {"DeletedConnection.Delete", [](Held& h, void**) { return h.deleted_connection->Delete(); }, false},
  };
}

class DetachTest : public EngineeringTest {
 protected:
  // Hold builds every object while the resource is still attached: the resource, both symbol
  // tables, the blocks, the connections, PN1's connection, and PN2's connection after its row is
  // deleted. The connections test shows that such a connection stays linked to its resource.
  Held Hold() {
    Held h;
    tf::Variant names = TextArrayVariant({"PN1", "PN2"});
    h.resource = Added("PLC1", names.Get());
    EXPECT_EQ(h.resource->get_SymbolTable(h.symbols.Put()), S_OK);
    EXPECT_EQ(h.resource->get_SymbolTable3(h.symbols3.Put()), S_OK);
    EXPECT_EQ(h.resource->get_Blocks(h.blocks.Put()), S_OK);
    EXPECT_EQ(h.resource->get_Connections(h.connections.Put()), S_OK);
    EXPECT_EQ(h.connections->get_Item(*TextVariant("PN1").Get(), h.connection.Put()), S_OK);
    EXPECT_EQ(h.connections->get_Item(*TextVariant("PN2").Get(), h.deleted_connection.Put()), S_OK);
    EXPECT_EQ(h.deleted_connection->Delete(), S_OK);
    return h;
  }
  // The slot starts as &h. A call that returns without writing its out-parameter therefore fails
  // the null check instead of passing by accident.
  static void ExpectEveryCallFails(Held& h) {
    for (const Call& call : Calls()) {
      SCOPED_TRACE(call.label);
      void* out = &h;  // not null before the call
      EXPECT_EQ(call.run(h, &out), E_FAIL);
      if (call.has_out) {
        EXPECT_EQ(out, nullptr);
      }
    }
  }
};

TEST_F(DetachTest, AfterDelete) {
  Held h = Hold();
  // After the resource is deleted, every held object, including the sub-objects got before, is
  // detached.
  ASSERT_EQ(h.resource->Delete(), S_OK);
  ExpectEveryCallFails(h);
}

// Close detaches everything. Open then makes a new object for the same row, and that object reads
// normally. The objects held from before still fail every call.
TEST_F(DetachTest, AfterClose) {
  Held h = Hold();
  ASSERT_EQ(server_->Close(), S_OK);
  ExpectEveryCallFails(h);
  // Opened again, the file's row has a new object; the old ones stay detached.
  ASSERT_EQ(server_->Open(), S_OK);
  tf::ComPtr<ITFResource2> again;
  ASSERT_EQ(Item(*TextVariant("PLC1").Get(), again), S_OK);
  EXPECT_NE(again.Get(), h.resource.Get());
  EXPECT_EQ(Read(again.Get(), &ITFResource2::get_Version), "Tessaro Net 1.0");
  ExpectEveryCallFails(h);
}

// A copy of the resources collection is kept while the fixture's collection and server references
// are dropped. The kept collection answers E_NOTAGFILEOPEN rather than E_FAIL.
TEST_F(DetachTest, AfterTheServerObjectIsDestroyed) {
  Held h = Hold();
  tf::ComPtr<ITFResources2> resources = resources_;
  resources_.Reset();
  server_.Reset();
  ExpectEveryCallFails(h);
  LONG count = 0;
  EXPECT_EQ(resources->get_Count(&count), E_NOTAGFILEOPEN);
}

// The row is deleted through a second server, so the first server's objects learn of it only when
// they next reach the database. That first access fails and detaches them all.
TEST_F(DetachTest, AfterTheRowWasDeletedByAnotherServer) {
  Held h = Hold();
  tf::ComPtr<ITFEngineer2> other = SecondServer();
  tf::ComPtr<ITFResource2> there;
  ASSERT_EQ(Item(*TextVariant("PLC1").Get(), there, ResourcesOf(other.Get()).Get()), S_OK);
  ASSERT_EQ(there->Delete(), S_OK);
  // The first access finds the row gone and detaches everything.
  tf::Bstr path;
  EXPECT_EQ(h.resource->get_VextPath(path.Put()), E_FAIL);
  ExpectEveryCallFails(h);
}

// The object count is taken before anything is held. It rises while the Held objects and an
// enumerator live. It must return exactly to that count once they are released, even though Close
// detached them first.
TEST_F(DetachTest, EveryObjectCountsInTheModuleWhileItLives) {
  const std::int32_t before = ModuleObjectCount();
  {
    Held h = Hold();
    EXPECT_GT(ModuleObjectCount(), before);
    tf::ComPtr<IUnknown> enumerator;
    ASSERT_EQ(resources_->_NewEnum(enumerator.Put()), S_OK);
    // Closing inside the scope means the releases at the closing brace happen on objects that are
    // already detached.
    ASSERT_EQ(server_->Close(), S_OK);
  }
  EXPECT_EQ(ModuleObjectCount(), before);
}

}  // namespace
}  // namespace tfs::engineering_test
