#pragma once

// A block of memory on a fixed alignment, freed when it goes out of scope:
// the copy and read-back buffers (8 MiB on 16 KiB boundaries).

#include <cstddef>
#include <cstdlib>
#include <new>

namespace kelvast {

class AlignedBuffer {
public:
    static constexpr std::size_t blockSize = 8 * 1024 * 1024;
    static constexpr std::size_t alignment = 16 * 1024;

    explicit AlignedBuffer(std::size_t size = blockSize)
        : m_size(size), m_data(static_cast<unsigned char*>(std::aligned_alloc(alignment, roundUp(size))))
    {
        if (!m_data)
            throw std::bad_alloc();
    }
    ~AlignedBuffer() { std::free(m_data); }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;

    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    static std::size_t roundUp(std::size_t size) { return (size + alignment - 1) / alignment * alignment; }

    std::size_t m_size;
    unsigned char* m_data;
};

} // namespace kelvast
