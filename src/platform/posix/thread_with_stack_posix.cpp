/*
 * Runs a function on a new thread with a chosen stack size and waits for it to end.
 */
#include "platform/thread_with_stack.h"

#include <pthread.h>

namespace platform {
namespace {

void* run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

bool run_on_thread_with_stack(std::size_t stack_bytes, const char* name, const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  // The thread borrows `work` by address; the join below keeps it alive long enough.
  const int started = pthread_create(&thread, &attributes, run_work, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  // Here `work` has not run at all.
  if (started != 0) return false;
  pthread_setname_np(thread, name);
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace platform
