// The optional background thread that, while the switcher is hidden, asks the main thread every
// Config/UpdateTime seconds to refresh the picture of the foreground application.
#pragma once

#include "device/kernel.h"

class ChTexUpdateThread {
public:
    ChTexUpdateThread();
    ~ChTexUpdateThread();
    ChTexUpdateThread(const ChTexUpdateThread&) = delete;
    ChTexUpdateThread& operator=(const ChTexUpdateThread&) = delete;

    bool start();
    void run();
    // Returns only after the thread has ended; that can take up to one update period.
    void stop();

    HANDLE m_hThread;
    HANDLE m_hExitEvent;
    HANDLE m_hMutex;
};

extern ChTexUpdateThread* s_pTexUpdateThread;
