// Writes of the engineering model under SQLite allocation and I/O faults:
// every run answers a status, leaves a file that passes the integrity check
// and holds the state before the call or the one after it, and a call that
// answers success left the state after it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "tests/core/server_fixture.h"
#include "tests/support/automation_arrays.h"
#include "tests/support/layer_faults.h"
#include "tests/support/raw_sqlite.h"
#include "tests/support/sqlite_faults.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/engine.h"
#include "tfserver/batch.h"
#include "tfserver/block_interface.h"
#include "tfserver/blocks.h"
#include "tfserver/connections.h"
#include "tfserver/constants.h"
#include "tfserver/resources.h"
#include "tfserver/status_codes.h"

namespace tfs {
namespace {

using server_test::ServerTest;
using sqlite_faults::Kind;

// Asks the server for its resources collection through IDispatch and queries that for
// ITFResources2. If either step fails, the returned pointer stays null, so callers must check it
// before use.
tf::ComPtr<ITFResources2> ResourcesOf(ITFEngineer2* engineer) {
  tf::ComPtr<IDispatch> dispatch;
  tf::ComPtr<ITFResources2> resources;
  if (SUCCEEDED(engineer->get_Resources(dispatch.Put()))) dispatch.As(resources);
  return resources;
}

// Looks a resource up by its name, passed as a BSTR variant key. The status of get_Item is
// ignored: a failed lookup, which an injected fault can cause, leaves the pointer null, and every
// caller below tests for that.
tf::ComPtr<ITFResource2> ResourceNamed(ITFResources2* resources, const char* name) {
  tf::Variant key(tf::Bstr::FromUtf8(name));
  tf::ComPtr<ITFResource2> resource;
  resources->get_Item(*key.Get(), resource.Put());
  return resource;
}

// Returns a null pointer when the resource or its Blocks link cannot be reached, so a fault
// anywhere along the way shows up as null rather than as a crash.
tf::ComPtr<ITFBlocks2> BlocksOf(ITFResources2* resources, const char* resource_name) {
  tf::ComPtr<ITFResource2> resource = ResourceNamed(resources, resource_name);
  tf::ComPtr<ITFBlocks2> blocks;
  if (resource) resource->get_Blocks(blocks.Put());
  return blocks;
}

// Chains ResourceNamed, BlocksOf and a get_Item keyed by block type. A null at any step yields a
// null block.
tf::ComPtr<ITFBlock2> BlockNamed(ITFResources2* resources, const char* resource_name, const char* block_type) {
  tf::ComPtr<ITFBlocks2> blocks = BlocksOf(resources, resource_name);
  tf::ComPtr<ITFBlock2> block;
  if (blocks) blocks->get_Item(*tf::Variant(tf::Bstr::FromUtf8(block_type)).Get(), block.Put());
  return block;
}

// A dimensions argument of two array dimensions, 0..9 and 1..3.
tf::Variant TwoDimensions() {
  // Each SAFEARRAYBOUND is {element count, lower bound}, so the array is 2 by 2 and starts at 0.
  // Row i holds the (low, high) pair of dimension i: {0, 9} for the first dimension, {1, 3} for
  // the second.
  SAFEARRAYBOUND shape[2] = {{2, 0}, {2, 0}};
  SAFEARRAY* array = SafeArrayCreate(VT_I4, 2, shape);
  const LONG values[2][2] = {{0, 9}, {1, 3}};
  for (LONG i = 0; i < 2; ++i) {
    for (LONG j = 0; j < 2; ++j) {
      LONG at[2] = {i, j};
      LONG value = values[i][j];
      SafeArrayPutElement(array, at, &value);
    }
  }
  tf::Variant dimensions;
  V_VT(dimensions.Put()) = VT_ARRAY | VT_I4;
  V_ARRAY(dimensions.Get()) = array;
  return dimensions;
}

// Appends a member with two array dimensions to `block`'s tree.
HRESULT AppendArrayMember(ITFBlock2* block, const char* name) {
  tf::ComPtr<ITFInterface2> root;
  // A missing block or interface is answered with E_OUTOFMEMORY, one of the statuses Loop accepts.
  // A lookup broken by an injected fault therefore counts as a failed run, not as an unexpected
  // code.
  if (block == nullptr || FAILED(block->get_Interface(root.Put()))) return E_OUTOFMEMORY;
  return root->AddTerminal(tf::Bstr::FromUtf8(name).Get(), 2, 0, 16, TYPE_INT, tf::Bstr(L"PN1").Get(),
                           *TwoDimensions().Get());
}

HRESULT AddResource(ITFResources2* resources, const char* name) {
  tf::Variant none;
  tf::ComPtr<ITFResource2> resource;
  // The optional argument is passed as an empty variant. The caller does not keep the new resource
  // object.
  return resources->Add(tf::Bstr::FromUtf8(name).Get(), tf::Bstr(L"<Symbolic>").Get(), tf::Bstr(L"host").Get(),
                        tf::Bstr(L"Run").Get(), *none.Get(), resource.Put());
}

class EngineeringFaultsTest : public ServerTest, public ::testing::WithParamInterface<std::tuple<Kind, bool>> {
 protected:
  // Installs the SQLite fault layer once for the whole suite, before any SetUp opens a database
  // through it.
  static void SetUpTestSuite() { sqlite_faults::InstallOverLayer(); }
  // Builds the template file, which has no faults injected yet. Close at the end leaves it
  // complete on disk, so every fault run can start from a copy of it.
  void SetUp() override {
    ServerTest::SetUp();
    // A tag file with two resources, one of them the default.
    tf::ComPtr<ITFEngineer2> server = NewServer();
    ASSERT_EQ(server_test::PutTagFile(server.Get(), template_), S_OK);
    ASSERT_EQ(server->Create(), S_OK);
    tf::ComPtr<ITFResources2> resources = ResourcesOf(server.Get());
    ASSERT_EQ(AddResource(resources.Get(), "PLC1"), S_OK);
    ASSERT_EQ(AddResource(resources.Get(), "PLC2"), S_OK);
    ASSERT_EQ(ResourceNamed(resources.Get(), "PLC1")->put_Default(tf::Bstr(L"PLC1").Get()), S_OK);
    tf::ComPtr<ITFConnections> connections;
    ASSERT_EQ(ResourceNamed(resources.Get(), "PLC1")->get_Connections(connections.Put()), S_OK);
    tf::ComPtr<ITFConnection> connection;
    ASSERT_EQ(connections->Add(tf::Bstr(L"PN1").Get(), connection.Put()), S_OK);
    // Two blocks of PLC2 with array members, one after the other.
    tf::ComPtr<ITFBlocks2> blocks = BlocksOf(resources.Get(), "PLC2");
    ASSERT_TRUE(blocks);
    for (const char* type : {"DB1", "DB2"}) {
      tf::ComPtr<ITFBlock2> block;
      // Both blocks get the same type and tag name, stamp 45000.5 and size 32. Each then receives
      // member "a" with the bounds from TwoDimensions, so DB1 and DB2 both have rows in Structure
      // and in Bounds.
      ASSERT_EQ(blocks->Add(tf::Bstr::FromUtf8(type).Get(), 45000.5, tf::Bstr::FromUtf8(type).Get(), 32, block.Put()),
                S_OK);
      ASSERT_EQ(AppendArrayMember(block.Get(), "a"), S_OK);
    }
    ASSERT_EQ(server->Close(), S_OK);
  }
  void TearDown() override {
    resources_.Reset();
    server_.Reset();
    ServerTest::TearDown();
  }

