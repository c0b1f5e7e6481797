/*
 * Hands out aligned memory, taking blocks of the standard size from a mutex-guarded process-wide
 * list when it has one and allocating otherwise. Destruction either returns a standard block to
 * that list or frees it.
 */
#include "files/AlignedBuffer.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace kelvast {

namespace detail_alignedbuffer {

struct Pool {
    std::mutex lock;
    std::vector<unsigned char*> free;
    ~Pool()
    {
        for (unsigned char* p : free)
            std::free(p);
    }
};

Pool& pool()
{
    static Pool p;
    return p;
}

std::size_t roundUp(std::size_t size)
{
    // aligned_alloc takes a size that is a multiple of the alignment: 16385 becomes 32768, and
    // 16384 stays as it is.
    return (size + AlignedBuffer::alignment - 1) / AlignedBuffer::alignment * AlignedBuffer::alignment;
}

} // namespace detail_alignedbuffer

AlignedBuffer::AlignedBuffer(std::size_t size) : m_size(size), m_data(nullptr)
{
    using namespace detail_alignedbuffer;
    if (size == blockSize) {
        Pool& p = pool();
        std::lock_guard guard(p.lock);
        if (!p.free.empty()) {
            // A reused block keeps its previous contents; nothing clears it.
            m_data = p.free.back();
            p.free.pop_back();
            return;
        }
    }
    m_data = static_cast<unsigned char*>(std::aligned_alloc(alignment, roundUp(size == 0 ? 1 : size)));
    if (!m_data)
        throw std::bad_alloc();
}

AlignedBuffer::~AlignedBuffer()
{
    using namespace detail_alignedbuffer;
    if (m_size == blockSize) {
        Pool& p = pool();
        std::lock_guard guard(p.lock);
        if (p.free.size() < pooled) {
            p.free.push_back(m_data);
            return;
        }
    }
    std::free(m_data);
}

} // namespace kelvast
