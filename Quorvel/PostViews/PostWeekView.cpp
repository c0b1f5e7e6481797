/*
 * Shows one week of a brand's posts as day columns, with the missed posts and a progress bar above
 * them. Data flows down: a service change or a new brand or offset leads to PostWeekView::refresh,
 * which collects the posts once, hands them to the missed list and the bar, and gives each column
 * its day. Control flows up through callbacks: a drop or nudge ends in movePost, which asks the
 * week rules and then changes the stored assignment or shows the refusal as a hint. Columns and
 * cards are reused where possible, so a running drag or the keyboard focus survives a refresh. The
 * navigator keeps its own offset and announces changes by signal.
 */
#include "Quorvel/PostViews/PostWeekView.h"

#include "Quorvel/AssignmentViews/Board/AssignmentBoardView.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PostViews/PostCard.h"
#include "Quorvel/PostViews/PostPlanList.h"

#include "core/GermanFormat.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::BrandProfile;
namespace PostDays = kelvast::tasks::PostDays;
namespace PostWeek = kelvast::tasks::PostWeek;

namespace detail_postweekview {

/// The week's progress as a row of dots; hidden from assistive technologies.
class ProgressDots : public QWidget {
public:
    explicit ProgressDots(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("weekBarDots"));
        hideFromAccessibility(this);
    }
    // The number of dots decides the size hint, so the layout has to be told as well as the
    // painting.
    void setDots(const QList<bool>& dots)
    {
        filled = dots;
        updateGeometry();
        update();
    }
    // Spacing lies between dots, not after the last: three dots take three sizes and two gaps. The
    // max keeps an empty list at width 0 instead of minus one gap.
    QSize sizeHint() const override
    {
        const qsizetype n = filled.size();
        const double width = n * WeekBar::dotSize + std::max<qsizetype>(0, n - 1) * WeekBar::dotSpacing;
        return {int(std::ceil(width)), int(std::ceil(WeekBar::dotSize))};
    }
    // One entry per dot, from left to right; true paints it in the accent colour.
    QList<bool> filled;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const double top = (height() - WeekBar::dotSize) / 2;
        for (qsizetype i = 0; i < filled.size(); ++i) {
            painter.setBrush(filled[i] ? Palette::accent() : Palette::rule());
            painter.drawEllipse(
                QRectF(i * (WeekBar::dotSize + WeekBar::dotSpacing), top, WeekBar::dotSize, WeekBar::dotSize));
        }
    }
};

/// The day of the month; today's on a filled accent circle.
class DayNumber : public QLabel {
public:
    explicit DayNumber(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("postDayNumber"));
        setAlignment(Qt::AlignCenter);
        setMinimumSize(24, 24);
        setFont(Font::figures(13, Font::Weight::semibold));
    }
    // Today wins over past: its number takes the paper colour to stand out on the accent circle,
    // whatever `past` says.
    void setLook(bool today, bool past)
    {
        circle = today;
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, today ? Palette::paper() : past ? Palette::inkFaint() : Palette::ink());
        setPalette(colours);
        update();
    }
    bool circle = false;

protected:
    // The circle goes down first and the label paints its number over it. Its diameter is the
    // shorter side, centred: a 30 by 24 label gets a circle of 24, set in by 3 on the left.
    void paintEvent(QPaintEvent* event) override
    {
        if (circle) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::accent());
            const double side = std::min(width(), height());
            painter.drawEllipse(QRectF((width() - side) / 2, (height() - side) / 2, side, side));
        }
        QLabel::paintEvent(event);
    }
};

} // namespace detail_postweekview

using namespace detail_postweekview;

// --- HintWait -------------------------------------------------------------------------

HintWait::HintWait(QObject* parent) : QObject(parent)
{
    // One wait gives one `elapsed`; a repeating timer would go on clearing later hints.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HintWait::elapsed);
}

// Starting while a wait is running begins it anew with the full time, as QTimer does, so two quick
// hints do not share one wait.
void HintWait::start(int ms)
{
    m_timer.start(ms);
}

