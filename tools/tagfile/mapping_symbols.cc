/*
 * Writes the symbols of one resource. Write looks a symbol up only when the resource held symbols
 * before; it adds an absent symbol and passes a present one to Change, counting it as kept or
 * updated. Every symbol written gets the run's time stamp, which lets Write spot a name given
 * twice and lets Sweep delete the mapped symbols the run did not write. Add writes all attributes
 * and may follow with an exact update, while Change either deletes and re-adds the symbol or
 * updates only the columns that differ.
 */
#include "tools/tagfile/mapping_symbols.h"

#include <cctype>
#include <utility>

#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_variant.h"
#include "tools/mapping/input_error.h"
#include "tools/tagfile/attribute_arrays.h"
#include "tools/tagfile/symbol_objects.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// The tag file keeps an empty text as null: both are written as "".
tf::Variant TextValue(const mapping::OptionalText& text) { return tf::Variant::FromUtf8(text.value_or(std::string())); }

bool SameText(const mapping::OptionalText& given, const std::string& stored) {
  return given.value_or(std::string()) == stored;
}

// Whether AddSymbol may store `text` otherwise than given: it drops white
// space and rewrites a leading I, Q, PQ or PI of an address. Such a text is
// written again exactly by an update after the add.
bool MayBeRewritten(const mapping::OptionalText& text, bool address) {
  // A null text is never rewritten.
  if (!text) return false;
  for (unsigned char c : *text) {
    // Any white space anywhere counts, for example "MW 10".
    if (std::isspace(c) != 0) return true;
  }
  // Leading letters only matter for an address: "IW4" as an address is true, while "Q" as a block
  // type is false.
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
  // For a resource that held no symbols, found stays empty and the symbol is added.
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
  // Counted for kept symbols too, since they are stamped again; FinishResource subtracts this
  // count to get the removed ones.
  if (stored.source == SOURCE_MAPPED) ++mapped_rewritten_;
  // Computed before Change, because Change runs even when everything matches, in order to renew
  // the time stamp.
  const bool same = SameText(symbol.address, stored.address) && symbol.data_type == stored.data_type &&
                    SameText(symbol.block_type, stored.block_type) && symbol.source == stored.source &&
                    SameText(symbol.connection, stored.connection) && symbol.visible == stored.visible &&
                    symbol.access == stored.access && symbol.eu_hi == stored.eu_high && symbol.eu_lo == stored.eu_low;
  Change(symbol, stored, place);
  ++(same ? counts.kept : counts.updated);
}

void SymbolMapper::Add(const mapping::SymbolDescription& symbol, const mapping::InputPlace& place) {
  AttributeArrays add;
  // Adding writes every attribute, with a null text stored as "".
  add.Add(ATTRIBUTE_DATATYPE, tf::Variant(static_cast<LONG>(symbol.data_type)));
  add.Add(ATTRIBUTE_TIMESTAMP, DateVariant(run_stamp_));
  add.Add(ATTRIBUTE_ACCESS, tf::Variant(static_cast<LONG>(symbol.access)));
  add.Add(ATTRIBUTE_EUHI, tf::Variant(symbol.eu_hi));
  add.Add(ATTRIBUTE_EULO, tf::Variant(symbol.eu_lo));
  add.Add(ATTRIBUTE_ADDRESS, TextValue(symbol.address));
  add.Add(ATTRIBUTE_CONNECTION, TextValue(symbol.connection));
  add.Add(ATTRIBUTE_VISIBLE, tf::Variant(static_cast<LONG>(symbol.visible)));
  add.Add(ATTRIBUTE_BLOCKTYPE, TextValue(symbol.block_type));
  add.Add(ATTRIBUTE_SOURCE, tf::Variant(static_cast<LONG>(symbol.source)));
  const tf::Bstr name = BstrFromUtf8(symbol.name);
  const auto [add_ids, add_values] = add.Arrays();
  const HRESULT status = table_->AddSymbol(name.Get(), *add_ids, *add_values);
  if (FAILED(status)) {
    // A database error where the symbol is now found is reported as an input error naming it
    // twice; any other failure is thrown with its status.
    if (status == E_DATABASEERROR && FindSymbol(table_.Get(), symbol.name, resource_, server_)) {
      throw mapping::InputError(place, "the symbol " + symbol.name + " is given twice");
    }
    ThrowStatus(status, "cannot add the symbol " + symbol.name + " to the resource " + resource_, server_);
  }
  const bool address = MayBeRewritten(symbol.address, true);
  const bool block_type = MayBeRewritten(symbol.block_type, false);
  // The extra update is only made when AddSymbol may have altered a text.
  if (!address && !block_type) return;
  AttributeArrays exact;
  if (address) exact.Add(ATTRIBUTE_ADDRESS, TextValue(symbol.address));
  if (block_type) exact.Add(ATTRIBUTE_BLOCKTYPE, TextValue(symbol.block_type));
  const auto [exact_ids, exact_values] = exact.Arrays();
  // Writes the given text back exactly, replacing what AddSymbol stored.
  ThrowIfFailed(table_->UpdateSymbol(name.Get(), *exact_ids, *exact_values),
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
    // The new add stamps the symbol with the run's time and writes all columns.
    Add(symbol, place);
    return;
  }
  AttributeArrays update;
  // Always included, so even an unchanged symbol is stamped by this run.
  update.Add(ATTRIBUTE_TIMESTAMP, DateVariant(run_stamp_));
  if (symbol.data_type != stored.data_type)
    update.Add(ATTRIBUTE_DATATYPE, tf::Variant(static_cast<LONG>(symbol.data_type)));
  if (symbol.access != stored.access) update.Add(ATTRIBUTE_ACCESS, tf::Variant(static_cast<LONG>(symbol.access)));
  if (symbol.visible != stored.visible) update.Add(ATTRIBUTE_VISIBLE, tf::Variant(static_cast<LONG>(symbol.visible)));
  if (symbol.source != stored.source) update.Add(ATTRIBUTE_SOURCE, tf::Variant(static_cast<LONG>(symbol.source)));
  if (symbol.eu_hi != stored.eu_high) update.Add(ATTRIBUTE_EUHI, tf::Variant(symbol.eu_hi));
  if (symbol.eu_lo != stored.eu_low) update.Add(ATTRIBUTE_EULO, tf::Variant(symbol.eu_lo));
  // Texts are compared with null taken as "", matching how they are stored.
  if (!SameText(symbol.address, stored.address)) update.Add(ATTRIBUTE_ADDRESS, TextValue(symbol.address));
  if (!SameText(symbol.connection, stored.connection)) update.Add(ATTRIBUTE_CONNECTION, TextValue(symbol.connection));
  if (!SameText(symbol.block_type, stored.block_type)) update.Add(ATTRIBUTE_BLOCKTYPE, TextValue(symbol.block_type));
  const auto [update_ids, update_values] = update.Arrays();
  ThrowIfFailed(table_->UpdateSymbol(name.Get(), *update_ids, *update_values),
                "cannot change the symbol " + symbol.name + " of the resource " + resource_, server_);
}

void SymbolMapper::Sweep() {
  // Meant to run after all of the resource's symbols have been written, since it keys on the run's
  // stamp.
  ThrowIfFailed(table_->DeleteRelicts(run_stamp_),
                "cannot delete the mapped symbols the run left out of the resource " + resource_, server_);
}

}  // namespace tagfile
