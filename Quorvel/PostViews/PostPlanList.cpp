/*
 * Lists a brand's posts as clickable rows, grouped by day, with the missed ones above. Changes of
 * entries or of the brand lead to `refresh`, which filters the entries through `brandPosts`,
 * compares the outcome with what is shown and rebuilds the rows when it differs. A click on a row
 * travels as the post's id to `setOpenPost`, whose signal tells the outside. `PostDaysList` owns a
 * `MissedPosts` that does not observe the models itself but is fed from the same filtered posts.
 */
#include "Quorvel/PostViews/PostPlanList.h"

#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PostViews/PostCard.h"
#include "Quorvel/PostViews/PostDrag.h"
#include "Quorvel/PostViews/PostMarks.h"
#include "Quorvel/PostViews/PostPageCanvas.h"

#include "core/GermanFormat.h"
#include "tasks/PostRelease.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::BrandProfile;
namespace PostDays = kelvast::tasks::PostDays;

// Keeps the order of the entries. Without a window, all posts of the brand pass. With one, a post
// passes when its planned or posted time is in the window, start included and end excluded, or
// when it was planned before `today`.
QList<Assignment> brandPosts(const QList<AssignmentEntry>& entries, const QUuid& brandID,
                             const std::optional<PostWindow>& window)
{
    const auto inWindow = [&window](const std::optional<QDateTime>& date) {
        return date && *date >= window->from && *date < window->to;
    };
    // Valid dates compare as their instants: the window's bounds are read
    // once, each post's dates once instead of once per comparison. A date
    // that is not valid keeps the comparisons of QDateTime.
    const bool instants = window && window->from.isValid() && window->to.isValid() && window->today.isValid();
    const qint64 from = instants ? window->from.toMSecsSinceEpoch() : 0;
    const qint64 to = instants ? window->to.toMSecsSinceEpoch() : 0;
    const qint64 today = instants ? window->today.toMSecsSinceEpoch() : 0;
    const auto shown = [&](const Assignment& post) {
        if (!window)
            return true;
        // A missing date is fine here, an invalid one is not: it sends this one post to the
        // QDateTime comparisons below.
        if (instants && (!post.postAt || post.postAt->isValid()) && (!post.postedAt || post.postedAt->isValid())) {
            if (post.postAt) {
                const qint64 at = post.postAt->toMSecsSinceEpoch();
                // The second test keeps overdue posts. With a window that starts today, a post
                // planned for yesterday is outside it, yet the missed list needs it.
                if ((at >= from && at < to) || at < today)
                    return true;
            }
            // Reached when the planned time did not qualify: a post planned for after the window
            // but already posted within it still passes.
            if (post.postedAt) {
                const qint64 at = post.postedAt->toMSecsSinceEpoch();
                return at >= from && at < to;
            }
            return false;
        }
        // Must give the same answer as the instants above; a change to one rule belongs in both.
        // The lambda reads the window unchecked, which holds because a missing window has returned
        // already.
        return inWindow(post.postAt) || inWindow(post.postedAt) || (post.postAt && *post.postAt < window->today);
    };
    QList<Assignment> posts;
    for (const AssignmentEntry& entry : entries) {
        const Assignment& post = entry.assignment;
        if (post.brandID == brandID && shown(post))
            posts.append(post);
    }
    return posts;
}

// --- PostRow -------------------------------------------------------------------------

