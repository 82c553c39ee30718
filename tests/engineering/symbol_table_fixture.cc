/*
 * Implements the SymbolTableTest helpers over the EngineeringTest base. SetUp adds the resource
 * PLC1 and fetches both faces of its symbol table; TearDown releases them before the base tears
 * down. The typed helpers call ITFSymbolTable2 with the fields of a TypedSymbol, and the attribute
 * helpers pack ids and values into SAFEARRAY variants for ITFSymbolTable3. Row and Names read the
 * Tag List through raw SQL rather than the server. Typed renders what GetSymbol returns as one
 * bar-separated string.
 */
#include "tests/engineering/symbol_table_fixture.h"

#include <cstdio>

#include "tfplatform/com/unique_safearray.h"

namespace tfs::engineering_test {

namespace {

// A text literal of SQLite's own dialect.
std::string SqliteLiteral(const std::string& text) {
  // Doubles each apostrophe inside single quotes, so O'Neil becomes 'O''Neil'. Row uses it so
  // names holding quotes still match.
  std::string literal = "'";
  for (const char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
  return literal + "'";
}

}  // namespace

tf::Variant LongArrayVariant(const std::vector<LONG>& values, LONG lower_bound) {
  // The array has values.size() elements starting at lower_bound. With lower bound 1 and values
  // {4, 5}, the elements are stored at indexes 1 and 2.
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_I4, lower_bound, static_cast<ULONG>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    LONG index = lower_bound + static_cast<LONG>(i);
    LONG value = values[i];
    SafeArrayPutElement(array.Get(), &index, &value);
  }
  return tf::Variant(std::move(array));
}

tf::Variant VariantArrayVariant(const std::vector<tf::Variant>& values, LONG lower_bound) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_VARIANT, lower_bound, static_cast<ULONG>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    LONG index = lower_bound + static_cast<LONG>(i);
    // SafeArrayPutElement copies the VARIANT into the array. The const_cast is only there because
    // its parameter is not const.
    SafeArrayPutElement(array.Get(), &index, const_cast<VARIANT*>(values[i].Get()));
  }
  return tf::Variant(std::move(array));
}

tf::Variant DateVariant(DATE value) {
  tf::Variant v;
  // The type tag is set to VT_DATE before the value is written, so the variant holds a date rather
  // than a plain double.
  V_VT(v.Put()) = VT_DATE;
  V_DATE(v.Get()) = value;
  return v;
}

// The base SetUp runs first because Added needs its server. A failed ASSERT here stops the test
// before its body runs.
void SymbolTableTest::SetUp() {
  EngineeringTest::SetUp();
  plc1_ = Added("PLC1");
  ASSERT_TRUE(plc1_);
  ASSERT_EQ(plc1_->get_SymbolTable(symbols_.Put()), S_OK);
  ASSERT_EQ(plc1_->get_SymbolTable3(symbols3_.Put()), S_OK);
}

// Releases the interface pointers in the reverse order of SetUp, and only then lets the base tear
// down.
void SymbolTableTest::TearDown() {
  symbols3_.Reset();
  symbols_.Reset();
  plc1_.Reset();
  EngineeringTest::TearDown();
}

// A null symbols argument means PLC1's table. The Text temporaries live until the end of the full
// expression, so their BSTRs stay valid for the whole AddSymbol call.
HRESULT SymbolTableTest::AddTyped(const std::string& name, const TypedSymbol& symbol, ITFSymbolTable2* symbols) {
  return (symbols != nullptr ? symbols : symbols_.Get())
      ->AddSymbol(Text(name).Get(), Text(symbol.address).Get(), symbol.data_type, Text(symbol.block_type).Get(),
                  symbol.time_stamp, symbol.source, Text(symbol.connection).Get(), symbol.visible, symbol.access);
}

HRESULT SymbolTableTest::AddAttributes(const std::string& name, const std::vector<LONG>& ids,
                                       const std::vector<tf::Variant>& values) {
  // Ids and values are paired by position in two arrays that both use lower bound 0.
  return symbols3_->AddSymbol(Text(name).Get(), *LongArrayVariant(ids), *VariantArrayVariant(values));
}

HRESULT SymbolTableTest::UpdateAttributes(const std::string& name, const std::vector<LONG>& ids,
                                          const std::vector<tf::Variant>& values) {
  return symbols3_->UpdateSymbol(Text(name).Get(), *LongArrayVariant(ids), *VariantArrayVariant(values));
}

// COLLATE BINARY makes the name match exact and case-sensitive. This lets a test tell "Motor" from
// "motor", which the server itself treats as one name.
std::string SymbolTableTest::Row(const std::string& name) const {
  return Raw(
      "SELECT Address, [Data Type], [Block Type], [Time Stamp], Source, Connection, Access, Visible, EUHi, EULo, "
      "Updated FROM [Tag List PLC1] WHERE [Symbol Name] = " +
      SqliteLiteral(name) + " COLLATE BINARY");
}

// Every name is followed by ";", and an empty table gives "".
std::string SymbolTableTest::Names() const {
  return Raw("SELECT [Symbol Name] FROM [Tag List PLC1] ORDER BY 1 COLLATE BINARY");
}

// The numeric outputs start at -1, so any output GetSymbol leaves untouched shows up as -1. The
// stamp is printed with %.17g so it round-trips exactly. A failure shows its HRESULT in hex;
// E_ENTRYNOTFOUND, for example, appears as <failed 0xC0040215>. Visible comes before Access here,
// the reverse of Row.
std::string SymbolTableTest::Typed(const std::string& name) {
  tf::Bstr address;
  tf::Bstr block_type;
  tf::Bstr connection;
  LONG data_type = -1;
  LONG source = -1;
  LONG visible = -1;
  LONG access = -1;
  DATE stamp = -1;
  const HRESULT hr = symbols_->GetSymbol(Text(name).Get(), address.Put(), &data_type, block_type.Put(), &stamp, &source,
                                         connection.Put(), &visible, &access);
  if (FAILED(hr)) {
    char text[32];
    std::snprintf(text, sizeof text, "<failed 0x%08X>", static_cast<unsigned>(hr));
    return text;
  }
  char stamp_text[32];
  std::snprintf(stamp_text, sizeof stamp_text, "%.17g", stamp);
  return address.ToUtf8() + "|" + std::to_string(data_type) + "|" + block_type.ToUtf8() + "|" + stamp_text + "|" +
         std::to_string(source) + "|" + connection.ToUtf8() + "|" + std::to_string(visible) + "|" +
         std::to_string(access);
}

}  // namespace tfs::engineering_test
