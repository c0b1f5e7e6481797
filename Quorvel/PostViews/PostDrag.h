#pragma once

// The drag behaviour of any widget that stands for a post. A post that may
// move is dragged as the upper-case text of its id; a locked post drags
// nothing, and when a refusal is given, every move of an attempt tells it
// the lock reason. The widget's own clicks stay as they are: the helper
// watches its mouse events and never takes them.

#include "tasks/Assignment.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

namespace quorvel {

class PostDrag : public QObject {
    Q_OBJECT
public:
    /// Takes a text: the refusal the week view shows as its hint.
    using Refuse = std::function<void(const QString& reason)>;
    /// Starts the drag of `data` from `source` (owning `data`).
    using StartDrag = std::function<void(QWidget* source, QMimeData* data)>;

    /// How far a locked post's content must move before a refusal, in points.
    static constexpr double refusalDistance = 8;

    /// Watches `target` (and becomes its child). `refuse` may be empty.
    PostDrag(QWidget* target, const kelvast::tasks::Assignment& post, Refuse refuse = {});

    /// The post the drag stands for, as it is now.
    void setPost(const kelvast::tasks::Assignment& post);
    const kelvast::tasks::Assignment& post() const { return m_post; }
    /// Replaces Qt's drag loop (for tests).
    void setStartDrag(StartDrag start) { m_start = std::move(start); }

    /// The drag's payload: one "text/plain" item, the post's id as the
    /// canonical upper-case text of a UUID.
    static QMimeData* payload(const kelvast::tasks::Assignment& post);
    static QString idText(const QUuid& id);
    /// Qt's drag with a small picture of `source`, offering the move only.
    static void startQtDrag(QWidget* source, QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_target;
    kelvast::tasks::Assignment m_post;
    Refuse m_refuse;
    StartDrag m_start;
    bool m_pressed = false;
    bool m_refusing = false;
    QPointF m_pressedAt;
};

} // namespace quorvel
