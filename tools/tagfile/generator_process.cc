/*
 * Locates the tfgenerate executable and runs it as a child with posix_spawn, waits for it and
 * returns its exit status. The child gets this process's environment with kGeneratorParentVariable
 * set to this process's pid. A child that is ended by a signal becomes a ToolError naming that
 * signal.
 */
#include "tools/tagfile/generator_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "tools/tagfile/companion_file.h"
#include "tools/tagfile/parent_process.h"
#include "tools/tagfile/tool_error.h"

extern char** environ;

namespace tagfile {

std::string GeneratorPath(const std::string& override) {
  // A path given with --generator is used as it stands.
  if (!override.empty()) return override;
#ifdef TAGFILE_INSTALLED_GENERATOR
  const std::string installed = TAGFILE_INSTALLED_GENERATOR;
#else
  const std::string installed;
#endif
#ifdef TAGFILE_BUILT_GENERATOR
  const std::string built = TAGFILE_BUILT_GENERATOR;
#else
  const std::string built;
#endif
  // posix_spawn does not search PATH, so a bare "tfgenerate" is taken relative to the working
  // directory.
  return CompanionFile("tfgenerate", installed, built);
}

int RunGenerator(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // What this process wrote must come before what the child writes.
  std::cout.flush();
  std::fflush(nullptr);
  // The generator ends when this process does (it reads the variable), so
  // that a killed tagfile leaves nothing writing the tag file behind it.
  std::vector<std::string> environment{std::string(kGeneratorParentVariable) + "=" + std::to_string(::getpid())};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Any inherited value is dropped, so the child sees only this process's pid.
    if (!std::string_view(*entry).starts_with(std::string(kGeneratorParentVariable) + "="))
      environment.push_back(*entry);
  }
  std::vector<char*> envp;
  // envp points into the strings of `environment`, which must stay alive until posix_spawn
  // returns.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  const int failure = ::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), envp.data());
  if (failure != 0) {
    throw ToolError("cannot start the data set generator " + path + ": " + std::strerror(failure));
  }
  int status = 0;
  // Retried when a signal interrupts the wait; any other error throws.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw ToolError(std::string("cannot wait for the data set generator: ") + std::strerror(errno));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  const int signal = WTERMSIG(status);
  // sigabbrev_np gives the name without "SIG", or null for an unknown number, in which case the
  // number is printed.
  const char* name = ::sigabbrev_np(signal);
  throw ToolError("the data set generator " + path + " ended by signal " +
                  (name != nullptr ? std::string("SIG") + name : std::to_string(signal)));
}

}  // namespace tagfile
