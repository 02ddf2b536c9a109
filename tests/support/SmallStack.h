// Runs work on a thread with a small stack, where a walk that recursed once
// per level of a deep tree would overflow long before the tree ends; a test
// of a deep tree then needs only a few thousand levels.
#pragma once
#include <gtest/gtest.h>
#include <pthread.h>

namespace small_stack {

constexpr size_t kStackBytes = 128 * 1024;

template <class Work>
void Run(Work work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStackBytes);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<Work*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

}  // namespace small_stack
