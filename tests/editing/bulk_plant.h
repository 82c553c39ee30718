// The tag file the tests of the bulk properties work on, and its rows as
// another tool reads them.
//
// PLC1 (a controller program), its symbols (Connection S1\CP1, Access 3,
// Visible 2, EU range 0 to 100): Motor (BOOL, M0.0, stamped 46279.5),
// Speed (INT, MW2), Level (WORD, MW4), Flag (BYTE, MB6), the block symbols
// DB1, DB2, BLK (Data Type 25) and Lonely (Data Type 25, no tree). Its trees:
//   1 DB1 { 2 A (STRUCT T_A) { 3 X (INT, Visible 255) }, 4 S (STRING, no
//   address), 5 ARR (INT, two dimensions: Bounds (5, 1, 0, 9), (5, 2, 1, 3)) }
//   6 DB2 { 7 A (INT), 8 C (STRUCT T_C) { 9 Y (INT) } }
//   10 BLK { 11 m (INT) }
// The level-1 rows have Data Type 64, Address and Connection "---".
#pragma once

#include <string>

namespace tfs::bulk_test {

void BuildPlant(const std::string& path);

// Every row of PLC1's Tag List, Structure and Bounds tables, in key order.
std::string PlantRows(const std::string& path);

// The named columns of one row of a table of PLC1 picked by `where`, joined
// by "|" (NULL for null).
std::string PlantRow(const std::string& path, const std::string& table, const std::string& columns,
                     const std::string& where);

}  // namespace tfs::bulk_test
