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
    tagfile::ThrowUsage("--size must be S, M or L, not '" + *size + "'");
  }
  if (auto value = args.Number("--seed")) spec.seed = static_cast<unsigned long long>(*value);
  if (auto value = args.Number("--resources")) spec.resources = static_cast<int>(*value);
  if (auto value = args.Number("--symbolic")) spec.symbolicResources = static_cast<int>(*value);
  if (auto value = args.Number("--symbols")) spec.symbolsPerResource = static_cast<long>(*value);
  if (auto value = args.Number("--blocks")) spec.blocksPerResource = static_cast<long>(*value);
  if (auto value = args.Number("--members")) spec.membersPerBlock = static_cast<long>(*value);
  // Fewer resources than the size's symbolic ones: all of them symbolic.
  if (!args.Value("--symbolic") && spec.symbolicResources > spec.resources) spec.symbolicResources = spec.resources;
  if (spec.symbolicResources > spec.resources) {
    tagfile::ThrowUsage("--symbolic must not exceed the number of resources");
  }
  return spec;
}

}  // namespace dataset
