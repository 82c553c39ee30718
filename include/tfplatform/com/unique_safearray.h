// tf::SafeArray: owns one SAFEARRAY and destroys it; tf::SafeArrayData: holds
// an array's data access (lock) for a scope.
#pragma once

#include <cstddef>
#include <utility>

#include "tfplatform/com/variant.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf {

class SafeArray {
 public:
  SafeArray() = default;
  SafeArray(std::nullptr_t) {}
  // Takes ownership of an array.
  static SafeArray Adopt(SAFEARRAY* array);
  // A one-dimensional array; empty (null) when it cannot be made.
  static SafeArray CreateVector(VARTYPE vt, LONG lower_bound, ULONG count);
  // A two-dimensional array: dimension 1 (the leftmost index, varying
  // fastest) then dimension 2.
  static SafeArray Create2D(VARTYPE vt, LONG lower_bound1, ULONG count1, LONG lower_bound2, ULONG count2);

  SafeArray(SafeArray&& other) noexcept : array_(std::exchange(other.array_, nullptr)) {}
  SafeArray& operator=(SafeArray&& other) noexcept;
  SafeArray(const SafeArray&) = delete;
  SafeArray& operator=(const SafeArray&) = delete;
  ~SafeArray() { Reset(); }

  SAFEARRAY* Get() const { return array_; }
  explicit operator bool() const { return array_ != nullptr; }
  // Hands the array to the caller.
  SAFEARRAY* Detach() { return std::exchange(array_, nullptr); }
  // Destroys what is held and returns the slot, for an out-parameter.
  SAFEARRAY** Put() {
    Reset();
    return &array_;
  }
  // A deep copy for the caller to own.
  HRESULT CopyTo(SAFEARRAY** out) const { return SafeArrayCopy(array_, out); }
  // Destroys the array. A locked array cannot be destroyed: it is let go of
  // (its lock holder keeps it) rather than freed under the holder's feet.
  void Reset(SAFEARRAY* adopt = nullptr);

  UINT Dims() const { return SafeArrayGetDim(array_); }
  // dim counts from 1, the leftmost first; 0 when there is no such dimension.
  LONG LowerBound(UINT dim = 1) const;
  LONG UpperBound(UINT dim = 1) const;
  ULONG Count(UINT dim = 1) const;

 private:
  SAFEARRAY* array_ = nullptr;
};

// Accesses an array's data as T for the life of the object.
template <typename T>
class SafeArrayData {
 public:
  explicit SafeArrayData(SAFEARRAY* array) : array_(array) {
    void* data = nullptr;
    status_ = SafeArrayAccessData(array, &data);
    if (SUCCEEDED(status_)) data_ = static_cast<T*>(data);
  }
  ~SafeArrayData() {
    if (SUCCEEDED(status_)) SafeArrayUnaccessData(array_);
  }
  SafeArrayData(const SafeArrayData&) = delete;
  SafeArrayData& operator=(const SafeArrayData&) = delete;

  HRESULT Status() const { return status_; }
  // Null when access failed or the array has no element.
  T* get() const { return data_; }
  T& operator[](std::size_t i) const { return data_[i]; }

 private:
  SAFEARRAY* array_;
  HRESULT status_;
  T* data_ = nullptr;
};

}  // namespace tf

TFPLATFORM_EXPORTS_END
