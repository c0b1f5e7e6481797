/*
 * Runs sidecar writes on one worker thread and answers each through a future. A call to write
 * wraps the job and its promise in a task, arrive queues it under the mutex, and run takes it out
 * and passes it to perform. The mutex guards only the queue, since the sequence numbers are
 * touched by the worker alone.
 */
#include "Quorvel/Ratings/XMPWriter.h"

#include <exception>

namespace quorvel {

// The worker starts inside the constructor; m_worker is declared last, so the mutex, queue and
// hash it uses already exist.
XMPWriter::XMPWriter() : m_worker([this](std::stop_token stop) { run(stop); })
{}

XMPWriter::~XMPWriter()
{
    // The jobs already handed over are still written before the thread ends.
    m_worker.request_stop();
    m_wake.notify_all();
    m_worker.join();
}

XMPWriter& XMPWriter::shared()
{
    static XMPWriter writer;
    return writer;
}

QFuture<std::optional<XMPWriter::Outcome>> XMPWriter::write(int rating, const QString& recording, qint64 sequence,
                                                            bool onlyIfPresent)
{
    auto answer = std::make_shared<QPromise<std::optional<Outcome>>>();
    QFuture<std::optional<Outcome>> future = answer->future();
    answer->start();
    arrive(Task{Job{rating, recording, sequence, onlyIfPresent}, std::move(answer)});
    return future;
}

void XMPWriter::arrive(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void XMPWriter::run(std::stop_token stop)
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            // A stop request also ends this wait, but a filled queue still gets past the check
            // below, so the thread leaves only once the queue is empty.
            m_wake.wait(lock, stop, [this] { return !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopped with nothing left to write
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Done without the lock, so callers can queue jobs during slow file work.
        const std::optional<Outcome> outcome = perform(task.job);
        task.answer->addResult(outcome);
        task.answer->finish();
    }
}

std::optional<XMPWriter::Outcome> XMPWriter::perform(const Job& job)
{
    const auto accepted = m_written.constFind(job.recording);
    // After 7 was accepted, a late 5 or a second 7 is dropped, while 8 passes.
    if (accepted != m_written.constEnd() && *accepted >= job.sequence)
        return std::nullopt; // a newer change of this recording came first
    // Recorded before the sidecar check and the write, so a job that writes nothing still blocks
    // older ones.
    m_written.insert(job.recording, job.sequence);
    if (job.onlyIfPresent && !kelvast::XMPSidecar::existingSidecar(job.recording))
        return std::nullopt;
    try {
        return kelvast::XMPSidecar::setRating(job.rating, job.recording);
    } catch (const std::exception&) {
        return std::nullopt; // the own rating stays stored; nothing else to do
    }
}

} // namespace quorvel
