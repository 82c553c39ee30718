// A table for people: a header line and rows, columns as wide as their widest
// cell (counted in characters), separated by two blanks. Cells are shown as
// PlainText shows them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tagfile {

class TextTable {
 public:
  explicit TextTable(std::vector<std::string> header);
  // Missing cells are empty; extra cells are dropped.
  void AddRow(std::vector<std::string> cells);
  bool Empty() const { return rows_.empty(); }
  void Print(std::ostream& out) const;

 private:
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace tagfile
