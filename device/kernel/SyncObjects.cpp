// Events, mutexes, the handle registry and the wait functions.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <unordered_set>
#include <vector>

#include "DeviceWideNames.h"
#include "KernelObjects.h"
#include "device/kernel.h"

namespace device::kernel {
namespace {

// Waits and changes to shared objects meet under this lock. WaitForMultipleObjects retains its
// objects, then waitLocked tests them with signalled and either takes them with consume or sleeps
// until a change is broadcast; the references are dropped after unlocking. CloseHandle drops the
// handle's own reference, and release deletes the object with the last one. The lock is not
// recursive: retain, release and registerObject take it themselves, so they must be called without
// it, while functions ending in Locked expect it held.
pthread_mutex_t g_waitLock = PTHREAD_MUTEX_INITIALIZER;

// Timed waits measure against the clock chosen here, which must be the one deadlineAfter reads.
// With the monotonic clock, setting the device's time neither shortens nor stretches a wait.
pthread_cond_t* makeMonotonicCondition() {
    static pthread_cond_t condition;
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&condition, &attributes);
    pthread_condattr_destroy(&attributes);
    return &condition;
}

std::unordered_set<Object*>& liveObjects() {
    static auto* objects = new std::unordered_set<Object*>();
    return *objects;
}

std::map<std::wstring, Object*>& namedObjects() {
    static auto* names = new std::map<std::wstring, Object*>();
    return *names;
}

class Event : public Object {
public:
    Event(bool manualReset, bool state) : m_manualReset(manualReset), m_state(state) {}
    bool signalled(DWORD) const override { return m_state; }
    // An auto-reset event is cleared by the wait that takes it, so the other waiters woken by the
    // same broadcast find it unset and sleep on. A manual-reset event stays set for them all.
    void consume(DWORD) override {
        if (!m_manualReset) m_state = false;
    }
    void set(bool state) { m_state = state; }

private:
    bool m_manualReset;
    bool m_state;
};

class Mutex : public Object {
public:
    ~Mutex() override { closeDeviceWideName(m_deviceName); }
    // The owner may take the mutex again without blocking; m_count records the depth, and as many
    // ReleaseMutex calls are needed before another thread can have it.
    bool signalled(DWORD thread) const override { return m_count == 0 || m_owner == thread; }
    void consume(DWORD thread) override {
        m_owner = thread;
        ++m_count;
    }
    bool takeAbandoned() override {
        bool abandoned = m_abandoned;
        m_abandoned = false;
        return abandoned;
    }
    bool release(DWORD thread) {
        if (m_count == 0 || m_owner != thread) return false;
        if (--m_count == 0) m_owner = 0;
        return true;
    }
    // The whole depth is dropped at once, however often the thread had taken the mutex, and the
    // flag makes the next wait that takes it report WAIT_ABANDONED.
    void abandonIfOwnedBy(DWORD thread) {
        if (m_count > 0 && m_owner == thread) {
            m_count = 0;
            m_owner = 0;
            m_abandoned = true;
        }
    }
    int m_deviceName = -1;

private:
    DWORD m_owner = 0;
    int m_count = 0;
    bool m_abandoned = false;
};

template <typename T>
T* retainAs(HANDLE handle) {
    Object* object = retain(handle);
    T* typed = dynamic_cast<T*>(object);
    if (object && !typed) release(object);
    if (!typed) SetLastError(ERROR_INVALID_HANDLE);
    return typed;
}

struct timespec deadlineAfter(DWORD milliseconds) {
    struct timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    // tv_nsec must stay below one second, or the timed wait rejects the deadline. For 2500 ms from
    // 10.7 s, the sums are 12 s and 1200000000 ns, which carry to 13 s and 200000000 ns.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

// With the wait lock held: the index of the object that satisfies the wait, count for "all of
// them", or -1 when the wait must go on.
int satisfiedIndex(const std::vector<Object*>& objects, bool waitAll, DWORD thread) {
    if (waitAll) {
        // Nothing is consumed until all objects are signalled together, so a wait for all does not
        // hold some of them while sleeping on the rest.
        for (Object* object : objects)
            if (!object->signalled(thread)) return -1;
        return static_cast<int>(objects.size());
    }
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->signalled(thread)) return static_cast<int>(i);
    return -1;
}

// Unlocks the wait lock even when the waiting thread is cancelled inside the condition wait.
struct UnlockOnExit {
    ~UnlockOnExit() { pthread_mutex_unlock(&g_waitLock); }
};

DWORD waitLocked(const std::vector<Object*>& objects, bool waitAll, DWORD milliseconds) {
    DWORD thread = currentThreadId();
    struct timespec deadline = deadlineAfter(milliseconds == INFINITE ? 0 : milliseconds);
    for (;;) {
        int index = satisfiedIndex(objects, waitAll, thread);
        if (index >= 0) {
            bool abandoned = false;
            if (waitAll) {
                for (Object* object : objects) {
                    object->consume(thread);
                    // takeAbandoned stands on the left so that it runs for every object; on the
                    // right it would be skipped after the first abandoned mutex, leaving a stale
                    // flag for a later wait.
                    abandoned = object->takeAbandoned() || abandoned;
                }
                index = 0;
            } else {
                objects[index]->consume(thread);
                abandoned = objects[index]->takeAbandoned();
            }
            return (abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0) + static_cast<DWORD>(index);
        }
        if (milliseconds == 0) return WAIT_TIMEOUT;
        if (milliseconds == INFINITE) {
            pthread_cond_wait(waitChanged(), &g_waitLock);
        } else if (pthread_cond_timedwait(waitChanged(), &g_waitLock, &deadline) == ETIMEDOUT) {
            // The state may change between the timeout and getting the lock back. If the wait is
            // satisfied now, the loop goes round with the lock still held and consumes.
            if (satisfiedIndex(objects, waitAll, thread) < 0) return WAIT_TIMEOUT;
        }
    }
}

}  // namespace

