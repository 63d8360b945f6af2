// The end of a job that can be cancelled (packing, unpacking): its value, or why it has none.
// A cancel is told by its type; only the answer to the page spells it as a text.
#pragma once

#include <string>
#include <utility>

#include "common/result.h"
#include "dispatch/transfer_ops.h"

namespace fs_services {

struct JobFailure {
  enum class Kind { Cancelled, Failed };
  Kind kind;
  std::string cause;  // the error text the page sees; empty for a cancel

  static JobFailure cancel() { return {Kind::Cancelled, {}}; }
  static JobFailure error(std::string cause) { return {Kind::Failed, std::move(cause)}; }
  bool cancelled() const { return kind == Kind::Cancelled; }
};

template <typename T>
using JobResult = tl::expected<T, JobFailure>;

inline tl::unexpected<JobFailure> job_cancelled() { return tl::unexpected(JobFailure::cancel()); }
inline tl::unexpected<JobFailure> job_failed(std::string cause) {
  return tl::unexpected(JobFailure::error(std::move(cause)));
}

// `result`, its error text taken as the job's failure.
template <typename T>
JobResult<T> job_result(Result<T> result) {
  return std::move(result).map_error([](std::string cause) { return JobFailure::error(std::move(cause)); });
}

// The job's result as the page is answered.
template <typename T>
Result<T> page_answer(JobResult<T> result) {
  return std::move(result).map_error([](JobFailure failure) {
    return failure.cancelled() ? std::string(dispatch::cancelled_answer) : std::move(failure.cause);
  });
}

}  // namespace fs_services
