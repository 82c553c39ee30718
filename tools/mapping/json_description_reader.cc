/*
 * Reads a JSON mapping description as a stream of SAX events and hands each resource, symbol and
 * block to a DescriptionSink as soon as it is complete, so it never holds a whole document. A
 * stack of Level entries records which container each event lands in, the JSON pointer of that
 * place, array counts, the pending key and the keys already seen. Key tables give each object's
 * allowed keys and what their values must be. Scalars pass through Take and TakeField, which check
 * them and store them; the object and array handlers open and close descriptions and enforce
 * required keys, limits and order.
 */
#include "tools/mapping/json_description_reader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tfserver/constants.h"
#include "tools/mapping/column_words.h"
#include "tools/mapping/description_limits.h"
#include "tools/mapping/input_error.h"
#include "tools/mapping/item_name.h"

namespace mapping {
namespace {

using Json = nlohmann::json;

// What the document's containers are.
enum class Container {
  // kTop is the root object. Plural names are arrays and singular names are their element objects;
  // kDimension alone is an array, a [low, high] pair.
  kTop,
  kResources,
  kResource,
  kConnections,
  kConnection,
  kSymbols,
  kSymbol,
  kBlocks,
  kBlock,
  kMembers,
  kMember,
  kDimensions,
  kDimension,
};

// What a key's value must be.
enum class Field {
  // kName is a required non-empty text, kText an optional one, kWhole a 32-bit integer and kNumber
  // any finite number. kArray marks keys whose value must open a container.
  kFormat,
  kVersion,
  kName,
  kText,
  kBool,
  kDataType,
  kSource,
  kVisible,
  kAccess,
  kWhole,
  kNumber,
  kArray,
};

struct Key {
  std::string_view name;
  Field field;
};

// The keys of each object; a key's index is its bit in Level::seen.
constexpr Key kTopKeys[] = {{"format", Field::kFormat}, {"version", Field::kVersion}, {"resources", Field::kArray}};
// Each enum must list its keys in the same order as its table, because the enumerator is used both
// as the table index and as the seen bit; reordering one without the other mismatches keys.
enum TopKey { kTopFormat, kTopVersion, kTopResources };

constexpr Key kResourceKeys[] = {
    {"name", Field::kName},         {"vextPath", Field::kText},     {"dcomAddress", Field::kText},
    {"instanceName", Field::kText}, {"moniker", Field::kText},      {"version", Field::kText},
    {"default", Field::kBool},      {"connections", Field::kArray}, {"symbols", Field::kArray},
    {"blocks", Field::kArray},
};
enum ResourceKey {
  kResourceName,
  kResourceVextPath,
  kResourceDcomAddress,
  kResourceInstanceName,
  kResourceMoniker,
  kResourceVersion,
  kResourceDefault,
  kResourceConnections,
  kResourceSymbols,
  kResourceBlocks,
};

constexpr Key kConnectionKeys[] = {{"name", Field::kName}, {"default", Field::kBool}};
enum ConnectionKey { kConnectionName, kConnectionDefault };

constexpr Key kSymbolKeys[] = {
    {"name", Field::kName},       {"dataType", Field::kDataType}, {"address", Field::kText},
    {"blockType", Field::kText},  {"source", Field::kSource},     {"connection", Field::kText},
    {"visible", Field::kVisible}, {"access", Field::kAccess},     {"euHi", Field::kNumber},
    {"euLo", Field::kNumber},
};
enum SymbolKey {
  kSymbolName,
  kSymbolDataType,
  kSymbolAddress,
  kSymbolBlockType,
  kSymbolSource,
  kSymbolConnection,
  kSymbolVisible,
  kSymbolAccess,
  kSymbolEuHi,
  kSymbolEuLo,
};

constexpr Key kBlockKeys[] = {
    {"blockType", Field::kName}, {"tagName", Field::kName}, {"size", Field::kWhole}, {"members", Field::kArray}};
enum BlockKey { kBlockBlockType, kBlockTagName, kBlockSize, kBlockMembers };

constexpr Key kMemberKeys[] = {
    {"name", Field::kName},        {"dataType", Field::kDataType}, {"offset", Field::kWhole},
    {"size", Field::kWhole},       {"typeName", Field::kText},     {"connection", Field::kText},
    {"dimensions", Field::kArray}, {"members", Field::kArray},
};
enum MemberKey {
  kMemberName,
  kMemberDataType,
  kMemberOffset,
  kMemberSize,
  kMemberTypeName,
  kMemberConnection,
  kMemberDimensions,
  kMemberMembers,
};

// Array containers have no keys. The empty span also tells TextPlace that a text found there is a
// value, not a key.
std::span<const Key> KeysOf(Container container) {
  switch (container) {
    case Container::kTop:
      return kTopKeys;
    case Container::kResource:
      return kResourceKeys;
    case Container::kConnection:
      return kConnectionKeys;
    case Container::kSymbol:
      return kSymbolKeys;
    case Container::kBlock:
      return kBlockKeys;
    case Container::kMember:
      return kMemberKeys;
    default:
      return {};
  }
}

// Refusal texts by field kind. The byte-code fields list their accepted words from the column word
// lists.
std::string Expected(Field field) {
  switch (field) {
    case Field::kFormat:
      return "expected \"tfserver-mapping\"";
    case Field::kVersion:
      return "expected the number 1";
    case Field::kName:
      return "expected a non-empty text";
    case Field::kText:
      return "expected a text or null";
    case Field::kBool:
      return "expected true or false";
    case Field::kDataType:
      return "expected a data type name or a number from 0 to 255";
    case Field::kSource:
      return "expected " + WordList(SourceWords()) + " or a number from 0 to 255";
    case Field::kVisible:
      return "expected " + WordList(VisibleWords()) + " or a number from 0 to 255";
    case Field::kAccess:
      return "expected " + WordList(AccessWords()) + " or a number from 0 to 255";
    case Field::kWhole:
      return "expected a whole number from -2147483648 to 2147483647";
    case Field::kNumber:
      return "expected a number";
    case Field::kArray:
      return "expected an array";
  }
  return {};
}

constexpr std::string_view kExpectedBound = "expected a whole number from -32768 to 32767";
constexpr std::string_view kExpectedPair = "expected a [low, high] pair";

// A scalar value as the parser hands it over.
struct Scalar {
  enum class Type { kNull, kBool, kInteger, kFloat, kText };
  Type type = Type::kNull;
  bool boolean = false;
  // kInteger: the value, unless it does not fit (a large unsigned number).
  std::optional<std::int64_t> integer = std::nullopt;
  double number = 0.0;
  // Points into the parser's string and is valid only during the handler call that built this
  // Scalar; TakeField copies the text out.
  const std::string* text = nullptr;
};

// One entry per open object or array, so the stack is as deep as the document's nesting at the
// current event.
struct Level {
  Container container;
  std::size_t pointer_size;  // the length of the pointer to this container
  std::size_t count = 0;     // an array's elements so far
  // Set by key() and reset to -1 once the value is taken or its container closes, so -1 means a
  // key comes next.
  int key = -1;              // an object's current key
  // No table has more than ten keys, so the bits fit an unsigned.
  unsigned seen = 0;         // an object's keys so far, by bit
};

// Escapes a key for a JSON pointer: "a/b~" becomes "a~1b~0".
std::string PointerToken(std::string_view text) {
  std::string token;
  for (const char c : text) {
    if (c == '~') {
      token += "~0";
    } else if (c == '/') {
      token += "~1";
    } else {
      token += c;
    }
  }
  return token;
}

// nlohmann's SAX parser calls these handlers in document order. Each handler returns true to
// continue, and every refusal throws an InputError instead of returning false.
class JsonDescriptionReader : public Json::json_sax_t {
 public:
  JsonDescriptionReader(const std::string& file, DescriptionSink& sink) : file_(file), sink_(sink) {}

