// Threads on pthreads. A thread handle is signalled when the thread ends; the thread holds a
// reference of its own, so closing the handle early never frees a running thread's state.
#include <sys/resource.h>

#include <cerrno>

#include "KernelObjects.h"
#include "device/host.h"
#include "device/kernel.h"

using namespace device::kernel;

namespace {

// State shared between a thread and the callers holding its handle. CreateThread makes it,
// threadMain publishes the id and then waits out the suspension before running the procedure, and
// FinishOnExit marks the end. Its id, exit code, suspend count and finished flag change under the
// one wait lock, and waitChanged() tells sleepers to look again.
class ThreadObject : public Object {
public:
    ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
        : m_start(start), m_parameter(parameter), m_suspendCount(suspended ? 1 : 0) {}
    bool signalled(DWORD) const override { return m_finished; }

    LPTHREAD_START_ROUTINE m_start;
    LPVOID m_parameter;
    pthread_t m_thread{};
    // Zero until the new thread stores its own id in threadMain; threadIdOf waits for that.
    DWORD m_id = 0;
    DWORD m_exitCode = STILL_ACTIVE;
    int m_suspendCount;
    int m_priority = THREAD_PRIORITY_NORMAL;
    bool m_finished = false;
};

// Marks the thread finished however it leaves its procedure: by returning or by cancellation.
class FinishOnExit {
public:
    explicit FinishOnExit(ThreadObject* thread) : m_thread(thread) {}
    // The finished flag and the abandoned mutexes change under one hold of the lock, so no waiter
    // sees one without the other. The release comes last, outside the lock's scope, because it may
    // free the object.
    ~FinishOnExit() {
        {
            WaitLockGuard lock;
            m_thread->m_finished = true;
            abandonMutexesOfLocked(m_thread->m_id);
        }
        release(m_thread);
    }
    FinishOnExit(const FinishOnExit&) = delete;
    FinishOnExit& operator=(const FinishOnExit&) = delete;

private:
    ThreadObject* m_thread;
};

// pthread_cond_wait is a cancellation point and holds the mutex again when a cancelled thread
// unwinds; this destructor unlocks it then, before FinishOnExit takes it.
struct UnlockWaitLock {
    ~UnlockWaitLock() { pthread_mutex_unlock(waitLock()); }
};

void* threadMain(void* argument) {
    auto* thread = static_cast<ThreadObject*>(argument);
    FinishOnExit finish(thread);
    {
        pthread_mutex_lock(waitLock());
        UnlockWaitLock unlock;
        // Published before the suspension wait, so asking for the id of a thread created suspended
        // does not block until it is resumed.
        thread->m_id = currentThreadId();
        pthread_cond_broadcast(waitChanged());
        while (thread->m_suspendCount > 0) pthread_cond_wait(waitChanged(), waitLock());
    }
    // Runs without the wait lock. A cancelled procedure never comes back here, so the exit code
    // stored by TerminateThread stands.
    DWORD code = thread->m_start(thread->m_parameter);
    WaitLockGuard lock;
    thread->m_exitCode = code;
    return nullptr;
}

// Adds a reference that the caller must release. A handle to another kind of object gives its
// reference back at once and fails like an unknown one.
ThreadObject* retainThread(HANDLE handle) {
    Object* object = retain(handle);
    auto* thread = dynamic_cast<ThreadObject*>(object);
    if (object && !thread) release(object);
    if (!thread) SetLastError(ERROR_INVALID_HANDLE);
    return thread;
}

const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// Indexes the table directly, so the priority must already be checked to lie in 0 to 7.
int niceFor(int priority) {
    static constexpr int kNice[] = {-20, -10, -5, 0, 5, 10, 15, 19};
    return kNice[priority];
}

// The Linux thread id of a handle, or of the caller for the pseudo handle.
bool threadIdOf(HANDLE handle, DWORD* id, ThreadObject** object) {
    *object = nullptr;
    if (handle == kCurrentThread) {
        *id = currentThreadId();
        return true;
    }
    // On success the object goes back still retained, for the caller to release; for the pseudo
    // handle it stays null.
    ThreadObject* thread = retainThread(handle);
    if (!thread) return false;
    {
        pthread_mutex_lock(waitLock());
        UnlockWaitLock unlock;
        while (thread->m_id == 0 && !thread->m_finished) pthread_cond_wait(waitChanged(), waitLock());
        *id = thread->m_id;
    }
    *object = thread;
    return true;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
    if (start == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* thread = new ThreadObject(start, parameter, (creationFlags & CREATE_SUSPENDED) != 0);
    // Set before the thread starts, since it may finish and drop its reference before
    // pthread_create returns here.
    thread->references = 2;  // the handle's and the running thread's
    HANDLE handle = registerObject(thread);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // A smaller request, zero included, keeps the default size, as pthreads refuses stacks below
    // the minimum.
    if (stackSize >= PTHREAD_STACK_MIN) pthread_attr_setstacksize(&attributes, stackSize);
    int error = pthread_create(&thread->m_thread, &attributes, threadMain, thread);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        release(thread);
        release(thread);
        device::setLastErrorFromErrno(error);
        return nullptr;
    }
    if (threadId) {
        DWORD id = 0;
        ThreadObject* held = nullptr;
        threadIdOf(handle, &id, &held);
        if (held) release(held);
        *threadId = id;
    }
    return handle;
}

// Returns the count from before the call: a thread created suspended gives 1 and starts, and a
// second call gives 0 and changes nothing.
DWORD ResumeThread(HANDLE handle) {
    ThreadObject* thread = retainThread(handle);
    if (!thread) return 0xFFFFFFFFu;
    DWORD previous;
    {
        WaitLockGuard lock;
        previous = static_cast<DWORD>(thread->m_suspendCount);
        if (thread->m_suspendCount > 0 && --thread->m_suspendCount == 0) pthread_cond_broadcast(waitChanged());
    }
    release(thread);
    return previous;
}

BOOL TerminateThread(HANDLE handle, DWORD exitCode) {
    ThreadObject* thread = retainThread(handle);
    if (!thread) return FALSE;
    bool finished;
    {
        WaitLockGuard lock;
        finished = thread->m_finished;
        // While the flag is unset under the lock, the detached thread has not ended. A finished
        // one keeps its exit code.
        if (!finished) {
            thread->m_exitCode = exitCode;
            // Lets a thread still waiting to start leave its loop; the cancellation itself is only
            // a request, acted on later.
            thread->m_suspendCount = 0;
            pthread_cancel(thread->m_thread);
            pthread_cond_broadcast(waitChanged());
        }
    }
    release(thread);
    return TRUE;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    ThreadObject* thread = retainThread(handle);
    if (!thread || !exitCode) return FALSE;
    {
        // TerminateThread stores its code before the thread has ended, so the stored value is
        // withheld until the finished flag is set.
        WaitLockGuard lock;
        *exitCode = thread->m_finished ? thread->m_exitCode : STILL_ACTIVE;
    }
    release(thread);
    return TRUE;
}

DWORD GetCurrentThreadId() { return currentThreadId(); }

HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL SetThreadPriority(HANDLE handle, int priority) {
    if (priority < THREAD_PRIORITY_TIME_CRITICAL || priority > THREAD_PRIORITY_IDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD id = 0;
    ThreadObject* thread = nullptr;
    if (!threadIdOf(handle, &id, &thread)) return FALSE;
    // Linux applies PRIO_PROCESS to the single thread whose id is given.
    bool ok = ::setpriority(PRIO_PROCESS, static_cast<id_t>(id), niceFor(priority)) == 0;
    if (!ok) device::setLastErrorFromErrno(errno);
    if (thread) {
        if (ok) {
            WaitLockGuard lock;
            thread->m_priority = priority;
        }
        release(thread);
    }
    return ok ? TRUE : FALSE;
}

int GetThreadPriority(HANDLE handle) {
    DWORD id = 0;
    ThreadObject* thread = nullptr;
    if (!threadIdOf(handle, &id, &thread)) return 0x7FFFFFFF;  // THREAD_PRIORITY_ERROR_RETURN
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(id));
    if (thread) release(thread);
    // Picks the first level whose nice value is not below the thread's: nice 3 passes over 0 and
    // stops at 5, index 4.
    for (int level = THREAD_PRIORITY_TIME_CRITICAL; level <= THREAD_PRIORITY_IDLE; ++level)
        if (nice <= niceFor(level)) return level;
    return THREAD_PRIORITY_IDLE;
}