void HintWait::stop()
{
    m_timer.stop();
}

bool HintWait::isWaiting() const
{
    return m_timer.isActive();
}

// --- WeekBar ----------------------------------------------------------------------------

WeekBar::WeekBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("weekBar"));
    setMinimumHeight(24);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_dots = new ProgressDots(this);
    row->addWidget(m_dots, 0, Qt::AlignVCenter);
    m_sentence = makeLabel(noRhythmText(), Font::text(13), Palette::inkMuted(), this);
    m_sentence->setObjectName(QStringLiteral("weekBarSentence"));
    // Plain text keeps a sentence or hint with angle brackets from being read as rich text.
    m_sentence->setTextFormat(Qt::PlainText);
    row->addWidget(m_sentence, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_hint = new QWidget(this);
    m_hint->setObjectName(QStringLiteral("weekBarHint"));
    auto* hintRow = new QHBoxLayout(m_hint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(4);
    hintRow->addWidget(new SymbolGlyph(QStringLiteral("lock"), 12, Palette::inkMuted(), QSize(14, 14), m_hint), 0,
                       Qt::AlignVCenter);
    m_hintText = makeLabel({}, Font::text(12), Palette::inkMuted(), m_hint);
    m_hintText->setObjectName(QStringLiteral("weekBarHintText"));
    m_hintText->setTextFormat(Qt::PlainText);
    hintRow->addWidget(m_hintText, 0, Qt::AlignVCenter);
    m_hint->hide();
    row->addWidget(m_hint, 0, Qt::AlignVCenter);
    // The bar speaks for its parts: updateAccessibleName joins both texts into its own name, so
    // read separately they would be heard twice.
    for (QWidget* part : {static_cast<QWidget*>(m_sentence), m_hint})
        hideFromAccessibility(part);
    // Has to come last: it sets the dots and the sentence, and the accessible name it builds reads
    // the hint widgets too.
    setProgress(std::nullopt);
}

// One dot per targeted post, the first `planned` of them filled: target 3 with 2 planned gives
// filled, filled, empty. More planned than targeted fills the row without lengthening it; a target
// of zero or less gives no dots, and one above maxDots is cut to it.
QList<bool> WeekBar::dots(const PostWeek::Progress& progress)
{
    QList<bool> made;
    const qint64 count = std::clamp<qint64>(progress.target, 0, maxDots);
    for (qint64 i = 0; i < count; ++i)
        made.append(i < progress.planned);
    return made;
}

void WeekBar::setProgress(const std::optional<PostWeek::Progress>& progress)
{
    // `m_shown` lets the first call through. Without it the constructor's call with no progress
    // would match the still empty `m_progress` and leave the bar without its initial look and
    // name.
    if (m_shown && progress == m_progress)
        return;
    m_shown = true;
    m_progress = progress;
    auto* dotsView = static_cast<ProgressDots*>(m_dots);
    if (progress) {
        dotsView->setDots(dots(*progress));
        dotsView->show();
        m_sentence->setText(progress->sentence());
        m_sentence->setFont(Font::figures(13, Font::Weight::semibold));
        setLabelColour(m_sentence, Palette::ink());
    } else {
        dotsView->setDots({});
        dotsView->hide();
        m_sentence->setText(noRhythmText());
        m_sentence->setFont(Font::text(13));
        setLabelColour(m_sentence, Palette::inkMuted());
    }
    updateAccessibleName();
}

// Without a hint the old text stays in the label while it fades out. A new text on a hint that is
// already showing replaces it in place, without another fade in.
void WeekBar::setHint(const std::optional<QString>& hint, bool animated)
{
    if (hint) {
        m_hintText->setText(*hint);
        // Visibility is asked relative to the bar, so the answer also holds while the window
        // itself is not on screen.
        const bool wasShown = m_hint->isVisibleTo(this);
        m_hint->show();
        if (animated && !wasShown)
            fadeWidget(m_hint, 0, 1);
    } else if (m_hint->isVisibleTo(this)) {
        if (animated) {
            // The fade ends later than this call, so its callback holds a guarded pointer in case
            // the widget is gone by then.
            const QPointer<QWidget> shown = m_hint;
            fadeWidget(m_hint, 1, 0, [shown] {
                if (shown)
                    shown->hide();
            });
        } else {
            // A fade still running would hide it later: it goes now.
            fadeWidget(m_hint, 0, 0);
            m_hint->hide();
        }
    }
    updateAccessibleName();
}

void WeekBar::updateAccessibleName()
{
    // Reads the labels as they stand, so it has to run after both the sentence and the hint have
    // been set.
    QString name = m_sentence->text();
    if (m_hint->isVisibleTo(this) && !m_hintText->text().isEmpty())
        name += QStringLiteral(", ") + m_hintText->text();
    setAccessibleName(name);
}

// --- PostDayColumn -----------------------------------------------------------------------

PostDayColumn::PostDayColumn(ExportPreviewSource source, BrandProfile brand, Drop drop, Refuse refuse, Nudge nudge,
                             Open open, Clock now, QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_brand(std::move(brand)), m_drop(std::move(drop)),
      m_refuse(std::move(refuse)), m_nudge(std::move(nudge)), m_open(std::move(open)), m_now(std::move(now))
{
    setObjectName(QStringLiteral("postDayColumn"));
    // Needed for the drag and drop handlers below to be called at all.
    setAcceptDrops(true);
    setMinimumHeight(minimumHeight);
    // An equal share of the row, however wide the cards would like to be.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_column->setSpacing(8);
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("postDayHeader"));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(2, 0, 2, 0);
    header->setSpacing(6);
    m_weekday = makeLabel({}, Font::text(12, Font::Weight::semibold), Palette::inkMuted(), m_header);
    m_weekday->setObjectName(QStringLiteral("postDayWeekday"));
    header->addWidget(m_weekday, 0, Qt::AlignVCenter);
    m_number = new DayNumber(m_header);
    header->addWidget(m_number, 0, Qt::AlignVCenter);
    header->addStretch(1);
    hideFromAccessibility(m_weekday);
    hideFromAccessibility(m_number);
    m_column->addWidget(m_header);
    // The cards have a layout of their own between header and drop label, so they can be taken out
    // and put back in order without disturbing either. cards() reads this layout as the list of
    // what is shown.
    m_cards = new QVBoxLayout;
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(8);
    m_column->addLayout(m_cards);
    m_target = new DropTargetLabel(QStringLiteral("Hierher"), this);
    m_target->hide();
    m_column->addWidget(m_target);
    m_column->addStretch(1);
    m_fill = new QVariantAnimation(this);
    // The animation only supplies a number from 0 to 1; setTargetAmount stores it and repaints.
    connect(m_fill, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setTargetAmount(value.toDouble()); });
}