  bool null() override { return Take(Scalar{}); }
  bool boolean(bool value) override { return Take(Scalar{.type = Scalar::Type::kBool, .boolean = value}); }
  // Integers keep both forms: the exact value for whole-number and byte fields, and the double for
  // kNumber fields.
  bool number_integer(number_integer_t value) override {
    return Take(Scalar{.type = Scalar::Type::kInteger, .integer = value, .number = static_cast<double>(value)});
  }
  // An unsigned value above INT64_MAX keeps only its double. Whole-number and byte fields then
  // refuse it, while a kNumber field still takes it.
  bool number_unsigned(number_unsigned_t value) override {
    Scalar scalar{.type = Scalar::Type::kInteger, .number = static_cast<double>(value)};
    if (value <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      scalar.integer = static_cast<std::int64_t>(value);
    }
    return Take(scalar);
  }
  bool number_float(number_float_t value, const string_t& /*text*/) override {
    return Take(Scalar{.type = Scalar::Type::kFloat, .number = value});
  }
  bool string(string_t& value) override { return Take(Scalar{.type = Scalar::Type::kText, .text = &value}); }
  bool binary(binary_t& /*value*/) override { Fail(ValuePointer(), "expected no binary value"); }

  bool start_object(std::size_t /*elements*/) override;
  bool key(string_t& name) override;
  bool end_object() override;
  bool start_array(std::size_t /*elements*/) override;
  bool end_array() override;

