/*
 * Reaches a resource's symbol table and blocks collection and reads symbols and blocks into plain
 * structures. A symbol is read in one GetSymbol call that asks for all ten attribute identifiers,
 * and the answer array is matched to fields by position. So kAllAttributes and the sequence of
 * assignments in FindSymbol must stay in the same order. Each answered variant is coerced to its
 * column's type; an empty answer becomes zero or an empty string. Blocks come either from the
 * collection's enumerator or from its lookup by block type.
 */
#include "tools/tagfile/symbol_objects.h"

#include <array>
#include <new>

#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tools/tagfile/enumerated_objects.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// Every column GetSymbol gives, in the order the answer is read.
constexpr std::array<LONG, 10> kAllAttributes = {
    ATTRIBUTE_ADDRESS,    ATTRIBUTE_DATATYPE, ATTRIBUTE_BLOCKTYPE, ATTRIBUTE_TIMESTAMP, ATTRIBUTE_SOURCE,
    ATTRIBUTE_CONNECTION, ATTRIBUTE_VISIBLE,  ATTRIBUTE_ACCESS,    ATTRIBUTE_EUHI,      ATTRIBUTE_EULO,
};

// A zero-based VT_I4 vector holding the identifiers in kAllAttributes order. A failed creation
// throws std::bad_alloc, and each element is stored at its own index.
tf::Variant IdentifierArray() {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_I4, 0, static_cast<ULONG>(kAllAttributes.size()));
  if (!array) throw std::bad_alloc();
  for (std::size_t i = 0; i < kAllAttributes.size(); ++i) {
    LONG index = static_cast<LONG>(i);
    LONG id = kAllAttributes[i];
    ThrowIfFailed(SafeArrayPutElement(array.Get(), &index, &id), "cannot build the array of attribute identifiers");
  }
  return tf::Variant(std::move(array));
}

// One answered value changed to the type its column has; an empty value (a
// column the server left out) reads as the type's zero.
tf::Variant Converted(const tf::Variant& value, VARTYPE type, LONG id) {
  // Converts a copy, so the caller's value is left unchanged.
  tf::Variant changed = value;
  // Returns an empty Variant. Its type never matches the one asked for, so each helper below falls
  // back to its zero: an empty string, 0 or 0.0.
  if (changed.Type() == VT_EMPTY || changed.Type() == VT_NULL) return tf::Variant();
  if (FAILED(changed.ChangeType(type))) {
    // The message names the attribute identifier and the type the server actually sent, taken from
    // the unconverted value.
    throw ToolError("the server answered attribute " + std::to_string(id) + " with a " + VarTypeName(value.Type()));
  }
  return changed;
}

std::string TextOf(const tf::Variant& value, LONG id) {
  tf::Variant text = Converted(value, VT_BSTR, id);
  // A numeric answer is coerced to text, so a VT_I4 value of 42 for a text column reads as "42".
  return text.Type() == VT_BSTR ? tf::BstrToUtf8(text->bstrVal) : std::string();
}

LONG LongOf(const tf::Variant& value, LONG id) {
  tf::Variant number = Converted(value, VT_I4, id);
  return number.Type() == VT_I4 ? number->lVal : 0;
}

double DoubleOf(const tf::Variant& value, LONG id) {
  tf::Variant number = Converted(value, VT_R8, id);
  return number.Type() == VT_R8 ? number->dblVal : 0.0;
}

DATE DateOf(const tf::Variant& value, LONG id) {
  tf::Variant date = Converted(value, VT_DATE, id);
  return date.Type() == VT_DATE ? date->date : 0.0;
}

}  // namespace

// A success that still leaves the pointer null is thrown as E_POINTER, so callers never receive a
// null table.
tf::ComPtr<ITFSymbolTable3> SymbolTableOf(ITFResource2* resource, const std::string& resource_name,
                                          ITFEngineer2* server) {
  tf::ComPtr<ITFSymbolTable3> symbols;
  ThrowIfFailed(resource->get_SymbolTable3(symbols.Put()),
                "cannot reach the symbol table of the resource " + resource_name, server);
  if (!symbols) ThrowStatus(E_POINTER, "cannot reach the symbol table of the resource " + resource_name, server);
  return symbols;
}

