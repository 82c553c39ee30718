// How a new symbol's address and block type are written down.
#include "engineering/symbol_address.h"

#include <gtest/gtest.h>

#include <string>

namespace tfs {
namespace {

struct Case {
  std::string given;
  std::string stored;
};

TEST(SymbolAddressTest, AddressesLoseTheirBlanksAndTakeTheAreaLettersOfTheNameSpace) {
  const Case cases[] = {
      {"QB 2", "AB2"},
      {"PIW 256", "PEW256"},
      {"iw4", "iw4"},  // case-sensitive: only capitals are rewritten
      {"IW 4", "EW4"},
      {"PQW256", "PAW256"},
      {"PEW0", "PEW0"},
      {"P I W 0", "PEW0"},  // the blanks go before the letters are looked at
      {" \t QD 8\r\n", "AD8"},
      {"I", "E"},
      {"Q", "A"},
      {"PI", "PE"},
      {"PQ", "PA"},
      {"IQ1", "EQ1"},  // one rewrite at the start, the rest stays
      {"QI1", "AI1"},
      {"pQW2", "pQW2"},
      {"DB 10.DBW 4", "DB10.DBW4"},
      {"M\tW 4", "M\tW4"},  // only blanks are removed inside
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizedAddress(c.given), c.stored) << '"' << c.given << '"';
}

TEST(SymbolAddressTest, BlockTypesOnlyLoseTheirBlanks) {
  const Case cases[] = {
      {" FB 10 ", "FB10"},
      {"QB 2", "QB2"},
      {"\tUDT  7\n", "UDT7"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutBlanks(c.given), c.stored) << '"' << c.given << '"';
}

}  // namespace
}  // namespace tfs
