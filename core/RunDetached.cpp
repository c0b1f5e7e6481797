#include "core/RunDetached.h"

#include "core/BackgroundPool.h"
#include "core/PoolThreads.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace kelvast::detail_rundetached {

PriorityScope::PriorityScope(TaskPriority priority)
{
    QThread* thread = QThread::currentThread();
    // Maintenance runs as low as reading the user does not wait for. Linux's
    // idle class cannot be the answer on a pool thread: a thread of ours
    // never gets out of it again (Qt's setPriority keeps SCHED_IDLE, and
    // leaving it needs a privilege the user does not have), so every later
    // task on that thread, an import as much as a cover, would get the
    // processor only while the machine is otherwise idle.
    const QThread::Priority wanted = priority == TaskPriority::utility || priority == TaskPriority::background
        ? QThread::LowPriority
        : thread->priority();
    if (wanted == thread->priority())
        return;
    // A thread that inherited its priority cannot be set back to "inherit".
    m_before = int(thread->priority() == QThread::InheritPriority ? QThread::NormalPriority : thread->priority());
    thread->setPriority(wanted);
}

PriorityScope::~PriorityScope()
{
    if (m_before >= 0)
        QThread::currentThread()->setPriority(QThread::Priority(m_before));
}

} // namespace kelvast::detail_rundetached

namespace kelvast {

void reserveSharedPool()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::max({4, QThread::idealThreadCount(), pool->maxThreadCount()}));
    PoolThreads::makeThreadsAhead(*pool);
    // The background passes' pool too, so that its threads are not made on
    // the GUI thread when the library's first scan hands it work.
    BackgroundPool::shared();
}

} // namespace kelvast
