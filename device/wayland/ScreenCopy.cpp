// A picture of the whole output through wlr-screencopy: the compositor says which buffer it wants
// (format, size, stride), the bridge lends it one of wl_shm, and the compositor copies its next
// frame into it. Only the two 32-bit formats the device reads as B,G,R,X are taken; the copy is
// turned upright when the compositor says its rows come bottom first.
#include <cstring>

#include "Bridge.h"
#include "ShmBuffer.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace device::wayland {
namespace bridge {
namespace {

// One capture in flight: what the frame's events said. Lives on the caller's stack; the frame is
// destroyed under the lock before the caller returns, so no event reaches it afterwards.
struct Capture {
    bool described = false;
    uint32_t format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    uint32_t flags = 0;
    bool ready = false;
    bool failed = false;
};

Capture& captureOf(void* data) { return *static_cast<Capture*>(data); }

void frameBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
                 uint32_t stride) {
    Capture& capture = captureOf(data);
    capture.described = true;
    capture.format = format;
    capture.width = static_cast<int>(width);
    capture.height = static_cast<int>(height);
    capture.stride = static_cast<int>(stride);
}

void frameFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) { captureOf(data).flags = flags; }

void frameReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) { captureOf(data).ready = true; }

void frameFailed(void* data, zwlr_screencopy_frame_v1*) { captureOf(data).failed = true; }

const zwlr_screencopy_frame_v1_listener kFrameListener = {frameBuffer, frameFlags, frameReady, frameFailed};

bool readable(uint32_t format) { return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888; }

void copyOut(const ShmBuffer& buffer, bool upsideDown, ScreenPixels& pixels) {
    pixels.width = buffer.width();
    pixels.height = buffer.height();
    pixels.stride = buffer.width() * 4;
    pixels.bytes.resize(static_cast<size_t>(pixels.stride) * pixels.height);
    for (int row = 0; row < pixels.height; ++row) {
        int from = upsideDown ? pixels.height - 1 - row : row;
        std::memcpy(pixels.bytes.data() + static_cast<size_t>(row) * pixels.stride,
                    buffer.pixels() + static_cast<size_t>(from) * buffer.stride(), static_cast<size_t>(pixels.stride));
    }
}

}  // namespace
}  // namespace bridge

bool copyScreen(ScreenPixels& pixels, int timeoutMs) {
    if (!connected()) return false;
    bridge::State& s = bridge::state();
    std::unique_lock held(s.lock);
    if (!s.screencopy || !s.output.proxy || !s.shm) return false;
    bridge::Capture capture;
    zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output(s.screencopy, 0, s.output.proxy);
    zwlr_screencopy_frame_v1_add_listener(frame, &bridge::kFrameListener, &capture);
    bridge::flush(s);
    std::unique_ptr<bridge::ShmBuffer> buffer;
    bool copied = false;
    if (bridge::waitFor(s, held, timeoutMs, [&] { return capture.described || capture.failed; }) && !capture.failed &&
        bridge::readable(capture.format)) {
        buffer = bridge::ShmBuffer::create(s.shm, capture.width, capture.height, capture.stride, capture.format);
    }
    if (buffer) {
        zwlr_screencopy_frame_v1_copy(frame, buffer->buffer());
        bridge::flush(s);
        copied = bridge::waitFor(s, held, timeoutMs, [&] { return capture.ready || capture.failed; }) && capture.ready;
    }
    zwlr_screencopy_frame_v1_destroy(frame);
    if (copied) bridge::copyOut(*buffer, (capture.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0, pixels);
    buffer.reset();
    bridge::flush(s);
    return copied;
}

}  // namespace device::wayland
