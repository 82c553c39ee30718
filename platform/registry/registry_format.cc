// The registry file, a text file of lines ending in "\n" (a "\r" before it is
// dropped; spaces and tabs around a line are ignored):
//
//   TFSERVER REGISTRY 1                          first line: the header
//   ; a comment                                  comments and blank lines anywhere
//   [HKEY_CLASSES_ROOT\CLSID\{...}]              a key: its path, root first
//   @="TessaroNet TagFileSession Class"          its default value (REG_SZ)
//   "ThreadingModel"="Single"                    a named REG_SZ value
//   "Home"=expand:"%HOME%\\bin"                  REG_EXPAND_SZ
//   "Count"=dword:0000001f                       REG_DWORD (1 to 8 hex digits)
//   "Blob"=hex:00,ff,10                          REG_BINARY (bytes in hex, may be none)
//   "List"=hex(7):61,00,00,00                    any other type by its number, raw bytes
//   END                                          last line: the end of the registry
//
// Value lines belong to the key section above them; a key's path is split at
// "\", every key on it exists (named by the first section that mentions it),
// and a key with neither values nor subkeys is kept by its section alone. In
// quoted texts "\\", "\"", "\n", "\r", "\t" and "\xHH" are escapes; other bytes
// stand for themselves (UTF-8), except control characters other than tab. A
// value given twice keeps the last line. Names compare without regard to case.
// A key path holds at most 512 names (the root's counted), each of at most 255
// characters. Anything else, a missing header or a missing end line makes the
// whole file not parse: a file cut short can never pass for a smaller registry.
//
// The writer emits the header, then in order of their folded paths the keys
// that hold values or have no subkeys (a root only when it has values), each
// with its values in order of their folded names, the default value first,
// then "END". A REG_DWORD value not of 4 bytes is written as hex(4).
#include "platform/registry/registry_format.h"

#include <cstdio>
#include <utility>

#include "tfplatform/com/text.h"
#include "tfplatform/text/quoted_text.h"

namespace tf::registry {
namespace {

constexpr std::string_view kHeader = "TFSERVER REGISTRY 1";
constexpr std::string_view kEnd = "END";
constexpr const char* kNeitherKeyNorValue =
    "a line that is neither a key [path] nor a value (@ or a quoted name, '=', data)";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view line) {
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  return line;
}

void SkipBlanks(std::string_view& rest) {
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
}

bool Consume(std::string_view& rest, std::string_view word) {
  if (!rest.starts_with(word)) return false;
  rest.remove_prefix(word.size());
  return true;
}

// The readers of the parts of a line below answer what is wrong with the part,
// or an empty text when it follows the format.

// Reads a quoted text at the start of `rest` and removes it from `rest`.
std::string ParseQuoted(std::string_view& rest, std::string& out) {
  switch (text::ReadQuotedText(rest, out)) {
    case text::QuotedTextError::kNone:
      return {};
    case text::QuotedTextError::kNoOpeningQuote:
      return "a quoted text was expected";
    case text::QuotedTextError::kControlCharacter:
      return "a control character in a quoted text (write it as \\xHH)";
    case text::QuotedTextError::kBadHexEscape:
      return "an escape \\x without two hex digits";
    case text::QuotedTextError::kUnknownEscape:
    case text::QuotedTextError::kZeroByte:
      return "an unknown escape in a quoted text (known: \\\\, \\\", \\n, \\r, \\t, \\xHH)";
    case text::QuotedTextError::kNoClosingQuote:
      break;
  }
  return "a quoted text without its closing quote";
}

// Comma-separated bytes of one or two hex digits, the whole of `rest`.
std::string ParseHexBytes(std::string_view rest, std::string& out) {
  constexpr const char* kBadBytes = "hex data must be bytes of one or two hex digits separated by commas";
  out.clear();
  SkipBlanks(rest);
  if (rest.empty()) return {};
  while (true) {
    int value = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && digits < 3 && text::HexDigitValue(rest[digits]) >= 0)
      value = value * 16 + text::HexDigitValue(rest[digits++]);
    if (digits == 0 || digits > 2) return kBadBytes;
    out += static_cast<char>(value);
    rest.remove_prefix(digits);
    SkipBlanks(rest);
    if (rest.empty()) return {};
    if (!Consume(rest, ",")) return kBadBytes;
    SkipBlanks(rest);
  }
}

// The data of a REG_SZ or REG_EXPAND_SZ value: one quoted text, nothing after it.
std::string ParseText(std::string_view rest, Value& value) {
  std::string problem = ParseQuoted(rest, value.data);
  if (problem.empty() && !rest.empty()) problem = "text after the closing quote of the data";
  return problem;
}

std::string ParseData(std::string_view rest, Value& value) {
  if (rest.starts_with("\"")) {
    value.type = REG_SZ;
    return ParseText(rest, value);
  }
  if (Consume(rest, "expand:")) {
    value.type = REG_EXPAND_SZ;
    return ParseText(rest, value);
  }
  if (Consume(rest, "dword:")) {
    constexpr const char* kBadNumber = "dword: takes 1 to 8 hex digits";
    if (rest.empty() || rest.size() > 8) return kBadNumber;
    DWORD number = 0;
    for (const char c : rest) {
      const int digit = text::HexDigitValue(c);
      if (digit < 0) return kBadNumber;
      number = number * 16 + static_cast<DWORD>(digit);
    }
    value.type = REG_DWORD;
    value.data.clear();
    for (int i = 0; i < 4; ++i) value.data += static_cast<char>((number >> (8 * i)) & 0xFF);
    return {};
  }
  if (Consume(rest, "hex:")) {
    value.type = REG_BINARY;
    return ParseHexBytes(rest, value.data);
  }
  if (Consume(rest, "hex(")) {
    constexpr const char* kBadType = "hex( takes a type number of 1 to 8 hex digits, then \"):\"";
    const std::size_t close = rest.find(')');
    if (close == std::string_view::npos || close == 0 || close > 8) return kBadType;
    DWORD type = 0;
    for (const char c : rest.substr(0, close)) {
      const int digit = text::HexDigitValue(c);
      if (digit < 0) return kBadType;
      type = type * 16 + static_cast<DWORD>(digit);
    }
    rest.remove_prefix(close + 1);
    if (!Consume(rest, ":")) return kBadType;
    value.type = type;
    return ParseHexBytes(rest, value.data);
  }
  return "data of no known form (a quoted text, expand:, dword:, hex: or hex(N):)";
}

