// A small JSON writer: objects, arrays, texts, numbers, booleans and null,
// indented by two blanks, with the commas placed by the writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tagfile {

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the next member of the current object.
  JsonWriter& Key(std::string_view name);
  JsonWriter& String(std::string_view text);
  JsonWriter& Number(std::int64_t value);
  // Non-finite values are written as null (JSON has no spelling for them).
  JsonWriter& Number(double value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  // The text written so far, with a final line end once the outermost value
  // is complete.
  std::string Text() const;

 private:
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);
  void NewLine();

  struct Level {
    bool is_object;
    bool empty = true;
  };
  std::string out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// `text` with JSON's escapes, without the quotes; DEL and the C1 controls are
// escaped too, so no control character reaches a terminal. Bytes that are not
// valid UTF-8 become U+FFFD, so the output always parses.
std::string JsonEscape(std::string_view text);

}  // namespace tagfile