  bool parse_error(std::size_t position, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& error) override;

 private:
  [[noreturn]] void Fail(const std::string& where, const std::string& reason) const {
    throw InputError({file_, where}, reason);
  }
  // The pointer of the container being read ("(root)" for the document).
  std::string ContainerPointer() const { return pointer_.empty() ? "(root)" : pointer_; }
  // The pointer of the value that comes next in the current container.
  std::string ValuePointer() const {
    // Inside an object the next value is named by the pending key, inside an array by the element
    // count. With pointer_ "/resources" and count 2, this gives "/resources/2".
    if (levels_.empty()) return "(root)";
    const Level& level = levels_.back();
    if (level.key >= 0) return pointer_ + "/" + PointerToken(KeysOf(level.container)[level.key].name);
    return pointer_ + "/" + std::to_string(level.count);
  }

  // Where the text being read stands: a value's pointer, or a key's object.
  std::string TextPlace() const {
    // An object with no pending key is reading a key, so a bad key text is reported against its
    // object.
    if (!levels_.empty() && KeysOf(levels_.back().container).size() != 0 && levels_.back().key < 0) {
      return "a key of " + ContainerPointer();
    }
    return ValuePointer();
  }

  bool Take(const Scalar& scalar);
  void TakeField(Field field, int key, const Scalar& scalar);
  // pointer_size is stored so that Leave can cut pointer_ back to the parent's pointer.
  void Enter(Container container, std::size_t pointer_size) {
    levels_.push_back(Level{.container = container, .pointer_size = pointer_size});
  }
  // Closing a container counts it as one element of a parent array and clears the parent's pending
  // key, so the parent is ready for its next element or key.
  void Leave() {
    levels_.pop_back();
    if (!levels_.empty()) {
      pointer_.resize(levels_.back().pointer_size);
      ++levels_.back().count;
      levels_.back().key = -1;
    } else {
      pointer_.clear();
    }
  }
  Level& Current() { return levels_.back(); }
  bool Seen(int key) const { return (levels_.back().seen & (1U << key)) != 0; }
  // Reports the missing key against the object that is closing.
  void Require(int key) const {
    if (!Seen(key))
      Fail(ContainerPointer(), "missing \"" + std::string(KeysOf(levels_.back().container)[key].name) + "\"");
  }

  void HandOutResource();
  void EndMember();

  const std::string& file_;
  DescriptionSink& sink_;
  std::vector<Level> levels_;
  std::string pointer_;

