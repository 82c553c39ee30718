/*
 * Checks the INSEntries collection that GetNSEntries returns. The fixture opens a tag file with
 * three resources, R1 to R3, and lists them with ordering 0x11. The tests cover item indexing from
 * 1, copying of returned items, the unsupported editing calls, the interfaces offered, and the
 * IEnumVARIANT from _NewEnum and its lifetime. They also cover late-bound access through
 * IDispatch. ModuleObjectCount is read around releases to show which objects each reference keeps
 * alive.
 */
#include "namespace/ns_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tag_file_server.h"
#include "session/module_count.h"
#include "tests/core/server_fixture.h"
#include "tests/namespace/browse_rows.h"
#include "tfplatform/com/unique_bstr.h"

namespace tfs {

namespace {

using server_test::ServerTest;

VARIANT NoId() {
  VARIANT none;
  VariantInit(&none);
  return none;
}

// The name of a browse entry.
std::wstring NameOf(const VARIANT& entry) { return browse_rows::ReadEntry(entry).name; }

class NsEntriesTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    const std::string path = folder_.File("plant.ssd");
    {
      tag_file_test::TagFileBuilder builder(path);
      builder.AddResource("R1").AddResource("R2").AddResource("R3");
    }
    engineer_ = NewServer();
    ASSERT_EQ(server_test::PutTagFile(engineer_.Get(), path), S_OK);
    ASSERT_EQ(engineer_->Open(), S_OK);
    tf::ComPtr<INSInfo2> ns;
    ASSERT_EQ(engineer_.As(ns), S_OK);
    tf::Bstr filter(L"*");
    // 0x11 lists the resources as branches by plain name, in the order they were added.
    ASSERT_EQ(ns->GetNSEntries(filter.Get(), 0x11, NoId(), 0, browse_.Put()), S_OK);
  }
  void TearDown() override {
    browse_.Reset();
    engineer_.Reset();
    ServerTest::TearDown();
  }

  tf::ComPtr<ITFEngineer2> engineer_;
  tf::ComPtr<INSEntries> browse_;
};

