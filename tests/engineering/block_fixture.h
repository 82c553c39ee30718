// A resource PLC1 with its blocks collection, and ways to write and read its
// Block, Structure and Bounds tables.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/engineering/engineering_fixture.h"
#include "tfserver/block_interface.h"
#include "tfserver/blocks.h"

namespace tfs::engineering_test {

// A dimensions argument: a two-dimensional array of 32-bit integers, one
// row (low, high) per pair, the first dimension from `first_lower`, the
// second from `pair_lower`.
tf::Variant DimensionsVariant(const std::vector<std::pair<LONG, LONG>>& pairs, LONG first_lower = 0,
                              LONG pair_lower = 0);

// 16 December 2026, noon.
inline constexpr DATE kBlockDate = 46372.5;

class BlockTest : public EngineeringTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Blocks.Add with `expected` as its answer; the block handed out.
  tf::ComPtr<ITFBlock2> AddBlock(const std::string& type, const std::string& tag = "Tank", LONG size = 0,
                                 HRESULT expected = S_OK, DATE date = kBlockDate);
  tf::ComPtr<ITFInterface2> InterfaceOf(ITFBlock2* block);
  HRESULT ItemOf(const VARIANT& key, tf::ComPtr<ITFBlock2>& block);
  long BlockCount();
  // The server object's account of its last failed call.
  std::string LastFailure();

  // The tables as another tool reads them, ordered by their keys.
  std::string BlockRows() const;
  // ID, Level, Symbol Name, Data Type, Block Type, Size, Offset, Array Dims,
  // Address, Connection, Access, Visible, EUHi, EULo, Updated.
  std::string StructureRows() const;
  // ID and Level only.
  std::string StructureLevels() const;
  std::string BoundsRows() const;
  // Plain member rows (Level 2) with IDs `first` to `last`, written by
  // another tool.
  void RawMembers(LONG first, LONG last) const;

  tf::ComPtr<ITFResource2> resource_;
  tf::ComPtr<ITFBlocks2> blocks_;
};

}  // namespace tfs::engineering_test