QString PostDayColumn::spokenDate(const QDateTime& day, const QTimeZone& zone, bool isToday)
{
    const QString date = kelvast::GermanFormat::dateWithSkeleton(day, QStringLiteral("EEEEdMMMM"), zone);
    return isToday ? QStringLiteral("Heute, ") + date : date;
}

// One id per line, in the order given; blank lines and text that is no UUID are skipped, since
// fromString answers those with a null id. An id followed by an empty line and "abc" gives one
// entry. Repeated ids stay repeated.
QList<QUuid> PostDayColumn::droppedIds(const QString& text)
{
    QList<QUuid> ids;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString item = line.trimmed();
        if (item.isEmpty())
            continue;
        const QUuid id = QUuid::fromString(item);
        if (!id.isNull())
            ids.append(id);
    }
    return ids;
}

// Compares with what is shown and redoes only the part that differs, as a refresh of the week
// calls this for all its columns. The first call builds both parts even if the day equals the
// default one.
void PostDayColumn::setDay(const PostDays::Day& day, const BrandProfile& brand, bool today, bool past)
{
    const bool brandChanged = !(brand == m_brand);
    if (m_built && day == m_day && !brandChanged && today == m_today && past == m_past)
        return;
    // Both flags must be worked out before the members below are overwritten, because they compare
    // the new values with the old. A change of today also rebuilds the cards, as what a card can
    // show is judged against the clock.
    const bool headerChanged = !m_built || brandChanged || day.day != m_day.day || today != m_today || past != m_past;
    const bool postsChanged = !m_built || brandChanged || day.posts != m_day.posts || today != m_today;
    m_built = true;
    m_day = day;
    m_brand = brand;
    m_today = today;
    m_past = past;
    if (headerChanged) {
        const QTimeZone zone = brand.timeZone();
        // The abbreviated weekday as the German dates write it ("Di.").
        m_weekday->setText(kelvast::GermanFormat::weekdayDay(day.day, zone).section(QStringLiteral(", "), 0, 0));
        setLabelColour(m_weekday, past ? Palette::inkFaint() : Palette::inkMuted());
        m_number->setText(kelvast::GermanFormat::dateWithSkeleton(day.day, QStringLiteral("d"), zone));
        static_cast<DayNumber*>(m_number)->setLook(today, past);
        m_header->setAccessibleName(spokenDate(day.day, zone, today));
    }
    if (postsChanged)
        rebuildCards();
}

