/*
 * Turns a failure into text: two kinds get a fixed word whatever text they carry, the others keep
 * their own.
 */
#include "dispatch/failure_answer.h"

namespace dispatch {

std::string failure_answer(const Failure& failure) {
  switch (failure.kind) {
    case FailureKind::Cancelled: return "CANCELLED";
    case FailureKind::Unauthorized: return "UNAUTHORIZED";
    case FailureKind::Failed:
    case FailureKind::KeyringLocked:
    case FailureKind::RenewalOutdated:
    case FailureKind::TooLong: break;
  }
  return failure.text;
}

}  // namespace dispatch
