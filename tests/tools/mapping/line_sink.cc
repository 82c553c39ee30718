/*
 * Turns each description the sink receives into one line of text and keeps its place beside it, so
 * a test can compare a whole read as a list of strings. Optional texts print as null or in single
 * quotes, and members print recursively in braces. The end of input adds the line end with no
 * place, so after OnEnd, lines holds one more entry than places.
 */
#include "tests/tools/mapping/line_sink.h"

#include <sstream>

namespace mapping_test {
namespace {

std::string Text(const mapping::OptionalText& text) { return text ? "'" + *text + "'" : "null"; }

// Recurses into each member's own members, so nested STRUCTs appear as braces within braces, and
// an empty list gives {}. Type name, connection, dimensions and nested members are printed only
// when present.
void AppendMembers(std::ostringstream& out, const std::vector<mapping::MemberDescription>& members) {
  out << '{';
  for (std::size_t i = 0; i < members.size(); ++i) {
    const mapping::MemberDescription& member = members[i];
    if (i > 0) out << ", ";
    out << member.name << ' ' << member.data_type << '/' << member.offset << '/' << member.size;
    if (member.type_name) out << ' ' << Text(member.type_name);
    if (member.connection) out << " @" << Text(member.connection);
    if (!member.dimensions.empty()) {
      out << " [";
      for (std::size_t d = 0; d < member.dimensions.size(); ++d) {
        // Dimensions 0..9 and 1..3 print as [0..9,1..3].
        out << (d > 0 ? "," : "") << member.dimensions[d].low << ".." << member.dimensions[d].high;
      }
      out << ']';
    }
    if (!member.members.empty()) {
      out << ' ';
      AppendMembers(out, member.members);
    }
  }
  out << '}';
}

}  // namespace

void LineSink::OnResource(const mapping::ResourceDescription& resource, const mapping::InputPlace& place) {
  std::ostringstream out;
  out << "resource " << resource.name << " vext=" << Text(resource.vext_path) << " dcom=" << Text(resource.dcom_address)
      << " instance=" << Text(resource.instance_name) << " moniker=" << Text(resource.moniker)
      << " version=" << Text(resource.version) << (resource.is_default ? " default" : "") << " connections=";
  for (std::size_t i = 0; i < resource.connections.size(); ++i) {
    // The default connection carries a *, as in A*,B.
    out << (i > 0 ? "," : "") << resource.connections[i].name << (resource.connections[i].is_default ? "*" : "");
  }
  lines.push_back(out.str());
  places.push_back(place.where);
}

void LineSink::OnSymbol(const mapping::SymbolDescription& symbol, const mapping::InputPlace& place) {
  std::ostringstream out;
  out << "symbol " << symbol.name << " type=" << symbol.data_type << " block=" << Text(symbol.block_type)
      << " address=" << Text(symbol.address) << " source=" << symbol.source << " connection=" << Text(symbol.connection)
      << " visible=" << symbol.visible << " access=" << symbol.access << " eu=" << symbol.eu_hi << '/' << symbol.eu_lo;
  lines.push_back(out.str());
  places.push_back(place.where);
}

void LineSink::OnBlock(const mapping::BlockDescription& block, const mapping::InputPlace& place) {
  std::ostringstream out;
  out << "block " << block.block_type << " tag=" << block.tag_name << " size=" << block.size << ' ';
  AppendMembers(out, block.members);
  lines.push_back(out.str());
  places.push_back(place.where);
}

void LineSink::OnEnd() { lines.emplace_back("end"); }

}  // namespace mapping_test