  // The resource being built. Its connections are emptied once it is handed out, so at most one
  // resource's connections are held.
  ResourceDescription resource_;
  // Where the resource object began. OnResource may be called later, from inside the object, and
  // still names that start.
  std::string resource_pointer_;
  // Set once the resource has gone to the sink; after that its scalar keys are refused.
  bool resource_out_ = false;
  SymbolDescription symbol_;
  BlockDescription block_;
  // The members being read, outermost first; each lies in the one before it
  // (the first in the block), and only the last one grows.
  std::vector<MemberDescription*> members_;
  // The bounds of the dimension being read.
  std::vector<int> bounds_;
};

// Computed before any state changes, because the new object is named by its parent's pending key
// or element count.
bool JsonDescriptionReader::start_object(std::size_t /*elements*/) {
  const std::string where = ValuePointer();
  // The first object is the root, with an empty pointer.
  if (levels_.empty()) {
    pointer_.clear();
    Enter(Container::kTop, 0);
    return true;
  }
  const Level parent = Current();
  Container container = Container::kTop;
  switch (parent.container) {
    case Container::kResources:
      container = Container::kResource;
      resource_ = ResourceDescription();
      resource_out_ = false;
      resource_pointer_ = where;
      break;
    case Container::kConnections:
      container = Container::kConnection;
      // The connection is built in place as the resource's last connection, and TakeField fills
      // back().
      resource_.connections.emplace_back();
      break;
    case Container::kSymbols:
      container = Container::kSymbol;
      symbol_ = SymbolDescription();
      break;
    case Container::kBlocks:
      container = Container::kBlock;
      block_ = BlockDescription();
      members_.clear();
      break;
    case Container::kMembers: {
      // members_ holds one entry per open member. With 64 open, a further member would exceed
      // kMaxMemberDepth.
      if (members_.size() == static_cast<std::size_t>(kMaxMemberDepth)) {
        Fail(where, "members nest deeper than 64 levels");
      }
      container = Container::kMember;
      // A new member goes into the innermost open member, or into the block at the top. Only that
      // vector grows, so the pointers in members_ to the enclosing members stay valid.
      std::vector<MemberDescription>& siblings = members_.empty() ? block_.members : members_.back()->members;
      members_.push_back(&siblings.emplace_back());
      break;
    }
    // A dimension must be a [low, high] array, and a bound must be a number, so an object is
    // refused in both places.
    case Container::kDimensions:
      Fail(where, std::string(kExpectedPair));
    case Container::kDimension:
      Fail(where, std::string(kExpectedBound));
    // Elsewhere the pending key takes a scalar, so the refusal states what that key expects; an
    // object under "name" gives "expected a non-empty text".
    default:
      Fail(where, Expected(KeysOf(parent.container)[parent.key].field));
  }
  pointer_ = where;
  Enter(container, where.size());
  return true;
}

// Finds the key by a linear search over at most ten names; no match leaves -1.
bool JsonDescriptionReader::key(string_t& name) {
  Level& level = Current();
  const std::span<const Key> keys = KeysOf(level.container);
  int index = -1;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].name == name) index = static_cast<int>(i);
  }
  const std::string where = pointer_ + "/" + PointerToken(name);
  if (index < 0) Fail(where, "unknown key \"" + PrintableText(name) + "\"");
  // The seen bits catch a key repeated in one object.
  if (Seen(index)) Fail(where, "duplicate key \"" + name + "\"");
  level.seen |= 1U << index;
  level.key = index;
  // The first "symbols" or "blocks" key hands the resource out, so the sink has it before its
  // symbols and blocks. Any other key after that would change a resource the sink already holds,
  // so it is refused.
  if (level.container == Container::kResource) {
    if (index == kResourceSymbols || index == kResourceBlocks) {
      HandOutResource();
    } else if (resource_out_) {
      Fail(where, "\"" + name + "\" must come before the resource's \"symbols\" and \"blocks\"");
    }
  } else if (level.container == Container::kMember && index == kMemberMembers && Seen(kMemberDataType) &&
             members_.back()->data_type != TYPE_STRUCT) {
    Fail(where, "members are allowed only in a STRUCT member");
  }
  return true;
}

// Runs at the first "symbols" or "blocks" key, or at the end of the resource object; only the
// first call acts, and it requires the name. Emptying and shrinking the connections frees them
// while the symbols and blocks stream past.
void JsonDescriptionReader::HandOutResource() {
  if (resource_out_) return;
  Require(kResourceName);
  resource_out_ = true;
  sink_.OnResource(resource_, {file_, resource_pointer_});
  resource_.connections.clear();
  resource_.connections.shrink_to_fit();
}

// Pops the member, so later members go to its parent. The STRUCT check runs again here, once all
// of the member's keys are in.
void JsonDescriptionReader::EndMember() {
  Require(kMemberName);
  Require(kMemberDataType);
  Require(kMemberOffset);
  Require(kMemberSize);
  if (Seen(kMemberMembers) && members_.back()->data_type != TYPE_STRUCT) {
    Fail(pointer_ + "/members", "members are allowed only in a STRUCT member");
  }
  members_.pop_back();
}

