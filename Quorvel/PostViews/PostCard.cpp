/*
 * Builds a post's card from child widgets that are positioned by hand, without a Qt layout. The
 * constructor decides which optional parts exist, and `setPost` only refreshes their contents, so
 * callers check `canShow` first and need a new card when it says no. `place` and `heightForWidth`
 * do the same arithmetic in two places and must be changed together. The children let mouse events
 * through, so presses, clicks and drags reach the card itself. Hovering animates one amount from
 * which the painted shadow is derived.
 */
#include "Quorvel/PostViews/PostCard.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/CardAccessible.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PostViews/PostMarks.h"
#include "Quorvel/PostViews/PostPageCanvas.h"

#include "core/GermanFormat.h"
#include "tasks/PostRelease.h"
#include "tasks/PostWeek.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::BrandProfile;

// Compares just the two end points, as horizontal plus vertical distance. With a drag distance of
// 10, a move of 6 across and 4 down counts as a drag, while a pull that returns to its start still
// counts as a click.
bool endsDragAttempt(const QPointF& pressedAt, const QPointF& at)
{
    return (at - pressedAt).manhattanLength() >= QApplication::startDragDistance();
}

// --- RoundedPictureFrame -----------------------------------------------------------

RoundedPictureFrame::RoundedPictureFrame(double radius, QWidget* parent) : QWidget(parent), m_radius(radius)
{
    setObjectName(QStringLiteral("roundedPictureFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

void RoundedPictureFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    QPainterPath outside;
    // Growing the area by one pixel keeps the outer border of the filled path off the widget, so
    // antialiasing leaves no faint line along the straight edges.
    outside.addRect(area.adjusted(-1, -1, 1, 1));
    outside = outside.subtracted(roundedShape(area, m_radius));
    // The corners are painted over rather than cut out, so this colour has to match the surface
    // the card paints behind the picture.
    painter.fillPath(outside, Palette::paper());
    strokeInside(painter, area, m_radius, Palette::hairline(), 1);
}

// --- Accessibility -------------------------------------------------------------------

namespace detail_postcard {

/// The card as one button: the title, the time, kind and state as value,
/// the hint, and the day column's two nudges besides pressing.
class PostCardAccessible : public CardAccessible {
public:
    explicit PostCardAccessible(PostCard* card) : CardAccessible(card) {}
    PostCard* card() const { return static_cast<PostCard*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return card()->accessibleName();
        case QAccessible::Value:
            // The value travels through a dynamic property that the constructor and `setPost`
            // write; the name must be the same in all three places.
            return card()->property("accessibleValue").toString();
        case QAccessible::Description:
        case QAccessible::Help:
            return PostCard::accessibleHint();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

protected:
    // Asked of the card each time, so the actions appear as soon as a nudge is set.
    QStringList cardActionNames() const override { return card()->nudgeActionNames(); }
    void openCard() override { card()->open(); }
    void performCardAction(const QString& name) override { card()->performNudgeAction(name); }
};

} // namespace detail_postcard

// --- PostCard ------------------------------------------------------------------------

PostCard::PostCard(ExportPreviewSource source, const Assignment& post, const BrandProfile& brand,
                   PostDrag::Refuse refuse, std::function<void()> open, Clock now, QWidget* parent)
    : QAbstractButton(parent), m_post(post), m_open(std::move(open))
{
    installCardAccessible<PostCard, detail_postcard::PostCardAccessible>();
    setObjectName(QStringLiteral("postCard"));
    // Makes Qt send the hover events that `event` turns into the animation.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Read once, so that the spoken state and the pill cannot disagree when a state changes
    // between two clock readings.
    const QDateTime at = now ? now() : QDateTime::currentDateTimeUtc();
    setToolTip(toolTipText(post));
    setAccessibleName(post.title);
    setAccessibleDescription(accessibleHint());
    setProperty("accessibleValue", accessibleValue(post, brand, at));
    connect(this, &QAbstractButton::clicked, this, &PostCard::open);

    // Cover, frame and badge are created together or not at all. Other methods test `m_cover`
    // alone and then use all three.
    if (!post.postPages.isEmpty()) {
        m_cover = new PostCover(std::move(source), post, coverPixel, this);
        m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_frame = new RoundedPictureFrame(coverRadius, this);
        m_badge = new PostKindBadge(post, badgeSize, this);
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The attribute also covers the row's children, so the time label and the lock need none of
    // their own.
    m_timeRow = new QWidget(this);
    m_timeRow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_time = makeLabel(timeText(post, brand), Font::figures(13, Font::Weight::semibold), Palette::ink(), m_timeRow);
    m_time->setObjectName(QStringLiteral("postCardTime"));
    m_time->setTextFormat(Qt::PlainText);
    // The lock's presence is fixed here; `canShow` compares it with the post's release to detect a
    // change.
    if (post.release && kelvast::tasks::isActive(post.release->state)) {
        m_lock = new SymbolGlyph(QStringLiteral("lock.fill"), 9, Palette::inkFaint(), QSize(10, 10), m_timeRow);
        m_lock->setObjectName(QStringLiteral("postCardLock"));
        hideFromAccessibility(m_lock);
    }
    m_kind = makeLabel(kindLabel(post), Font::text(11), Palette::inkMuted(), this);
    m_kind->setObjectName(QStringLiteral("postCardKind"));
    m_kind->setTextFormat(Qt::PlainText);
    m_kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pill = new PostStatePill(post, true, at, this);
    m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_drag = new PostDrag(this, post, std::move(refuse));

    m_hoverAnimation = new QVariantAnimation(this);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setHoverAmount(value.toDouble()); });

    adoptCardAccessible(this);
}

// Checks what `setPost` cannot rebuild. Because the pill style depends on `now`, an unchanged post
// can stop fitting its card merely as time passes.
bool PostCard::canShow(const Assignment& post, const QDateTime& now) const
{
    const bool locks = post.release && kelvast::tasks::isActive(post.release->state);
    return post.id == m_post.id && post.postPages.isEmpty() == m_post.postPages.isEmpty()
        && PostKindBadge::symbol(post) == PostKindBadge::symbol(m_post) && locks == (m_lock != nullptr)
        && PostStatePill::style(post, now) == m_pill->style();
}

// Requires that `canShow` held for the same post and time; the pill gets new text here but keeps
// its style, and no part is added or removed. The click and nudge callbacks stay as they were.
void PostCard::setPost(const Assignment& post, const BrandProfile& brand, const QDateTime& now)
{
    m_post = post;
    setToolTip(toolTipText(post));
    setAccessibleName(post.title);
    setProperty("accessibleValue", accessibleValue(post, brand, now));
    if (m_cover)
        m_cover->setPost(post);
    m_time->setText(timeText(post, brand));
    m_kind->setText(kindLabel(post));
    m_pill->setText(post.postStateWord(now));
    m_drag->setPost(post);
    // A new time text can have another width, which moves the lock beside it.
    place();
}

// The reel format wins whatever the slide count is. Otherwise 0 or 1 slides give "Foto", and 3
// give "Karussell · 3".
QString PostCard::kindLabel(const Assignment& post)
{
    if (post.format == kelvast::tasks::AssignmentFormat::reel)
        return QStringLiteral("Reel");
    const qint64 slides = post.postSlideCount();
    if (slides < 2)
        return QStringLiteral("Foto");
    return QStringLiteral("Karussell · ") + QString::number(slides);
}

QString PostCard::timeText(const Assignment& post, const BrandProfile& brand)
{
    // A planned time takes precedence even when the post also has a time it went online.
    const std::optional<QDateTime> date = post.postAt ? post.postAt : post.postedAt;
    if (!date)
        return QStringLiteral("–");
    return kelvast::GermanFormat::time(*date, brand.timeZone());
}

QString PostCard::toolTipText(const Assignment& post)
{
    if (const std::optional<QString> reason = kelvast::tasks::PostWeek::lockReason(post))
        return post.title + QStringLiteral(" · ") + *reason;
    return post.title;
}

QString PostCard::accessibleValue(const Assignment& post, const BrandProfile& brand, const QDateTime& now)
{
    return timeText(post, brand) + QStringLiteral(", ") + kindLabel(post) + QStringLiteral(", ")
        + post.postStateWord(now);
}

QStringList PostCard::nudgeActionNames() const
{
    if (!m_nudge)
        return {};
    return {earlierAction(), laterAction()};
}

// Matches the names that `nudgeActionNames` hands out; an unknown name, or a card without a nudge,
// does nothing.
void PostCard::performNudgeAction(const QString& name)
{
    if (!m_nudge)
        return;
    if (name == earlierAction())
        m_nudge(-1);
    else if (name == laterAction())
        m_nudge(1);
}

// Shared by mouse clicks, keyboard presses and the accessibility interface; an empty callback
// makes it a no-op.
void PostCard::open()
{
    if (m_open)
        m_open();
}

// Called for every animation step. Only a repaint is needed, since the shadow is computed from the
// amount while painting: 0 gives opacity 0.05 and blur 1.5, 1 gives 0.10 and 4.
void PostCard::setHoverAmount(double amount)
{
    m_hoverAmount = amount;
    update();
}

void PostCard::setHovering(bool hovering)
{
    // A repeated event in the same state must not restart the animation.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // Starts from the amount reached so far, so leaving at 0.4 fades from 0.4 to 0 without a jump.
    Motion::run(*m_hoverAnimation, Motion::pick(Motion::quick), m_hoverAmount, hovering ? 1.0 : 0.0);
}

bool PostCard::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        setHovering(true);
        break;
    case QEvent::HoverLeave:
        setHovering(false);
        break;
    default:
        break;
    }
    // The base class still gets the hover events, as they are observed here and not consumed.
    return QAbstractButton::event(event);
}