std::optional<SymbolProperties> FindSymbol(ITFSymbolTable3* symbols, const std::string& name,
                                           const std::string& resource_name, ITFEngineer2* server) {
  // The identifier array is rebuilt on every call, so RunSymbols builds one per listed symbol.
  const tf::Variant ids = IdentifierArray();
  tf::Variant answer;
  const HRESULT status = symbols->GetSymbol(BstrFromUtf8(name).Get(), *ids, answer.Put());
  // Only E_ENTRYNOTFOUND means the symbol is absent; any other failure status is thrown.
  if (status == E_ENTRYNOTFOUND) return std::nullopt;
  ThrowIfFailed(status, "no symbol " + name + " in the resource " + resource_name, server);
  // The answer must hold exactly one value per identifier asked, or the read fails. That check
  // makes the index walk below stay within bounds.
  const std::vector<tf::Variant> values = ArrayElements(*answer);
  if (values.size() != kAllAttributes.size()) {
    ThrowFailure("the server answered " + std::to_string(values.size()) + " attributes of the symbol " + name +
                     " for " + std::to_string(kAllAttributes.size()) + " asked",
                 server);
  }
  SymbolProperties read;
  read.name = name;
  // i steps through kAllAttributes alongside the assignments, so moving one line changes which
  // field receives which column.
  std::size_t i = 0;
  read.address = TextOf(values[i], kAllAttributes[i]);
  ++i;
  read.data_type = LongOf(values[i], kAllAttributes[i]);
  ++i;
  read.block_type = TextOf(values[i], kAllAttributes[i]);
  ++i;
  read.time_stamp = DateOf(values[i], kAllAttributes[i]);
  ++i;
  read.source = LongOf(values[i], kAllAttributes[i]);
  ++i;
  read.connection = TextOf(values[i], kAllAttributes[i]);
  ++i;
  read.visible = LongOf(values[i], kAllAttributes[i]);
  ++i;
  read.access = LongOf(values[i], kAllAttributes[i]);
  ++i;
  read.eu_high = DoubleOf(values[i], kAllAttributes[i]);
  ++i;
  read.eu_low = DoubleOf(values[i], kAllAttributes[i]);
  return read;
}

SymbolProperties ReadSymbol(ITFSymbolTable3* symbols, const std::string& name, const std::string& resource_name,
                            ITFEngineer2* server) {
  std::optional<SymbolProperties> found = FindSymbol(symbols, name, resource_name, server);
  // Turns an absent symbol into a thrown E_ENTRYNOTFOUND, so callers always get a full record or
  // an exception.
  if (!found) ThrowStatus(E_ENTRYNOTFOUND, "no symbol " + name + " in the resource " + resource_name, server);
  return *found;
}

tf::ComPtr<ITFBlocks2> BlocksOf(ITFResource2* resource, const std::string& resource_name, ITFEngineer2* server) {
  tf::ComPtr<ITFBlocks2> blocks;
  ThrowIfFailed(resource->get_Blocks(blocks.Put()), "cannot reach the blocks of the resource " + resource_name, server);
  // Same rule as SymbolTableOf: a null collection returned with success is thrown as E_POINTER.
  if (!blocks) ThrowStatus(E_POINTER, "cannot reach the blocks of the resource " + resource_name, server);
  return blocks;
}

std::vector<tf::ComPtr<ITFBlock2>> AllBlocks(ITFBlocks2* blocks, const std::string& resource_name,
                                             ITFEngineer2* server) {
  const std::string what = "the blocks of the resource " + resource_name;
  tf::ComPtr<IUnknown> handed_out;
  // _NewEnum hands out a plain IUnknown, and Enumerated walks it as ITFBlock2 objects. what is
  // reused in both failure messages.
  ThrowIfFailed(blocks->_NewEnum(handed_out.Put()), "cannot list " + what, server);
  return Enumerated<ITFBlock2>(handed_out.Get(), what, server);
}

tf::ComPtr<ITFBlock2> FindBlock(ITFBlocks2* blocks, const std::string& block_type, const std::string& resource_name,
                                ITFEngineer2* server) {
  tf::Variant key = tf::Variant::FromUtf8(block_type);
  // A key that did not come out as a BSTR means the text could not be allocated.
  if (key.Type() != VT_BSTR) throw std::bad_alloc();
  tf::ComPtr<ITFBlock2> block;
  const HRESULT status = blocks->get_Item(*key, block.Put());
  // Both a failure and a success with a null block are reported as "no block", the latter with
  // E_POINTER.
  if (FAILED(status) || !block) {
    ThrowStatus(FAILED(status) ? status : E_POINTER, "no block " + block_type + " in the resource " + resource_name,
                server);
  }
  return block;
}

BlockProperties ReadBlock(ITFBlock2* block, ITFEngineer2* server) {
  BlockProperties read;
  tf::Bstr text;
  // The block type is read first so each later message can name the block. The same Bstr receives
  // both string answers.
  ThrowIfFailed(block->get_BlockType(text.Put()), "cannot read a block's block type", server);
  read.block_type = text.ToUtf8();
  const std::string of = " of the block " + read.block_type;
  ThrowIfFailed(block->get_TagName(text.Put()), "cannot read the tag name" + of, server);
  read.tag_name = text.ToUtf8();
  // Size and time stamp are written straight into the record's fields.
  ThrowIfFailed(block->get_Size(&read.size), "cannot read the size" + of, server);
  ThrowIfFailed(block->get_TimeStamp(&read.time_stamp), "cannot read the time stamp" + of, server);
  return read;
}

}  // namespace tagfile
