// A wl_shm buffer in memory of its own (a memfd), mapped for the bridge to write or read: the
// surfaces' frames and the screen copies. Busy from the moment the compositor has it until it
// says wl_buffer.release; the release runs on the bridge's thread under the bridge's lock, like
// every listener.
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace device::wayland::bridge {

class ShmBuffer {
public:
    // Null when the size is out of bounds (each side 1..16384, the whole below 2 GiB: a wl_shm pool
    // has a 32-bit size) or the memory cannot be had. With the bridge's lock held.
    static std::unique_ptr<ShmBuffer> create(wl_shm* shm, int width, int height, int stride, uint32_t format);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return m_buffer; }
    uint8_t* pixels() const { return m_pixels; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const { return m_stride; }
    size_t size() const { return m_size; }
    bool busy() const { return m_busy; }
    void setBusy() { m_busy = true; }

private:
    ShmBuffer() = default;
    static void released(void* data, wl_buffer*);
    static const wl_buffer_listener kListener;

    wl_buffer* m_buffer = nullptr;
    uint8_t* m_pixels = nullptr;
    size_t m_size = 0;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    bool m_busy = false;
};

}  // namespace device::wayland::bridge
