/*
 * Turns a burst of edits into one call of the save callback: the timer, the hide event and the
 * destructor all end in flush(), which does nothing unless touch() has set m_pending.
 */
#include "Quorvel/Design/AutoSave.h"

#include <QEvent>
#include <QWidget>

namespace quorvel {

AutoSave::AutoSave(QWidget* watched, std::function<void()> save, int delayMs)
    : QObject(watched), m_watched(watched), m_save(std::move(save))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &AutoSave::flush);
    if (watched)
        watched->installEventFilter(this);
}

AutoSave::~AutoSave()
{
    flush();
}

void AutoSave::touch()
{
    m_pending = true;
    m_timer.start();
}

void AutoSave::flush()
{
    m_timer.stop();
    if (!m_pending)
        return;
    // Cleared before the call, so a touch() made inside the save stays pending and gets its own
    // run.
    m_pending = false;
    if (m_save)
        m_save();
}

void AutoSave::cancel()
{
    m_timer.stop();
    m_pending = false;
}

bool AutoSave::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_watched && event->type() == QEvent::Hide)
        flush();
    return QObject::eventFilter(object, event);
}

} // namespace quorvel
