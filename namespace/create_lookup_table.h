// Generating the Lookup Table of a tag file from its resources' tables.
#pragma once

#include "tfplatform/com/status.h"

class CTagFileServer2;

// Throws the Lookup Table of the server object's open tag file away and makes
// it anew from the Resource, Tag List, Structure and Bounds tables: one entry
// per plain symbol and per elementary block member, with its runtime name
// and server (see namespace/runtime_name_grammar.h). Returns S_OK in every
// case: a failure inside ends the generation, the rows written so far stay,
// and it is not reported. Does nothing without an open tag file.
HRESULT CreateLookUpTable(CTagFileServer2& server) noexcept;
