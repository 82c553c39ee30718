// browse: one level of the name space at a position (ChangePos direction 0,
// then GetNSEntries with branches and leaves), or with --tree every level
// below it.
#include <span>
#include <string_view>

#include "tfplatform/com/unique_variant.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/progress_display.h"
#include "tools/tagfile/text_table.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

constexpr LONG kBranchesAndLeaves = NS_ORDER_BRANCHES | NS_ORDER_LEAVES;
constexpr LONG kBranchFlag = 0x10;

struct Entry {
  std::string full_name;
  std::string name;      // the last element, the full name without the position's prefix
  std::string position;  // the position that lists the entry's children (branches only)
  bool branch = false;
  std::vector<tf::Variant> attributes;
  std::vector<Entry> children;
};

class Browser {
 public:
  Browser(INSInfo2* name_space, ProgressDisplay& progress) : name_space_(name_space), progress_(progress) {}

  // Moves to `position`; throws E_NOSUCHITEM when the server object did not
  // take it (ChangePos to a position that names no container keeps the old
  // one and still answers S_OK).
  void MoveTo(const std::string& position) {
    tf::Bstr text = tf::Bstr::FromUtf8(position);
    tf::Variant no_id;
    ThrowIfFailed(name_space_->ChangePos(text.Get(), *no_id, NS_BROWSE_TO), "cannot move to " + position, name_space_);
    const std::string expected = "\\SYM:\\" + Stored(position);
    if (CurrentPath() != expected) ThrowStatus(E_NOSUCHITEM, "no such position: " + position);
  }

  std::vector<Entry> List(const std::string& position, bool tree) {
    if (!position.empty() || tree) MoveTo(position);
    std::string prefix = CurrentPath();
    if (!prefix.ends_with('\\')) prefix += '\\';

    tf::Bstr filter = tf::Bstr::FromUtf8("*");
    tf::Variant no_spec;
    tf::ComPtr<INSEntries> listing;
    ThrowIfFailed(name_space_->GetNSEntries(filter.Get(), kBranchesAndLeaves, *no_spec, 0, listing.Put()),
                  "cannot list " + (position.empty() ? std::string("the root") : position), name_space_);
    LONG count = 0;
    ThrowIfFailed(listing->get_Count(&count), "cannot count the entries");
    std::vector<Entry> entries;
    for (LONG i = 1; i <= count; ++i) {
      tf::Variant item;
      ThrowIfFailed(listing->get_Item(i, item.Put()), "cannot read entry " + std::to_string(i));
      entries.push_back(MakeEntry(item, prefix, position));
      progress_.Count(++listed_);
    }
    listing.Reset();
    if (tree) {
      for (Entry& entry : entries) {
        if (entry.branch) entry.children = List(entry.position, true);
      }
    }
    return entries;
  }

 private:
  // The position as ChangePos stores it: without a first "\", "." or "/" and
  // a following "SYM:\".
  static std::string Stored(std::string position) {
    if (!position.empty() && (position[0] == '\\' || position[0] == '.' || position[0] == '/')) position.erase(0, 1);
    if (position.starts_with("SYM:\\")) position.erase(0, 5);
    return position;
  }

  std::string CurrentPath() {
    tf::Bstr empty = tf::Bstr::FromUtf8("");
    tf::Variant no_id;
    tf::Bstr path;
    ThrowIfFailed(name_space_->GetPos(empty.Get(), *no_id, path.Put()), "cannot read the position", name_space_);
    return path.ToUtf8();
  }

  static Entry MakeEntry(const tf::Variant& item, const std::string& prefix, const std::string& position) {
    std::vector<tf::Variant> fields = ArrayElements(*item);
    if (fields.size() < 6) throw ToolError("a browse entry holds " + std::to_string(fields.size()) + " fields, not 6");
    Entry entry;
    entry.full_name = VariantText(*fields[0]);
    entry.name = entry.full_name.starts_with(prefix) ? entry.full_name.substr(prefix.size()) : entry.full_name;
    tf::Variant flags = fields[2];
    entry.branch = SUCCEEDED(flags.ChangeType(VT_I4)) && (flags->lVal & kBranchFlag) != 0;
    if (entry.branch) entry.position = Stored(position).empty() ? entry.name : Stored(position) + "\\" + entry.name;
    entry.attributes = ArrayElements(*fields[5]);
    return entry;
  }