  // Adapts one write to RunFaultLoop: reset gives each run a fresh server on a fresh copy of the
  // template, run performs the write and checks its status, and finish releases the objects before
  // the file is inspected.
  void Loop(const std::function<HRESULT(ITFResources2*)>& run) {
    sqlite_faults::Operation loop;
    loop.file = work_;
    loop.reset = [&] {
      // Removes any WAL, shared-memory or journal file a faulted run left behind. Without this,
      // SQLite could apply those leftovers to the fresh copy and the run would not start from the
      // template state.
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(work_ + suffix);
      std::filesystem::copy_file(template_, work_);
      server_ = NewServer();
      ASSERT_EQ(server_test::PutTagFile(server_.Get(), work_), S_OK);
      ASSERT_EQ(server_->Open(), S_OK);
      resources_ = ResourcesOf(server_.Get());
    };
    loop.run = [&] {
      const HRESULT status = run(resources_.Get());
      // Only success or one of these four failure codes is allowed. Any other code fails the test
      // and is printed in hex.
      EXPECT_TRUE(status == S_OK || status == E_DATABASEERROR || status == E_CREATETABLEFAILED ||
                  status == E_OUTOFMEMORY || status == E_FAIL)
          << std::hex << "0x" << static_cast<unsigned long>(status);
      // The returned bool tells RunFaultLoop whether the call reported success.
      return status == S_OK;
    };
    loop.finish = [&] {
      // Releases the resources collection and the server before the raw UPDATE and the file
      // comparison, so nothing is still holding the file.
      resources_.Reset();
      server_.Reset();
      // A new resource is stamped with the time of its Add: the runs are
      // compared without it.
      test_support::RawSql(work_, "UPDATE Resource SET [Time Stamp] = 1 WHERE [Resource ID] = 'PLC3'");
    };
    // The fault kind and the flag from the test parameter are passed through to the loop
    // unchanged.
    sqlite_faults::RunFaultLoop(loop, std::get<0>(GetParam()), std::get<1>(GetParam()));
  }

