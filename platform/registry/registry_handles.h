// Open key handles: each names a key by its path and carries its access rights.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tfplatform/registry/registry.h"

namespace tf::registry {

struct OpenKey {
  std::vector<std::string> components;  // root first
  std::string folded;                   // Tree::FoldedPath(components)
  REGSAM access = 0;                    // specific rights, generic ones mapped
};

// The key behind a handle (the two predefined roots included, with every
// right), or null for a handle that is not open. Safe from any thread; the
// key stays valid while held even if another thread closes the handle.
std::shared_ptr<const OpenKey> FindKey(HKEY key);

// A new handle. Handles are never reused, so a closed one stays invalid.
HKEY AddKey(std::vector<std::string> components, REGSAM access);

// False when the handle is not open (a predefined root is never removed).
bool RemoveKey(HKEY key);

bool IsPredefinedKey(HKEY key);

// Maps MAXIMUM_ALLOWED and the generic rights to the key rights they stand for.
REGSAM MapAccess(REGSAM desired);

inline bool HasAccess(const OpenKey& key, REGSAM needed) { return (key.access & needed) == needed; }

}  // namespace tf::registry