pthread_mutex_t* waitLock() { return &g_waitLock; }

pthread_cond_t* waitChanged() {
    static pthread_cond_t* condition = makeMonotonicCondition();
    return condition;
}

DWORD currentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

HANDLE registerObject(Object* object) {
    WaitLockGuard lock;
    liveObjects().insert(object);
    return object;
}

Object* retain(HANDLE handle) {
    WaitLockGuard lock;
    auto* object = static_cast<Object*>(handle);
    if (!liveObjects().count(object)) return nullptr;
    ++object->references;
    return object;
}

void release(Object* object) {
    {
        WaitLockGuard lock;
        if (--object->references > 0) return;
        // Unregistering and dropping the name in the same locked step as the last decrement keeps
        // retain and findNamedLocked from handing out an object about to be deleted.
        liveObjects().erase(object);
        for (auto it = namedObjects().begin(); it != namedObjects().end(); ++it) {
            if (it->second == object) {
                namedObjects().erase(it);
                break;
            }
        }
    }
    delete object;
}

Object* findNamedLocked(const std::wstring& name) {
    auto it = namedObjects().find(name);
    return it == namedObjects().end() ? nullptr : it->second;
}

void setNameLocked(Object* object, const std::wstring& name) { namedObjects()[name] = object; }

void abandonMutexesOfLocked(DWORD thread) {
    for (Object* object : liveObjects()) {
        if (auto* mutex = dynamic_cast<Mutex*>(object)) mutex->abandonIfOwnedBy(thread);
    }
    // Abandoned mutexes count as free, so sleeping waiters must look again.
    pthread_cond_broadcast(waitChanged());
}

}  // namespace device::kernel

using namespace device::kernel;

