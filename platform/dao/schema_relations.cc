// Relations between tables, carried out and enforced by triggers that the
// layer creates and drops with the relation.
//
// For a relation from the primary table P (field f) to the foreign table F
// (field g), enforced unless dbRelationDontEnforce:
//   ins  BEFORE INSERT ON F: a non-null g needs a P row with f = g (3201)
//   upd  BEFORE UPDATE OF g ON F: the same (3201)
//   del  on P: AFTER DELETE deletes F's rows with g = f (delete cascade),
//        else BEFORE DELETE refuses while such rows exist (3200)
//   key  on P: AFTER UPDATE OF f moves F's rows along (update cascade),
//        else BEFORE UPDATE OF f refuses while such rows exist (3200)
// The triggers compare with the columns' own collations, so texts relate
// without regard to case as they compare everywhere else. When g does not
// lead an index of F, an index on it is made with the relation, so that a
// cascade costs a lookup, not a scan.
#include <string>

#include "platform/dao/connection.h"
#include "platform/dao/database_state.h"
#include "platform/dao/internal_schema.h"
#include "platform/dao/schema_ops.h"
#include "tfplatform/dao/database.h"

namespace tf::dao {

namespace {

constexpr std::size_t kMaxNameBytes = 1024;

[[noreturn]] void ThrowItemNotFound(std::string_view name) {
  ThrowDaoError(ErrorNumber::kItemNotFound, "Item not found in this collection ('" + std::string(name) + "').");
}

const char* const kTriggerKinds[] = {"ins", "upd", "del", "key", "fk"};

bool ReadRelation(Connection& connection, std::string_view name, RelationInfo* out) {
  if (!HasInternalTable(connection, kRelationsTable)) return false;
  Statement st = connection.Prepare(
      "SELECT name, tbl, foreign_tbl, field, foreign_field, attributes FROM __tf_relations WHERE name = ?1");
  st.BindText(1, name);
  if (!st.Step()) return false;
  out->name = st.ColumnText(0);
  out->table = st.ColumnText(1);
  out->foreign_table = st.ColumnText(2);
  out->field = st.ColumnText(3);
  out->foreign_field = st.ColumnText(4);
  out->attributes = static_cast<long>(st.ColumnInteger(5));
  return true;
}

void DropRelationObjects(Connection& connection, std::string_view name) {
  for (const char* kind : kTriggerKinds) {
    // "fk" names an index, the others triggers; IF EXISTS covers both the
    // relations that have them and those that do not.
    std::string object = QuoteIdentifier(RelationObjectName(name, kind));
    connection.Exec(std::string(kind) == "fk" ? "DROP INDEX IF EXISTS " + object : "DROP TRIGGER IF EXISTS " + object);
  }
  Statement st = connection.Prepare("DELETE FROM __tf_relations WHERE name = ?1");
  st.BindText(1, name);
  st.Run();
}

bool LeadsAnIndex(Connection& connection, const TableInfo& table, std::string_view field) {
  if (!table.primary_key.empty() && SameName(table.fields[table.primary_key[0]].name, field)) return true;
  Statement st = connection.Prepare(
      "SELECT 1 FROM pragma_index_list(?1) AS l, pragma_index_info(l.name) AS i WHERE i.seqno = 0 AND i.name = ?2 "
      "COLLATE NOCASE");
  st.BindText(1, table.name);
  st.BindText(2, field);
  return st.Step();
}

void CreateRelationTriggers(Connection& connection, const RelationInfo& r, const TableInfo& primary,
                            const TableInfo& foreign) {
  std::string p = QuoteIdentifier(primary.name);
  std::string f = QuoteIdentifier(foreign.name);
  std::string pf = QuoteIdentifier(primary.fields[primary.FieldIndex(r.field)].name);
  std::string fg = QuoteIdentifier(foreign.fields[foreign.FieldIndex(r.foreign_field)].name);
  std::string required = QuoteLiteral(
      "tf3201 You cannot add or change a record because a related record is required in table '" + primary.name + "'.");
  std::string related = QuoteLiteral("tf3200 The record cannot be deleted or changed because table '" + foreign.name +
                                     "' includes related records.");
  std::string missing = " WHEN NEW." + fg + " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " + p + " WHERE " + pf +
                        " = NEW." + fg + ") BEGIN SELECT RAISE(ABORT, " + required + "); END";
  connection.Exec("CREATE TRIGGER " + QuoteIdentifier(RelationObjectName(r.name, "ins")) + " BEFORE INSERT ON " + f +
                  missing);
  connection.Exec("CREATE TRIGGER " + QuoteIdentifier(RelationObjectName(r.name, "upd")) + " BEFORE UPDATE OF " + fg +
                  " ON " + f + missing);
  if ((r.attributes & dbRelationDeleteCascade) != 0) {
    connection.Exec("CREATE TRIGGER " + QuoteIdentifier(RelationObjectName(r.name, "del")) + " AFTER DELETE ON " + p +
                    " BEGIN DELETE FROM " + f + " WHERE " + fg + " = OLD." + pf + "; END");
  } else {
    connection.Exec("CREATE TRIGGER " + QuoteIdentifier(RelationObjectName(r.name, "del")) + " BEFORE DELETE ON " + p +
                    " WHEN EXISTS (SELECT 1 FROM " + f + " WHERE " + fg + " = OLD." + pf +
                    ") BEGIN SELECT RAISE(ABORT, " + related + "); END");
  }
  if ((r.attributes & dbRelationUpdateCascade) != 0) {
    connection.Exec("CREATE TRIGGER " + QuoteIdentifier(RelationObjectName(r.name, "key")) + " AFTER UPDATE OF " + pf +
                    " ON " + p + " WHEN OLD." + pf + " IS NOT NEW." + pf + " BEGIN UPDATE " + f + " SET " + fg +
                    " = NEW." + pf + " WHERE " + fg + " = OLD." + pf + "; END");
  } else {
    connection.Exec("CREATE TRIGGER " + QuoteIdentifier(RelationObjectName(r.name, "key")) + " BEFORE UPDATE OF " + pf +
                    " ON " + p + " WHEN OLD." + pf + " IS NOT NEW." + pf + " AND EXISTS (SELECT 1 FROM " + f +
                    " WHERE " + fg + " = OLD." + pf + ") BEGIN SELECT RAISE(ABORT, " + related + "); END");
  }
  if (!LeadsAnIndex(connection, foreign, r.foreign_field)) {
    connection.Exec("CREATE INDEX " + QuoteIdentifier(RelationObjectName(r.name, "fk")) + " ON " + f + " (" + fg + ")");
  }
}

}  // namespace

std::string RelationObjectName(std::string_view relation, const char* kind) {
  return std::string(kInternalPrefix) + "r:" + std::string(relation) + ":" + kind;
}

std::vector<RelationInfo> RelationsOf(Connection& connection, std::string_view table) {
  std::vector<RelationInfo> relations;
  if (!HasInternalTable(connection, kRelationsTable)) return relations;
  Statement st = connection.Prepare(
      "SELECT name, tbl, foreign_tbl, field, foreign_field, attributes FROM __tf_relations "
      "WHERE tbl = ?1 OR foreign_tbl = ?1");
  st.BindText(1, table);
  while (st.Step()) {
    relations.push_back({st.ColumnText(0), st.ColumnText(1), st.ColumnText(2), st.ColumnText(3), st.ColumnText(4),
                         static_cast<long>(st.ColumnInteger(5))});
  }
  return relations;
}

void CheckObjectName(std::string_view name, const char* what) {
  bool bad = name.empty() || name.size() > kMaxNameBytes || name.front() == ' ' || IsInternalName(name);
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '.' || c == '!' || c == '`' || c == '[' || c == ']') bad = true;
  }
  if (bad)
    ThrowDaoError(ErrorNumber::kInvalidName, std::string("'").append(name) + "' is not a valid " + what + " name.");
}

