// create and lookup-table: the commands that write a tag file through the
// server object.
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/progress_display.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {

int RunCreate(const Invocation& call) {
  const std::string& path = FileArgument(call);
  ModuleSession session(call.modulePath);
  session.Create(path);
  session.Close();
  if (call.json) {
    call.out << JsonWriter().BeginObject().Key("file").String(path).Key("created").Bool(true).EndObject().Text();
  } else {
    call.out << "created " << path << '\n';
  }
  return 0;
}

int RunLookupTable(const Invocation& call) {
  const std::string& path = FileArgument(call);
  ModuleSession session(call.modulePath);
  session.Open(path);
  HRESULT status;
  {
    ProgressDisplay progress("generating the Lookup Table");
    status = session.Update()->CreateLookUpTable();
  }
  ThrowIfFailed(status, "cannot generate the Lookup Table of " + path);
  session.Close();
  if (call.json) {
    call.out << JsonWriter().BeginObject().Key("file").String(path).Key("lookupTable").Bool(true).EndObject().Text();
  } else {
    call.out << "generated the Lookup Table of " << path << '\n';
  }
  return 0;
}

}  // namespace tagfile
