/*
 * Keeps the tree cursor as slash-joined text and moves it without touching the tag file. The two
 * exported functions wrap ChangePos and FullPath for BSTR callers: they turn text from and into
 * UTF-8, and turn any exception into E_OUTOFMEMORY.
 */
#include "editing/tree_cursor.h"

#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/host/ns_browse.h"

namespace tfs {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '.' || c == '/'; }

}  // namespace

HRESULT TreeCursor::ChangePos(std::string_view element_name, LONG direction) {
  switch (direction) {
    case NS_BROWSE_TO:
      // Only one leading separator goes: "\\x" keeps its second one.
      if (!element_name.empty() && IsSeparator(element_name.front())) element_name.remove_prefix(1);
      text_ = element_name;
      return S_OK;
    case NS_BROWSE_DOWN:
      // At the root the name becomes the whole text, so no leading "/" appears.
      text_ = text_.empty() ? std::string(element_name) : text_ + "/" + std::string(element_name);
      return S_OK;
    case NS_BROWSE_UP: {
      if (text_.empty()) return E_FAIL;
      // Example: from "a/b/c" the last slash is at 3, and resize(3) leaves "a/b". From "a" there
      // is no slash, so the cursor goes to the root. A text "/x", whose only slash is at 0, also
      // goes to the root.
      const std::size_t slash = text_.rfind('/');
      if (slash == std::string::npos || slash == 0) {
        text_.clear();
      } else {
        text_.resize(slash);
      }
      return S_OK;
    }
    default:
      return E_INVALIDARG;
  }
}

std::string TreeCursor::FullPath(std::string_view element_name) const {
  if (element_name.empty()) return text_;
  return text_ + "/" + std::string(element_name);
}

HRESULT ChangeTreeCursor(TreeCursor& cursor, BSTR element_name, LONG direction) noexcept {
  try {
    return cursor.ChangePos(tf::BstrToUtf8(element_name), direction);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT TreeCursorPath(const TreeCursor& cursor, BSTR element_name, BSTR* full_path) noexcept {
  if (full_path == nullptr) return E_POINTER;
  *full_path = nullptr;
  try {
    tf::Bstr path = tf::Bstr::FromUtf8(cursor.FullPath(tf::BstrToUtf8(element_name)));
    if (path.IsNull()) return E_OUTOFMEMORY;
    *full_path = path.Detach();
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace tfs
