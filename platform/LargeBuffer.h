#pragma once

// Big working buffers of the planner and the compact listings. Fresh memory
// costs a page fault per 4 KiB page, and tables probed at random miss the
// TLB on nearly every probe with small pages; buffers of several MiB ask
// for huge pages where the system offers them (transparent huge pages in
// "madvise" mode).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace kelvast::largebuffer {

/// Hands the pages left free inside the allocator's heaps (every thread's)
/// back to the system. A large passing structure (a parsed document, a
/// listing) freed amid smaller blocks that stay leaves its pages resident
/// otherwise, and each pool thread allocates from a heap of its own.
inline void returnFreedPages()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator owns the heap then; the C library's trim
    // would walk arenas it never set up.
#else
    ::malloc_trim(0);
#endif
}

/// Asks for huge pages for the whole 2 MiB pages inside a big buffer.
inline void preferHugePages(const void* data, std::size_t bytes)
{
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    if (bytes < 4 * huge)
        return;
    const std::uintptr_t begin = (std::uintptr_t(data) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

template <typename T> void reserve(std::vector<T>& v, std::size_t count)
{
    v.reserve(count);
    preferHugePages(v.data(), v.capacity() * sizeof(T));
}

/// A zeroed array of plain values for the large tables, mapped with huge
/// pages when big.
template <typename T> class LargeArray {
public:
    LargeArray() = default;
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;
    LargeArray(LargeArray&& other) noexcept { swap(other); }
    LargeArray& operator=(LargeArray&& other) noexcept
    {
        if (this != &other) {
            release();
            swap(other);
        }
        return *this;
    }
    ~LargeArray() { release(); }

    void assign(std::size_t count)
    {
        release();
        m_count = count;
        m_bytes = count * sizeof(T);
        if (m_bytes >= largeBytes) {
            m_bytes = (m_bytes + hugePage - 1) / hugePage * hugePage;
            void* p = ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                ::madvise(p, m_bytes, MADV_HUGEPAGE);
                m_data = static_cast<T*>(p);
                m_mapped = true;
                return;
            }
        }
        m_data = static_cast<T*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(T)));
        if (!m_data)
            throw std::bad_alloc();
    }

    void zero() { std::memset(static_cast<void*>(m_data), 0, m_count * sizeof(T)); }
    void swap(LargeArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_count, other.m_count);
        std::swap(m_bytes, other.m_bytes);
        std::swap(m_mapped, other.m_mapped);
    }

    std::size_t size() const { return m_count; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }

private:
    static constexpr std::size_t hugePage = std::size_t(2) << 20;
    static constexpr std::size_t largeBytes = std::size_t(4) << 20;

    void release()
    {
        if (m_mapped)
            ::munmap(m_data, m_bytes);
        else
            std::free(m_data);
        m_data = nullptr;
        m_count = 0;
        m_mapped = false;
    }

    T* m_data = nullptr;
    std::size_t m_count = 0;
    std::size_t m_bytes = 0;
    bool m_mapped = false;
};

} // namespace kelvast::largebuffer
