// symbols and symbol add|get|set|delete: the symbols of one resource through
// its symbol table (ITFSymbolTable3). The symbol table hands out no
// enumerator, so `symbols` takes the names from the tag file read on its own
// (table_census.h) and every symbol's columns from GetSymbol. Commands that
// change the file write through the opened server object, each change one
// operation, and close it.
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tools/tagfile/attribute_arrays.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/iso_date.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/resource_objects.h"
#include "tools/tagfile/resource_target.h"
#include "tools/tagfile/symbol_objects.h"
#include "tools/tagfile/symbol_report.h"
#include "tools/tagfile/symbol_values.h"
#include "tools/tagfile/table_census.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// The columns the options name, as pairs of attribute identifiers and
// values, with the JSON key of each.
// The columns given, with the word each goes by in --json.
struct Attributes {
  // Identifier and value pairs, in the order Add was called; they become the two arrays the symbol
  // table calls take.
  AttributeArrays arrays;
  // Runs parallel to arrays; symbol set reports these words under "changed".
  std::vector<std::string> keys;

  // Both vectors grow together, so each key stays at the same index as its column. Each option is
  // checked once, so a column is added at most once per call.
  void Add(LONG id, tf::Variant value, const char* key) {
    arrays.Add(id, std::move(value));
    keys.emplace_back(key);
  }
  // Judged by the arrays alone; keys always grows in step with them.
  bool Empty() const { return arrays.Empty(); }
  // A pair of variants (identifiers, values); callers dereference each one to pass a VARIANT to
  // AddSymbol or UpdateSymbol.
  std::pair<tf::Variant, tf::Variant> Arrays() const { return arrays.Arrays(); }
};

// The columns given on the command line, checked before the file is opened.
Attributes AttributesFromOptions(const Arguments& args) {
  // Columns are added in this fixed order, not the order options appear on the command line. Each
  // Parse helper rejects bad text with its option's name, so any usage error is raised before a
  // session starts.
  Attributes given;
  // Address, block type and connection are passed as given text, with no parsing.
  if (auto text = args.Value("--address")) given.Add(ATTRIBUTE_ADDRESS, tf::Variant::FromUtf8(*text), "address");
  if (auto text = args.Value("--type")) {
    given.Add(ATTRIBUTE_DATATYPE, tf::Variant(ParseDataType("--type", *text)), "dataType");
  }
  if (auto text = args.Value("--block-type")) {
    given.Add(ATTRIBUTE_BLOCKTYPE, tf::Variant::FromUtf8(*text), "blockType");
  }
  if (auto text = args.Value("--access"))
    given.Add(ATTRIBUTE_ACCESS, tf::Variant(ParseAccess("--access", *text)), "access");
  if (auto text = args.Value("--visible")) {
    given.Add(ATTRIBUTE_VISIBLE, tf::Variant(ParseVisible("--visible", *text)), "visible");
  }
  if (auto text = args.Value("--connection")) {
    given.Add(ATTRIBUTE_CONNECTION, tf::Variant::FromUtf8(*text), "connection");
  }
  if (auto text = args.Value("--eu-hi")) given.Add(ATTRIBUTE_EUHI, tf::Variant(ParseLimit("--eu-hi", *text)), "euHi");
  if (auto text = args.Value("--eu-lo")) given.Add(ATTRIBUTE_EULO, tf::Variant(ParseLimit("--eu-lo", *text)), "euLo");
  if (auto text = args.Value("--source"))
    given.Add(ATTRIBUTE_SOURCE, tf::Variant(ParseSource("--source", *text)), "source");
  if (auto text = args.Value("--time")) {
    // ParseIsoDate gives no value for text it cannot read, and that becomes a usage error quoting
    // the text.
    std::optional<DATE> date = ParseIsoDate(*text);
    if (!date) ThrowUsage("option --time needs a date such as 2026-12-16T09:30:00, not '" + *text + "'");
    given.Add(ATTRIBUTE_TIMESTAMP, DateVariant(*date), "timeStamp");
  }
  return given;
}

// OpenTargetResource runs first because it replaces target.resource with the server's spelling,
// which SymbolTableOf then uses in its messages.
tf::ComPtr<ITFSymbolTable3> OpenSymbolTable(ModuleSession& session, ResourceTarget& target) {
  tf::ComPtr<ITFResource2> resource = OpenTargetResource(session, target);
  return SymbolTableOf(resource.Get(), target.resource, session.Engineer());
}

}  // namespace

// Two positionals (FILE RESOURCE), so target.name stays empty. The symbol table has no enumerator,
// so names come from reading the tag file and each one is then read through GetSymbol.
int RunSymbols(const Invocation& call) {
  ResourceTarget target = ResourceTargetOf(call, 2);
  ModuleSession session(call.module_path);
  session.Open(target.path);
  std::vector<SymbolProperties> listed;
  {
    // This inner scope releases the symbol table before session.Close runs.
    tf::ComPtr<ITFSymbolTable3> symbols = OpenSymbolTable(session, target);
    // target.resource already holds the server's spelling here, because OpenSymbolTable ran first.
    // ReadSymbol throws if the server does not know a name listed in the file.
    for (const std::string& name : ListSymbolNames(target.path, target.resource)) {
      listed.push_back(ReadSymbol(symbols.Get(), name, target.resource, session.Engineer()));
    }
  }
  // A plain Close, because nothing was written.
  session.Close();
  // With --json, an empty resource gives an empty "symbols" array rather than the text message.
  if (call.json) {
    Json array = Json::array();
    for (const SymbolProperties& symbol : listed) array.push_back(SymbolJson(symbol));
    Json document = TargetDocument(target);
    document["symbols"] = std::move(array);
    call.out << JsonText(document);
  } else if (listed.empty()) {
    call.out << "the resource " << PlainText(target.resource) << " has no symbols\n";
  } else {
    PrintSymbols(call.out, listed);
  }
  return 0;
}

