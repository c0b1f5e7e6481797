#pragma once

// The one thread that writes the program's own files (today the settings)
// for callers that must not wait for a disk, the GUI thread above all. Writes run one at a time, in the order they were
// handed over, so a store that writes two files in turn finds them on the disk in that order. A write handed over while
// the last one waiting in line is for the same file replaces that one's bytes in place: the file skips a state that was
// never the newest, and no other file's write moves past it.
//
// Each write is the caller's own (atomic and durable as that file needs);
// the writer only moves it onto its thread. What is still waiting when the
// writer ends (or `drain` is called on the way out) is written first, so a
// quit loses nothing.

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kelvast::platform {

class OwnFileWriter {
public:
    /// Writes the bytes to the file; answers an empty text when the file
    /// holds them, else what went wrong. Runs on the writer thread.
    using Write = std::function<QString(const QByteArray& bytes)>;
    /// Told on the writer thread once the write (or the one that replaced it)
    /// has run, with its answer.
    using Done = std::function<void(const QString& failure)>;

    OwnFileWriter();
    /// Writes what waits, then ends the thread.
    ~OwnFileWriter();
    OwnFileWriter(const OwnFileWriter&) = delete;
    OwnFileWriter& operator=(const OwnFileWriter&) = delete;

    /// The process's writer, made on first use.
    static OwnFileWriter& shared();

    /// Hands a write of `bytes` to the file `key` over and returns at once
    /// with its number (counting from 1).
    quint64 post(const QString& key, QByteArray bytes, Write write, Done done = {});
    /// Waits until the write numbered `number` (or the one that replaced it)
    /// has run.
    void wait(quint64 number);
    /// Waits until every write handed over so far has run.
    void drain();
    /// Whether the calling thread is the writer's.
    bool isWriterThread() const;

private:
    struct Entry {
        quint64 number = 0;
        QString key;
        QByteArray bytes;
        Write write;
        std::vector<Done> done;
    };
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<Entry> m_waiting;
    std::optional<Entry> m_running;
    quint64 m_posted = 0;
    quint64 m_finishedThrough = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kelvast::platform
