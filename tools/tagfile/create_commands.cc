// create and lookup-table: the commands that write a tag file through the
// server object. lookup-table fails (exit 1) also when the table was made
// without some resources' entries (S_FALSE).
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/progress_display.h"
#include "tools/tagfile/table_census.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {

int RunCreate(const Invocation& call) {
  const std::string& path = FileArgument(call);
  ModuleSession session(call.module_path);
  session.Create(path);
  session.Close();
  if (call.json) {
    call.out << JsonText({{"file", path}, {"created", true}});
  } else {
    call.out << "created " << PlainText(path) << '\n';
  }
  return 0;
}

int RunLookupTable(const Invocation& call) {
  const std::string& path = FileArgument(call);
  ModuleSession session(call.module_path);
  // The server object's Open builds a missing Lookup Table from the
  // resources' tables, which is all this command does: asked first, so that
  // such a file is built once. Should another process make the table between
  // the question and the open, the open keeps that one, built from the same
  // tables by that process's open or CreateLookUpTable.
  const bool existed = LookupTableExists(path);
  session.Open(path);
  HRESULT status = S_OK;
  if (existed) {
    ProgressDisplay progress("generating the Lookup Table");
    status = session.Update()->CreateLookUpTable();
  }
  ThrowIfFailed(status, "cannot generate the Lookup Table of " + path);
  if (status == S_FALSE) {
    ThrowStatus(status,
                "the Lookup Table of " + path + " lacks the entries of the resources whose tables could not be read");
  }
  session.Close();
  if (call.json) {
    call.out << JsonText({{"file", path}, {"lookupTable", true}});
  } else {
    call.out << "generated the Lookup Table of " << PlainText(path) << '\n';
  }
  return 0;
}

}  // namespace tagfile