  INSInfo2* name_space_;
  ProgressDisplay& progress_;
  long long listed_ = 0;
};

std::string AttributeText(const Entry& entry, std::size_t index) {
  return index < entry.attributes.size() ? VariantText(*entry.attributes[index]) : std::string();
}

// Resources carry 4 attributes (Vext Path, DCOM Address, Time Stamp, Instance
// Name); symbols and members 9 (address, variant type, time stamp,
// connection, access, type name, visible, EULo, EUHi).
void AddRows(const std::vector<Entry>& entries, int depth, TextTable& table) {
  for (const Entry& entry : entries) {
    std::string name(static_cast<std::size_t>(depth) * 2, ' ');
    name += entry.name;
    if (entry.attributes.size() == 4) {
      table.AddRow({name, "resource", AttributeText(entry, 0), "", "", ""});
    } else {
      std::string var_type = AttributeText(entry, 1);
      if (!var_type.empty() && entry.attributes[1].Type() == VT_I4) {
        var_type.append(" ").append(VarTypeName(static_cast<VARTYPE>(entry.attributes[1]->lVal)));
      }
      table.AddRow({name, entry.branch ? "branch" : "leaf", AttributeText(entry, 0), AttributeText(entry, 5), var_type,
                    AttributeText(entry, 4)});
    }
    AddRows(entry.children, depth + 1, table);
  }
}

// The names of the attributes of an entry, by its level: resources carry 4,
// symbols and members 9.
constexpr std::string_view kResourceAttributes[] = {"Vext Path", "DCOM Address", "Time Stamp", "Instance Name"};
constexpr std::string_view kSymbolAttributes[] = {"Address",   "Variant Type", "Time Stamp", "Connection", "Access",
                                                  "Type Name", "Visible",      "EULo",       "EUHi"};

std::span<const std::string_view> AttributeNames(std::size_t count) {
  if (count == std::size(kResourceAttributes)) return kResourceAttributes;
  if (count == std::size(kSymbolAttributes)) return kSymbolAttributes;
  return {};
}

// Each attribute with its place in the entry's list (from 1) and its name;
// a list of another length keeps its places without names.
Json AttributesJson(const std::vector<tf::Variant>& attributes) {
  const std::span<const std::string_view> names = AttributeNames(attributes.size());
  Json json = Json::array();
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    json.push_back({{"index", i + 1},
                    {"name", i < names.size() ? Json(names[i]) : Json(nullptr)},
                    {"value", VariantJson(*attributes[i])}});
  }
  return json;
}

Json EntriesJson(const std::vector<Entry>& entries, bool tree) {
  Json json = Json::array();
  for (const Entry& entry : entries) {
    Json item = {{"name", entry.name},
                 {"fullName", entry.full_name},
                 {"kind", entry.branch ? "branch" : "leaf"},
                 {"attributes", AttributesJson(entry.attributes)}};
    if (tree && entry.branch) item["children"] = EntriesJson(entry.children, tree);
    json.push_back(std::move(item));
  }
  return json;
}

}  // namespace

int RunBrowse(const Invocation& call) {
  const std::string& path = FileArgument(call, 1, 2);
  const std::string position = call.args.Positionals().size() > 1 ? call.args.Positionals()[1] : std::string();
  const bool tree = call.args.Has("--tree");
  ModuleSession session(call.module_path);
  session.Open(path);
  std::vector<Entry> entries;
  {
    ProgressDisplay progress("browsing");
    Browser browser(session.NameSpace(), progress);
    entries = browser.List(position, tree);
  }
  session.Close();

  if (call.json) {
    call.out << JsonText({{"file", path}, {"position", position}, {"entries", EntriesJson(entries, tree)}});
  } else {
    TextTable table({"NAME", "KIND", "ADDRESS / VEXT PATH", "TYPE", "VARTYPE", "ACCESS"});
    AddRows(entries, 0, table);
    table.Print(call.out);
  }
  return 0;
}

}  // namespace tagfile
