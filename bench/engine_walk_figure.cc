// engine_walk_vs_raw_step: the record set's walk against sqlite3_step.
#include <cmath>
#include <stdexcept>
#include <string>

#include "bench/engine_figures.h"
#include "bench/raw_sqlite.h"
#include "bench/structure_data.h"
#include "tfplatform/dao/recordset.h"

namespace bench {

namespace {

// Both sides fold every value they read into one number, so that neither can
// skip a read and both can be checked to have read the same rows.
std::int64_t DigestNumber(double value) { return std::llround(value * 4.0); }
// Empty text digests to 0, the same as a null, which adds nothing on either side. Otherwise the
// digest is the length times 131 plus the first byte, e.g. 3 bytes starting with 'a' (97) give
// 3*131+97 = 490.
std::int64_t DigestText(const unsigned char* text, int length) {
  return length == 0 ? 0 : static_cast<std::int64_t>(length) * 131 + text[0];
}

// Walks the structure table through the record set from the first row to the end and folds every
// column into the digest by its kind. Integers are scaled by 4 like DigestNumber, so an integer 2
// and a double 2.0 both add 8. A date is digested through its double.
std::int64_t EngineWalk(tf::dao::Database& db) {
  std::unique_ptr<tf::dao::Recordset> rs = db.OpenRecordset(std::string("[").append(StructureTableName()) + "]");
  const int columns = rs->FieldCount();
  std::int64_t digest = 0;
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    for (int column = 0; column < columns; ++column) {
      const tf::dao::Value value = rs->GetValue(column);
      switch (value.GetKind()) {
        case tf::dao::Value::Kind::kInteger:
          digest += value.AsInteger() * 4;
          break;
        case tf::dao::Value::Kind::kDouble:
        case tf::dao::Value::Kind::kDate:
          digest += DigestNumber(value.AsDouble());
          break;
        case tf::dao::Value::Kind::kText: {
          const std::string& text = value.AsText();
          digest += DigestText(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
          break;
        }
        // Null adds nothing, matching the floor's default case.
        case tf::dao::Value::Kind::kNull:
          break;
      }
    }
  }
  return digest;
}

// The record set's rows in its order (the primary key's), every column of the layout.
std::string FloorSelect() {
  std::string sql = "SELECT ";
  const tf::dao::TableDefInfo layout = tfs::CStructureRecordSet::Layout(StructureTableName());
  // Columns are listed in the layout's order, comma-separated after the first, so the floor reads
  // the same columns the record set exposes.
  for (std::size_t i = 0; i < layout.fields.size(); ++i) sql += (i == 0 ? "" : ", ") + Quoted(layout.fields[i].name);
  return sql + " FROM " + Quoted(layout.name) + " ORDER BY \"ID\"";
}

// Runs the floor's SELECT with plain sqlite3_step and folds each column by its storage type
// exactly as EngineWalk folds the record set's kinds, so equal digests mean both read the same
// values. Blobs and nulls fall to the default case and add nothing.
std::int64_t FloorWalk(RawDatabase& raw, const std::string& sql) {
  RawStatement select(raw.get(), sql);
  sqlite3_stmt* st = select.get();
  const int columns = sqlite3_column_count(st);
  std::int64_t digest = 0;
  while (select.Step()) {
    for (int column = 0; column < columns; ++column) {
      switch (sqlite3_column_type(st, column)) {
        case SQLITE_INTEGER:
          digest += sqlite3_column_int64(st, column) * 4;
          break;
        case SQLITE_FLOAT:
          digest += DigestNumber(sqlite3_column_double(st, column));
          break;
        case SQLITE_TEXT: {
          const unsigned char* text = sqlite3_column_text(st, column);
          digest += DigestText(text, sqlite3_column_bytes(st, column));
          break;
        }
        default:
          break;
      }
    }
  }
  return digest;
}

std::vector<Sample> Measure(const RunSettings& settings) {
  const std::filesystem::path path = StructureTagFile(settings, settings.large_rows);
  std::unique_ptr<tf::dao::Database> db = OpenTagFile(path);
  RawDatabase raw(path.string());
  const std::string sql = FloorSelect();
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    std::int64_t engine_digest = 0;
    std::int64_t floor_digest = 0;
    samples.push_back(Alternate(
        r, [&] { return Time([&] { engine_digest = EngineWalk(*db); }); },
        [&] { return Time([&] { floor_digest = FloorWalk(raw, sql); }); }));
    // The digests are compared after every repetition, so a walk that read different values stops
    // the figure with an exception instead of yielding a ratio.
    if (engine_digest != floor_digest) throw std::runtime_error("the walk read other values than the floor");
  }
  return samples;
}

}  // namespace

Figure EngineWalkFigure() { return Figure{"engine_walk_vs_raw_step", 2.0, "engine", "sqlite3_step", Measure}; }

}  // namespace bench
