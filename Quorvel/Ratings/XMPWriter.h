#pragma once

// Writes ratings into the XMP sidecars beside RAW recordings, one write at a
// time on its own thread, in the order the jobs reach it. Every job carries a
// sequence number taken on the GUI thread when the change was made; a job
// whose number is not above the highest one already accepted for the same
// recording is dropped, so the latest change of a recording wins even when
// jobs arrive out of order. The file work is XMPSidecar's: atomic, never over
// an existing file, and a sidecar of another program stays as it is.

#include "files/XMPSidecar.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvel {

class XMPWriter {
public:
    using Outcome = kelvast::XMPSidecar::Outcome;

    /// One write: the rating (none is written as 0 by the caller), the
    /// recording's absolute path, its sequence number, and whether only an
    /// existing sidecar may be written.
    struct Job {
        int rating = 0;
        QString recording;
        qint64 sequence = 0;
        bool onlyIfPresent = false;
    };

    /// A job on its way to the queue, with the promise of its answer.
    struct Task {
        Job job;
        std::shared_ptr<QPromise<std::optional<Outcome>>> answer;
    };

    XMPWriter();
    virtual ~XMPWriter();
    XMPWriter(const XMPWriter&) = delete;
    XMPWriter& operator=(const XMPWriter&) = delete;

    /// The writer of the process, made on first use.
    static XMPWriter& shared();

    /// Hands the job to the writer and returns at once. The answer is the
    /// sidecar's outcome, or none when nothing was attempted (a newer job of
    /// the recording was accepted before, or `onlyIfPresent` and there is no
    /// sidecar) or the write failed.
    QFuture<std::optional<Outcome>> write(int rating, const QString& recording, qint64 sequence, bool onlyIfPresent);

protected:
    /// Where a handed-off task reaches the queue. A test may hold a task back
    /// and pass it on later, as a slow hand-off would.
    virtual void arrive(Task task);

private:
    void run(std::stop_token stop);
    std::optional<Outcome> perform(const Job& job);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Task> m_queue;
    /// Recording → highest sequence number accepted; only the worker uses it.
    QHash<QString, qint64> m_written;
    std::jthread m_worker;
};

} // namespace quorvel
