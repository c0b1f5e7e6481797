#pragma once

// A block of memory on a fixed alignment: the copy and read-back buffers
// (8 MiB on 16 KiB boundaries).
//
// Buffers of the standard size come from a small process-wide pool and go
// back to it. Touching fresh memory costs a page fault per 4 KiB, which on
// some machines (virtual ones above all) costs more than reading a small
// file from the disk; reusing a few buffers makes that cost a one-off.

#include <cstddef>

namespace kelvast {

class AlignedBuffer {
public:
    static constexpr std::size_t blockSize = 8 * 1024 * 1024;
    static constexpr std::size_t alignment = 16 * 1024;
    /// Standard buffers the pool keeps for reuse: the batch copier's
    /// four copies at a time each hold two (the read-back takes two of them
    /// again once the copy has given them back).
    static constexpr std::size_t pooled = 8;

    explicit AlignedBuffer(std::size_t size = blockSize);
    ~AlignedBuffer();
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;

    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    std::size_t m_size;
    unsigned char* m_data;
};

} // namespace kelvast
