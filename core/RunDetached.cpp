#include "core/RunDetached.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace kelvast::detail_rundetached {

PriorityScope::PriorityScope(TaskPriority priority)
{
    QThread* thread = QThread::currentThread();
    const QThread::Priority wanted = priority == TaskPriority::utility ? QThread::LowPriority
        : priority == TaskPriority::background                         ? QThread::IdlePriority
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
}

} // namespace kelvast