namespace {

// A named object this process already has: one more reference and ERROR_ALREADY_EXISTS.
template <typename T>
HANDLE reopenNamed(const std::wstring& name, bool* found) {
    WaitLockGuard lock;
    Object* existing = findNamedLocked(name);
    *found = existing != nullptr;
    if (!existing) return nullptr;
    // *found is already true here, so a name held by another type makes the create call return
    // null instead of going on to make a second object.
    if (!dynamic_cast<T*>(existing)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The count is raised directly because retain would take the lock again. Both opens return the
    // same handle value, and each needs its own CloseHandle.
    ++existing->references;
    SetLastError(ERROR_ALREADY_EXISTS);
    return existing;
}

}  // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    std::wstring key = name ? name : L"";
    if (!key.empty()) {
        bool found = false;
        HANDLE handle = reopenNamed<Mutex>(key, &found);
        if (found) return handle;
    }
    auto* mutex = new Mutex();
    bool existedElsewhere = false;
    if (!key.empty()) mutex->m_deviceName = openDeviceWideName(key, &existedElsewhere);
    // The handheld gives the first creator ownership only; a second creator gets the existing
    // mutex unowned.
    if (initialOwner && !existedElsewhere) mutex->consume(currentThreadId());
    // Until this call no other thread can reach the mutex, so taking ownership above needs no
    // lock.
    HANDLE handle = registerObject(mutex);
    if (!key.empty()) {
        WaitLockGuard lock;
        setNameLocked(mutex, key);
    }
    SetLastError(existedElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
    Mutex* mutex = retainAs<Mutex>(handle);
    if (!mutex) return FALSE;
    bool released;
    {
        WaitLockGuard lock;
        released = mutex->release(currentThreadId());
        if (released) pthread_cond_broadcast(waitChanged());
    }
    release(mutex);
    if (!released) SetLastError(288u);  // ERROR_NOT_OWNER
    return released ? TRUE : FALSE;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    std::wstring key = name ? name : L"";
    if (!key.empty()) {
        bool found = false;
        HANDLE handle = reopenNamed<Event>(key, &found);
        if (found) return handle;
    }
    auto* event = new Event(manualReset != FALSE, initialState != FALSE);
    HANDLE handle = registerObject(event);
    if (!key.empty()) {
        WaitLockGuard lock;
        setNameLocked(event, key);
    }
    SetLastError(ERROR_SUCCESS);
    return handle;
}

namespace {

BOOL setEventState(HANDLE handle, bool state) {
    Event* event = retainAs<Event>(handle);
    if (!event) return FALSE;
    {
        WaitLockGuard lock;
        event->set(state);
        // A reset cannot satisfy a wait, so it wakes nobody.
        if (state) pthread_cond_broadcast(waitChanged());
    }
    release(event);
    return TRUE;
}

}  // namespace

BOOL SetEvent(HANDLE event) { return setEventState(event, true); }

BOOL ResetEvent(HANDLE event) { return setEventState(event, false); }

// A wait in progress holds its own references, so closing the handle meanwhile leaves the object
// alive at least until that wait lets go.
BOOL CloseHandle(HANDLE handle) {
    Object* object = retain(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    release(object);  // the reference just taken
    release(object);  // the handle's own
    return TRUE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<Object*> objects;
    // Holding references keeps another thread's CloseHandle from deleting an object during the
    // wait. One unknown handle fails the whole call, and the objects already retained are given
    // back.
    for (DWORD i = 0; i < count; ++i) {
        Object* object = retain(handles[i]);
        if (!object) {
            for (Object* held : objects) release(held);
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(object);
    }
    DWORD result;
    {
        // This block must end before the releases below, which take the same lock.
        pthread_mutex_lock(waitLock());
        UnlockOnExit unlock;
        result = waitLocked(objects, waitAll != FALSE, milliseconds);
    }
    for (Object* object : objects) release(object);
    return result;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) { return WaitForMultipleObjects(1, &handle, FALSE, milliseconds); }