bool JsonDescriptionReader::end_object() {
  switch (Current().container) {
    case Container::kResource:
      HandOutResource();
      break;
    case Container::kConnection:
      Require(kConnectionName);
      break;
    case Container::kSymbol:
      Require(kSymbolName);
      Require(kSymbolDataType);
      // A symbol goes out as soon as its object closes, with its own pointer.
      sink_.OnSymbol(symbol_, {file_, pointer_});
      break;
    case Container::kBlock:
      Require(kBlockBlockType);
      Require(kBlockTagName);
      Require(kBlockSize);
      sink_.OnBlock(block_, {file_, pointer_});
      // Resetting frees the block's member tree before the next block is read.
      block_ = BlockDescription();
      break;
    case Container::kMember:
      EndMember();
      break;
    default:
      break;
  }
  Leave();
  return true;
}

bool JsonDescriptionReader::start_array(std::size_t /*elements*/) {
  const std::string where = ValuePointer();
  // The document must be an object, so a root array is refused.
  if (levels_.empty()) Fail(where, "expected an object");
  const Level& parent = Current();
  Container container = Container::kTop;
  switch (parent.container) {
    case Container::kTop:
      if (parent.key == kTopResources) container = Container::kResources;
      break;
    case Container::kResource:
      if (parent.key == kResourceConnections) container = Container::kConnections;
      if (parent.key == kResourceSymbols) container = Container::kSymbols;
      if (parent.key == kResourceBlocks) container = Container::kBlocks;
      break;
    case Container::kBlock:
      if (parent.key == kBlockMembers) container = Container::kMembers;
      break;
    case Container::kMember:
      if (parent.key == kMemberDimensions) container = Container::kDimensions;
      if (parent.key == kMemberMembers) container = Container::kMembers;
      break;
    case Container::kDimensions:
      // count is the number of dimension pairs closed so far. At 255, one more would not fit the
      // Bounds table's byte.
      if (parent.count == static_cast<std::size_t>(kMaxDimensions)) Fail(where, "more than 255 dimensions");
      container = Container::kDimension;
      bounds_.clear();
      break;
    case Container::kDimension:
      Fail(where, std::string(kExpectedBound));
    default:
      Fail(where, "expected an object");
  }
  // If container is still kTop, the pending key does not take an array; "size": [] gets the
  // whole-number expectation.
  if (container == Container::kTop) Fail(where, Expected(KeysOf(parent.container)[parent.key].field));
  pointer_ = where;
  Enter(container, where.size());
  return true;
}

bool JsonDescriptionReader::end_array() {
  if (Current().container == Container::kDimension) {
    // A pair needs exactly two bounds, so [] or [1] fails here, and [5, 2] then fails the order
    // check.
    if (bounds_.size() != 2) Fail(pointer_, std::string(kExpectedPair));
    if (bounds_[0] > bounds_[1]) {
      Fail(pointer_,
           "the low bound " + std::to_string(bounds_[0]) + " is above the high bound " + std::to_string(bounds_[1]));
    }
    // Appended to the innermost open member, whose dimensions array this is.
    members_.back()->dimensions.push_back({bounds_[0], bounds_[1]});
  }
  Leave();
  return true;
}

bool JsonDescriptionReader::Take(const Scalar& scalar) {
  if (levels_.empty()) Fail("(root)", "expected an object");
  Level& level = Current();
  switch (level.container) {
    case Container::kDimension:
      // A third bound is refused at once and named by its own index.
      if (bounds_.size() == 2) Fail(ValuePointer(), std::string(kExpectedPair));
      // Floats, unsigned values beyond int64, and numbers outside -32768 to 32767 are refused.
      if (scalar.type != Scalar::Type::kInteger || !scalar.integer || !IsBound(*scalar.integer)) {
        Fail(ValuePointer(), std::string(kExpectedBound));
      }
      bounds_.push_back(static_cast<int>(*scalar.integer));
      break;
    case Container::kDimensions:
      // A scalar found directly in the dimensions array, where a pair belongs.
      Fail(ValuePointer(), std::string(kExpectedPair));
    case Container::kResources:
    case Container::kConnections:
    case Container::kSymbols:
    case Container::kBlocks:
    case Container::kMembers:
      Fail(ValuePointer(), "expected an object");
    default:
      // In an object, the pending key decides the field kind. Clearing the key marks the value as
      // taken, so the next text is read as a key.
      TakeField(KeysOf(level.container)[level.key].field, level.key, scalar);
      level.key = -1;
      return true;
  }
  // Only dimension bounds reach this line. They are counted so the next bound's pointer has the
  // right index.
  ++level.count;
  return true;
}

