/*
 * Declares five indexes to the engine beside the tables' own keys: four over every Structure table
 * and one over the Lookup Table.
 */
#include "store/store_indexes.h"

#include <string>

#include "store/table_names.h"
#include "tfplatform/dao/engine.h"

namespace tfs {

void DeclareStoreIndexes() {
  tf::dao::Engine& engine = tf::dao::Engine::Instance();
  // The Structure entries name their tables by the kind word and a blank, as "Structure <id>"
  // names begin.
  const std::string structure = std::string(store::KindWord(store::ResourceTable::kStructure)) + " ";
  engine.DeclareExtraIndex({structure, "LevelName", {"Level", "Symbol Name", "ID"}});
  engine.DeclareExtraIndex({structure, "Level", {"Level", "ID"}});
  engine.DeclareExtraIndex({structure, "Name", {"Symbol Name", "ID"}});
  // ID ends every Structure key, so rows tying on the leading columns still come in tree order.
  engine.DeclareExtraIndex({structure, "LevelBlockType", {"Level", "Block Type", "ID"}});
  engine.DeclareExtraIndex({std::string(store::kLookupTableName), "ElementName", {"ElementName"}});
}

}  // namespace tfs
