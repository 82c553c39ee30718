// A resource's symbols and blocks as the server object hands them out: its
// symbol table (ITFSymbolTable3), its blocks collection (ITFBlocks2), the
// block objects (ITFBlock2) and their containers (ITFInterface2). Every
// failure is thrown as a ToolError naming what was asked and the status,
// with the server's account of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tfplatform/com/com_ptr.h"
#include "tfserver/tfserver.h"

namespace tagfile {

// One row of a Tag List as GetSymbol answers it.
struct SymbolProperties {
  std::string name;
  std::string address;
  LONG data_type = 0;
  std::string block_type;
  DATE time_stamp = 0;
  LONG source = 0;
  std::string connection;
  LONG visible = 0;
  LONG access = 0;
  double eu_high = 0;
  double eu_low = 0;
};

// A block as its object answers it.
struct BlockProperties {
  std::string block_type;
  std::string tag_name;
  LONG size = 0;
  DATE time_stamp = 0;
};

tf::ComPtr<ITFSymbolTable3> SymbolTableOf(ITFResource2* resource, const std::string& resource_name,
                                          ITFEngineer2* server);

// The symbol's columns through GetSymbol with every attribute identifier;
// none when the resource has no such symbol, a ToolError for another failure.
std::optional<SymbolProperties> FindSymbol(ITFSymbolTable3* symbols, const std::string& name,
                                           const std::string& resource_name, ITFEngineer2* server);
// The same, throwing "no symbol NAME in the resource R" when there is none.
SymbolProperties ReadSymbol(ITFSymbolTable3* symbols, const std::string& name, const std::string& resource_name,
                            ITFEngineer2* server);

tf::ComPtr<ITFBlocks2> BlocksOf(ITFResource2* resource, const std::string& resource_name, ITFEngineer2* server);
// Every block, in the collection's order (its enumerator).
std::vector<tf::ComPtr<ITFBlock2>> AllBlocks(ITFBlocks2* blocks, const std::string& resource_name,
                                             ITFEngineer2* server);
// The block of that block type (the collection's lookup by name); throws
// "no block B in the resource R" with the status when there is none.
tf::ComPtr<ITFBlock2> FindBlock(ITFBlocks2* blocks, const std::string& block_type, const std::string& resource_name,
                                ITFEngineer2* server);
BlockProperties ReadBlock(ITFBlock2* block, ITFEngineer2* server);

}  // namespace tagfile
