/*
 * Turns mouse movement on a watched widget into either a Qt drag carrying a post's id or a series
 * of refusal calls. The filter notes a left press, measures later moves from that point and asks
 * PostWeek whether the post can move. The press state spans several events, so a release, a
 * started drag or a new post ends it.
 */
#include "Quorvel/PostViews/PostDrag.h"

#include "tasks/PostWeek.h"

#include <QApplication>
#include <QDrag>
#include <QLineF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace quorvel {

using kelvast::tasks::Assignment;

PostDrag::PostDrag(QWidget* target, const Assignment& post, Refuse refuse)
    : QObject(target), m_target(target), m_post(post), m_refuse(std::move(refuse)), m_start(&PostDrag::startQtDrag)
{
    setObjectName(QStringLiteral("postDrag"));
    if (target)
        target->installEventFilter(this);
}

// A press made on the earlier post is dropped with it, so moving on with the button held starts no
// drag of the new post.
void PostDrag::setPost(const Assignment& post)
{
    m_post = post;
    m_pressed = false;
    m_refusing = false;
}

QString PostDrag::idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QMimeData* PostDrag::payload(const Assignment& post)
{
    auto* data = new QMimeData;
    data->setText(idText(post.id));
    return data;
}

void PostDrag::startQtDrag(QWidget* source, QMimeData* data)
{
    auto* drag = new QDrag(source);
    // The drag takes ownership of the payload here.
    drag->setMimeData(data);
    const QPixmap picture = source->grab();
    if (!picture.isNull())
        drag->setPixmap(picture.width() > 160 ? picture.scaledToWidth(160, Qt::SmoothTransformation) : picture);
    drag->exec(Qt::MoveAction);
}

bool PostDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressed = true;
            m_refusing = false;
            m_pressedAt = mouse->position();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            break;
        const QPointF moved = mouse->position() - m_pressedAt;
        if (kelvast::tasks::PostWeek::canMove(m_post)) {
            if (moved.manhattanLength() < QApplication::startDragDistance())
                break;
            // One drag per press; the drag loop takes the release.
            m_pressed = false;
            QPointer<QWidget> source(m_target);
            if (m_start)
                m_start(source, payload(m_post));
            return false;
        }
        const std::optional<QString> reason = kelvast::tasks::PostWeek::lockReason(m_post);
        if (!reason || !m_refuse)
            break;
        // The distance gates only the first refusal of a press. A move of (5, 6) measures about
        // 7.8 and stays quiet, (6, 6) about 8.5 and refuses; from then on, moves back near the
        // press point refuse too.
        if (!m_refusing && QLineF(QPointF(), moved).length() < refusalDistance)
            break;
        m_refusing = true;
        m_refuse(*reason);
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        m_refusing = false;
        break;
    default:
        break;
    }
    return false;
}

} // namespace quorvel
