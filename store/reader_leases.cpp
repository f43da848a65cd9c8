#include "store/reader_leases.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "store/access_locks.h"

namespace norvane::store {
namespace {

// How often the keeper looks at the leases it watches.
constexpr auto kCheckInterval = kReaderLease / 2;

struct Keeper {
  std::mutex mutex;  // taken before any watched AccessLocks' own mutex
  // A child process gets a fresh one: the inherited one may still count the
  // parent's keeper thread as waiting, and waking it would then wait for
  // that thread without end. The inherited one is left as it is.
  std::condition_variable* wake = new std::condition_variable;
  std::vector<AccessLocks*> watched;
  bool running = false;  // the thread was started
  bool started = false;  // and runs its own code (the thread's set-up is done)
};

// Everything the keeper does, allocations included, it does holding the
// keeper's mutex, so that a fork (which takes the mutex first) never leaves
// the child with a lock held by a thread it does not have.
void Run(Keeper& keeper) {
  std::unique_lock lock(keeper.mutex);
  keeper.started = true;
  for (;;) {
    if (keeper.watched.empty()) {
      keeper.wake->wait(lock, [&] { return !keeper.watched.empty(); });
    } else {
      keeper.wake->wait_for(lock, kCheckInterval);
    }
    std::erase_if(keeper.watched, [](AccessLocks* locks) { return !locks->ExpireLease(); });
  }
}

Keeper& TheKeeper();

// A fork waits until a keeper just started has finished setting itself up
// and then holds the mutex. A child process inherits the watched leases'
// locks through the shared open files, but they are its parent's: the
// child's keeper starts afresh.
void BeforeFork() {
  Keeper& keeper = TheKeeper();
  keeper.mutex.lock();
  while (keeper.running && !keeper.started) {
    keeper.mutex.unlock();
    std::this_thread::yield();
    keeper.mutex.lock();
  }
}
void AfterForkInParent() { TheKeeper().mutex.unlock(); }
void AfterForkInChild() {
  Keeper& keeper = TheKeeper();
  keeper.watched.clear();
  keeper.running = false;
  keeper.started = false;
  keeper.wake = new std::condition_variable;
  keeper.mutex.unlock();
}

// Never destroyed: the keeper thread may still run while the process exits.
Keeper& TheKeeper() {
  static Keeper* keeper = [] {
    auto* created = new Keeper;
    pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
    return created;
  }();
  return *keeper;
}

}  // namespace

void ReaderLeases::Watch(AccessLocks& locks) {
  Keeper& keeper = TheKeeper();
  std::lock_guard guard(keeper.mutex);
  if (std::find(keeper.watched.begin(), keeper.watched.end(), &locks) != keeper.watched.end()) return;
  keeper.watched.push_back(&locks);
  if (!keeper.running) {
    keeper.running = true;
    std::thread([&keeper] { Run(keeper); }).detach();
  }
  keeper.wake->notify_one();
}

void ReaderLeases::Forget(AccessLocks& locks) {
  Keeper& keeper = TheKeeper();
  std::lock_guard guard(keeper.mutex);
  std::erase(keeper.watched, &locks);
}

}  // namespace norvane::store