// Works in two steps. The first switch checks the scalar against the field kind and converts it
// into one of the locals. The second stores that local into the description its container is
// building, chosen by key.
void JsonDescriptionReader::TakeField(Field field, int key, const Scalar& scalar) {
  const Container container = Current().container;
  const auto fail = [&](const std::string& reason) { Fail(ValuePointer(), reason); };
  const auto expect = [&](Scalar::Type type) {
    if (scalar.type != type) fail(Expected(field));
  };
  // The value of a text field, or of an optional one.
  std::string text;
  OptionalText optional_text;
  bool boolean = false;
  int code = 0;
  int whole = 0;
  double number = 0.0;
  switch (field) {
    case Field::kFormat:
      // format and version are checked but never stored.
      if (scalar.type != Scalar::Type::kText || *scalar.text != "tfserver-mapping") fail(Expected(field));
      return;
    case Field::kVersion:
      // scalar.integer is compared as an optional, so an oversized unsigned with no integer value
      // also fails.
      if (scalar.type != Scalar::Type::kInteger || scalar.integer != 1) fail(Expected(field));
      return;
    case Field::kName:
      expect(Scalar::Type::kText);
      if (scalar.text->empty()) fail(Expected(field));
      text = *scalar.text;
      break;
    case Field::kText:
      if (scalar.type != Scalar::Type::kNull) {
        expect(Scalar::Type::kText);
        optional_text = *scalar.text;
      }
      break;
    case Field::kBool:
      expect(Scalar::Type::kBool);
      boolean = scalar.boolean;
      break;
    case Field::kDataType:
    case Field::kSource:
    case Field::kVisible:
    case Field::kAccess:
      // A byte code comes either as a number from 0 to 255 or as a word the column word lookups
      // map to a code. "dataType": 300 fails the range check; an unknown word fails with its own
      // message.
      if (scalar.type == Scalar::Type::kInteger) {
        if (!scalar.integer || !IsByteCode(*scalar.integer)) fail(Expected(field));
        code = static_cast<int>(*scalar.integer);
      } else {
        expect(Scalar::Type::kText);
        const std::string& word = *scalar.text;
        std::optional<int> found;
        std::string unknown;
        if (field == Field::kDataType) {
          found = DataTypeCode(word);
          unknown = "unknown data type '" + PrintableText(word) + "'";
        } else if (field == Field::kSource) {
          found = SourceCode(word);
          unknown = "unknown source '" + PrintableText(word) + "' (" + WordList(SourceWords()) + " or 0 to 255)";
        } else if (field == Field::kVisible) {
          found = VisibleCode(word);
          unknown = "unknown visible '" + PrintableText(word) + "' (" + WordList(VisibleWords()) + " or 0 to 255)";
        } else {
          found = AccessCode(word);
          unknown = "unknown access '" + PrintableText(word) + "' (" + WordList(AccessWords()) + " or 0 to 255)";
        }
        if (!found) fail(unknown);
        code = *found;
      }
      break;
    case Field::kWhole:
      // Offsets and sizes must fit an int, so 2147483648 is refused.
      if (scalar.type != Scalar::Type::kInteger || !scalar.integer ||
          *scalar.integer < std::numeric_limits<std::int32_t>::min() ||
          *scalar.integer > std::numeric_limits<std::int32_t>::max()) {
        fail(Expected(field));
      }
      whole = static_cast<int>(*scalar.integer);
      break;
    case Field::kNumber:
      if (scalar.type != Scalar::Type::kInteger && scalar.type != Scalar::Type::kFloat) fail(Expected(field));
      // Also refuses the infinity that parse_error passes in for numbers too large for a double.
      if (!std::isfinite(scalar.number)) fail("expected a finite number");
      number = scalar.number;
      break;
    case Field::kArray:
      // A scalar where a container belongs, for example "symbols": null.
      fail(Expected(field));
  }
  switch (container) {
    case Container::kResource:
      switch (key) {
        case kResourceName:
          resource_.name = std::move(text);
          break;
        case kResourceVextPath:
          resource_.vext_path = std::move(optional_text);
          break;
        case kResourceDcomAddress:
          resource_.dcom_address = std::move(optional_text);
          break;
        case kResourceInstanceName:
          resource_.instance_name = std::move(optional_text);
          break;
        case kResourceMoniker:
          resource_.moniker = std::move(optional_text);
          break;
        case kResourceVersion:
          resource_.version = std::move(optional_text);
          break;
        // Only "default" lands here, because a scalar under any array key was already refused by
        // kArray.
        default:
          resource_.is_default = boolean;
      }
      break;
    case Container::kConnection:
      if (key == kConnectionName) {
        resource_.connections.back().name = std::move(text);
      } else {
        resource_.connections.back().is_default = boolean;
      }
      break;
    case Container::kSymbol:
      switch (key) {
        case kSymbolName:
          symbol_.name = std::move(text);
          break;
        case kSymbolDataType:
          symbol_.data_type = code;
          break;
        case kSymbolAddress:
          symbol_.address = std::move(optional_text);
          break;
        case kSymbolBlockType:
          symbol_.block_type = std::move(optional_text);
          break;
        case kSymbolSource:
          symbol_.source = code;
          break;
        case kSymbolConnection:
          symbol_.connection = std::move(optional_text);
          break;
        case kSymbolVisible:
          symbol_.visible = code;
          break;
        case kSymbolAccess:
          symbol_.access = code;
          break;
        case kSymbolEuHi:
          symbol_.eu_hi = number;
          break;
        default:
          symbol_.eu_lo = number;
      }
      break;
    case Container::kBlock:
      if (key == kBlockBlockType) {
        block_.block_type = std::move(text);
      } else if (key == kBlockTagName) {
        block_.tag_name = std::move(text);
      } else {
        block_.size = whole;
      }
      break;
    case Container::kMember: {
      MemberDescription& member = *members_.back();
      switch (key) {
        case kMemberName:
          member.name = std::move(text);
          break;
        case kMemberDataType:
          member.data_type = code;
          // Handles dataType arriving after members, a key that was accepted before the type was
          // known.
          if (Seen(kMemberMembers) && code != TYPE_STRUCT) {
            Fail(pointer_ + "/members", "members are allowed only in a STRUCT member");
          }
          break;
        case kMemberOffset:
          member.offset = whole;
          break;
        case kMemberSize:
          member.size = whole;
          break;
        case kMemberTypeName:
          member.type_name = std::move(optional_text);
          break;
        default:
          member.connection = std::move(optional_text);
      }
      break;
    }
    default:
      break;
  }
}

