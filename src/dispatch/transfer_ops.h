// Cancel flags of the long operations in flight, by the operation id the page chose.
#pragma once

#include <atomic>
#include <functional>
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
    ops_[op_id] = Op{flag, nullptr};
    return flag;
  }
  // Sets the flag of a registered id, then runs what was to happen on its cancel; unknown ids
  // are ignored.
  void cancel(const std::string& op_id) {
    std::function<void()> on_cancel;
    {
      std::lock_guard lock(mutex_);
      const auto found = ops_.find(op_id);
      if (found == ops_.end()) return;
      found->second.flag->store(true);
      on_cancel = found->second.on_cancel;  // a copy: running it may remove the id
    }
    if (on_cancel) on_cancel();
  }
  // What `cancel` of `op_id` is to do besides setting `flag`, while `flag` is the one registered.
  void on_cancel(const std::string& op_id, const CancelFlag& flag, std::function<void()> then) {
    std::lock_guard lock(mutex_);
    if (auto found = ops_.find(op_id); found != ops_.end() && found->second.flag == flag)
      found->second.on_cancel = std::move(then);
  }
  // Forgets `op_id` when `flag` is still the one registered under it.
  void remove(const std::string& op_id, const CancelFlag& flag) {
    std::function<void()> on_cancel;  // let go of once the lock is left
    std::lock_guard lock(mutex_);
    if (auto found = ops_.find(op_id); found != ops_.end() && found->second.flag == flag) {
      on_cancel = std::move(found->second.on_cancel);
      ops_.erase(found);
    }
  }
  bool contains(const std::string& op_id) {
    std::lock_guard lock(mutex_);
    return ops_.count(op_id) != 0;
  }

 private:
  struct Op {
    CancelFlag flag;
    std::function<void()> on_cancel;
  };

  std::mutex mutex_;
  std::unordered_map<std::string, Op> ops_;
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
  // What a cancel of it is to do besides setting its flag.
  void on_cancel(std::function<void()> then) { ops_.on_cancel(op_id_, flag_, std::move(then)); }

 private:
  TransferOps& ops_;
  std::string op_id_;
  CancelFlag flag_;
};

}  // namespace dispatch
