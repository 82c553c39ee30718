// Status codes of the tag-file server beyond those of the component runtime.
// The name-space codes (E_INVALIDITEMLEXICAL, E_NOSUCHITEM, E_NOSUCHATTRIBUTE)
// are the host's and come with it.
#pragma once

#include "tfplatform/com/status.h"
#include "tfplatform/host/ns_status.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
// The tree cursor stands where the operation needs an element.
constexpr HRESULT E_WRONGLEVEL = TF_HR(0xC0040101);
// A change-notification cookie that is not registered.
constexpr HRESULT E_NOSUCHCOOKIE = TF_HR(0xC0040003);
// Creating a table failed.
constexpr HRESULT E_CREATETABLEFAILED = TF_HR(0xC0040210);
// A resource of that name exists already.
constexpr HRESULT E_ALREADYEXISTS = TF_HR(0xC0040211);
// The database engine raised an error.
constexpr HRESULT E_DATABASEERROR = TF_HR(0xC0040212);
// The server object has no tag file open.
constexpr HRESULT E_NOTAGFILEOPEN = TF_HR(0xC0040213);
// Writing a database file failed.
constexpr HRESULT E_CREATEDATABASEFAILED = TF_HR(0xC0040214);
// The named entry or row does not exist.
constexpr HRESULT E_ENTRYNOTFOUND = TF_HR(0xC0040215);
// Only one of the two bounds arrays was given.
constexpr HRESULT E_BOUNDSINCOMPLETE = TF_HR(0xC0040218);
// NOLINTEND(readability-identifier-naming)
