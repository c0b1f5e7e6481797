#pragma once
// A thread pool makes a missing thread on the thread that hands it a job.
// Making a thread maps its stack, which waits for the process's memory map
// while other threads allocate and free large blocks: on the GUI thread that
// wait was tens of milliseconds while the library's passes kept the shared
// pool busy. `makeThreadsAhead` makes all of a pool's threads at once, on
// one of the pool's own threads, and keeps them.

#include <QFuture>

class QThreadPool;

namespace kelvast::PoolThreads {

/// Makes every thread `pool` may run and keeps them from expiring. One job
/// goes to the pool from here; from its own thread it hands the pool one job
/// for each further thread, each held until all are handed over, so every
/// handing finds no thread waiting and makes one. A job the pool queues
/// because other work holds its threads runs later and ends at once. The
/// future finishes when all the jobs have ended. The pool must outlive them.
QFuture<void> makeThreadsAhead(QThreadPool& pool);

} // namespace kelvast::PoolThreads
