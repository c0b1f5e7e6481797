/*
 * Two small widgets read a post once, in their constructors, and keep the result: the pill takes
 * its word and colour style from the post and a time, the badge its symbol and size. Nothing here
 * follows later changes of the post, so a changed post needs new widgets.
 */
#include "Quorvel/PostViews/PostMarks.h"

#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"

#include "tasks/ReelPlan.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::PostJobState;

PostStatePill::PostStatePill(const Assignment& post, bool shrinks, const QDateTime& now, QWidget* parent)
    : StatusPill(post.postStateWord(now), style(post, now), std::nullopt, shrinks, parent)
{
    setObjectName(QStringLiteral("postStatePill"));
}

PostStatePill::PostStatePill(const Assignment& post, bool shrinks, QWidget* parent)
    : PostStatePill(post, shrinks, QDateTime::currentDateTimeUtc(), parent)
{}

StatusPill::Style PostStatePill::style(const Assignment& post, const QDateTime& now)
{
    // Tested before the release, so a post that carries the ready word gets `hint` whatever state
    // its release is in.
    if (post.postStateWord(now) == kelvast::tasks::ReelPlan::readyWord())
        return Style::hint;
    if (post.release) {
        switch (post.release->state) {
        case PostJobState::running:
            return Style::running;
        case PostJobState::published:
            return Style::visible;
        case PostJobState::failed:
            return Style::alert;
        case PostJobState::uploading:
        case PostJobState::ready:
        case PostJobState::prepared:
            return Style::approved;
        // Leaves the switch, so the post's own status decides: a withdrawn release gives `visible`
        // on a posted post and `neutral` otherwise.
        case PostJobState::withdrawn:
            break;
        }
    }
    return post.status == kelvast::tasks::AssignmentStatus::posted ? Style::visible : Style::neutral;
}

PostKindBadge::PostKindBadge(const Assignment& post, double size, QWidget* parent)
    : QWidget(parent), m_symbol(symbol(post)), m_size(size)
{
    setObjectName(QStringLiteral("postKindBadge"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The small subtraction absorbs floating-point error: a side of 16.0000000001 stays 16 instead
    // of becoming 17, while 16.2 still becomes 17.
    const int whole = int(std::ceil(side() - 1e-9));
    setFixedSize(whole, whole);
    hideFromAccessibility(this);
}

std::optional<QString> PostKindBadge::symbol(const Assignment& post)
{
    if (post.format == kelvast::tasks::AssignmentFormat::reel)
        return QStringLiteral("play.rectangle.fill");
    if (post.postSlideCount() >= 2)
        return QStringLiteral("square.on.square.fill");
    return std::nullopt;
}

double PostKindBadge::side() const
{
    if (!m_symbol || m_size <= 0)
        return 0;
    // The padding counts twice, left and right: a size of 10 adds 6 to the symbol's width.
    return Symbols::frameAt({}, m_size).width() + 2 * 0.3 * m_size;
}

QSize PostKindBadge::sizeHint() const
{
    return size();
}

void PostKindBadge::paintEvent(QPaintEvent*)
{
    if (!m_symbol)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double whole = side();
    QPainterPath patch;
    patch.addRoundedRect(QRectF(0, 0, whole, whole), 4, 4);
    painter.fillPath(patch, Palette::withOpacity(Palette::ink(), 0.35));
    Symbols::paintAt(painter, QPointF(whole / 2, whole / 2), m_size, *m_symbol, Palette::paper());
}

} // namespace quorvel