  // The template is built once per test in SetUp, and the work file is the copy that each run of
  // the loop writes to.
  const std::string template_ = folder_.File("template.ssd");
  const std::string work_ = folder_.File("plant.ssd");
  tf::ComPtr<ITFEngineer2> server_;
  tf::ComPtr<ITFResources2> resources_;
};

TEST_P(EngineeringFaultsTest, AddWritesTheResourceWholeOrNotAtAll) {
  // PLC3 is a name the template lacks, so success means a new Resource row plus its per-resource
  // tables.
  Loop([](ITFResources2* resources) { return AddResource(resources, "PLC3"); });
}

TEST_P(EngineeringFaultsTest, DeleteRemovesTheResourceWholeOrNotAtAll) {
  Loop([](ITFResources2* resources) {
    tf::ComPtr<ITFResource2> resource = ResourceNamed(resources, "PLC1");
    // PLC1 is the default resource in the template, so this deletes the default one.
    return resource ? resource->Delete() : E_OUTOFMEMORY;
  });
}

TEST_P(EngineeringFaultsTest, DefaultMovesWholeOrNotAtAll) {
  Loop([](ITFResources2* resources) {
    tf::ComPtr<ITFResource2> resource = ResourceNamed(resources, "PLC2");
    // Moves the default from PLC1, where SetUp put it, to PLC2. Two rows must change together or
    // not at all.
    return resource ? resource->put_Default(tf::Bstr(L"PLC2").Get()) : E_OUTOFMEMORY;
  });
}

TEST_P(EngineeringFaultsTest, AConnectionIsAddedWholeOrNotAtAll) {
  Loop([](ITFResources2* resources) {
    tf::ComPtr<ITFResource2> resource = ResourceNamed(resources, "PLC2");
    tf::ComPtr<ITFConnections> connections;
    if (!resource || FAILED(resource->get_Connections(connections.Put()))) return E_OUTOFMEMORY;
    tf::ComPtr<ITFConnection> connection;
    // SetUp gave PLC2 no connection, so PN7 is the first one added to it.
    return connections->Add(tf::Bstr(L"PN7").Get(), connection.Put());
  });
}

TEST_P(EngineeringFaultsTest, ABlockIsAddedWholeOrNotAtAll) {
  Loop([](ITFResources2* resources) {
    tf::ComPtr<ITFBlocks2> blocks = BlocksOf(resources, "PLC2");
    if (!blocks) return E_OUTOFMEMORY;
    tf::ComPtr<ITFBlock2> block;
    // DB3 is a new block type on PLC2 with size 8 and tag name Tank.
    return blocks->Add(tf::Bstr(L"DB3").Get(), 45000.5, tf::Bstr(L"Tank").Get(), 8, block.Put());
  });
}

TEST_P(EngineeringFaultsTest, ABlockIsDeletedWithItsTreeAndBoundsWholeOrNotAtAll) {
  Loop([](ITFResources2* resources) {
    tf::ComPtr<ITFBlock2> block = BlockNamed(resources, "PLC2", "DB1");
    // DB1 owns member "a" and two Bounds rows, all of which must go together with the block.
    return block ? block->Delete() : E_OUTOFMEMORY;
  });
}

TEST_P(EngineeringFaultsTest, AMemberIsAppendedWithItsBoundsWholeOrNotAtAll) {
  // "b" follows "a" in DB1, so it is appended after rows that already exist, and its two bounds
  // rows must land with it.
  Loop([](ITFResources2* resources) { return AppendArrayMember(BlockNamed(resources, "PLC2", "DB1").Get(), "b"); });
}

TEST_P(EngineeringFaultsTest, AnInsertedMemberLandsWithTheShiftAndItsBoundsWholeOrNotAtAll) {
  Loop([](ITFResources2* resources) {
    tf::ComPtr<ITFBlock2> block = BlockNamed(resources, "PLC2", "DB1");
    tf::ComPtr<ITFInterface2> root;
    if (!block || FAILED(block->get_Interface(root.Put()))) return E_OUTOFMEMORY;
    // Before the first block's member: every later row and its bounds move.
    tf::Variant errors;
    // The bounds given here match TwoDimensions: lows {0, 1} and highs {9, 3}. Offset 0 places "i"
    // before "a".
    const HRESULT status =
        root->InsertSymbol(tf::Bstr(L"PLC2\\DB1\\i").Get(),
                           *test_support::LongArray({ATTRIBUTE_OFFSET, ATTRIBUTE_LOWBOUNDS, ATTRIBUTE_HIGHBOUNDS}),
                           *test_support::VariantArray({tf::Variant(LONG{0}), test_support::LongArray({0, 1}),
                                                        test_support::LongArray({9, 3})}),
                           errors.Put());
    // The engine's own codes of a database failure count as one.
    return (static_cast<unsigned long>(status) & 0xFFFF0000UL) == 0x800A0000UL ? E_DATABASEERROR : status;
  });
}

TEST_P(EngineeringFaultsTest, ABlocksTagNameAndSizeChangeWholeOrNotAtAll) {
  Loop([](ITFResources2* resources) {
    tf::ComPtr<ITFBlock2> block = BlockNamed(resources, "PLC2", "DB2");
    // The first argument is null, so only the tag name (to Silo) and the size (32 to 64) are
    // supplied.
    return block ? block->Update(nullptr, tf::Bstr(L"Silo").Get(), 64) : E_OUTOFMEMORY;
  });
}

TEST_P(EngineeringFaultsTest, ABatchOfWritesLandsWholeOrNotAtAll) {
  Loop([this](ITFResources2* resources) {
    tf::ComPtr<ITFBatch> batch;
    // Goes through the fixture's server_, not through the argument. Reset sets server_ again
    // before every run.
    HRESULT status = server_->QueryInterface(IID_ITFBatch, batch.PutVoid());
    if (FAILED(status)) return status;
    if (FAILED(status = batch->Begin())) return status;
    // A writer that meets a failed call abandons the batch.
    const std::function<HRESULT()> calls[] = {
        [&] { return AddResource(resources, "PLC3"); },
        [&] {
          tf::ComPtr<ITFBlocks2> blocks = BlocksOf(resources, "PLC2");
          tf::ComPtr<ITFBlock2> block;
          return blocks ? blocks->Add(tf::Bstr(L"DB3").Get(), 45000.5, tf::Bstr(L"Tank").Get(), 8, block.Put())
                        : E_OUTOFMEMORY;
        },
        [&] { return AppendArrayMember(BlockNamed(resources, "PLC2", "DB3").Get(), "b"); },
        [&] {
          tf::ComPtr<ITFResource2> resource = ResourceNamed(resources, "PLC2");
          return resource ? resource->put_Default(tf::Bstr(L"PLC2").Get()) : E_OUTOFMEMORY;
        },
    };
    // Stops at the first failure, and the remaining calls are skipped.
    for (const auto& call : calls) {
      if (FAILED(status = call())) {
        EXPECT_EQ(batch->Abandon(), S_OK);
        return status;
      }
    }
    return batch->Commit();
  });
}

// WriteFaults supplies the (kind, flag) pairs, and WriteFaultName turns each pair into a test
// name.
INSTANTIATE_TEST_SUITE_P(Faults, EngineeringFaultsTest, sqlite_faults::WriteFaults(), sqlite_faults::WriteFaultName);
}  // namespace
}  // namespace tfs
