/*
 * Runs file writes on one background thread fed by a queue. `post` queues an entry under `m_mutex`
 * and wakes `run`, which takes entries from the front, writes them unlocked and then publishes
 * their number in `m_finishedThrough`. `wait` and `drain` sleep until that number reaches theirs.
 */
#include "platform/OwnFileWriter.h"

#include <utility>

namespace kelvast::platform {

// `m_thread` is declared last, so the mutex, conditions and queue exist before `run` touches them.
OwnFileWriter::OwnFileWriter() : m_thread([this] { run(); })
{}

OwnFileWriter::~OwnFileWriter()
{
    {
        std::lock_guard guard(m_mutex);
        // Set under the mutex, else the notify could fall between `run`'s test and its sleep and
        // be lost.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

OwnFileWriter& OwnFileWriter::shared()
{
    static OwnFileWriter writer;
    return writer;
}

quint64 OwnFileWriter::post(const QString& key, QByteArray bytes, Write write, Done done)
{
    quint64 number = 0;
    {
        std::lock_guard guard(m_mutex);
        number = ++m_posted;
        if (!m_waiting.empty() && m_waiting.back().key == key) {
            // The last in line is this file's: its bytes are replaced in
            // place, and whoever waits for it is told when these are written.
            Entry& last = m_waiting.back();
            // If posts 4 and 5 merge, the entry runs as 5, which also releases `wait(4)`.
            last.number = number;
            last.bytes = std::move(bytes);
            last.write = std::move(write);
            if (done)
                last.done.push_back(std::move(done));
        } else {
            Entry entry;
            entry.number = number;
            entry.key = key;
            entry.bytes = std::move(bytes);
            entry.write = std::move(write);
            if (done)
                entry.done.push_back(std::move(done));
            m_waiting.push_back(std::move(entry));
        }
    }
    m_wake.notify_one();
    return number;
}

void OwnFileWriter::wait(quint64 number)
{
    // The writer waiting for itself would never wake.
    if (isWriterThread())
        return;
    std::unique_lock guard(m_mutex);
    m_finished.wait(guard, [&] { return m_finishedThrough >= number; });
}

void OwnFileWriter::drain()
{
    quint64 through = 0;
    {
        std::lock_guard guard(m_mutex);
        through = m_posted;
    }
    wait(through);
}

bool OwnFileWriter::isWriterThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void OwnFileWriter::run()
{
    std::unique_lock guard(m_mutex);
    for (;;) {
        m_wake.wait(guard, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_waiting.empty())
            return; // stopping, and everything handed over is written
        m_running = std::move(m_waiting.front());
        m_waiting.pop_front();
        guard.unlock();
        const QString failure = m_running->write ? m_running->write(m_running->bytes) : QString();
        // Called unlocked, so a callback may `post`; `wait` returns only after the callbacks.
        for (const Done& done : m_running->done)
            done(failure);
        guard.lock();
        m_finishedThrough = m_running->number;
        m_running.reset();
        m_finished.notify_all();
    }
}

} // namespace kelvast::platform
