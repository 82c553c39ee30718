#include "tools/tagfile/mapping_symbols.h"

#include <cctype>
#include <new>
#include <utility>
#include <vector>

#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tools/mapping/input_error.h"
#include "tools/tagfile/symbol_objects.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// Identifier and value pairs of one ITFSymbolTable3 call.
class AttributeList {
 public:
  void Long(LONG id, LONG value) { Add(id, tf::Variant(value)); }
  void Double(LONG id, double value) { Add(id, tf::Variant(value)); }
  void Date(LONG id, DATE value) {
    tf::Variant date;
    VARIANT* slot = date.Put();
    slot->vt = VT_DATE;
    slot->date = value;
    Add(id, std::move(date));
  }
  // The tag file keeps an empty text as null: both are written as "".
  void Text(LONG id, const mapping::OptionalText& value) {
    tf::Variant text = tf::Variant::FromUtf8(value.value_or(std::string()));
    if (text.Type() != VT_BSTR) throw std::bad_alloc();
    Add(id, std::move(text));
  }

  tf::Variant Identifiers() const {
    tf::SafeArray array = tf::SafeArray::CreateVector(VT_I4, 0, static_cast<ULONG>(ids_.size()));
    if (!array) throw std::bad_alloc();
    tf::SafeArrayData<LONG> data(array.Get());
    for (std::size_t i = 0; i < ids_.size(); ++i) data[i] = ids_[i];
    return tf::Variant(std::move(array));
  }
  tf::Variant Values() const {
    tf::SafeArray array = tf::SafeArray::CreateVector(VT_VARIANT, 0, static_cast<ULONG>(values_.size()));
    if (!array) throw std::bad_alloc();
    tf::SafeArrayData<VARIANT> data(array.Get());
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (FAILED(values_[i].CopyTo(&data[i]))) throw std::bad_alloc();
    }
    return tf::Variant(std::move(array));
  }

 private:
  void Add(LONG id, tf::Variant value) {
    ids_.push_back(id);
    values_.push_back(std::move(value));
  }

  std::vector<LONG> ids_;
  std::vector<tf::Variant> values_;
};

bool SameText(const mapping::OptionalText& given, const std::string& stored) {
  return given.value_or(std::string()) == stored;
}

// Whether AddSymbol may store `text` otherwise than given: it drops white
// space and rewrites a leading I, Q, PQ or PI of an address. Such a text is
// written again exactly by an update after the add.
bool MayBeRewritten(const mapping::OptionalText& text, bool address) {
  if (!text) return false;
  for (unsigned char c : *text) {
    if (std::isspace(c) != 0) return true;
  }
  return address &&
         (text->starts_with('I') || text->starts_with('Q') || text->starts_with("PQ") || text->starts_with("PI"));
}

}  // namespace

SymbolMapper::SymbolMapper(tf::ComPtr<ITFSymbolTable3> table, std::string resource, bool had_symbols, DATE run_stamp,
                           ITFEngineer2* server)
    : table_(std::move(table)),
      resource_(std::move(resource)),
      had_symbols_(had_symbols),
      run_stamp_(run_stamp),
      server_(server) {}

void SymbolMapper::Write(const mapping::SymbolDescription& symbol, const mapping::InputPlace& place,
                         ItemCounts& counts) {
  std::optional<SymbolProperties> found;
  if (had_symbols_) found = FindSymbol(table_.Get(), symbol.name, resource_, server_);
  if (!found) {
    Add(symbol, place);
    ++counts.added;
    return;
  }
  const SymbolProperties& stored = *found;
  // The run stamps every symbol it writes with its own instant, to the
  // fraction of a second: a symbol that carries it was written by this run.
  if (stored.time_stamp == run_stamp_)
    throw mapping::InputError(place, "the symbol " + symbol.name + " is given twice");
  if (stored.source == SOURCE_MAPPED) ++mapped_rewritten_;
  const bool same = SameText(symbol.address, stored.address) && symbol.data_type == stored.data_type &&
                    SameText(symbol.block_type, stored.block_type) && symbol.source == stored.source &&
                    SameText(symbol.connection, stored.connection) && symbol.visible == stored.visible &&
                    symbol.access == stored.access && symbol.eu_hi == stored.eu_high && symbol.eu_lo == stored.eu_low;
  Change(symbol, stored, place);
  ++(same ? counts.kept : counts.updated);
}

