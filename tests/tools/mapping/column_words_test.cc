// The byte columns' words and codes map both ways; data type names in any
// case, the other words only as written.
#include "tools/mapping/column_words.h"

#include <gtest/gtest.h>

namespace mapping {
namespace {

// Each word with a code must give that code and come back from it unchanged; a word without one
// must be refused.
TEST(ColumnWordsTest, LookupsGoBothWays) {
  struct Case {
    const char* word;
    std::optional<int> (*code_of)(std::string_view);
    std::string_view (*word_of)(int);
    std::optional<int> code;  // what the word gives
  };
  const Case cases[] = {
      {"WORD", &DataTypeCode, &DataTypeName, 4},
      {"DB", &DataTypeCode, &DataTypeName, 25},
      {"STRUCT", &DataTypeCode, &DataTypeName, 32},
      {"SYMBOL", &DataTypeCode, &DataTypeName, 128},
      {"K3TIME", &DataTypeCode, &DataTypeName, 12},
      {"rw", &AccessCode, &AccessWord, 3},
      {"r", &AccessCode, &AccessWord, 2},
      {"w", &AccessCode, &AccessWord, 1},
      {"yes", &VisibleCode, &VisibleWord, 2},
      {"no", &VisibleCode, &VisibleWord, 1},
      {"mapped", &SourceCode, &SourceWord, 1},
      {"inserted", &SourceCode, &SourceWord, 3},
      {"RW", &AccessCode, &AccessWord, std::nullopt},
      {"Yes", &VisibleCode, &VisibleWord, std::nullopt},
      {"WORDY", &DataTypeCode, &DataTypeName, std::nullopt},
      {"", &SourceCode, &SourceWord, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(c.code_of(c.word), c.code);
    if (c.code) {
      // The round trip needs word_of to return the exact spelling in the table, so data type names
      // come back in upper case.
      EXPECT_EQ(c.word_of(*c.code), c.word);
    }
  }
  // Data type names are matched in any case, so "dWoRd" gives DWORD's 6, while "RW" and "Yes"
  // above are refused.
  EXPECT_EQ(DataTypeCode("dWoRd"), 6);
  EXPECT_EQ(DataTypeName(0), "");
  // A code with no name, 0 or 200, gives empty text rather than an error.
  EXPECT_EQ(DataTypeName(200), "");
  EXPECT_EQ(AccessWord(0), "");
  // The access words are joined with ", " in the order r, w, rw, which is not the order of their
  // codes 2, 1, 3.
  EXPECT_EQ(WordList(AccessWords()), "r, w, rw");
}

}  // namespace
}  // namespace mapping
