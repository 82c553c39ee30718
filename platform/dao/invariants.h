// Checks of the rules the engine access layer states (connection.h,
// recordset_state.h), compiled in when TF_CHECK_INVARIANTS is set (the
// sanitizer build): a broken rule stops the process at once with the rule's
// text, so a test run finds the fault where it happens instead of as a wrong
// answer later. Without it the checks cost nothing.
#pragma once

#ifndef TF_CHECK_INVARIANTS
#define TF_CHECK_INVARIANTS 0
#endif

namespace tf::dao {

[[noreturn]] void InvariantBroken(const char* rule, const char* file, int line) noexcept;

}  // namespace tf::dao

#if TF_CHECK_INVARIANTS
#define TF_INVARIANT(condition, rule) \
  ((condition) ? static_cast<void>(0) : ::tf::dao::InvariantBroken(rule, __FILE__, __LINE__))
#else
#define TF_INVARIANT(condition, rule) static_cast<void>(0)
#endif
