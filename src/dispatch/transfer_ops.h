// Cancel flags of the long operations in flight, by the operation id the page chose.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace dispatch {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

class TransferOps {
 public:
  // Registers a fresh, unset flag under `op_id` (replacing an earlier one) and answers it.
  CancelFlag register_op(const std::string& op_id) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    flags_[op_id] = flag;
    return flag;
  }
  // Sets the flag of a registered id; unknown ids are ignored.
  void cancel(const std::string& op_id) {
    std::lock_guard lock(mutex_);
    if (auto found = flags_.find(op_id); found != flags_.end()) found->second->store(true);
  }
  // Forgets `op_id` when `flag` is still the one registered under it.
  void remove(const std::string& op_id, const CancelFlag& flag) {
    std::lock_guard lock(mutex_);
    if (auto found = flags_.find(op_id); found != flags_.end() && found->second == flag) flags_.erase(found);
  }
  bool contains(const std::string& op_id) {
    std::lock_guard lock(mutex_);
    return flags_.count(op_id) != 0;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, CancelFlag> flags_;
};

// Registers an operation for the life of a scope: the id is removed whatever the outcome.
class RegisteredOp {
 public:
  RegisteredOp(TransferOps& ops, std::string op_id)
      : ops_(ops), op_id_(std::move(op_id)), flag_(ops_.register_op(op_id_)) {}
  RegisteredOp(const RegisteredOp&) = delete;
  RegisteredOp& operator=(const RegisteredOp&) = delete;
  ~RegisteredOp() { ops_.remove(op_id_, flag_); }
  const CancelFlag& flag() const { return flag_; }

 private:
  TransferOps& ops_;
  std::string op_id_;
  CancelFlag flag_;
};

}  // namespace dispatch
