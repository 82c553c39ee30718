#include "tools/tagfile/parent_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tagfile {

void EndWithStartingTagfile() {
  const char* parent = std::getenv(std::string(kGeneratorParentVariable).c_str());
  if (parent == nullptr) return;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the line above: the child then has
  // another parent than the one named.
  if (std::to_string(::getppid()) != parent) ::_exit(1);
}

}  // namespace tagfile
