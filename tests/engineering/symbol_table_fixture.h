// A tag file with one resource, PLC1, and both faces of its symbol table;
// ways to write symbols through either face and to read the Tag List as
// another tool would.
#pragma once

#include <string>
#include <vector>

#include "tests/engineering/engineering_fixture.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/symbol_table.h"

namespace tfs::engineering_test {

// 15 March 2023, 12:00:00.
inline constexpr DATE kNoon = 45000.5;
inline constexpr double kSecond = 1.0 / 86400.0;

// A one-dimensional array of 32-bit integers in a variant.
tf::Variant LongArrayVariant(const std::vector<LONG>& values, LONG lower_bound = 0);
// A one-dimensional array of variants in a variant.
tf::Variant VariantArrayVariant(const std::vector<tf::Variant>& values, LONG lower_bound = 0);
tf::Variant DateVariant(DATE value);

// The typed arguments of AddSymbol, with ordinary values.
struct TypedSymbol {
  std::string address = "MW 0";
  LONG data_type = 4;
  std::string block_type;
  DATE time_stamp = kNoon;
  LONG source = 1;
  std::string connection = "PN1";
  LONG visible = 2;
  LONG access = 3;
};

class SymbolTableTest : public EngineeringTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  HRESULT AddTyped(const std::string& name, const TypedSymbol& symbol = {}, ITFSymbolTable2* symbols = nullptr);
  HRESULT AddAttributes(const std::string& name, const std::vector<LONG>& ids, const std::vector<tf::Variant>& values);
  HRESULT UpdateAttributes(const std::string& name, const std::vector<LONG>& ids,
                           const std::vector<tf::Variant>& values);

  // The symbol's row as another tool reads it: Address|Data Type|Block
  // Type|Time Stamp|Source|Connection|Access|Visible|EUHi|EULo|Updated;
  // null columns as NULL; "" when there is no such row.
  std::string Row(const std::string& name) const;
  // The Symbol Names of PLC1's Tag List in name order, ";"-terminated.
  std::string Names() const;
  // What the typed GetSymbol gives:
  // Address|Data Type|Block Type|Time Stamp|Source|Connection|Visible|Access,
  // or "<failed 0x...>".
  std::string Typed(const std::string& name);

  tf::ComPtr<ITFResource2> plc1_;
  tf::ComPtr<ITFSymbolTable2> symbols_;
  tf::ComPtr<ITFSymbolTable3> symbols3_;
};

}  // namespace tfs::engineering_test
