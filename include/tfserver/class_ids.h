// Identifiers of the module's component classes and of its type library.
#pragma once

#include "tfplatform/com/guid.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
// The server class: its objects are the tag-file server objects
// (ProgID "TessaroNet.TagFileSession").
inline constexpr CLSID CLSID_TagFileServer = ::tf::MakeGuid("23D622DF-2372-4C01-96B0-886D8F1C57F5");
// The item provider class, registered for the tag-file types .ssd and .wsd
// (ProgID "TessaroNet.TagFileServer").
inline constexpr CLSID CLSID_TagFileProvider = ::tf::MakeGuid("326C800F-E451-43AF-94F7-ABA667D7EA4D");
// The type library TFSERVERLib.
inline constexpr GUID LIBID_TFSERVERLib = ::tf::MakeGuid("7FDA5C81-94A9-4886-A04D-D643D30A4C89");
// NOLINTEND(readability-identifier-naming)
