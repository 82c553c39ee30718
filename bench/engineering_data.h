// What the write figures of the engineering object model share: a tag file
// holding one empty symbolic resource, made by the server object once and
// copied for every side and repetition, so that each starts from the same
// file; the resource as the server hands it out; and the plain INSERT of a
// table's every column for the floors.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "bench/harness.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/dao/schema.h"
#include "tfserver/tfserver.h"

namespace bench {

// The resource of the template tag file.
inline constexpr std::string_view kEmptyResource = "PLC1";

// A fresh copy of the template (made through Create and ITFResources2::Add
// when missing) under `name` in the data folder; an older copy and its log
// are removed first.
std::filesystem::path FreshEmptyTagFile(const RunSettings& settings, std::string_view name);

// The resource of that name on an open server object.
tf::ComPtr<ITFResource2> ResourceNamed(ITFEngineer2* server, std::string_view name);

// "INSERT INTO "<table>" (every column) VALUES (?, ...)" for the table as
// created under `layout`, the columns in layout order.
std::string InsertEveryColumnSql(const tf::dao::TableDefInfo& layout);

// How many calls a write figure makes: the large table's rows, at most
// 100,000 (size L and M make 100,000; S 10,000).
long WriteCalls(const RunSettings& settings);

}  // namespace bench