void SymbolMapper::Add(const mapping::SymbolDescription& symbol, const mapping::InputPlace& place) {
  AttributeList add;
  add.Long(ATTRIBUTE_DATATYPE, symbol.data_type);
  add.Date(ATTRIBUTE_TIMESTAMP, run_stamp_);
  add.Long(ATTRIBUTE_ACCESS, symbol.access);
  add.Double(ATTRIBUTE_EUHI, symbol.eu_hi);
  add.Double(ATTRIBUTE_EULO, symbol.eu_lo);
  add.Text(ATTRIBUTE_ADDRESS, symbol.address);
  add.Text(ATTRIBUTE_CONNECTION, symbol.connection);
  add.Long(ATTRIBUTE_VISIBLE, symbol.visible);
  add.Text(ATTRIBUTE_BLOCKTYPE, symbol.block_type);
  add.Long(ATTRIBUTE_SOURCE, symbol.source);
  const tf::Bstr name = BstrFromUtf8(symbol.name);
  const HRESULT status = table_->AddSymbol(name.Get(), *add.Identifiers(), *add.Values());
  if (FAILED(status)) {
    if (status == E_DATABASEERROR && FindSymbol(table_.Get(), symbol.name, resource_, server_)) {
      throw mapping::InputError(place, "the symbol " + symbol.name + " is given twice");
    }
    ThrowStatus(status, "cannot add the symbol " + symbol.name + " to the resource " + resource_, server_);
  }
  const bool address = MayBeRewritten(symbol.address, true);
  const bool block_type = MayBeRewritten(symbol.block_type, false);
  if (!address && !block_type) return;
  AttributeList exact;
  if (address) exact.Text(ATTRIBUTE_ADDRESS, symbol.address);
  if (block_type) exact.Text(ATTRIBUTE_BLOCKTYPE, symbol.block_type);
  ThrowIfFailed(table_->UpdateSymbol(name.Get(), *exact.Identifiers(), *exact.Values()),
                "cannot write the address of the symbol " + symbol.name + " of the resource " + resource_, server_);
}

void SymbolMapper::Change(const mapping::SymbolDescription& symbol, const SymbolProperties& stored,
                          const mapping::InputPlace& place) {
  const tf::Bstr name = BstrFromUtf8(symbol.name);
  // An update takes 0 of a byte column for "no change": a column that must
  // become 0 is written by adding the symbol anew.
  const auto to_zero = [](int wanted, LONG current) { return wanted == 0 && current != 0; };
  if (to_zero(symbol.data_type, stored.data_type) || to_zero(symbol.source, stored.source) ||
      to_zero(symbol.visible, stored.visible) || to_zero(symbol.access, stored.access)) {
    ThrowIfFailed(table_->DeleteSymbol(name.Get()),
                  "cannot replace the symbol " + symbol.name + " of the resource " + resource_, server_);
    Add(symbol, place);
    return;
  }
  AttributeList update;
  update.Date(ATTRIBUTE_TIMESTAMP, run_stamp_);
  if (symbol.data_type != stored.data_type) update.Long(ATTRIBUTE_DATATYPE, symbol.data_type);
  if (symbol.access != stored.access) update.Long(ATTRIBUTE_ACCESS, symbol.access);
  if (symbol.visible != stored.visible) update.Long(ATTRIBUTE_VISIBLE, symbol.visible);
  if (symbol.source != stored.source) update.Long(ATTRIBUTE_SOURCE, symbol.source);
  if (symbol.eu_hi != stored.eu_high) update.Double(ATTRIBUTE_EUHI, symbol.eu_hi);
  if (symbol.eu_lo != stored.eu_low) update.Double(ATTRIBUTE_EULO, symbol.eu_lo);
  if (!SameText(symbol.address, stored.address)) update.Text(ATTRIBUTE_ADDRESS, symbol.address);
  if (!SameText(symbol.connection, stored.connection)) update.Text(ATTRIBUTE_CONNECTION, symbol.connection);
  if (!SameText(symbol.block_type, stored.block_type)) update.Text(ATTRIBUTE_BLOCKTYPE, symbol.block_type);
  ThrowIfFailed(table_->UpdateSymbol(name.Get(), *update.Identifiers(), *update.Values()),
                "cannot change the symbol " + symbol.name + " of the resource " + resource_, server_);
}

void SymbolMapper::Sweep() {
  ThrowIfFailed(table_->DeleteRelicts(run_stamp_),
                "cannot delete the mapped symbols the run left out of the resource " + resource_, server_);
}

}  // namespace tagfile
