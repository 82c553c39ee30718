// The symbol table through its typed face (ITFSymbolTable2) and the
// operations both faces share: adding, changing, reading and deleting the
// rows of a resource's Tag List.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "tests/engineering/symbol_table_fixture.h"
#include "tfserver/update.h"

namespace tfs::engineering_test {
namespace {

// AddSymbol strips the spaces from the address and block type. " QB 2 " is stored as AB2 and "PIW
// 256" as PEW256, while the lower-case "iw4" is kept as given. The add also sets EUHi and EULo to
// 0.0 and Updated to 1.
TEST_F(SymbolTableTest, AddSymbolStoresItsArgumentsWithTheAddressAndBlockTypeNormalised) {
  TypedSymbol symbol;
  symbol.address = " QB 2 ";
  symbol.block_type = " FB 10 ";
  ASSERT_EQ(AddTyped("Motor", symbol), S_OK);
  EXPECT_EQ(Row("Motor"), "AB2|4|FB10|45000.5|1|PN1|3|2|0.0|0.0|1;");
  EXPECT_EQ(Typed("Motor"), "AB2|4|FB10|45000.5|1|PN1|2|3");

  symbol.address = "PIW 256";
  ASSERT_EQ(AddTyped("Valve", symbol), S_OK);
  symbol.address = "iw4";
  ASSERT_EQ(AddTyped("Lower", symbol), S_OK);
  // Only the address field and its bar are compared.
  EXPECT_EQ(Typed("Valve").substr(0, 7), "PEW256|");
  EXPECT_EQ(Typed("Lower").substr(0, 4), "iw4|");
}

// Empty or all-blank texts become NULL columns, and Typed shows those as empty fields. Numeric
// zeros are stored as 0.
TEST_F(SymbolTableTest, EmptyTextsAreStoredAsNullAndZerosAsZeros) {
  TypedSymbol symbol;
  symbol.address = "";
  symbol.block_type = "  ";
  symbol.connection = "";
  symbol.data_type = 0;
  symbol.source = 0;
  symbol.visible = 0;
  symbol.access = 0;
  symbol.time_stamp = 0.0;
  ASSERT_EQ(AddTyped("Empty", symbol), S_OK);
  EXPECT_EQ(Row("Empty"), "NULL|0|NULL|0.0|0|NULL|0|0|0.0|0.0|1;");
  EXPECT_EQ(Typed("Empty"), "|0||0|0||0|0");
}

// Byte columns keep the low 8 bits of the 32-bit argument.
TEST_F(SymbolTableTest, ByteColumnsKeepTheLowEightBits) {
  TypedSymbol symbol;
  symbol.data_type = 0x105;
  symbol.source = 0x203;
  symbol.visible = -254;  // 0xFFFFFF02
  symbol.access = 0x7FFFFF01;
  ASSERT_EQ(AddTyped("Wide", symbol), S_OK);
  EXPECT_EQ(Row("Wide"), "MW0|5|NULL|45000.5|3|PN1|1|2|0.0|0.0|1;");

  // An update tests the argument for no change, then stores its low 8 bits.
  ASSERT_EQ(symbols_->UpdateSymbol(Text("Wide").Get(), nullptr, 0x1FF, nullptr, nullptr, 0, nullptr, 0, 0x100), S_OK);
  EXPECT_EQ(Row("Wide"), "MW0|255|NULL|45000.5|3|PN1|0|2|0.0|0.0|1;");
}

// In UpdateSymbol, a null text, a zero number or a null stamp leaves its column alone. Given texts
// are stored without normalising. The cases run in order, each on the row the previous one left.
// The raw EUHi and EULo values show the typed update never touches those columns.
TEST_F(SymbolTableTest, UpdateSymbolWritesExactlyTheColumnsGivenAndStoresTextsAsGiven) {
  ASSERT_EQ(AddTyped("Motor"), S_OK);
  Raw("UPDATE [Tag List PLC1] SET EUHi = 10.0, EULo = -1.0");

  // Nothing given: no column changes.
  ASSERT_EQ(symbols_->UpdateSymbol(Text("Motor").Get(), nullptr, 0, nullptr, nullptr, 0, nullptr, 0, 0), S_OK);
  EXPECT_EQ(Row("Motor"), "MW0|4|NULL|45000.5|1|PN1|3|2|10.0|-1.0|1;");

  struct Case {
    std::string label;
    std::function<HRESULT(ITFSymbolTable2*, BSTR)> update;
    std::string row;
  };
  // A named variable, because the "time stamp" case captures it by reference and passes its
  // address.
  DATE later = kNoon + 1.0;
  const Case cases[] = {
      {"address as given",
       [](ITFSymbolTable2* s, BSTR n) {
         return s->UpdateSymbol(n, Text(" QB 2").Get(), 0, nullptr, nullptr, 0, nullptr, 0, 0);
       },
       " QB 2|4|NULL|45000.5|1|PN1|3|2|10.0|-1.0|1;"},
      {"block type as given",
       [](ITFSymbolTable2* s, BSTR n) {
         return s->UpdateSymbol(n, nullptr, 0, Text("FB 1 ").Get(), nullptr, 0, nullptr, 0, 0);
       },
       " QB 2|4|FB 1 |45000.5|1|PN1|3|2|10.0|-1.0|1;"},
      {"visible 1",
       [](ITFSymbolTable2* s, BSTR n) {
         // ITEM_NOTVISIBLE lands as 1 in the Visible column; the other columns are unchanged.
         return s->UpdateSymbol(n, nullptr, 0, nullptr, nullptr, 0, nullptr, ITEM_NOTVISIBLE, 0);
       },
       " QB 2|4|FB 1 |45000.5|1|PN1|3|1|10.0|-1.0|1;"},
      {"data type, source, access",
       [](ITFSymbolTable2* s, BSTR n) { return s->UpdateSymbol(n, nullptr, 8, nullptr, nullptr, 2, nullptr, 0, 1); },
       " QB 2|8|FB 1 |45000.5|2|PN1|1|1|10.0|-1.0|1;"},
      {"time stamp",
       [&later](ITFSymbolTable2* s, BSTR n) {
         return s->UpdateSymbol(n, nullptr, 0, nullptr, &later, 0, nullptr, 0, 0);
       },
       " QB 2|8|FB 1 |45001.5|2|PN1|1|1|10.0|-1.0|1;"},
      {"empty texts",
       [](ITFSymbolTable2* s, BSTR n) {
         // Unlike null, an empty text is a change: it sets the column to NULL.
         return s->UpdateSymbol(n, Text("").Get(), 0, Text("").Get(), nullptr, 0, Text("").Get(), 0, 0);
       },
       "NULL|8|NULL|45001.5|2|NULL|1|1|10.0|-1.0|1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.update(symbols_.Get(), Text("Motor").Get()), S_OK);
    EXPECT_EQ(Row("Motor"), c.row);
  }
}

// A name with no row gives E_ENTRYNOTFOUND from update, read, GetTimeStamp and delete.
// GetTimeStamp still zeroes its output (7 becomes 0). The existing row stays byte for byte.
TEST_F(SymbolTableTest, AMissingSymbolIsNotFoundByAnyOperationAndNothingIsWritten) {
  ASSERT_EQ(AddTyped("Motor"), S_OK);
  EXPECT_EQ(symbols_->UpdateSymbol(Text("Pump").Get(), Text("X").Get(), 1, nullptr, nullptr, 1, nullptr, 1, 1),
            E_ENTRYNOTFOUND);
  EXPECT_EQ(Typed("Pump"), "<failed 0xC0040215>");
  DATE stamp = 7;
  EXPECT_EQ(symbols_->GetTimeStamp(Text("Pump").Get(), &stamp), E_ENTRYNOTFOUND);
  EXPECT_EQ(stamp, 0.0);
  EXPECT_EQ(symbols_->DeleteSymbol(Text("Pump").Get()), E_ENTRYNOTFOUND);
  EXPECT_EQ(Names(), "Motor;");
  EXPECT_EQ(Row("Motor"), "MW0|4|NULL|45000.5|1|PN1|3|2|0.0|0.0|1;");
}

// Adding a name that differs only in case fails with E_DATABASEERROR and leaves the first row
// alone. Lookups in any case find "Motor", and the update and the delete act on it.
TEST_F(SymbolTableTest, NamesAreFoundWithoutRegardToCaseAndAreKeysWithoutRegardToCase) {
  ASSERT_EQ(AddTyped("Motor"), S_OK);
  TypedSymbol other;
  other.address = "MW 2";
  EXPECT_EQ(AddTyped("Motor", other), E_DATABASEERROR);
  EXPECT_EQ(AddTyped("MOTOR", other), E_DATABASEERROR);
  EXPECT_EQ(Names(), "Motor;");
  EXPECT_EQ(Row("Motor"), "MW0|4|NULL|45000.5|1|PN1|3|2|0.0|0.0|1;");

  // The cursor stands on "Motor"; "motor" is searched and found.
  EXPECT_EQ(Typed("motor"), "MW0|4||45000.5|1|PN1|2|3");
  ASSERT_EQ(symbols_->UpdateSymbol(Text("MOTOR").Get(), Text("MW4").Get(), 0, nullptr, nullptr, 0, nullptr, 0, 0),
            S_OK);
  EXPECT_EQ(Row("Motor"), "MW4|4|NULL|45000.5|1|PN1|3|2|0.0|0.0|1;");
  EXPECT_EQ(symbols_->DeleteSymbol(Text("mOTOR").Get()), S_OK);
  EXPECT_EQ(Names(), "");
}

// Reading "Other" first puts the cursor on another row, so each lookup of the tested name must
// search for it. Id 5000 writes the Address column, as the row shows. The 45002.5 stamp comes from
// the earlier update (kNoon + 2).
TEST_F(SymbolTableTest, NamesWithApostrophesAndBarsAreFoundByEveryOperation) {
  for (const std::string name : {"O'Neil", "A|B", "'|'", "it''s"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(AddTyped(name), S_OK);
    ASSERT_EQ(AddTyped("Other"), S_OK);  // moves nothing, but another row exists
    EXPECT_EQ(Typed("Other").substr(0, 4), "MW0|");
    EXPECT_EQ(Typed(name), "MW0|4||45000.5|1|PN1|2|3");
    DATE later = kNoon + 2;
    EXPECT_EQ(symbols_->UpdateSymbol(Text(name).Get(), nullptr, 0, nullptr, &later, 0, nullptr, 0, 0), S_OK);
    ASSERT_EQ(symbols_->DeleteSymbol(Text("Other").Get()), S_OK);
    DATE stamp = 0;
    EXPECT_EQ(symbols_->GetTimeStamp(Text(name).Get(), &stamp), S_OK);
    EXPECT_EQ(stamp, later);
    tf::Variant values;
    EXPECT_EQ(symbols3_->GetSymbol(Text(name).Get(), *LongArrayVariant({4}), values.Put()), S_OK);
    EXPECT_EQ(UpdateAttributes(name, {5000}, {tf::Variant::FromUtf8("MB1")}), S_OK);
    EXPECT_EQ(Row(name), "MB1|4|NULL|45002.5|1|PN1|3|2|0.0|0.0|1;");
    EXPECT_EQ(symbols3_->DeleteSymbol(Text(name).Get()), S_OK);
    EXPECT_EQ(Names(), "");
  }
}

// The name holds up to 255 characters. The address and block type refuse 256 characters, and the
// connection refuses 101. The refused adds write no row.
TEST_F(SymbolTableTest, TextsLongerThanTheirColumnAreRefusedAndNothingIsWritten) {
  const std::string longest_name(255, 'n');
  ASSERT_EQ(AddTyped(longest_name), S_OK);
  EXPECT_EQ(AddTyped(std::string(256, 'n')), E_DATABASEERROR);
  TypedSymbol symbol;
  symbol.address = std::string(256, 'A');
  EXPECT_EQ(AddTyped("LongAddress", symbol), E_DATABASEERROR);
  symbol = {};
  symbol.block_type = std::string(256, 'B');
  EXPECT_EQ(AddTyped("LongBlockType", symbol), E_DATABASEERROR);
  symbol = {};
  symbol.connection = std::string(101, 'C');
  EXPECT_EQ(AddTyped("LongConnection", symbol), E_DATABASEERROR);
  // Counted in characters, not bytes: 100 two-byte characters fit.
  std::string wide;
  // 100 two-byte UTF-8 sequences, 200 bytes in all, are accepted as a connection. The limit counts
  // characters.
  for (int i = 0; i < 100; ++i) wide += "\xC3\xA4";
  symbol.connection = wide;
  EXPECT_EQ(AddTyped("WideConnection", symbol), S_OK);
  // Binary order puts "WideConnection" first, because 'W' sorts before 'n'.
  EXPECT_EQ(Names(), "WideConnection;" + longest_name + ";");

  // An update that fails leaves the row as it was, and the next call works.
  EXPECT_EQ(symbols_->UpdateSymbol(Text("WideConnection").Get(), Text("MW2").Get(), 0, nullptr, nullptr, 0,
                                   Text(wide + "x").Get(), 0, 0),
            E_DATABASEERROR);
  // The too-long connection made the whole update fail, so the address MW2 in the same call was
  // not written either.
  EXPECT_EQ(Typed("WideConnection"), "MW0|4||45000.5|1|" + wide + "|2|3");
  EXPECT_EQ(
      symbols_->UpdateSymbol(Text("WideConnection").Get(), Text("MW2").Get(), 0, nullptr, nullptr, 0, nullptr, 0, 0),
      S_OK);
  EXPECT_EQ(Typed("WideConnection").substr(0, 4), "MW2|");
  // An add after the failures still works.
  EXPECT_EQ(AddTyped("Next"), S_OK);
}

// Both an empty text and a null BSTR as the name are refused.
TEST_F(SymbolTableTest, AnEmptyNameIsRefused) {
  EXPECT_EQ(AddTyped(""), E_DATABASEERROR);
  EXPECT_EQ(symbols_->AddSymbol(nullptr, nullptr, 1, nullptr, kNoon, 1, nullptr, 1, 1), E_DATABASEERROR);
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(AddTyped("Next"), S_OK);
}

TEST_F(SymbolTableTest, DatesOutsideTheDateRangeAreRefusedWhereverTheyComeIn) {
  ASSERT_EQ(AddTyped("Motor"), S_OK);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  for (DATE bad : {nan, infinity, -infinity, -657435.0, 2958466.0, 1e300}) {
    SCOPED_TRACE(bad);
    TypedSymbol symbol;
    symbol.time_stamp = bad;
    EXPECT_EQ(AddTyped("Bad", symbol), E_INVALIDARG);
    EXPECT_EQ(symbols_->UpdateSymbol(Text("Motor").Get(), Text("X").Get(), 1, nullptr, &bad, 0, nullptr, 0, 0),
              E_INVALIDARG);
    EXPECT_EQ(AddAttributes("Bad", {1, 4}, {tf::Variant(LONG{1}), DateVariant(bad)}), E_INVALIDARG);
    EXPECT_EQ(UpdateAttributes("Motor", {5000, 4}, {tf::Variant::FromUtf8("X"), DateVariant(bad)}), E_INVALIDARG);
    EXPECT_EQ(UpdateAttributes("Motor", {5000, 4}, {tf::Variant::FromUtf8("X"), tf::Variant(bad)}), E_INVALIDARG);
    EXPECT_EQ(symbols_->DeleteRelicts(bad), E_INVALIDARG);
    EXPECT_EQ(Names(), "Motor;");
    EXPECT_EQ(Row("Motor"), "MW0|4|NULL|45000.5|1|PN1|3|2|0.0|0.0|1;");
  }
  // The ends of the range are dates.
  for (DATE good : {-657434.0, 2958465.5}) {
    SCOPED_TRACE(good);
    TypedSymbol symbol;
    symbol.time_stamp = good;
    EXPECT_EQ(AddTyped("Edge", symbol), S_OK);
    DATE stamp = 0;
    EXPECT_EQ(symbols_->GetTimeStamp(Text("Edge").Get(), &stamp), S_OK);
    EXPECT_EQ(stamp, good);
    // Edge is stamped in the run's own second, so the sweep keeps it.
    EXPECT_EQ(symbols_->DeleteRelicts(good), S_OK);
    EXPECT_EQ(Names(), "Edge;");
    EXPECT_EQ(symbols_->DeleteSymbol(Text("Edge").Get()), S_OK);
  }
}

// A null Visible pointer makes GetSymbol fail with E_POINTER. The outputs that were given are
// still cleared: the address is null, and the data type and stamp, preset to 9, come back as 0.
TEST_F(SymbolTableTest, NullOutParametersAreRefused) {
  ASSERT_EQ(AddTyped("Motor"), S_OK);
  tf::Bstr address;
  tf::Bstr block_type;
  tf::Bstr connection;
  LONG data_type = 9;
  LONG source = 9;
  LONG access = 9;
  DATE stamp = 9;
  EXPECT_EQ(symbols_->GetSymbol(Text("Motor").Get(), address.Put(), &data_type, block_type.Put(), &stamp, &source,
                                connection.Put(), nullptr, &access),
            E_POINTER);
  EXPECT_TRUE(address.IsNull());
  EXPECT_EQ(data_type, 0);
  EXPECT_EQ(stamp, 0);
  EXPECT_EQ(symbols_->GetTimeStamp(Text("Motor").Get(), nullptr), E_POINTER);
  EXPECT_EQ(symbols3_->GetSymbol(Text("Motor").Get(), *LongArrayVariant({1}), nullptr), E_POINTER);
  EXPECT_EQ(symbols_->get_Resource(nullptr), E_POINTER);
}

// Both faces report PLC1's own resource object. _NewEnum returns E_NOTIMPL and writes null into
// its output. `this` is only a non-null sentinel, used to see that the output was overwritten.
TEST_F(SymbolTableTest, ResourceIsTheOwnerAndNewEnumIsNotProvided) {
  tf::ComPtr<ITFResource2> owner;
  EXPECT_EQ(symbols_->get_Resource(owner.Put()), S_OK);
  EXPECT_EQ(owner.Get(), plc1_.Get());
  EXPECT_EQ(symbols3_->get_Resource(owner.Put()), S_OK);
  EXPECT_EQ(owner.Get(), plc1_.Get());
  IUnknown* enumerator = reinterpret_cast<IUnknown*>(this);
  EXPECT_EQ(symbols_->_NewEnum(&enumerator), E_NOTIMPL);
  EXPECT_EQ(enumerator, nullptr);
  enumerator = reinterpret_cast<IUnknown*>(this);
  EXPECT_EQ(symbols3_->_NewEnum(&enumerator), E_NOTIMPL);
  EXPECT_EQ(enumerator, nullptr);
}

// The cursor may stand on the row a call names; a row deleted since, by
// this cursor, by another server object or by another process, is never
// taken for it.
TEST_F(SymbolTableTest, ARowDeletedSinceTheCursorStoodOnItIsNotFound) {
  // A second server object on the same tag file. Its PLC1 table gives a second cursor over the
  // same rows.
  tf::ComPtr<ITFEngineer2> second = SecondServer();
  tf::ComPtr<ITFResource2> plc1_there;
  ASSERT_EQ(ResourcesOf(second.Get())->get_Item(*TextVariant("PLC1").Get(), plc1_there.Put()), S_OK);
  tf::ComPtr<ITFSymbolTable2> symbols_there;
  ASSERT_EQ(plc1_there->get_SymbolTable(symbols_there.Put()), S_OK);

  struct Way {
    std::string label;
    std::function<void()> remove;
  };
  // The three removers: this table's DeleteSymbol, the other server object's DeleteSymbol, and raw
  // SQL, which prints nothing.
  const Way ways[] = {
      {"through this cursor", [&] { EXPECT_EQ(symbols_->DeleteSymbol(Text("Motor").Get()), S_OK); }},
      {"by another server object", [&] { EXPECT_EQ(symbols_there->DeleteSymbol(Text("Motor").Get()), S_OK); }},
      {"by another process", [&] { EXPECT_EQ(Raw("DELETE FROM [Tag List PLC1] WHERE [Symbol Name] = 'Motor'"), ""); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.label);
    ASSERT_EQ(AddTyped("Motor"), S_OK);
    ASSERT_EQ(AddTyped("Pump"), S_OK);
    // Each operation in turn finds the cursor on the deleted row.
    const std::function<HRESULT()> operations[] = {
        [&] { return Typed("Motor") == "<failed 0xC0040215>" ? E_ENTRYNOTFOUND : S_OK; },
        [&] {
          DATE stamp = 1;
          return symbols_->GetTimeStamp(Text("Motor").Get(), &stamp);
        },
        [&] { return symbols_->DeleteSymbol(Text("Motor").Get()); },
        [&] {
          return symbols_->UpdateSymbol(Text("Motor").Get(), Text("X").Get(), 0, nullptr, nullptr, 0, nullptr, 0, 0);
        },
        [&] {
          tf::Variant values;
          return symbols3_->GetSymbol(Text("Motor").Get(), *LongArrayVariant({5000}), values.Put());
        },
    };
    // For each operation: the read puts the cursor on Motor, Motor is removed, and the operation
    // must report E_ENTRYNOTFOUND. Pump must survive, so nothing else was deleted in Motor's
    // place. Motor is then added back for the next operation.
    for (const auto& operation : operations) {
      EXPECT_EQ(Typed("Motor").substr(0, 4), "MW0|");  // the cursor stands on it
      way.remove();
      EXPECT_EQ(operation(), E_ENTRYNOTFOUND);
      EXPECT_EQ(Names(), "Pump;");
      ASSERT_EQ(AddTyped("Motor"), S_OK);
    }
    // Both rows are cleared so the next way can add them again without a duplicate-name failure.
    ASSERT_EQ(symbols_->DeleteSymbol(Text("Motor").Get()), S_OK);
    ASSERT_EQ(symbols_->DeleteSymbol(Text("Pump").Get()), S_OK);
  }
}

// The row is reread on each call, so changes made by raw SQL show up in Typed and GetTimeStamp.
TEST_F(SymbolTableTest, TheRowTheCursorStandsOnIsReadAsItStandsNow) {
  ASSERT_EQ(AddTyped("Motor"), S_OK);
  EXPECT_EQ(Typed("Motor"), "MW0|4||45000.5|1|PN1|2|3");
  Raw("UPDATE [Tag List PLC1] SET Address = 'MW8', [Time Stamp] = 45001.25");
  EXPECT_EQ(Typed("Motor"), "MW8|4||45001.25|1|PN1|2|3");
  DATE stamp = 0;
  EXPECT_EQ(symbols_->GetTimeStamp(Text("Motor").Get(), &stamp), S_OK);
  EXPECT_EQ(stamp, 45001.25);
  // Deleted and written again by another process: the new row is read.
  Raw("DELETE FROM [Tag List PLC1]; INSERT INTO [Tag List PLC1] ([Symbol Name], Address, [Data Type]) "
      "VALUES ('Motor', 'MB1', 2)");
  // The new row gives only a name, an address and a type. The unset numeric columns read as 0 and
  // the unset texts as empty.
  EXPECT_EQ(Typed("Motor"), "MB1|2||0|0||0|0");
}

// A mapping run: clear the update flags, write what is still there, sweep
// what was not written, make the Lookup Table. What the symbol table wrote
// in the run stays.
TEST_F(SymbolTableTest, RowsWrittenInAMappingRunSurviveItsSweep) {
  // ClearUpdateFlags sets Updated to 0 on every row. Adding a row, updating it through either
  // face, or even an update that gives nothing (Kept) sets it back to 1. IUpdate2::DeleteRelicts
  // for PLC1 then removes only Gone, the row still at 0.
  ASSERT_EQ(AddTyped("Gone"), S_OK);
  ASSERT_EQ(AddTyped("Kept"), S_OK);
  ASSERT_EQ(AddTyped("Changed"), S_OK);
  tf::ComPtr<IUpdate2> update;
  // The update interface is queried from the EngineeringTest server object.
  ASSERT_EQ(server_.As(update), S_OK);
  ASSERT_EQ(update->ClearUpdateFlags(), S_OK);
  EXPECT_EQ(Raw("SELECT DISTINCT Updated FROM [Tag List PLC1]"), "0;");

  ASSERT_EQ(AddTyped("New"), S_OK);
  ASSERT_EQ(AddAttributes("New3", {5000}, {tf::Variant::FromUtf8("MW6")}), S_OK);
  ASSERT_EQ(symbols_->UpdateSymbol(Text("Kept").Get(), nullptr, 0, nullptr, nullptr, 0, nullptr, 0, 0), S_OK);
  ASSERT_EQ(UpdateAttributes("Changed", {5000}, {tf::Variant::FromUtf8("MW9")}), S_OK);
  EXPECT_EQ(Raw("SELECT [Symbol Name], Updated FROM [Tag List PLC1] ORDER BY 1"),
            "Changed|1;Gone|0;Kept|1;New|1;New3|1;");

  ASSERT_EQ(update->DeleteRelicts(Text("PLC1").Get()), S_OK);
  ASSERT_EQ(update->CreateLookUpTable(), S_OK);
  EXPECT_EQ(Names(), "Changed;Kept;New;New3;");
}

}  // namespace
}  // namespace tfs::engineering_test
