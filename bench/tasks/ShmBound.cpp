// The bound of a screenshot, measured beside the screenshots of TasksBench.cpp on the same
// device: XShmGetImage of the whole screen and one memcpy of the same bytes, nothing converted
// and nothing uploaded. A screenshot of a back end should cost at most three times this.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <vector>

void ensureBenchDevice();

namespace {

void BM_ShmCaptureAndCopy(benchmark::State& state) {
    ensureBenchDevice();
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        state.SkipWithError("no display with MIT-SHM");
        if (display) XCloseDisplay(display);
        return;
    }
    int screen = DefaultScreen(display);
    auto width = static_cast<unsigned>(DisplayWidth(display, screen));
    auto height = static_cast<unsigned>(DisplayHeight(display, screen));
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                                    ZPixmap, nullptr, &segment, width, height);
    size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    std::vector<char> copy(bytes);
    for (auto _ : state) {
        XShmGetImage(display, RootWindow(display, screen), image, 0, 0, AllPlanes);
        std::memcpy(copy.data(), image->data, bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    XShmDetach(display, &segment);
    XSync(display, False);
    shmdt(segment.shmaddr);
    image->data = nullptr;  // the segment's, already released
    XDestroyImage(image);
    XCloseDisplay(display);
}

}  // namespace

BENCHMARK(BM_ShmCaptureAndCopy)->Unit(benchmark::kMillisecond);
