// Any text, quoted with QuoteSqlText inside a literal or made a table name
// with MakeSafeName, must leave the statement doing what it says: the rows
// found or deleted are those whose name equals the text (without regard to
// case, as the engine compares), and the table created is the one named.
// The engine may refuse a text it cannot store (a NUL, bytes that are not
// UTF-8) or a table name with a control character, but it must then refuse
// the whole statement and add nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/sql_text.h"
#include "store/store_indexes.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tests/store/temp_tag_file.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/dao_error.h"

namespace tfs {
namespace {

constexpr const char* kTable = "Tag List F";

// Distinct without regard to ASCII case.
const std::vector<std::string> kDecoys = {"Motor", "motor2", "O'Neil", "a|b", "x' OR '1'='1", "]", "' + CHR(124) + '"};

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
  }
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Texts the engine may refuse to store or compare: a NUL, or bytes that are
// not UTF-8 (the conversion carries each as U+DC80..U+DCFF).
bool MayBeRefused(const std::string& text) {
  if (text.find('\0') != std::string::npos) return true;
  for (wchar_t c : tf::Utf8ToWide(text)) {
    if (c >= 0xDC80 && c <= 0xDCFF) return true;
  }
  return false;
}

// Object names the engine refuses: control characters.
bool NameMayBeRefused(const std::string& name) {
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

void AddRow(tf::dao::Database& db, const std::string& name) {
  tfs::CTagListRecordSet tag_list(&db);
  tag_list.Open(tfs::store::Bracketed(kTable));
  tag_list.AddNew();
  tag_list.m_SymbolName = name;
  tag_list.Update();
}

TempTagFile& File() {
  static TempTagFile* file = [] {
    DeclareStoreIndexes();
    auto* made = new TempTagFile;
    tfs::CTagListRecordSet tag_list(&made->Db());
    Check(tag_list.CreateTable(kTable) == S_OK, "fixture table");
    for (const std::string& decoy : kDecoys) AddRow(made->Db(), decoy);
    return made;
  }();
  return *file;
}

std::vector<std::string> Names(tf::dao::Database& db, const std::string& sql) {
  tfs::CTagListRecordSet reader(&db);
  reader.Open(sql, true);
  std::vector<std::string> names;
  for (; !reader.IsEOF(); reader.MoveNext()) names.push_back(reader.m_SymbolName);
  return names;
}

void CheckLiteral(tf::dao::Database& db, const std::string& name) {
  const bool refusable = MayBeRefused(name);
  const std::string literal = "'" + QuoteSqlText(name) + "'";

  bool stored = false;
  try {
    AddRow(db, name);
    stored = true;
  } catch (const tf::dao::DaoError&) {
    // Too long, empty, a key that a decoy holds, or a text the engine refuses.
  }
  std::size_t expected = 0;
  for (const std::string& row : Names(db, "SELECT * FROM [Tag List F]")) {
    if (EqualIgnoringAsciiCase(row, name)) ++expected;
  }
  if (stored) Check(expected == 1, "the stored row is listed");
  Check(expected <= 1, "keys are unique");

  try {
    const std::vector<std::string> found = Names(db, "SELECT * FROM [Tag List F] WHERE [Symbol Name] = " + literal);
    Check(found.size() == expected, "the query finds the row of that name");
    for (const std::string& row : found) Check(EqualIgnoringAsciiCase(row, name), "the query finds only that name");

    tfs::CTagListRecordSet finder(&db);
    finder.Open(tfs::store::Bracketed(kTable));
    std::size_t matches = 0;
    for (bool more = finder.FindFirst("[Symbol Name] = " + literal); more;
         more = finder.FindNext("[Symbol Name] = " + literal)) {
      Check(EqualIgnoringAsciiCase(finder.m_SymbolName, name), "the filter finds only that name");
      ++matches;
    }
    Check(matches == expected, "the filter finds the row of that name");

    db.Execute("DELETE FROM [Tag List F] WHERE [Symbol Name] = " + literal, tf::dao::dbFailOnError);
    Check(static_cast<std::size_t>(db.RecordsAffected()) == expected, "the statement deletes that row only");
  } catch (const tf::dao::DaoError&) {
    Check(refusable, "a text the engine can store is accepted in a literal");
  }

  // Put the table back as it was: the decoys only.
  for (const std::string& row : Names(db, "SELECT * FROM [Tag List F]")) {
    bool decoy = false;
    for (const std::string& d : kDecoys) decoy = decoy || row == d;
    if (!decoy) {
      tfs::CTagListRecordSet tag_list(&db);
      tag_list.Open(tfs::store::Bracketed(kTable));
      for (; !tag_list.IsEOF(); tag_list.MoveNext()) {
        if (tag_list.m_SymbolName == row) {
          tag_list.Delete();
          break;
        }
      }
    }
  }
  for (const std::string& d : kDecoys) {
    bool present = false;
    for (const std::string& row : Names(db, "SELECT * FROM [Tag List F]")) present = present || row == d;
    if (!present) AddRow(db, d);
  }
  Check(Names(db, "SELECT * FROM [Tag List F]").size() == kDecoys.size(), "the fixture is restored");
}

void CheckTableName(tf::dao::Database& db, const std::string& name) {
  const std::string safe = MakeSafeName(name);
  Check(tf::Utf8Length(safe) <= kSafeNameMaxCharacters, "a safe name has at most 50 characters");
  Check(safe.find_first_of("./\\[]`!") == std::string::npos, "a safe name holds no removed character");
  Check(safe.empty() || safe[0] != ' ', "a safe name has no leading blank");
  if (safe.empty() || EqualIgnoringAsciiCase(safe, "F")) return;

  const std::string table = tfs::store::TableName(tfs::store::ResourceTable::kTagList, safe);
  const int before = db.TableDefCount();
  tfs::CTagListRecordSet tag_list(&db);
  if (tag_list.CreateTable(table) != S_OK) {
    Check(NameMayBeRefused(safe), "a safe name makes a table");
    Check(db.TableDefCount() == before, "a failed creation adds no table");
    return;
  }
  Check(db.TableDefCount() == before + 1, "one table is added");
  Check(db.TableDef(table).name == table, "the table has the name asked for");
  Check(Names(db, "SELECT * FROM " + tfs::store::Bracketed(table)).empty(), "the bracketed name reads the new table");
  Check(Names(db, "SELECT * FROM [Tag List F]").size() == kDecoys.size(), "the other table is untouched");
  db.DeleteTableDef(table);
  Check(db.TableDefCount() == before, "the table is gone again");
}

}  // namespace
}  // namespace tfs

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string name(reinterpret_cast<const char*>(data), size);
  tf::dao::Database& db = tfs::File().Db();
  tfs::CheckLiteral(db, name);
  tfs::CheckTableName(db, name);
  return 0;
}