void PostCard::mousePressEvent(QMouseEvent* event)
{
    m_pressedAt = event->position();
    QAbstractButton::mousePressEvent(event);
}

void PostCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Pulling a locked card is a refused drag, not a click.
    if (event->button() == Qt::LeftButton && endsDragAttempt(m_pressedAt, event->position()))
        setDown(false);
    // Must come after `setDown(false)`: the base class emits `clicked` only for a button that is
    // still down, so a card already raised ends the press without opening.
    QAbstractButton::mouseReleaseEvent(event);
}

QRectF PostCard::surfaceRect() const
{
    // The surface sits one pixel above centre, with 4 pixels of room on top and 6 below, because
    // the shadow is painted one pixel lower. `place` applies the same shift.
    return QRectF(rect()).adjusted(shadowReach, shadowReach - 1, -shadowReach, -shadowReach - 1);
}

int PostCard::coverHeight(int width) const
{
    if (!m_cover)
        return 0;
    // Takes the shadow margin and padding off both sides, 22 in all. A card 122 wide leaves 100
    // for the cover, which becomes 125 high; the clamp keeps very narrow cards from going
    // negative.
    const double inner = std::max(0.0, width - 2.0 * (shadowReach + padding));
    // Width to height 4 : 5.
    return int(std::lround(inner / 0.8));
}

