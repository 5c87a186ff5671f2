/*
 * Backs each wl_buffer with a memfd of its own, mapped here and shared with the compositor through
 * a short-lived pool, so pixels written on either side need no sending.
 */
#include "ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace device::wayland::bridge {

namespace {

constexpr int kMaxSide = 16384;

}  // namespace

const wl_buffer_listener ShmBuffer::kListener = {ShmBuffer::released};

void ShmBuffer::released(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->m_busy = false; }

std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm* shm, int width, int height, int stride, uint32_t format) {
    // The side limits come first, so width * 4 is at most 65536 and cannot overflow.
    if (!shm || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || stride < width * 4) return nullptr;
    // Stride has no upper limit of its own: 200000 * 16384 is 3276800000, past INT32_MAX, hence 64
    // bits.
    int64_t size = int64_t{stride} * height;
    if (size > INT32_MAX) return nullptr;
    int fd = ::memfd_create("taskreel-wl_shm", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    // A new memfd is empty; touching its mapping unsized would raise SIGBUS.
    if (::ftruncate(fd, size) != 0) {
        ::close(fd);
        return nullptr;
    }
    void* mapped = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<ShmBuffer> made(new ShmBuffer);
    made->m_pixels = static_cast<uint8_t*>(mapped);
    made->m_size = static_cast<size_t>(size);
    made->m_width = width;
    made->m_height = height;
    made->m_stride = stride;
    // The pool only lends its memory to the buffer: both may go at once, the buffer stays valid.
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    made->m_buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    // The listener keeps this raw address, which moving the unique_ptr leaves unchanged.
    wl_buffer_add_listener(made->m_buffer, &kListener, made.get());
    wl_shm_pool_destroy(pool);
    ::close(fd);
    return made;
}

ShmBuffer::~ShmBuffer() {
    // Once the proxy is gone, no release is dispatched to the freed object.
    if (m_buffer) wl_buffer_destroy(m_buffer);
    if (m_pixels) ::munmap(m_pixels, m_size);
}

}  // namespace device::wayland::bridge
