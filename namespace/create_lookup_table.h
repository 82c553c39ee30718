// Generating the Lookup Table of a tag file from its resources' tables.
#pragma once

#include "tfplatform/com/status.h"

class CTagFileServer2;

// Throws the Lookup Table of the server object's open tag file away and makes
// it anew. Returns S_OK in every case: a failure inside is not reported.
//
// Interim: the new table is made empty. Filling it from the Resource, Tag
// List, Structure and Bounds tables comes with the runtime name space.
HRESULT CreateLookUpTable(CTagFileServer2& server) noexcept;