void CheckFieldName(std::string_view name) {
  CheckObjectName(name, "field");
  if (SameName(name, "rowid") || SameName(name, "_rowid_") || SameName(name, "oid")) {
    ThrowDaoError(ErrorNumber::kInvalidName, std::string("'").append(name) + "' is reserved as a field name.");
  }
}

void DropRelationsOf(Connection& connection, std::string_view table) {
  if (!HasInternalTable(connection, kRelationsTable)) return;
  std::vector<std::string> names;
  {
    Statement st = connection.Prepare("SELECT name FROM __tf_relations WHERE tbl = ?1 OR foreign_tbl = ?1");
    st.BindText(1, table);
    while (st.Step()) names.push_back(st.ColumnText(0));
  }
  for (const std::string& name : names) DropRelationObjects(connection, name);
}

RelationInfo Database::Relation(std::string_view name) {
  Connection& connection = state_->Open();
  RelationInfo relation;
  if (!ReadRelation(connection, name, &relation)) ThrowItemNotFound(name);
  return relation;
}

void Database::CreateRelation(const RelationInfo& relation) {
  Connection& connection = state_->Open();
  CheckObjectName(relation.name, "relation");
  RelationInfo existing;
  if (ReadRelation(connection, relation.name, &existing)) {
    ThrowDaoError(ErrorNumber::kObjectExists, "Relationship '" + relation.name + "' already exists.");
  }
  TableInfoPtr primary = connection.FindTable(relation.table);
  if (!primary) ThrowItemNotFound(relation.table);
  TableInfoPtr foreign = connection.FindTable(relation.foreign_table);
  if (!foreign) ThrowItemNotFound(relation.foreign_table);
  if (primary->FieldIndex(relation.field) < 0) ThrowItemNotFound(relation.field);
  if (foreign->FieldIndex(relation.foreign_field) < 0) ThrowItemNotFound(relation.foreign_field);

  bool enforced = (relation.attributes & dbRelationDontEnforce) == 0;
  if (enforced) {
    // Rows that already break the relation make it fail, as it would refuse them.
    std::string pf = QuoteIdentifier(relation.field);
    std::string fg = QuoteIdentifier(relation.foreign_field);
    Statement st = connection.Prepare("SELECT 1 FROM " + QuoteIdentifier(foreign->name) + " AS f WHERE f." + fg +
                                      " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " + QuoteIdentifier(primary->name) +
                                      " AS p WHERE p." + pf + " = f." + fg + ") LIMIT 1");
    if (st.Step()) {
      ThrowDaoError(ErrorNumber::kRelatedRecordRequired, "Cannot create relationship '" + relation.name +
                                                             "': rows of '" + foreign->name +
                                                             "' have no related record in '" + primary->name + "'.");
    }
  }
  AtomicWrite write(connection);
  {
    Statement st = connection.Prepare(
        "INSERT INTO __tf_relations(name, tbl, foreign_tbl, field, foreign_field, attributes) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    st.BindText(1, relation.name);
    st.BindText(2, primary->name);
    st.BindText(3, foreign->name);
    st.BindText(4, primary->fields[primary->FieldIndex(relation.field)].name);
    st.BindText(5, foreign->fields[foreign->FieldIndex(relation.foreign_field)].name);
    st.BindInteger(6, relation.attributes);
    st.Run();
  }
  if (enforced) CreateRelationTriggers(connection, relation, *primary, *foreign);
  write.Commit();
  connection.NoteChange();
}

void Database::DeleteRelation(std::string_view name) {
  Connection& connection = state_->Open();
  RelationInfo relation;
  if (!ReadRelation(connection, name, &relation)) ThrowItemNotFound(name);
  AtomicWrite write(connection);
  DropRelationObjects(connection, relation.name);
  write.Commit();
  connection.NoteChange();
}

}  // namespace tf::dao