TEST_F(NsEntriesTest, CountAndItemsFromOne) {
  LONG count = 0;
  EXPECT_EQ(browse_->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(browse_->get_Count(nullptr), E_POINTER);
  // Valid indexes run from 1 to Count. Index 0, -1 and one past the end give E_INVALIDARG and
  // leave the variant VT_EMPTY.
  const struct {
    LONG index;
    HRESULT status;
    const wchar_t* name;
  } cases[] = {{0, E_INVALIDARG, nullptr},
               {1, S_OK, L"R1"},
               {3, S_OK, L"R3"},
               {4, E_INVALIDARG, nullptr},
               {-1, E_INVALIDARG, nullptr}};
  for (const auto& c : cases) {
    tf::Variant entry;
    EXPECT_EQ(browse_->get_Item(c.index, entry.Put()), c.status) << c.index;
    if (c.name != nullptr) {
      EXPECT_EQ(NameOf(*entry), c.name);
    } else {
      EXPECT_EQ(entry.Type(), VT_EMPTY);
    }
  }
  EXPECT_EQ(browse_->get_Item(1, nullptr), E_POINTER);
}

TEST_F(NsEntriesTest, ItemIsACopy) {
  tf::Variant first;
  ASSERT_EQ(browse_->get_Item(1, first.Put()), S_OK);
  LONG at = 1;
  tf::Variant name(L"changed");
  // Replaces the element at index 1 of the returned array. A second get_Item still reads R1, so
  // each call hands out its own array.
  ASSERT_EQ(SafeArrayPutElement(first->parray, &at, name.Get()), S_OK);
  tf::Variant again;
  ASSERT_EQ(browse_->get_Item(1, again.Put()), S_OK);
  EXPECT_EQ(NameOf(*again), L"R1");
}

TEST_F(NsEntriesTest, ReadOnlyOperationsAndInterfaces) {
  // The collection cannot be edited. IEnumVARIANT is reached only through _NewEnum, and no type
  // information is offered.
  EXPECT_EQ(browse_->Add(NoId()), E_NOTIMPL);
  EXPECT_EQ(browse_->Remove(1), E_NOTIMPL);
  EXPECT_EQ(browse_->Sort(0), E_NOTIMPL);
  for (const IID& iid : {IID_IUnknown, IID_IDispatch, IID_INSEntries}) {
    tf::ComPtr<IUnknown> face;
    EXPECT_EQ(browse_->QueryInterface(iid, face.PutVoid()), S_OK);
    EXPECT_NE(face.Get(), nullptr);
  }
  tf::ComPtr<IUnknown> none;
  EXPECT_EQ(browse_->QueryInterface(IID_IEnumVARIANT, none.PutVoid()), E_NOINTERFACE);
  EXPECT_EQ(none.Get(), nullptr);
  UINT type_infos = 5;
  EXPECT_EQ(browse_->GetTypeInfoCount(&type_infos), S_OK);
  EXPECT_EQ(type_infos, 0u);
}

TEST_F(NsEntriesTest, EnumeratorWalksItsOwnCopy) {
  tf::ComPtr<IUnknown> unknown;
  ASSERT_EQ(browse_->_NewEnum(unknown.Put()), S_OK);
  EXPECT_EQ(browse_->_NewEnum(nullptr), E_POINTER);
  tf::ComPtr<IEnumVARIANT> enumerator;
  ASSERT_EQ(unknown.As(enumerator), S_OK);

  const std::int32_t objects_before = ModuleObjectCount();
  // The enumerator outlives the browse object and the server object.
  browse_.Reset();
  engineer_.Reset();
  EXPECT_LT(ModuleObjectCount(), objects_before);

  VARIANT items[2];
  ULONG fetched = 9;
  ASSERT_EQ(enumerator->Next(2, items, &fetched), S_OK);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(NameOf(items[0]), L"R1");
  EXPECT_EQ(NameOf(items[1]), L"R2");
  VariantClear(&items[0]);
  VariantClear(&items[1]);

  tf::ComPtr<IEnumVARIANT> clone;
  // The clone is made after two items, so it starts at R3.
  ASSERT_EQ(enumerator->Clone(clone.Put()), S_OK);
  // Asking for two items with one left gives S_FALSE and sets fetched to 1.
  ASSERT_EQ(enumerator->Next(2, items, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(NameOf(items[0]), L"R3");
  VariantClear(&items[0]);
  EXPECT_EQ(enumerator->Next(1, items, nullptr), S_FALSE);

  // The clone kept the position it was made at.
  tf::Variant item;
  ASSERT_EQ(clone->Next(1, item.Put(), nullptr), S_OK);
  EXPECT_EQ(NameOf(*item), L"R3");

  EXPECT_EQ(enumerator->Reset(), S_OK);
  EXPECT_EQ(enumerator->Skip(2), S_OK);
  // Skipping past the end also returns S_FALSE.
  EXPECT_EQ(enumerator->Skip(2), S_FALSE);
  EXPECT_EQ(enumerator->Reset(), S_OK);
  EXPECT_EQ(enumerator->Skip(1), S_OK);
  ASSERT_EQ(enumerator->Next(1, item.Put(), &fetched), S_OK);
  EXPECT_EQ(NameOf(*item), L"R2");

  const std::int32_t with_enumerators = ModuleObjectCount();
  clone.Reset();
  EXPECT_EQ(ModuleObjectCount(), with_enumerators - 1);
}

TEST_F(NsEntriesTest, BrowseObjectAndEnumeratorAreCountedObjects) {
  const std::int32_t before = ModuleObjectCount();
  tf::ComPtr<IUnknown> enumerator;
  ASSERT_EQ(browse_->_NewEnum(enumerator.Put()), S_OK);
  // _NewEnum adds one counted object. Releasing the browse object removes one and the enumerator
  // another, so the count ends one below the start.
  EXPECT_EQ(ModuleObjectCount(), before + 1);
  browse_.Reset();
  EXPECT_EQ(ModuleObjectCount(), before);
  enumerator.Reset();
  EXPECT_EQ(ModuleObjectCount(), before - 1);
}

TEST_F(NsEntriesTest, LateBoundCountItemAndNewEnum) {
  tf::ComPtr<IDispatch> dispatch;
  ASSERT_EQ(browse_.As(dispatch), S_OK);
  const struct {
    const wchar_t* name;
    DISPID id;
    HRESULT status;
  } names[] = {{L"Count", 1, S_OK},
               {L"item", DISPID_VALUE, S_OK},
               {L"_NEWENUM", DISPID_NEWENUM, S_OK},
               {L"Sort", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME}};
  for (const auto& n : names) {
    std::wstring text = n.name;
    LPOLESTR name = text.data();
    DISPID id = 77;
    // Names match regardless of case ("item", "_NEWENUM"). An unknown name sets DISPID_UNKNOWN and
    // returns DISP_E_UNKNOWNNAME.
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), n.status);
    EXPECT_EQ(id, n.id);
  }

  DISPPARAMS no_args{nullptr, nullptr, 0, 0};
  tf::Variant result;
  // DISPID 1 is Count, which reads 3 as VT_I4.
  ASSERT_EQ(dispatch->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &no_args, result.Put(), nullptr, nullptr), S_OK);
  ASSERT_EQ(result.Type(), VT_I4);
  EXPECT_EQ(result->lVal, 3);

  // The index converts to a 32-bit integer (here from a 16-bit one).
  VARIANT index;
  index.vt = VT_I2;
  index.iVal = 2;
  DISPPARAMS one_arg{&index, nullptr, 1, 0};
  ASSERT_EQ(dispatch->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &one_arg, result.Put(), nullptr, nullptr),
            S_OK);
  EXPECT_EQ(NameOf(*result), L"R2");
  index.iVal = 4;
  EXCEPINFO info{};
  // scode is preset so the test can see it cleared to 0.
  info.scode = E_FAIL;
  // The operation's failure is the call's result; no exception is described.
  EXPECT_EQ(dispatch->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &one_arg, result.Put(), &info, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(info.scode, 0);
  // Item without an index gives DISP_E_BADPARAMCOUNT.
  EXPECT_EQ(dispatch->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &no_args, result.Put(), nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);

  // DISPID_NEWENUM returns an IUnknown that supports IEnumVARIANT.
  ASSERT_EQ(dispatch->Invoke(DISPID_NEWENUM, IID_NULL, 0, DISPATCH_METHOD, &no_args, result.Put(), nullptr, nullptr),
            S_OK);
  ASSERT_EQ(result.Type(), VT_UNKNOWN);
  tf::ComPtr<IEnumVARIANT> enumerator;
  ASSERT_EQ(result->punkVal->QueryInterface(IID_IEnumVARIANT, enumerator.PutVoid()), S_OK);

  EXPECT_EQ(dispatch->Invoke(42, IID_NULL, 0, DISPATCH_METHOD, &no_args, result.Put(), nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
}

}  // namespace

}  // namespace tfs