int PostCard::textHeight() const
{
    // The 10 is the lock's side length, which keeps the row tall enough for it; `place` uses the
    // same minimum.
    const int time = std::max(m_time->sizeHint().height(), m_lock ? 10 : 0);
    return time + int(spacing) + m_kind->sizeHint().height() + int(spacing) + m_pill->sizeHint().height();
}

int PostCard::heightForWidth(int width) const
{
    const int cover = coverHeight(width);
    // The gap below the cover is added only when there is one. At width 122 this is 10 + 12 + 125
    // + 6, so 153 plus the text rows.
    return 2 * shadowReach + 2 * int(padding) + (cover > 0 ? cover + int(spacing) : 0) + textHeight();
}

QSize PostCard::sizeHint() const
{
    const int width = 120;
    return {width, heightForWidth(width)};
}

QSize PostCard::minimumSizeHint() const
{
    // Leaves 20 pixels for the contents, so the smallest width is 42, and the height is the one
    // that belongs to that width.
    return {2 * shadowReach + 2 * int(padding) + 20, heightForWidth(2 * shadowReach + 2 * int(padding) + 20)};
}

void PostCard::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // No layout manages the children, so they keep their old geometry unless they are placed again
    // here.
    place();
}

// Stacks the parts from top to bottom, with `y` as the next free line. It reads size hints, so it
// has to run after texts change as well as after a resize.
void PostCard::place()
{
    const int left = shadowReach + int(padding);
    const int inner = std::max(0, width() - 2 * left);
    int y = shadowReach - 1 + int(padding);
    if (m_cover) {
        const int high = coverHeight(width());
        const QRect box(left, y, inner, high);
        m_cover->setGeometry(box);
        m_frame->setGeometry(box);
        // Stacking order matters: the frame must lie above the cover to hide its corners, and the
        // badge is raised last so that the frame does not paint over it.
        m_frame->raise();
        const QSize badge = m_badge->sizeHint();
        // `QRect::right()` is one less than the true edge, hence the + 1. With a box from 11 and
        // 100 wide, the edge is 111, and a badge 20 wide starts at 111 - 6 - 20 = 85.
        m_badge->setGeometry(int(box.right() + 1 - badgeInset - badge.width()), int(box.top() + badgeInset),
                             badge.width(), badge.height());
        m_badge->raise();
        y += high + int(spacing);
    }
    const QSize time = m_time->sizeHint();
    const int rowHeight = std::max(time.height(), m_lock ? 10 : 0);
    m_timeRow->setGeometry(left, y, inner, rowHeight);
    // Coordinates here are relative to the row, not the card. A long time text is cut to the row's
    // width, and the lock follows 4 pixels after it, centred vertically.
    m_time->setGeometry(0, 0, std::min(time.width(), inner), rowHeight);
    if (m_lock)
        m_lock->setGeometry(std::min(time.width(), inner) + 4, (rowHeight - 10) / 2, 10, 10);
    y += rowHeight + int(spacing);
    const int kindHeight = m_kind->sizeHint().height();
    m_kind->setGeometry(left, y, inner, kindHeight);
    y += kindHeight + int(spacing);
    // The pill may be narrowed to the card's width.
    const QSize pill = m_pill->sizeHint();
    m_pill->setGeometry(left, y, std::min(pill.width(), inner), pill.height());
}

void PostCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = surfaceRect();
    // The shadow goes first so that the opaque surface covers its inner part and just the rim
    // stays visible.
    paintSurfaceShadow(painter, surface, cornerRadius, shadowOpacity(), shadowBlur(), QPointF(0, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::paper());
    painter.drawPath(roundedShape(surface, cornerRadius));
    // The focus ring is drawn inside the edge, so it takes no extra room and does not run into the
    // shadow margin.
    if (hasFocus() && focusPolicy() != Qt::NoFocus)
        strokeInside(painter, surface, cornerRadius, Palette::accent(), 2);
}

} // namespace quorvel
