// tagfile add-node, add-leaf, delete and copy: the tree of a symbolic
// resource edited through IUpdate2 with its tree cursor, and compacted
// copies of a tag file.
#include <optional>
#include <string>
#include <vector>

#include "tfplatform/activation/file_path.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/constants.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/symbol_values.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {

namespace {

// The browse direction that sets the cursor to a path.
constexpr LONG kDirectionTo = 0;

void MoveCursor(IUpdate2* update, const std::string& position, const std::string& path) {
  tf::Variant no_id;
  ThrowIfFailed(update->ChangePos(BstrFromUtf8(position).Get(), *no_id.Get(), kDirectionTo),
                "cannot go to " + position + " in " + path, update);
}

// POSITION split at its last separator: the cursor and the name below it.
std::pair<std::string, std::string> ParentAndName(const std::string& position) {
  const std::size_t cut = position.find_last_of("/\\");
  if (cut == std::string::npos) return {std::string(), position};
  return {position.substr(0, cut), position.substr(cut + 1)};
}

int Added(const Invocation& call, const std::string& path, const std::string& position, const std::string& name,
          const char* kind) {
  if (call.json) {
    call.out << JsonText({{"file", path}, {"position", position}, {"added", name}, {"kind", kind}});
  } else {
    call.out << "added the " << kind << ' ' << PlainText(name) << " below " << PlainText(position) << " in "
             << PlainText(path) << '\n';
  }
  return 0;
}

}  // namespace

int RunAddNode(const Invocation& call) {
  const std::string& path = FileArgument(call, 3, 3);
  const std::string& position = call.args.Positionals()[1];
  const std::string& name = call.args.Positionals()[2];
  ModuleSession session(call.module_path);
  session.Open(path);
  MoveCursor(session.Update(), position, path);
  ThrowIfFailed(session.Update()->AddNewBlock(BstrFromUtf8(name).Get()),
                "cannot add the node " + name + " below " + position + " in " + path, session.Update());
  session.CloseAfterWriting(path);
  return Added(call, path, position, name, "node");
}

int RunAddLeaf(const Invocation& call) {
  const std::string& path = FileArgument(call, 3, 3);
  const std::string& position = call.args.Positionals()[1];
  const std::string& name = call.args.Positionals()[2];
  const LONG access = ParseAccess("--access", call.args.Value("--access").value_or("rw"));
  ModuleSession session(call.module_path);
  session.Open(path);
  MoveCursor(session.Update(), position, path);
  ThrowIfFailed(session.Update()->AddNewSymbol(BstrFromUtf8(name).Get(),
                                               BstrFromUtf8(call.args.Value("--address").value_or("")).Get(),
                                               BstrFromUtf8(call.args.Value("--connection").value_or("")).Get(),
                                               static_cast<AccessConstants>(access)),
                "cannot add the leaf " + name + " below " + position + " in " + path, session.Update());
  session.CloseAfterWriting(path);
  return Added(call, path, position, name, "leaf");
}

int RunDelete(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, 2);
  const std::string& position = call.args.Positionals()[1];
  // The cursor stands on the parent and the element goes by its name, so that
  // a symbol of a resource takes its Tag List and Block rows with it.
  const auto [parent, name] = ParentAndName(position);
  if (parent.empty() || name.empty()) {
    ThrowUsage("POSITION must name an element below a resource (RESOURCE/SYMBOL/...), not '" + position + "'");
  }
  ModuleSession session(call.module_path);
  session.Open(path);
  MoveCursor(session.Update(), parent, path);
  ThrowIfFailed(session.Update()->Delete(BstrFromUtf8(name).Get()), "cannot delete " + position + " from " + path,
                session.Update());
  session.CloseAfterWriting(path);
  if (call.json) {
    call.out << JsonText({{"file", path}, {"deleted", position}});
  } else {
    call.out << "deleted " << PlainText(position) << " from " << PlainText(path) << '\n';
  }
  return 0;
}

int RunCopy(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, 2);
  const std::string& name = call.args.Positionals()[1];
  const bool size = call.args.Has("--size");
  ModuleSession session(call.module_path);
  session.Open(path);
  const HRESULT status =
      session.Update()->CreateDatabase(BstrFromUtf8(name).Get(), size ? VARIANT_TRUE : VARIANT_FALSE);
  // A positive status is the cause of a file under a copy's name that could
  // not be deleted.
  if (status != S_OK) ThrowStatus(status, "cannot copy " + path + " to " + name, session.Update());
  (void)session.Close();
  // The copies the server writes: the name upper-cased (with --size) and that
  // name with "ssd" for its last three characters; the ones that are there
  // now and are not the file itself.
  std::vector<std::string> copies;
  const std::string upper = tf::ToUpperUtf8(name);
  std::vector<std::string> candidates;
  if (size) candidates.push_back(upper);
  if (upper.size() >= 3) candidates.push_back(upper.substr(0, upper.size() - 3) + "ssd");
  std::string source;
  tf::FindExistingFile(path, source);
  for (const std::string& candidate : candidates) {
    std::string found;
    if (tf::ToUpperUtf8(candidate) == tf::ToUpperUtf8(path)) continue;
    if (tf::FindExistingFile(candidate, found) && found != source) copies.push_back(found);
  }
  if (call.json) {
    call.out << JsonText({{"file", path}, {"copies", copies}});
  } else {
    for (const std::string& copy : copies) call.out << "wrote " << PlainText(copy) << '\n';
    if (copies.empty()) call.out << "nothing to write: the copy's name is the file's own\n";
  }
  return 0;
}

}  // namespace tagfile