PostRow::PostRow(ExportPreviewSource source, const Assignment& post, const BrandProfile& brand,
                 std::function<void()> open, const QDateTime& now, QWidget* parent)
    : QAbstractButton(parent), m_post(post), m_open(std::move(open))
{
    setObjectName(QStringLiteral("postRow"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Worked out once, so the accessible name and the visible line carry the same text.
    const QString detailText = detail(post, brand);
    setAccessibleName(post.title + QStringLiteral(", ") + detailText);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_open)
            m_open();
    });
    auto* line = new QHBoxLayout(this);
    // 8 above and below, the bottom hairline under that.
    line->setContentsMargins(0, 8, 0, 9);
    line->setSpacing(12);
    // A post without pages gets no picture box, and its text starts at the left edge.
    if (!post.postPages.isEmpty()) {
        auto* box = new QWidget(this);
        box->setFixedSize(coverWidth, coverHeight);
        // Applies to the children too, so presses on the cover or badge reach the row as clicks or
        // drags.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_cover = new PostCover(std::move(source), post, coverPixel, box);
        m_cover->setGeometry(0, 0, coverWidth, coverHeight);
        // Siblings created later lie on top in Qt: cover, then frame, then badge. Another order
        // would hide the badge or the frame.
        auto* frame = new RoundedPictureFrame(coverRadius, box);
        frame->setGeometry(0, 0, coverWidth, coverHeight);
        m_badge = new PostKindBadge(post, badgeSize, box);
        // For a post of one slide that is no reel this is 0 × 0, so the badge takes no room.
        // Otherwise the width is needed to place it from the right edge.
        const QSize badge = m_badge->sizeHint();
        m_badge->setGeometry(coverWidth - badgeInset - badge.width(), badgeInset, badge.width(), badge.height());
        line->addWidget(box, 0, Qt::AlignVCenter);
    }
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    m_title = makeLabel(post.title, Font::text(14, Font::Weight::medium), Palette::ink(), this);
    m_title->setObjectName(QStringLiteral("postRowTitle"));
    // Shows characters such as `<b>` in a title literally instead of reading them as markup.
    m_title->setTextFormat(Qt::PlainText);
    // An ignored width hint keeps a long title from forcing the row wider; cover and pill keep
    // their room and the text gets what remains.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_detail = makeLabel(detailText, Font::text(12), Palette::inkMuted(), this);
    m_detail->setObjectName(QStringLiteral("postRowDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Presses on the text must also land on the row itself, which handles click and drag.
    for (QLabel* label : {m_title, m_detail})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The two lines together, centred on the cover.
    text->addStretch(1);
    text->addWidget(m_title);
    text->addWidget(m_detail);
    text->addStretch(1);
    line->addLayout(text, 1);
    line->addSpacing(8);
    m_pill = new PostStatePill(post, false, now, this);
    m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(m_pill, 0, Qt::AlignVCenter);
    m_drag = new PostDrag(this, post);
}

QString PostRow::timeText(const QDateTime& date, const QTimeZone& zone)
{
    return kelvast::GermanFormat::time(date, zone);
}

QString PostRow::detail(const Assignment& post, const BrandProfile& brand)
{
    QStringList parts;
    // The posted time wins over the planned one. Without either, the line starts with the next
    // part.
    if (const std::optional<QDateTime> date = post.postedAt ? post.postedAt : post.postAt)
        parts.append(timeText(*date, brand.timeZone()));
    // The error replaces the format text. A failed release that carries no error falls through to
    // the format.
    if (post.release && post.release->state == kelvast::tasks::PostJobState::failed && post.release->error) {
        parts.append(*post.release->error);
    } else {
        switch (post.format) {
        case kelvast::tasks::AssignmentFormat::photo:
            parts.append(QStringLiteral("Foto"));
            break;
        case kelvast::tasks::AssignmentFormat::reel:
            parts.append(QStringLiteral("Reel · über Edits"));
            break;
        // Every format other than photo and reel lands here; with a slide count of 4 the part
        // reads "Karussell · 4 Seiten".
        default:
            parts.append(QStringLiteral("Karussell · ") + QString::number(post.postSlideCount())
                         + QStringLiteral(" Seiten"));
            break;
        }
    }
    return parts.join(QStringLiteral(" · "));
}

void PostRow::mousePressEvent(QMouseEvent* event)
{
    // Kept for the release, which needs both ends of the movement to tell a pull from a click.
    m_pressedAt = event->position();
    QAbstractButton::mousePressEvent(event);
}

// `setDown(false)` has to come before the base handler: QAbstractButton emits `clicked` on release
// only while the button is down, so a pull ends without opening the post.
void PostRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Pulling a locked row is a drag that does not start, not a click.
    if (event->button() == Qt::LeftButton && endsDragAttempt(m_pressedAt, event->position()))
        setDown(false);
    QAbstractButton::mouseReleaseEvent(event);
}

// Replaces the usual button look entirely. The focus strip ends one pixel above the bottom,
// leaving the hairline unbroken.
void PostRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::hairline());
    if (hasFocus())
        painter.fillRect(QRectF(0, 0, 2, height() - 1), Palette::accent());
}

// --- PostRowBlock --------------------------------------------------------------------

PostRowBlock::PostRowBlock(ExportPreviewSource source, const QList<Assignment>& posts, const BrandProfile& brand,
                           std::function<void(const QUuid&)> open, const QDateTime& now, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("postRowBlock"));
    auto* column = new QVBoxLayout(this);
    // One pixel at the top is left free for the block's own hairline; the lines below come from
    // the rows.
    column->setContentsMargins(0, 1, 0, 0);
    column->setSpacing(0);
    for (const Assignment& post : posts) {
        // Copied for the lambda, because `post` refers into the caller's list, which may be gone
        // when the row is clicked.
        const QUuid id = post.id;
        column->addWidget(new PostRow(
            source, post, brand, [open, id] { open(id); }, now, this));
    }
}

QList<PostRow*> PostRowBlock::rows() const
{
    // Read from the child widgets, so there is no second list to keep in step. Limited to direct
    // children.
    return findChildren<PostRow*>(QString(), Qt::FindDirectChildrenOnly);
}

void PostRowBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), Palette::hairline());
}

// --- PostListBase --------------------------------------------------------------------

PostListBase::PostListBase(const ContentPlanFaces& faces, BrandsModel* brands, BrandProfile brand,
                           ExportPreviewSource source, Clock now, QWidget* parent)
    : QWidget(parent), m_model(faces), m_brands(brands), m_brand(std::move(brand)), m_source(std::move(source)),
      m_now(std::move(now))
{}

// Called by the derived constructors after their widgets exist, since a change signal leads
// straight to `refresh`, which uses them.
void PostListBase::observe()
{
    if (m_model.assignments())
        m_model.assignments()->connectEntryChanges(this, [this] { refresh(); });
    if (m_brands)
        m_brands->connectBrandChanges(this, [this] {
            if (!m_brands)
                return;
            // A brand that is no longer found leaves the last known one in place.
            if (const std::optional<BrandProfile> saved = m_brands->brand(m_brand.id))
                setBrand(*saved);
        });
}

void PostListBase::setBrand(const BrandProfile& brand)
{
    // Brand signals can arrive for changes that leave this brand equal; those cause no refresh.
    if (brand == m_brand)
        return;
    m_brand = brand;
    refresh();
}

void PostListBase::setOpenPost(const std::optional<QUuid>& id)
{
    // Setting the id that is already open emits nothing. To open the same post a second time, the
    // id has to be cleared in between.
    if (id == m_openPost)
        return;
    m_openPost = id;
    emit openPostChanged();
}

