#pragma once
// The lease keeper: one background thread per process that gives back the
// reader slots of idle readers once their lease has run out (see
// access_locks.h), so that a process that stops reading never holds a
// committer in another process off for longer than a lease.

namespace norvane::store {

class AccessLocks;

class ReaderLeases {
 public:
  // Watches `locks` until its lease ends; starts the keeper when needed.
  static void Watch(AccessLocks& locks);
  // Stops watching `locks` (before it is destroyed).
  static void Forget(AccessLocks& locks);
};

}  // namespace norvane::store