// Matches the day's posts with the existing cards by id. A card that can still show its post is
// kept, updated if the post differs; otherwise a new one is made. What is left in the hash
// afterwards has no place in this column any more and is removed.
void PostDayColumn::rebuildCards()
{
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTimeUtc();
    const QList<PostCard*> shown = cards();
    // A card whose post changed in what it can show keeps its widget.
    QHash<QUuid, PostCard*> byId;
    for (PostCard* card : shown)
        byId.insert(card->post().id, card);
    QList<PostCard*> next;
    for (const Assignment& post : m_day.posts) {
        // Taking the card out of the hash marks it as used, so the removal loop below does not
        // touch it.
        PostCard* card = byId.take(post.id);
        if (card && card->canShow(post, now)) {
            if (!(card->post() == post))
                card->setPost(post, m_brand, now);
        } else {
            // The old card cannot show the post in its new form: it goes back into the hash to be
            // removed, and a fresh one takes its place.
            if (card)
                byId.insert(post.id, card);
            // The callback captures the id by value, since `post` refers to an element of
            // `m_day.posts`, which the next setDay replaces.
            const QUuid id = post.id;
            card = new PostCard(
                m_source, post, m_brand, m_refuse,
                [open = m_open, id] {
                    if (open)
                        open(id);
                },
                m_now, this);
        }
        // Set again for kept cards too: the callback carries a copy of the post, and an old copy
        // would nudge from the former date.
        card->setNudge([nudge = m_nudge, post](int days) {
            if (nudge)
                nudge(post, days);
        });
        next.append(card);
    }
    for (PostCard* gone : std::as_const(byId)) {
        m_cards->removeWidget(gone);
        // Later: a drag or click of the card may still be running.
        gone->hide();
        gone->setParent(nullptr);
        gone->deleteLater();
    }
    // New cards are not in the layout yet, so equal lists mean the same widgets in the same order.
    // Leaving here keeps the layout untouched when posts merely changed their content or dropped
    // out.
    if (next == cards())
        return;
    // Taking the cards out and adding them again is what sorts them, since addWidget appends. The
    // widgets keep their parent and state; for a new card the removal does nothing.
    for (PostCard* card : next)
        m_cards->removeWidget(card);
    for (PostCard* card : next) {
        m_cards->addWidget(card);
        // A child made after its parent became visible stays hidden until it is shown.
        card->show();
    }
}

