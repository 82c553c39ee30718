// The test module's classes and interface, shared by the module and the tests.
//
// A document class implements IPersistFile and IOleItemContainer: Load keeps
// the path, GetObject gives an item object (ITestItem) that tells the
// document's path and the item's name. Every object of the module counts as
// live until released; DllCanUnloadNow answers S_OK when none is live and
// the class object is not locked.
#pragma once

#include "tfplatform/activation/item_container.h"
#include "tfplatform/com/bstr.h"

struct ITestItem : IUnknown {
  // The path that the document was loaded from.
  STDMETHOD(GetPath)(BSTR* path) = 0;
  // The item's name as GetObject was given it.
  STDMETHOD(GetItem)(BSTR* item) = 0;

 protected:
  ~ITestItem() = default;
};
TF_DECLARE_INTERFACE_ID(ITestItem, "3694A645-1F51-4B74-8B52-998C59793520")

// The same document class under two identifiers, so that the registry can give
// them different threading models.
inline constexpr CLSID kClsidTestDocument = ::tf::MakeGuid("DE2F7C11-776A-4FFD-897C-58CCC1F96761");
inline constexpr CLSID kClsidTestFreeDocument = ::tf::MakeGuid("5BCE1139-BCEE-4D38-A2B1-4817C846C8D0");

// GetObject answers MK_E_NOOBJECT for this item.
inline constexpr wchar_t kMissingItem[] = L"Missing";
