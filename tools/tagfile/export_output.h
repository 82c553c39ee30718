// Where an export's text goes: a file that appears whole or not at all, or
// standard output, which gets the text only once it is complete. The text is
// written to PATH.tmp beside the file (or to an unnamed temporary file for
// standard output) and moved into place by Finish; an output left without
// Finish leaves nothing behind.
#pragma once

#include <fstream>
#include <optional>
#include <ostream>
#include <string>

namespace tagfile {

class ExportOutput {
 public:
  // `path`: the file to write; none for `out`. Throws a ToolError when the
  // temporary file cannot be made.
  ExportOutput(const std::optional<std::string>& path, std::ostream& out);
  ~ExportOutput();
  ExportOutput(const ExportOutput&) = delete;
  ExportOutput& operator=(const ExportOutput&) = delete;

  std::ostream& Stream() { return file_; }
  // Puts the complete text in place: PATH.tmp flushed to the disk and
  // renamed to PATH, or the text copied to `out`. Throws a ToolError naming
  // what could not be written.
  void Finish();

 private:
  std::optional<std::string> path_;
  std::ostream& out_;
  std::string temporary_;  // PATH.tmp; empty for standard output
  std::fstream file_;
  bool finished_ = false;
};

}  // namespace tagfile