// The layout is the one record of the cards and their order; a card that is made but not yet added
// is not found here.
QList<PostCard*> PostDayColumn::cards() const
{
    QList<PostCard*> found;
    for (int i = 0; i < m_cards->count(); ++i)
        if (auto* card = qobject_cast<PostCard*>(m_cards->itemAt(i)->widget()))
            found.append(card);
    return found;
}

PostCard* PostDayColumn::card(const QUuid& id) const
{
    for (PostCard* card : cards())
        if (card->post().id == id)
            return card;
    return nullptr;
}

// How far the column is lit as a drop target: 0 paints the plain background, 1 the accent tint,
// values between blend the two.
void PostDayColumn::setTargetAmount(double amount)
{
    m_targetAmount = amount;
    update();
}

void PostDayColumn::setTargeted(bool targeted)
{
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    const double to = targeted ? 1.0 : 0.0;
    if (ReduceMotion::isOn()) {
        // A fill still running would overwrite the final amount with its next step.
        m_fill->stop();
        setTargetAmount(to);
    } else {
        // Starts from the current amount, not from 0 or 1, so a drag that leaves halfway through
        // the fill turns back without a jump.
        Motion::run(*m_fill, Curve{Motion::quick.durationMs(), Motion::quick.curve()}, m_targetAmount, to);
    }
    if (targeted) {
        m_target->show();
        fadeWidget(m_target, 0, 1);
    } else {
        const QPointer<QWidget> label = m_target;
        fadeWidget(m_target, 1, 0, [label] {
            if (label)
                label->hide();
        });
    }
}

// Checks only that the drag carries text. Whether it names posts, and whether they may move here,
// is settled in dropEvent.
void PostDayColumn::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

void PostDayColumn::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void PostDayColumn::dragLeaveEvent(QDragLeaveEvent* event)
{
    setTargeted(false);
    QWidget::dragLeaveEvent(event);
}

// Hands each dropped id to the view's movePost and accepts the drop if at least one of them moved;
// otherwise it is ignored, which tells the drag's source that nothing was taken.
void PostDayColumn::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight has to be taken back here.
    setTargeted(false);
    // Copied before the loop: a move may refresh the view and give this column another day while
    // ids are still waiting.
    const QDateTime day = m_day.day;
    bool moved = false;
    if (event->mimeData()->hasText() && m_drop)
        for (const QUuid& id : droppedIds(event->mimeData()->text()))
            moved = m_drop(id, day) || moved;
    if (moved)
        event->acceptProposedAction();
    else
        event->ignore();
}

void PostDayColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::blend(Palette::well(), Palette::accentTint(), m_targetAmount));
    painter.drawPath(roundedShape(QRectF(rect()), cornerRadius));
}

// --- PostWeekView ------------------------------------------------------------------------

