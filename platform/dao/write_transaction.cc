/*
 * Puts one AtomicWrite on a database's connection behind a handle. Impl holds the connection for
 * as long as the write lives, and the other methods pass straight through to the write, except
 * HoldsLockOf, which also checks that the database has the same connection.
 */
#include "tfplatform/dao/write_transaction.h"

#include "platform/dao/connection.h"
#include "tfplatform/dao/database.h"

namespace tf::dao {

struct WriteTransaction::Impl {
  explicit Impl(std::shared_ptr<Connection> connection, std::chrono::milliseconds lock_wait)
      : holder(std::move(connection)), write(*holder, lock_wait) {}
  std::shared_ptr<Connection> holder;  // outlives `write`, which refers to it
  AtomicWrite write;
};

WriteTransaction::WriteTransaction(Database& database, std::chrono::milliseconds lock_wait)
    : impl_(std::make_unique<Impl>(Connection::Of(database), lock_wait)) {}

WriteTransaction::~WriteTransaction() = default;

bool WriteTransaction::IsIntact() const { return impl_->write.IsIntact(); }

void WriteTransaction::Commit() { impl_->write.Commit(); }

// False once the write is no longer intact, even for its own database.
bool WriteTransaction::HoldsLockOf(const Database& database) const {
  return impl_->holder == Connection::Of(database) && impl_->write.IsIntact();
}

}  // namespace tf::dao
