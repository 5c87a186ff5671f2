// The kernel's waitable objects (events, mutexes, threads) and the one lock and condition that
// every wait uses. One lock for all objects keeps WaitForMultipleObjects simple and exact: a
// wait checks its objects and consumes them in one step, and every state change wakes all
// waiters to look again. The programs wait on a handful of objects, so this costs nothing.
#pragma once

#include <pthread.h>

#include <string>

#include "device/types.h"

namespace device::kernel {

class Object {
public:
    virtual ~Object() = default;
    // Both are called with the wait lock held. `thread` is the waiting thread's id.
    virtual bool signalled(DWORD thread) const = 0;
    virtual void consume(DWORD /*thread*/) {}
    // True once, after a consume that took an abandoned mutex.
    virtual bool takeAbandoned() { return false; }
    int references = 1;
};

// The lock that guards every object's state; the condition is broadcast on every change.
pthread_mutex_t* waitLock();
pthread_cond_t* waitChanged();

class WaitLockGuard {
public:
    WaitLockGuard() { pthread_mutex_lock(waitLock()); }
    ~WaitLockGuard() { pthread_mutex_unlock(waitLock()); }
    WaitLockGuard(const WaitLockGuard&) = delete;
    WaitLockGuard& operator=(const WaitLockGuard&) = delete;
};

// Handles are registered while alive, so a stale or foreign handle is refused, not followed.
// All three take the wait lock themselves.
HANDLE registerObject(Object* object);
// Returns the object with one more reference, or null for an unknown handle.
Object* retain(HANDLE handle);
// Drops one reference; deletes and unregisters the object when it was the last.
void release(Object* object);
// Under the wait lock: a named object already registered by this process, or null.
Object* findNamedLocked(const std::wstring& name);
void setNameLocked(Object* object, const std::wstring& name);
// Under the wait lock: releases every mutex the ending thread still owns, marking it abandoned.
void abandonMutexesOfLocked(DWORD thread);

DWORD currentThreadId();

}  // namespace device::kernel
