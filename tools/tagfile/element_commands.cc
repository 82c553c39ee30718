// get and set: the four properties of one element of the tag file's tree
// (Visible, Access, Address, Connection) through the tree cursor of the
// server object's IUpdate face, as an editing tool reaches them.
#include <optional>
#include <string>
#include <vector>

#include "tfserver/status_codes.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/symbol_values.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// A property as read: its value, or nothing when the element's level has no
// such property (the root's Connection) or the resource names no default
// connection.
struct ElementView {
  // The raw VisibleConstants and AccessConstants codes; output prints a word for a code where
  // VisibleWord or AccessWord know one, else the number.
  LONG visible = 0;
  LONG access = 0;
  std::string address;
  std::optional<std::string> connection;
};

// Queries IUpdate from the object session.Update() returns; the returned ComPtr holds its own
// reference, released when the caller's scope ends.
tf::ComPtr<IUpdate> UpdateFace(ModuleSession& session) {
  tf::ComPtr<IUpdate> update;
  ThrowIfFailed(session.Update()->QueryInterface(IID_IUpdate, update.PutVoid()), "the server object has no IUpdate",
                session.Engineer());
  return update;
}

void MoveTo(IUpdate* update, const std::string& position, IUnknown* server) {
  // VariantInit makes it VT_EMPTY, so ChangePos gets no second value, only the position text and
  // 0.
  VARIANT none;
  VariantInit(&none);
  ThrowIfFailed(update->ChangePos(BstrFromUtf8(position).Get(), none, 0), "cannot go to " + position, server);
}

// An empty position means the root, and messages say so.
std::string Where(const std::string& position) { return position.empty() ? "the root" : position; }

ElementView ReadElement(IUpdate* update, const std::string& position, IUnknown* server) {
  ElementView view;
  VisibleConstants visible = ITEM_NOCHANGE;
  HRESULT status = update->get_Visible(&visible);
  // E_FAIL from this first read means the cursor stands on no element, so it gets its own message
  // before the general failure check.
  if (status == E_FAIL) ThrowStatus(status, "no element " + Where(position), server);
  ThrowIfFailed(status, "cannot read the element " + Where(position), server);
  view.visible = visible;
  AccessConstants access = ACCESS_NOCHANGE;
  ThrowIfFailed(update->get_AccessRights(&access), "cannot read the access rights of " + Where(position), server);
  view.access = access;
  tf::Bstr text;
  ThrowIfFailed(update->get_Address(text.Put()), "cannot read the address of " + Where(position), server);
  view.address = text.ToUtf8();
  // E_WRONGLEVEL (a level without a Connection, such as the root) and E_FAIL leave `connection`
  // empty; any other failure throws.
  status = update->get_Connection(text.Put());
  // The element exists (its Visible was read): E_FAIL here is a resource
  // without a default connection.
  if (status != E_WRONGLEVEL && status != E_FAIL) {
    ThrowIfFailed(status, "cannot read the connection of " + Where(position), server);
    view.connection = text.ToUtf8();
  }
  return view;
}

Json ElementJson(const std::string& path, const std::string& position, const ElementView& view) {
  // A code with no word is written as a JSON number and a known one as a string, so the same key
  // can hold either type.
  const auto word_or_code = [](LONG code, const std::string& word) { return word.empty() ? Json(code) : Json(word); };
  return {{"file", path},
          {"position", position},
          {"visible", word_or_code(view.visible, VisibleWord(view.visible))},
          {"access", word_or_code(view.access, AccessWord(view.access))},
          {"address", view.address},
          {"connection", view.connection ? Json(*view.connection) : Json()}};
}

void PrintElement(std::ostream& out, const std::string& position, const ElementView& view) {
  const auto word_or_code = [](LONG code, const std::string& word) {
    return word.empty() ? std::to_string(code) : word;
  };
  out << PlainText(Where(position)) << '\n';
  out << "  Visible        " << word_or_code(view.visible, VisibleWord(view.visible)) << '\n';
  out << "  Access         " << word_or_code(view.access, AccessWord(view.access)) << '\n';
  out << "  Address        " << PlainText(view.address) << '\n';
  // An empty connection always prints "(none at this level)", also when it is the resource that
  // lacks a default connection.
  out << "  Connection     " << (view.connection ? PlainText(*view.connection) : "(none at this level)") << '\n';
}

// Runs the same FileArgument check as its callers, then returns the second positional, which is
// the tree position.
const std::string& PositionArgument(const Invocation& call) {
  FileArgument(call, 2, 2);
  return call.args.Positionals()[1];
}

}  // namespace

int RunElementGet(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, 2);
  const std::string& position = PositionArgument(call);
  ModuleSession session(call.module_path);
  session.Open(path);
  ElementView view;
  {
    tf::ComPtr<IUpdate> update = UpdateFace(session);
    MoveTo(update.Get(), position, session.Engineer());
    view = ReadElement(update.Get(), position, session.Engineer());
  }
  session.Close();
  if (call.json) {
    call.out << JsonText(ElementJson(path, position, view));
  } else {
    PrintElement(call.out, position, view);
  }
  return 0;
}

int RunElementSet(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, 2);
  const std::string& position = PositionArgument(call);
  const std::optional<std::string> visible_text = call.args.Value("--visible");
  const std::optional<std::string> access_text = call.args.Value("--access");
  const std::optional<std::string> address = call.args.Value("--address");
  const std::optional<std::string> connection = call.args.Value("--connection");
  // 0 (no change) when the option is not given: no word of the options means it.
  const LONG visible = visible_text ? ParseVisible("--visible", *visible_text) : ITEM_NOCHANGE;
  const LONG access = access_text ? ParseAccess("--access", *access_text) : ACCESS_NOCHANGE;
  // Checked before the file is opened, so a call that sets nothing never opens it.
  if (visible == ITEM_NOCHANGE && access == ACCESS_NOCHANGE && !address && !connection) {
    ThrowUsage("nothing to set: name at least one property (tagfile set --help lists them)");
  }
  ModuleSession session(call.module_path);
  session.Open(path);
  ITFEngineer2* server = session.Engineer();
  ElementView view;
  {
    tf::ComPtr<IUpdate> update = UpdateFace(session);
    MoveTo(update.Get(), position, server);
    const std::string where = Where(position);
    // E_WRONGLEVEL is reported as the element having no such property; every other failure goes to
    // ThrowIfFailed.
    const auto check = [&](HRESULT status, const std::string& what) {
      if (status == E_WRONGLEVEL)
        ThrowStatus(status, "cannot set the " + what + " of " + where + ": it has none", server);
      ThrowIfFailed(status, "cannot set the " + what + " of " + where, server);
    };
    // The puts run in this order, and a failing one throws before the later ones run.
    if (visible != ITEM_NOCHANGE) check(update->put_Visible(static_cast<VisibleConstants>(visible)), "visibility");
    if (access != ACCESS_NOCHANGE) {
      check(update->put_AccessRights(static_cast<AccessConstants>(access)), "access rights");
    }
    if (address) check(update->put_Address(BstrFromUtf8(*address).Get()), "address");
    if (connection) check(update->put_Connection(BstrFromUtf8(*connection).Get()), "connection");
    // Read back after the puts, so the report shows what the server now holds rather than the
    // option values.
    view = ReadElement(update.Get(), position, server);
  }
  // Unlike get, this closes with CloseAfterWriting, given the path.
  session.CloseAfterWriting(path);
  if (call.json) {
    call.out << JsonText(ElementJson(path, position, view));
  } else {
    PrintElement(call.out, position, view);
  }
  return 0;
}

}  // namespace tagfile