bool JsonDescriptionReader::parse_error(std::size_t position, const std::string& /*last_token*/,
                                        const nlohmann::detail::exception& error) {
  // A number too large for a double is well-formed JSON: it is refused where
  // it stands, as an infinite one would be.
  if (dynamic_cast<const nlohmann::detail::out_of_range*>(&error) != nullptr) {
    Take(Scalar{.type = Scalar::Type::kFloat, .number = std::numeric_limits<double>::infinity()});
  }
  // nlohmann's message: "[json.exception.parse_error.101] parse error at line
  // 3, column 5: syntax error while parsing value - ...".
  const std::string_view message = error.what();
  // If the message has no line number, the place falls back to the byte position.
  std::string where = "byte " + std::to_string(position);
  std::string_view reason = message;
  const std::size_t line = message.find("line ");
  const std::size_t colon = line == std::string_view::npos ? line : message.find(": ", line);
  if (colon != std::string_view::npos) {
    where = std::string(message.substr(line, colon - line));
    reason = message.substr(colon + 2);
  }
  // Bad UTF-8 is reported against the key's object or the value's pointer where it was found.
  if (reason.find("ill-formed UTF-8") != std::string_view::npos) Fail(where, "not UTF-8 (in " + TextPlace() + ")");
  // PrintableText keeps any control or non-UTF-8 bytes in the reason readable.
  Fail(where, PrintableText(reason));
}

}  // namespace

// Every refusal and every sink failure throws out of sax_parse, so OnEnd runs only after the whole
// document has been read.
void ReadJsonDescription(std::istream& input, const std::string& file, DescriptionSink& sink) {
  JsonDescriptionReader reader(file, sink);
  Json::sax_parse(input, &reader);
  sink.OnEnd();
}

}  // namespace mapping