PostWeekView::PostWeekView(const ContentPlanFaces& faces, BrandsModel* brands, BrandProfile brand, qint64 weekOffset,
                           ExportPreviewSource source, Clock now, QWidget* parent)
    : QWidget(parent), m_model(faces), m_brands(brands), m_brand(std::move(brand)), m_weekOffset(weekOffset),
      m_source(std::move(source)), m_now(std::move(now))
{
    setObjectName(QStringLiteral("postWeekView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The last argument keeps the missed list from observing the services itself; refresh feeds it
    // with the posts collected for the week.
    m_missed = new MissedPosts(faces, brands, m_brand, m_source, m_now, this, false);
    // Only a set id is passed on. When setOpenPost clears the missed list, its signal comes back
    // here without an id and ends.
    connect(m_missed, &MissedPosts::openPostChanged, this, [this] {
        if (m_missed->openPost())
            setOpenPost(m_missed->openPost());
    });
    column->addWidget(m_missed);
    m_bar = new WeekBar(this);
    column->addWidget(m_bar);
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    column->addLayout(m_row);
    column->addStretch(1);
    // setHint uses the wait without a null check, so one must exist before the first hint.
    setHintWait(new HintWait(this));
    if (faces.assignments)
        faces.assignments->connectEntryChanges(this, [this] { refresh(); });
    if (brands)
        brands->connectBrandChanges(this, [this] {
            // Takes over the brand as saved now. If the service no longer knows it, the view stays
            // with its last copy.
            if (!m_brands)
                return;
            if (const std::optional<BrandProfile> saved = m_brands->brand(m_brand.id))
                setBrand(*saved);
        });
    refresh();
}

QDateTime PostWeekView::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

void PostWeekView::setBrand(const BrandProfile& brand)
{
    if (brand == m_brand)
        return;
    m_brand = brand;
    refresh();
}

void PostWeekView::setWeekOffset(qint64 offset)
{
    if (offset == m_weekOffset)
        return;
    m_weekOffset = offset;
    refresh();
}

// Clearing also clears the missed list, which keeps an open post of its own; otherwise it would
// still hold the old id after the page closed the post.
void PostWeekView::setOpenPost(const std::optional<QUuid>& id)
{
    if (id == m_openPost)
        return;
    m_openPost = id;
    if (!id)
        m_missed->setOpenPost(std::nullopt);
    emit openPostChanged();
}

// The view takes ownership of the wait and lets the former one be deleted later. Null and the
// current wait are ignored, so `m_wait` is not lost once set.
void PostWeekView::setHintWait(HintWait* wait)
{
    if (!wait || wait == m_wait)
        return;
    if (m_wait)
        m_wait->deleteLater();
    m_wait = wait;
    m_wait->setParent(this);
    connect(m_wait, &HintWait::elapsed, this, [this] { setHint(std::nullopt, true); });
}

// Repeating the text already shown changes nothing, the running wait included. A null hint also
// stops the wait, so a timeout does not follow a hint that is already gone.
void PostWeekView::setHint(const std::optional<QString>& hint, bool animated)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    m_bar->setHint(hint, animated);
    // Each new text gets its own full wait, so a refusal is never cleared
    // before it can be read.
    if (hint)
        m_wait->start(hintMs);
    else
        m_wait->stop();
}

// The single way to a new date for drops and nudges. True means the rules allowed the move, not
// that it has been stored.
bool PostWeekView::movePost(const QUuid& id, const QDateTime& target)
{
    if (!m_model)
        return false;
    // Looked up afresh by id: the dropped text may be old, unknown or come from elsewhere, and the
    // rules need the post as it is now.
    const std::optional<AssignmentEntry> entry = m_model.assignments()->entry(id);
    if (!entry)
        return false;
    const Assignment& post = entry->assignment;
    // A post of another brand, or of none, must not be planned through this brand's week.
    if (!post.brandID || *post.brandID != m_brand.id)
        return false;
    const PostWeek::Move move = PostWeek::move(post, target, m_brand.timeZone(), now());
    switch (move.kind) {
    case PostWeek::Move::Kind::moved: {
        // A refusal still on show would contradict the move that now succeeds.
        setHint(std::nullopt, false);
        const QDateTime date = move.date;
        // The card moves when the service publishes the stored record; a
        // failed save is told by the service's message.
        if (AssignmentChangesModel* changes = m_model.assignmentChanges())
            changes->changeAssignment(id, actionName(),
                                      [date](Assignment& changed, const QString&) { changed.postAt = date; });
        return true;
    }
    case PostWeek::Move::Kind::refused:
        setHint(move.reason, true);
        return false;
    case PostWeek::Move::Kind::unchanged:
        // Neither changes the post nor shows a hint; the drop then counts as not taken.
        break;
    }
    return false;
}

// Goes by calendar days in the brand's zone and passes the result through movePost, so a nudge
// obeys the same rules as a drop. A post without a planned date has nothing to count from.
void PostWeekView::nudgePost(const Assignment& post, qint64 days)
{
    if (!post.postAt)
        return;
    const std::optional<QDateTime> target = PostWeek::calendar(m_brand.timeZone()).addingDays(*post.postAt, days);
    if (!target)
        return;
    movePost(post.id, *target);
}

PostCard* PostWeekView::card(const QUuid& id) const
{
    for (PostDayColumn* column : m_columns)
        if (PostCard* found = column->card(id))
            return found;
    return nullptr;
}

// Brings the whole view in line with services, brand, offset and clock. The clock is read once
// here, so the week, the missed posts' window and today's column rest on the same moment.
void PostWeekView::refresh()
{
    // The post whose card holds the keyboard focus keeps it: a card that is
    // made anew (another look, another day) takes it over from the old one.
    std::optional<QUuid> focused;
    // Climbs from the focused widget, which may be a child inside a card, to the card around it.
    // The id is noted instead of the pointer, since the card may be replaced below.
    for (QWidget* widget = QApplication::focusWidget(); widget && widget != this; widget = widget->parentWidget())
        if (auto* shown = qobject_cast<PostCard*>(widget); shown && isAncestorOf(shown)) {
            focused = shown->post().id;
            break;
        }
    const QDateTime at = now();
    const QTimeZone zone = m_brand.timeZone();
    const kelvast::Calendar calendar = PostWeek::calendar(zone);
    const std::optional<QDateTime> today = calendar.startOfDay(at);
    QList<Assignment> posts;
    if (m_model) {
        const QDateTime start = PostWeek::start(at, zone, m_weekOffset);
        const std::optional<QDateTime> end = calendar.addingDays(start, 7);
        // The window runs from the shown week's first day to the day after its seventh. If the
        // calendar cannot form one of the bounds, the brand's posts are collected unfiltered and
        // the rules sort them out.
        posts = brandPosts(m_model.assignments()->entries(), m_brand.id,
                           end && today ? std::optional<PostWindow>(PostWindow{start, *end, *today}) : std::nullopt);
    }
    m_missed->setBrand(m_brand);
    m_missed->showMissedOf(posts);
    const QList<PostDays::Day> days = PostWeek::days(posts, m_brand, at, m_weekOffset);
    // Progress counts the posts of the shown days only; `posts` may also hold missed ones planned
    // in earlier weeks.
    QList<Assignment> week;
    for (const PostDays::Day& day : days)
        week.append(day.posts);
    m_bar->setProgress(PostWeek::progress(m_brand, week));
    // A day the calendar cannot form is left out; the columns follow.
    while (m_columns.size() > days.size()) {
        PostDayColumn* gone = m_columns.takeLast();
        m_row->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    while (m_columns.size() < days.size()) {
        auto* column = new PostDayColumn(
            m_source, m_brand, [this](const QUuid& id, const QDateTime& day) { return movePost(id, day); },
            [this](const QString& text) { setHint(text, false); },
            [this](const Assignment& post, int days) { nudgePost(post, days); },
            [this](const QUuid& id) { setOpenPost(id); }, m_now, this);
        m_row->addWidget(column, 1);
        m_columns.append(column);
    }
    // Today and the past, decided once for the week.
    for (qsizetype i = 0; i < days.size(); ++i) {
        // Today's start lies before the current moment too, so it is excluded from the past by
        // name. On Wednesday at 10:00, Tuesday's midnight is past, Wednesday's is today and
        // Thursday's is neither.
        const bool isToday = today && days[i].day == *today;
        m_columns[i]->setDay(days[i], m_brand, isToday, !isToday && days[i].day < at);
    }
    // Has to wait until the columns hold their new cards. If the post left the week, no card is
    // found and the focus stays where Qt put it.
    if (focused)
        if (PostCard* holder = card(*focused); holder && !holder->hasFocus())
            holder->setFocus(Qt::OtherFocusReason);
}

// --- PostWeekNavigator ---------------------------------------------------------------------

PostWeekNavigator::PostWeekNavigator(BrandProfile brand, qint64 weekOffset, Clock now, QWidget* parent)
    : QWidget(parent), m_brand(std::move(brand)), m_weekOffset(weekOffset), m_now(std::move(now))
{
    setObjectName(QStringLiteral("postWeekNavigator"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_back = new ToolbarIconButton(QStringLiteral("chevron.left"), QStringLiteral("Eine Woche zurück"), 28, this);
    m_back->setObjectName(QStringLiteral("postWeekBack"));
    m_back->setToolTip(QStringLiteral("Eine Woche zurück"));
    connect(m_back, &QAbstractButton::clicked, this, [this] { setWeekOffset(m_weekOffset - 1); });
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    m_forward = new ToolbarIconButton(QStringLiteral("chevron.right"), QStringLiteral("Eine Woche weiter"), 28, this);
    m_forward->setObjectName(QStringLiteral("postWeekForward"));
    m_forward->setToolTip(QStringLiteral("Eine Woche weiter"));
    connect(m_forward, &QAbstractButton::clicked, this, [this] { setWeekOffset(m_weekOffset + 1); });
    row->addWidget(m_forward, 0, Qt::AlignVCenter);
    m_range = makeLabel({}, Font::figures(13, Font::Weight::semibold), Palette::ink(), this);
    m_range->setObjectName(QStringLiteral("postWeekRange"));
    m_range->setContentsMargins(6, 0, 6, 0);
    row->addWidget(m_range, 0, Qt::AlignVCenter);
    auto* today = new SecondaryButton(QStringLiteral("Heute"), this);
    today->setObjectName(QStringLiteral("postWeekToday"));
    today->setToolTip(QStringLiteral("Zur Woche mit heute"));
    connect(today, &QAbstractButton::clicked, this, [this] { setWeekOffset(0); });
    m_today = today;
    row->addWidget(m_today, 0, Qt::AlignVCenter);
    row->addStretch(1);
    refresh();
}

// Stepping, "Heute" and calls from outside meet here. An unchanged offset ends at once, so a
// listener that sets the same value back causes no loop; the signal goes out after the label is up
// to date.
void PostWeekNavigator::setWeekOffset(qint64 offset)
{
    if (offset == m_weekOffset)
        return;
    m_weekOffset = offset;
    refresh();
    emit weekOffsetChanged(offset);
}

// Refreshes even for an equal brand, which also brings the label in line with the clock.
void PostWeekNavigator::setBrand(const BrandProfile& brand)
{
    m_brand = brand;
    refresh();
}

// Within one month the first day is shown as a bare number, so the 14th to the 20th begins "14.
// bis ". A week from 29 December to 4 January differs in month and names it on both sides.
QString PostWeekNavigator::rangeLabel(const QDateTime& from, const QDateTime& to, const QTimeZone& zone)
{
    // Month and year are compared in the brand's zone: Sunday 23:00 UTC is already Monday in
    // Berlin in winter, which can be another month.
    const QDate first = from.toTimeZone(zone).date();
    const QDate last = to.toTimeZone(zone).date();
    const QString end = kelvast::GermanFormat::dayMonthShort(to, zone);
    if (first.year() == last.year() && first.month() == last.month())
        return kelvast::GermanFormat::dateWithSkeleton(from, QStringLiteral("d"), zone) + QStringLiteral(". bis ")
            + end;
    return kelvast::GermanFormat::dayMonthShort(from, zone) + QStringLiteral(" bis ") + end;
}

// First and last shown day, both included, hence 6 days on and not 7. If the last cannot be
// formed, the first stands in for it.
std::pair<QDateTime, QDateTime> PostWeekNavigator::shownWeek() const
{
    const QTimeZone zone = m_brand.timeZone();
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTimeUtc();
    const QDateTime first = PostWeek::start(now, zone, m_weekOffset);
    const QDateTime last = PostWeek::calendar(zone).addingDays(first, 6).value_or(first);
    return {first, last};
}

void PostWeekNavigator::refresh()
{
    const auto [first, last] = shownWeek();
    m_range->setText(rangeLabel(first, last, m_brand.timeZone()));
    // "Heute" leads to offset 0, so it would do nothing in the current week and is hidden there.
    m_today->setVisible(m_weekOffset != 0);
}

} // namespace quorvel
