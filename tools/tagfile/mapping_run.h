// One mapping run through the server object's interfaces, as an engineering
// tool writes it: the update flags cleared, then each resource of the input
// added or brought to what the input says (properties, connections), its
// symbols added, changed or stamped with the run's time, its blocks written,
// then what the run did not find removed (the mapped symbols through the
// symbol table's DeleteRelicts at the run's time, the blocks the input no
// longer names), and at the end the Lookup Table made anew.
//
// The run does not sweep with IUpdate2.DeleteRelicts: that would delete the
// members of every block the run found unchanged and so left alone, and
// rewriting those would lose what the appends cannot write. Resources the
// input does not name are left as they are.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "tfplatform/com/com_ptr.h"
#include "tfserver/tfserver.h"
#include "tools/mapping/description.h"
#include "tools/tagfile/mapping_blocks.h"
#include "tools/tagfile/mapping_summary.h"
#include "tools/tagfile/mapping_symbols.h"
#include "tools/tagfile/prior_tag_file.h"

namespace tagfile {

class MappingRun final : public mapping::DescriptionSink {
 public:
  // `prior` reads the file as it stood when the run began; `run_stamp` is the
  // time stamp of everything the run writes.
  MappingRun(ITFEngineer2* server, IUpdate2* update, PriorTagFile& prior, DATE run_stamp);

  // Clears the update flags; call before the first item.
  void Start();
  void OnResource(const mapping::ResourceDescription& resource, const mapping::InputPlace& place) override;
  void OnSymbol(const mapping::SymbolDescription& symbol, const mapping::InputPlace& place) override;
  void OnBlock(const mapping::BlockDescription& block, const mapping::InputPlace& place) override;
  // Removes what the run did not find in the last resource and makes the
  // Lookup Table.
  void OnEnd() override;

  const MappingSummary& Summary() const { return summary_; }

 private:
  struct Current {
    std::string name;
    tf::ComPtr<ITFResource2> resource;
    std::optional<PriorResource> prior;
    std::optional<SymbolMapper> symbols;
    std::optional<BlockMapper> blocks;
    std::set<std::string> block_types;  // written by the run
  };

  tf::ComPtr<ITFResource2> AddResource(const mapping::ResourceDescription& resource, const mapping::InputPlace& place);
  void UpdateResource(ITFResource2* resource, const mapping::ResourceDescription& wanted);
  void WriteConnections(const mapping::ResourceDescription& resource, const mapping::InputPlace& place);
  void FinishResource();

  ITFEngineer2* server_;
  IUpdate2* update_;
  PriorTagFile& prior_;
  DATE run_stamp_;
  tf::ComPtr<ITFResources2> resources_;
  std::optional<Current> current_;
  std::set<std::string> resource_names_;  // given so far
  MappingSummary summary_;
};

}  // namespace tagfile
