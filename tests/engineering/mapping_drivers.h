// A mapping run as an engineering tool writes it, through the interfaces
// alone: once early-bound (the vtables) and once late-bound (Invoke only,
// optional arguments left out, dates by reference, out-arguments by
// reference), so that one scenario checks both ways in.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tfplatform/com/types.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/engineer.h"

namespace tfs::engineering_test {

struct SymbolPlan {
  std::string name;
  std::string address;
  LONG data_type = 0;
  std::string block_type;
  std::string connection;
};

// A member of a block; one with members of its own is a structured member.
struct MemberPlan {
  std::string name;
  LONG offset = 0;
  LONG size = 0;
  LONG data_type = 0;
  std::vector<std::pair<LONG, LONG>> dimensions;  // (low, high) per dimension
  std::vector<MemberPlan> members;
};

struct BlockPlan {
  std::string block_type;
  std::string tag_name;
  LONG size = 0;
  std::vector<MemberPlan> members;
};

// What GetSymbol answers.
struct SymbolRead {
  std::string address;
  LONG data_type = 0;
  std::string block_type;
  DATE time_stamp = 0;
  LONG source = 0;
  std::string connection;
  LONG visible = 0;
  LONG access = 0;
};

class MappingDriver {
 public:
  virtual ~MappingDriver() = default;

  // The update cycle on the server object.
  virtual HRESULT ClearUpdateFlags() = 0;
  virtual HRESULT SweepUnflagged(const std::string& resource) = 0;
  virtual HRESULT CreateLookUpTable() = 0;

  // The resource's symbol table. A mapped symbol is visible and readable.
  virtual HRESULT AddSymbol(const std::string& resource, const SymbolPlan& symbol, DATE stamp) = 0;
  // UpdateSymbol that changes the time stamp alone.
  virtual HRESULT Restamp(const std::string& resource, const std::string& name, DATE stamp) = 0;
  virtual HRESULT GetSymbol(const std::string& resource, const std::string& name, SymbolRead& read) = 0;
  // The symbol table's DeleteRelicts.
  virtual HRESULT DeleteMappedBefore(const std::string& resource, DATE stamp) = 0;

  // Blocks.Add, then the members depth-first through the block's interface.
  virtual HRESULT AddBlock(const std::string& resource, const BlockPlan& block, DATE stamp) = 0;
  virtual HRESULT DeleteBlock(const std::string& resource, const std::string& block_type) = 0;
};

// A dimensions argument: one row of (low, high) per dimension; empty for none.
tf::Variant DimensionsVariant(const std::vector<std::pair<LONG, LONG>>& dimensions);

std::unique_ptr<MappingDriver> EarlyBoundDriver(ITFEngineer2* engineer);
std::unique_ptr<MappingDriver> LateBoundDriver(ITFEngineer2* engineer);

}  // namespace tfs::engineering_test