std::string ParseValueLine(std::string_view line, KeyRecord& key) {
  Value value;
  if (!Consume(line, "@")) {
    if (!line.starts_with('"')) return kNeitherKeyNorValue;
    if (std::string problem = ParseQuoted(line, value.name); !problem.empty()) return problem;
  }
  SkipBlanks(line);
  if (!Consume(line, "=")) return "no '=' after the value's name";
  SkipBlanks(line);
  if (std::string problem = ParseData(line, value); !problem.empty()) return problem;
  EndTextAtZero(value);
  std::string folded = FoldName(value.name);
  auto [it, inserted] = key.values.try_emplace(std::move(folded));
  if (inserted) {
    it->second = std::move(value);
  } else {
    it->second.type = value.type;
    it->second.data = std::move(value.data);
  }
  return {};
}

// The names of a key path "[...]" without its brackets.
std::string SplitKeyPath(std::string_view path, std::vector<std::string>& components) {
  components.clear();
  while (true) {
    if (components.size() == kMaxKeyDepth)
      return "a key path of more than " + std::to_string(kMaxKeyDepth) + " names (the root's counted)";
    const std::size_t slash = path.find('\\');
    const std::string_view name = path.substr(0, slash);
    if (name.empty()) return "an empty key name in the key path";
    if (!IsValidKeyName(name)) return "a control character in a key name";
    if (Utf8Length(name) > kMaxKeyNameLength)
      return "a key name of more than " + std::to_string(kMaxKeyNameLength) + " characters";
    components.emplace_back(name);
    if (slash == std::string_view::npos) return {};
    path.remove_prefix(slash + 1);
  }
}

void AppendHexBytes(std::string& out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, i == 0 ? "%02x" : ",%02x", static_cast<unsigned char>(bytes[i]));
    out += hex;
  }
}

void AppendValue(std::string& out, const Value& value) {
  if (value.name.empty()) {
    out += '@';
  } else {
    text::AppendQuotedText(out, value.name);
  }
  out += '=';
  if (value.type == REG_SZ) {
    text::AppendQuotedText(out, value.data);
  } else if (value.type == REG_EXPAND_SZ) {
    out += "expand:";
    text::AppendQuotedText(out, value.data);
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    DWORD number = 0;
    for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(value.data[i]);
    char hex[16];
    std::snprintf(hex, sizeof hex, "dword:%08x", number);
    out += hex;
  } else if (value.type == REG_BINARY) {
    out += "hex:";
    AppendHexBytes(out, value.data);
  } else {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
    out += prefix;
    AppendHexBytes(out, value.data);
  }
  out += '\n';
}

}  // namespace

bool ParseRegistry(std::string_view text, Tree& tree, ParseFailure* failure) {
  const auto fail = [failure](std::size_t line, std::string problem) {
    if (failure != nullptr) *failure = ParseFailure{line, std::move(problem)};
    return false;
  };
  bool seen_header = false;
  bool seen_end = false;
  KeyRecord* key = nullptr;
  std::vector<std::string> components;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = Trim(text.substr(0, newline));
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    ++number;
    if (line.empty() || line.front() == ';') continue;
    if (seen_end) return fail(number, "text after the end line " + std::string(kEnd));
    if (!seen_header) {
      if (line != kHeader) return fail(number, "the header " + std::string(kHeader) + " was expected first");
      seen_header = true;
    } else if (line == kEnd) {
      seen_end = true;
    } else if (line.front() == '[') {
      if (line.back() != ']') return fail(number, "a key line without its closing ']'");
      if (std::string problem = SplitKeyPath(line.substr(1, line.size() - 2), components); !problem.empty())
        return fail(number, std::move(problem));
      bool created;
      key = &tree.Create(components, created);
    } else if (key == nullptr && (line.front() == '@' || line.front() == '"')) {
      return fail(number, "a value line before the first key");
    } else if (key == nullptr) {
      return fail(number, kNeitherKeyNorValue);
    } else if (std::string problem = ParseValueLine(line, *key); !problem.empty()) {
      return fail(number, std::move(problem));
    }
  }
  if (!seen_end)
    return fail(0, seen_header ? "no end line " + std::string(kEnd) + " (the file may have been cut short)"
                               : "no header " + std::string(kHeader));
  return true;
}

std::string FormatRegistry(const Tree& tree) {
  std::string out(kHeader);
  out += '\n';
  tree.ForEachKey([&out](std::string_view path, const KeyRecord& key) {
    // A key with subkeys and no values is named by its subkeys' sections, so
    // a deep key's path is written once, not once for every key on it.
    const bool root = path.find('\\') == std::string_view::npos;
    if (key.values.empty() && (root || !key.subkeys.empty())) return;
    out += "\n[";
    out += path;
    out += "]\n";
    for (const auto& [folded_name, value] : key.values) AppendValue(out, value);
  });
  out += '\n';
  out += kEnd;
  out += '\n';
  return out;
}

}  // namespace tf::registry