QDateTime PostListBase::now() const
{
    // An empty clock means the system time; a given one sets the time for the whole list.
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

QList<Assignment> PostListBase::posts() const
{
    if (!m_model)
        return {};
    return brandPosts(m_model.assignments()->entries(), m_brand.id);
}

// --- MissedPosts ---------------------------------------------------------------------

MissedPosts::MissedPosts(const ContentPlanFaces& faces, BrandsModel* brands, BrandProfile brand,
                         ExportPreviewSource source, Clock now, QWidget* parent, bool observes)
    : PostListBase(faces, brands, std::move(brand), std::move(source), std::move(now), parent)
{
    setObjectName(QStringLiteral("missedPosts"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_heading = makeLabel(title(), Font::text(13, Font::Weight::semibold), Palette::alert(), this);
    m_heading->setObjectName(QStringLiteral("missedPostsHeading"));
    m_column->addWidget(m_heading);
    // Left out when an owner passes the posts in through `showMissedOf`; otherwise each change
    // would be handled twice.
    if (observes)
        observe();
    refresh();
}

void MissedPosts::refresh()
{
    showMissedOf(posts());
}

// Takes posts already filtered by brand, so an owner that has them need not have the entries
// filtered again.
void MissedPosts::showMissedOf(const QList<Assignment>& posts)
{
    QList<Assignment> missed = PostDays::missed(posts, m_brand, now());
    // `m_built` makes the first run go through: with no missed posts the new list equals the
    // initial empty one, yet the widget must still be hidden.
    if (m_built && missed == m_missed)
        return;
    m_built = true;
    m_missed = std::move(missed);
    if (m_block) {
        m_column->removeWidget(m_block);
        // Later: the click that led here may still be running in a row.
        m_block->hide();
        m_block->deleteLater();
        // The old block is still alive until the event loop deletes it; clearing the pointer keeps
        // the next run from touching it.
        m_block = nullptr;
    }
    // Hides the heading as well, so an empty list leaves nothing on screen.
    setVisible(!m_missed.isEmpty());
    if (m_missed.isEmpty())
        return;
    m_block = new PostRowBlock(
        m_source, m_missed, m_brand, [this](const QUuid& id) { setOpenPost(id); }, now(), this);
    m_column->addWidget(m_block);
}

// --- PostDaysList --------------------------------------------------------------------

PostDaysList::PostDaysList(const ContentPlanFaces& faces, BrandsModel* brands, BrandProfile brand,
                           ExportPreviewSource source, Clock now, QWidget* parent)
    : PostListBase(faces, brands, std::move(brand), std::move(source), std::move(now), parent)
{
    setObjectName(QStringLiteral("postDaysList"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    // Passes the members, because the parameters were moved into the base class. The final `false`
    // turns off its own observing.
    m_missed = new MissedPosts(faces, brands, m_brand, m_source, m_now, this, false);
    // Opening goes up from the missed list to this one. Clearing is not passed up, as it starts
    // here and goes down.
    connect(m_missed, &PostListBase::openPostChanged, this, [this] {
        if (m_missed->openPost())
            setOpenPost(m_missed->openPost());
    });
    // Without this the missed list would keep its id: after post A is opened there and closed, a
    // second click on A would count as no change and open nothing.
    connect(this, &PostListBase::openPostChanged, this, [this] {
        if (!openPost())
            m_missed->setOpenPost(std::nullopt);
    });
    m_column->addWidget(m_missed);
    observe();
    refresh();
}

QString PostDaysList::dayTitle(const QDateTime& day, const BrandProfile& brand)
{
    // The weekday and date depend on the zone: one instant can be Monday evening in one zone and
    // Tuesday in another, so the brand's zone decides.
    return kelvast::GermanFormat::dateWithSkeleton(day, QStringLiteral("EEEEdMMMM"), brand.timeZone());
}

QString PostDaysList::emptyDetail()
{
    return QStringLiteral("Exportiere aus Lightroom und sag Claude: „")
        + QStringLiteral("Plan die neuen Bilder für nächste Woche.")
        + QStringLiteral("“ Die Posts erscheinen hier, du gibst sie frei.");
}

QList<QWidget*> PostDaysList::sections() const
{
    // No container means the empty state is shown. A replaced container waiting for deletion is no
    // longer `m_sections`, so its old sections are not returned.
    if (!m_sections)
        return {};
    return m_sections->findChildren<QWidget*>(QStringLiteral("postDaySection"), Qt::FindDirectChildrenOnly);
}

void PostDaysList::refresh()
{
    // Read once, so the window, the days and the rows' pills of this run agree even when midnight
    // passes in between.
    const QDateTime at = now();
    QList<Assignment> all;
    if (m_model) {
        const kelvast::Calendar calendar = kelvast::tasks::PostWeek::calendar(m_brand.timeZone());
        // Today begins at midnight in the brand's zone, not in that of the computer.
        const std::optional<QDateTime> today = calendar.startOfDay(at);
        const std::optional<QDateTime> end = today ? calendar.addingDays(*today, dayCount) : std::nullopt;
        // The window runs from today over `dayCount` days; overdue posts come along for the missed
        // list. If the calendar yields no bound, the filter runs without a window and returns all
        // posts of the brand.
        all = brandPosts(m_model.assignments()->entries(), m_brand.id,
                         end ? std::optional<PostWindow>(PostWindow{*today, *end, *today}) : std::nullopt);
    }
    // The missed posts follow the brand and the clock.
    m_missed->setBrand(m_brand);
    // Comes after the brand, since missed posts are judged by it. It runs even when the brand is
    // unchanged, because time passing alone can turn a planned post into a missed one.
    m_missed->showMissedOf(all);
    QList<PostDays::Day> days;
    // Days without posts are dropped, so they get no heading and do not count in the comparison
    // below.
    for (PostDays::Day& day : PostDays::days(all, m_brand, at, dayCount))
        if (!day.posts.isEmpty())
            days.append(std::move(day));
    // As in the missed list, the first run must go through: no days at all would equal the initial
    // state, and the empty state would not appear.
    if (m_built && days == m_days)
        return;
    m_built = true;
    m_days = std::move(days);
    // Later: the click that led here may still be running in a row.
    const auto drop = [this](QWidget* shown) {
        // At most one of the two widgets exists at a time, and neither does on the first run.
        if (!shown)
            return;
        m_column->removeWidget(shown);
        shown->hide();
        shown->deleteLater();
    };
    drop(m_sections);
    drop(m_empty);
    // Both were only scheduled for deletion; `sections` and the next refresh must not find them
    // here.
    m_sections = nullptr;
    m_empty = nullptr;
    if (m_days.isEmpty()) {
        m_empty = new EmptyState(emptyTitle(), emptyDetail(), std::nullopt, nullptr, this);
        m_empty->setObjectName(QStringLiteral("postDaysEmpty"));
        m_column->addWidget(m_empty);
        // `m_sections` stays null, which marks the empty state for `sections`.
        return;
    }
    // One container holds all days, so a later refresh removes them with a single drop.
    m_sections = new QWidget(this);
    m_sections->setObjectName(QStringLiteral("postDaySections"));
    auto* stack = new QVBoxLayout(m_sections);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    for (const PostDays::Day& day : m_days) {
        auto* section = new QWidget(m_sections);
        section->setObjectName(QStringLiteral("postDaySection"));
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        QLabel* heading =
            makeLabel(dayTitle(day.day, m_brand), Font::text(13, Font::Weight::semibold), Palette::inkMuted(), section);
        heading->setObjectName(QStringLiteral("postDayTitle"));
        column->addWidget(heading);
        // Clicks set the open post on this list directly, without the detour that rows of the
        // missed list take.
        column->addWidget(new PostRowBlock(
            m_source, day.posts, m_brand, [this](const QUuid& id) { setOpenPost(id); }, at, section));
        stack->addWidget(section);
    }
    m_column->addWidget(m_sections);
}

} // namespace quorvel
