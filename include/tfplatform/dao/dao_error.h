// The one error type the engine access layer raises.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

#include "tfplatform/com/types.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf::dao {

// Engine error numbers; the status code of an error is 0x800A0000 plus the number.
enum class ErrorNumber : int {
  kGeneric = 3000,
  kTableExists = 3010,
  kTooFewParameters = 3061,  // a name in a statement that is no field of its table
  kObjectExists = 3012,
  kNoCurrentRecord = 3021,
  kFileNotFound = 3024,
  kDuplicateKey = 3022,
  kDiskFull = 3026,
  kReadOnly = 3027,
  kNotADatabase = 3049,
  kQuerySyntax = 3075,       // a statement the dialect does not understand
  kExpressionSyntax = 3077,  // a filter the dialect does not understand
  kTableNotFound = 3078,
  kFieldTooSmall = 3163,
  kRecordDeleted = 3167,
  kRelatedRecordRequired = 3201,
  kDatabaseExists = 3204,
  kInvalidPath = 3044,          // the folder of a file does not exist
  kInvalidName = 3125,          // a name the engine does not accept for an object
  kFieldExists = 3191,          // a field defined twice in one table
  kRelatedRecordsExist = 3200,  // a row that other rows depend on (relation without cascade)
  kFieldRequired = 3314,        // null in a column that must hold a value
  kNumericOverflow = 3349,      // a number outside its column's range
  kLocked = 3260,
  kItemNotFound = 3265,
  kTypeMismatch = 3464,
};

constexpr HRESULT StatusOf(ErrorNumber number) {
  return static_cast<HRESULT>(0x800A0000u + static_cast<std::uint32_t>(number));
}

class DaoError : public std::runtime_error {
 public:
  DaoError(ErrorNumber number, const std::string& message) : std::runtime_error(message), number_(number) {}

  ErrorNumber Number() const { return number_; }
  HRESULT Status() const { return StatusOf(number_); }

 private:
  ErrorNumber number_;
};

// Running out of memory is raised as std::bad_alloc, apart from DaoError.

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
