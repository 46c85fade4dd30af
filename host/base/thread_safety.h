#pragma once
// Locks that Clang's thread-safety analysis can check (-Wthread-safety): each guarded member
// names its mutex, and a function that needs a mutex held says so. Other compilers see plain
// mutexes. Safe from any thread, as mutexes are.

#include <mutex>

#if defined(__clang__)
#define OMBRAVEL_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define OMBRAVEL_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(name) OMBRAVEL_THREAD_ATTRIBUTE(capability(name))
#define SCOPED_CAPABILITY OMBRAVEL_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(mutex) OMBRAVEL_THREAD_ATTRIBUTE(guarded_by(mutex))
#define ACQUIRED_BEFORE(...) OMBRAVEL_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define ACQUIRE(...) OMBRAVEL_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) OMBRAVEL_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define REQUIRES(...) OMBRAVEL_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) OMBRAVEL_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))

namespace ombravel {

/** A std::mutex the analysis knows; std::condition_variable_any waits on it directly. */
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

/** Holds the mutex for its scope. */
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace ombravel
