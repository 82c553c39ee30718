// ObjectList: the objects a collection has handed out, kept by the key of
// their row. The key compares as the tables' text keys do (ASCII letters
// without regard to case), so the object made for a row stays that row's
// object whatever rows are inserted or deleted before it, by this object or
// by any other path.
//
// Object: a reference-counted engineering object with IsDetached() and
// DetachFromCollection() (detached for good, back link cleared, no call back
// into the list).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tfplatform/com/com_ptr.h"
#include "tfplatform/text/ascii.h"

namespace tfs {

template <class Object>
class ObjectList {
 public:
  ObjectList() = default;
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;
  ~ObjectList() { DetachAll(); }

  // The live object kept for `key`, or null. A detached object found there
  // is dropped: a row that comes back under its key gets a new object.
  Object* Find(std::string_view key) {
    const auto found = listed_.find(tf::text::ToAsciiUpper(key));
    if (found == listed_.end()) return nullptr;
    if (found->second->IsDetached()) {
      listed_.erase(found);
      return nullptr;
    }
    return found->second.Get();
  }

  // Keeps `object` (adding a reference) under `key`, in place of any object
  // kept there before.
  void Insert(std::string_view key, Object* object) {
    listed_[tf::text::ToAsciiUpper(key)] = tf::ComPtr<Object>(object);
  }

  // Stops keeping the object under `key` and releases the list's reference.
  // While the object lives on in a client it stays linked to its
  // collection, so the list goes on tracking it (without a reference) until
  // it forgets itself or the list detaches it.
  void Unlist(std::string_view key, bool still_linked) {
    const auto found = listed_.find(tf::text::ToAsciiUpper(key));
    if (found == listed_.end()) return;
    tf::ComPtr<Object> object = std::move(found->second);
    listed_.erase(found);
    if (still_linked) unlisted_.insert(object.Get());
  }

  // An unlisted object going away or detaching itself.
  void Forget(Object* object) noexcept { unlisted_.erase(object); }

  // Detaches every object, listed or not, and releases the list's references.
  void DetachAll() noexcept {
    std::unordered_map<std::string, tf::ComPtr<Object>> listed = std::move(listed_);
    std::unordered_set<Object*> unlisted = std::move(unlisted_);
    listed_.clear();
    unlisted_.clear();
    for (Object* object : unlisted) object->DetachFromCollection();
    for (auto& [key, object] : listed) object->DetachFromCollection();
  }

  bool Empty() const noexcept { return listed_.empty() && unlisted_.empty(); }

 private:
  std::unordered_map<std::string, tf::ComPtr<Object>> listed_;  // by upper-cased key
  std::unordered_set<Object*> unlisted_;                        // no reference
};

}  // namespace tfs
