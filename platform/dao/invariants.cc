/*
 * Reports a broken rule on stderr as file:line with its text, then aborts.
 */
#include "platform/dao/invariants.h"

#include <cstdio>
#include <cstdlib>

namespace tf::dao {

void InvariantBroken(const char* rule, const char* file, int line) noexcept {
  std::fprintf(stderr, "%s:%d: engine access layer rule broken: %s\n", file, line, rule);
  std::abort();
}

}  // namespace tf::dao