// Three positionals (FILE RESOURCE NAME). Options are parsed before the session is constructed, so
// a usage error never touches the file.
int RunSymbolAdd(const Invocation& call) {
  ResourceTarget target = ResourceTargetOf(call, 3);
  const Attributes given = AttributesFromOptions(call.args);
  ModuleSession session(call.module_path);
  session.Open(target.path);
  ITFEngineer2* server = session.Engineer();
  SymbolProperties added;
  {
    tf::ComPtr<ITFSymbolTable3> symbols = OpenSymbolTable(session, target);
    auto [ids, values] = given.Arrays();
    // The temporary BSTR lives until the end of the full expression, so it stays valid for the
    // whole AddSymbol call.
    ThrowIfFailed(symbols->AddSymbol(BstrFromUtf8(target.name).Get(), *ids, *values),
                  "cannot add the symbol " + target.name + " to the resource " + target.resource, server);
    // Reads back what the server stored rather than echoing the options, so the report shows any
    // values the server filled in or converted.
    added = ReadSymbol(symbols.Get(), target.name, target.resource, server);
  }
  // Runs after the scope has released the symbol table; it takes the path.
  session.CloseAfterWriting(target.path);
  if (call.json) {
    Json document = TargetDocument(target);
    document["added"] = SymbolJson(added);
    call.out << JsonText(document);
  } else {
    call.out << "added the symbol " << PlainText(added.name) << " to the resource " << PlainText(target.resource)
             << "\n\n";
    PrintSymbol(call.out, added);
  }
  return 0;
}

// ReadSymbol throws "no symbol ..." when the name is absent, so nothing is printed in that case.
int RunSymbolGet(const Invocation& call) {
  ResourceTarget target = ResourceTargetOf(call, 3);
  ModuleSession session(call.module_path);
  session.Open(target.path);
  SymbolProperties read;
  {
    tf::ComPtr<ITFSymbolTable3> symbols = OpenSymbolTable(session, target);
    read = ReadSymbol(symbols.Get(), target.name, target.resource, session.Engineer());
  }
  session.Close();
  if (call.json) {
    Json document = TargetDocument(target);
    document["symbol"] = SymbolJson(read);
    call.out << JsonText(document);
  } else {
    PrintSymbol(call.out, read);
  }
  return 0;
}

int RunSymbolSet(const Invocation& call) {
  ResourceTarget target = ResourceTargetOf(call, 3);
  const Attributes given = AttributesFromOptions(call.args);
  // Refuses an empty change before any session opens.
  if (given.Empty()) ThrowUsage("nothing to set: name at least one column (tagfile symbol set --help lists them)");
  ModuleSession session(call.module_path);
  session.Open(target.path);
  ITFEngineer2* server = session.Engineer();
  SymbolProperties changed;
  {
    tf::ComPtr<ITFSymbolTable3> symbols = OpenSymbolTable(session, target);
    auto [ids, values] = given.Arrays();
    const HRESULT status = symbols->UpdateSymbol(BstrFromUtf8(target.name).Get(), *ids, *values);
    // A missing symbol gets its own message and status, instead of the generic "cannot change"
    // message that ThrowIfFailed would give.
    if (status == E_ENTRYNOTFOUND) {
      ThrowStatus(status, "no symbol " + target.name + " in the resource " + target.resource, server);
    }
    ThrowIfFailed(status, "cannot change the symbol " + target.name + " of the resource " + target.resource, server);
    changed = ReadSymbol(symbols.Get(), target.name, target.resource, server);
  }
  session.CloseAfterWriting(target.path);
  if (call.json) {
    Json document = TargetDocument(target);
    // The option words in the fixed order AttributesFromOptions checks them, not the order the
    // server holds the columns.
    document["changed"] = given.keys;
    document["symbol"] = SymbolJson(changed);
    call.out << JsonText(document);
  } else {
    call.out << "changed the symbol " << PlainText(changed.name) << " of the resource " << PlainText(target.resource)
             << "\n\n";
    PrintSymbol(call.out, changed);
  }
  return 0;
}

// Nothing is read back after a delete; the report names the symbol from the command line.
int RunSymbolDelete(const Invocation& call) {
  ResourceTarget target = ResourceTargetOf(call, 3);
  ModuleSession session(call.module_path);
  session.Open(target.path);
  ITFEngineer2* server = session.Engineer();
  {
    tf::ComPtr<ITFSymbolTable3> symbols = OpenSymbolTable(session, target);
    const HRESULT status = symbols->DeleteSymbol(BstrFromUtf8(target.name).Get());
    // Same handling as symbol set: a missing name is reported as "no symbol", and any other
    // failure as "cannot delete".
    if (status == E_ENTRYNOTFOUND) {
      ThrowStatus(status, "no symbol " + target.name + " in the resource " + target.resource, server);
    }
    ThrowIfFailed(status, "cannot delete the symbol " + target.name + " of the resource " + target.resource, server);
  }
  session.CloseAfterWriting(target.path);
  if (call.json) {
    Json document = TargetDocument(target);
    document["deleted"] = target.name;
    call.out << JsonText(document);
  } else {
    call.out << "deleted the symbol " << PlainText(target.name) << " of the resource " << PlainText(target.resource)
             << '\n';
  }
  return 0;
}

}  // namespace tagfile
