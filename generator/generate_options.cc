/*
 * Turns tfgenerate's parsed command line into a DataSetSpec. The size's preset comes first, then
 * each count option given overrides its field. Last comes a check that the symbolic resources fit
 * within the resources.
 */
#include "generator/generate_options.h"

#include <stdexcept>

#include "tools/tagfile/tool_error.h"

namespace dataset {

tagfile::OptionSpec GenerateOptions() {
  return {{},
          {"--size", "--seed", "--resources", "--symbolic", "--symbols", "--blocks", "--members", "--program-name"}};
}

DataSetSpec SpecFromArguments(const tagfile::Arguments& args) {
  const std::optional<std::string> size = args.Value("--size");
  if (!size) tagfile::ThrowUsage("generate needs --size S, M or L");
  DataSetSpec spec;
  try {
    spec = SpecForSize(*size);
  } catch (const std::invalid_argument&) {
    // The library's invalid_argument becomes a usage error that quotes the text given.
    tagfile::ThrowUsage("--size must be S, M or L, not '" + *size + "'");
  }
  // Each count replaces the preset only when its option is present.
  if (auto value = args.Number("--seed")) spec.seed = static_cast<unsigned long long>(*value);
  if (auto value = args.Number("--resources")) spec.resources = static_cast<int>(*value);
  if (auto value = args.Number("--symbolic")) spec.symbolic_resources = static_cast<int>(*value);
  if (auto value = args.Number("--symbols")) spec.symbols_per_resource = static_cast<long>(*value);
  if (auto value = args.Number("--blocks")) spec.blocks_per_resource = static_cast<long>(*value);
  if (auto value = args.Number("--members")) spec.members_per_block = static_cast<long>(*value);
  // Fewer resources than the size's symbolic ones: all of them symbolic.
  if (!args.Value("--symbolic") && spec.symbolic_resources > spec.resources) spec.symbolic_resources = spec.resources;
  if (spec.symbolic_resources > spec.resources) {
    tagfile::ThrowUsage("--symbolic must not exceed the number of resources");
  }
  return spec;
}

}  // namespace dataset
