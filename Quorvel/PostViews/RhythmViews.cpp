/*
 * Edits a brand's weekly post goals and topic pillars, and lists the gaps between planned posts
 * and the rhythm of the active brands as lines of text. The editor holds a copy of the brand and
 * does not alter it itself: a stepper or the pillar field asks the brand changes model for a
 * change, and the rows and chips follow once the brand comes back through setBrand. Goal changes
 * and added pillars pass through a queue that runs one save at a time, while removing a pillar
 * goes straight to the model. The gap lines hold no data beyond their last texts and are computed
 * again when brands or assignment entries change.
 */
#include "Quorvel/PostViews/RhythmViews.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandChangesModel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/WindowState/WorkingModeModel.h"

#include "tasks/Rhythm.h"

#include "core/RunDetached.h"
#include "core/Unicode.h"
#include "core/UsageMode.h"

#include <QAbstractButton>
#include <QChar>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::RhythmGoal;

namespace detail_rhythmviews {

// The height is fixed so that the pillar chips and the input capsule line up in the flow layout;
// the padding keeps their content clear of the round ends.
constexpr int capsuleHeight = 30;
constexpr int capsulePadding = 12;

/// A capsule behind its children: filled, or outlined by a hairline inside
/// its edge.
class Capsule : public QWidget {
public:
    Capsule(const QColor& fill, std::optional<QColor> edge, QWidget* parent)
        : QWidget(parent), m_fill(fill), m_edge(std::move(edge))
    {
        setFixedHeight(capsuleHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel is taken off each side because a pen 1 wide is drawn centred on the path,
        // so the hairline stays inside the widget. At a height of 30 the area is 29 high and the
        // radius 14.5, which makes the ends full half circles.
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = area.height() / 2;
        painter.setPen(m_edge ? QPen(*m_edge, 1) : Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(area, radius, radius);
    }

private:
    QColor m_fill;
    std::optional<QColor> m_edge;
};

/// The plain "xmark" button of a pillar chip.
class RemoveButton : public QAbstractButton {
public:
    RemoveButton(const QString& pillar, QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("pillarRemove"));
        setAccessibleName(QStringLiteral("Säule ") + pillar + QStringLiteral(" entfernen"));
        setCursor(Qt::PointingHandCursor);
        // The button can be reached with Tab, but a click on it does not take the keyboard focus
        // away from the pillar field.
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.6 : 1.0);
        Symbols::paintAt(painter, QRectF(rect()).center(), 11, QStringLiteral("xmark"), Palette::ink());
    }
};

/// Spaces (every space separator) and tabs; not line breaks.
bool isSpaceOrTab(QChar c)
{
    // The category takes in more than the ordinary space, for example the no-break space U+00A0.
    // The tab is a control character outside that category and has to be named by itself.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

/// The metronome beside a gap line.
class Metronome : public QWidget {
public:
    Metronome(int height, QWidget* parent) : QWidget(parent)
    {
        // At least 12 high, so the symbol painted at size 10 is not cut off when the font's line
        // is lower than that.
        setFixedSize(12, std::max(12, height));
        // The symbol only decorates the line; what it stands beside is read from the text.
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paintAt(painter, QRectF(rect()).center(), 10, QStringLiteral("metronome"), Palette::ok());
    }
};

} // namespace detail_rhythmviews

// --- RhythmEditor ------------------------------------------------------------------

RhythmEditor::RhythmEditor(const ContentPlanFaces& faces, BrandProfile brand, QWidget* parent)
    : QWidget(parent), m_model(faces), m_brand(std::move(brand))
{
    using namespace detail_rhythmviews;
    setObjectName(QStringLiteral("rhythmEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    // Goals.
    auto* goals = new QWidget(this);
    goals->setObjectName(QStringLiteral("rhythmGoals"));
    m_goals = new QVBoxLayout(goals);
    m_goals->setContentsMargins(0, 0, 0, 0);
    m_goals->setSpacing(12);
    column->addWidget(goals);

    // Pillars.
    auto* pillars = new QWidget(this);
    pillars->setObjectName(QStringLiteral("rhythmPillars"));
    auto* pillarColumn = new QVBoxLayout(pillars);
    pillarColumn->setContentsMargins(0, 0, 0, 0);
    pillarColumn->setSpacing(12);
    m_pillarHeader = new CampaignSectionHeader(QStringLiteral("Themen-Säulen"), std::nullopt, nullptr, pillars);
    pillarColumn->addWidget(m_pillarHeader);
    m_flowHost = new QWidget(pillars);
    m_flow = new FlowLayout(m_flowHost, 8);
    m_flow->setContentsMargins(0, 0, 0, 0);
    pillarColumn->addWidget(m_flowHost);

    // The input capsule lives in the same flow as the chips, so it wraps with them. It is made
    // once and kept for the editor's lifetime, which lets rebuildPillars replace the chips without
    // losing typed text.
    m_capsule = new Capsule(Palette::clear(), Palette::hairline(), m_flowHost);
    m_capsule->setObjectName(QStringLiteral("pillarInput"));
    auto* capsuleRow = new QHBoxLayout(m_capsule);
    capsuleRow->setContentsMargins(capsulePadding, 0, capsulePadding, 0);
    capsuleRow->setSpacing(6);
    m_field = new QLineEdit(m_capsule);
    m_field->setObjectName(QStringLiteral("pillarField"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Neue Säule"));
    m_field->setFont(Font::text(13));
    m_field->setFixedWidth(140);
    m_field->setAccessibleName(QStringLiteral("Neue Säule"));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    capsuleRow->addWidget(m_field, 0, Qt::AlignVCenter);
    m_add = new LinkButton(QStringLiteral("Hinzufügen"), false, m_capsule);
    m_add->setObjectName(QStringLiteral("pillarAdd"));
    capsuleRow->addWidget(m_add, 0, Qt::AlignVCenter);
    // textChanged also fires for changes made in code, so the button follows the clear() in
    // addPillar and the text put in by setNewPillar.
    connect(m_field, &QLineEdit::textChanged, this, &RhythmEditor::updateAddButton);
    // Return belongs to the field: it adds the pillar and never reaches a
    // dialog's default button.
    m_field->installEventFilter(this);
    connect(m_add, &QAbstractButton::clicked, this, [this] { addPillar(); });

    m_hint = makeLabel(QStringLiteral("Zum Beispiel Abenteuer, Behind the Scenes, Tipps."), Font::text(12),
                       Palette::inkMuted(), pillars);
    m_hint->setObjectName(QStringLiteral("pillarHint"));
    pillarColumn->addWidget(m_hint);
    column->addWidget(pillars);
    column->addStretch(1);

    // The set of goal rows depends on the usage mode, so a change of mode builds them again; the
    // pillars do not depend on it and stay.
    if (faces.workingMode)
        faces.workingMode->connectUsageModeChanges(this, [this] { rebuildRows(); });
    // These calls come last because they fill layouts and use the header, hint, field and button
    // created above.
    rebuildRows();
    rebuildPillars();
    updateAddButton();
}

bool RhythmEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad. The event is consumed
        // even when the field is blank and addPillar does nothing.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            addPillar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The order comes from the mode's profile, while the list below only decides which formats may
// have a row. A format the profile names twice gets one row, at its first place.
QList<AssignmentFormat> RhythmEditor::rowFormats(const kelvast::ModeProfile& profile)
{
    static const QList<AssignmentFormat> shown{AssignmentFormat::photo, AssignmentFormat::carousel,
                                               AssignmentFormat::reel, AssignmentFormat::story,
                                               AssignmentFormat::youtube};
    QList<AssignmentFormat> rows;
    for (AssignmentFormat format : kelvast::tasks::orderedFormats(profile))
        if (shown.contains(format) && !rows.contains(format))
            rows.append(format);
    return rows;
}

// No format means the total of all posts; the format rows are worded as parts of it ("davon").
QString RhythmEditor::rowLabel(const std::optional<AssignmentFormat>& format)
{
    if (!format)
        return QStringLiteral("Posts pro Woche");
    return QStringLiteral("davon ") + kelvast::tasks::Rhythm::noun(format, 2);
}

// Returns the goals with the one for this format replaced, or dropped when perWeek is 0 or less.
// Setting the total to 3 in [reel 2, total 5] first leaves [reel 2], then gives [reel 2, total 3],
// and the sort turns that into [total 3, reel 2].
QList<RhythmGoal> RhythmEditor::withGoal(QList<RhythmGoal> goals, const std::optional<AssignmentFormat>& format,
                                         qint64 perWeek)
{
    goals.removeIf([&format](const RhythmGoal& goal) { return goal.format == format; });
    if (perWeek > 0)
        goals.append(RhythmGoal(format, perWeek));
    // Only "total before formats" is compared, so formats count as equal among themselves. The
    // stable sort then keeps their order, with a newly set format last.
    std::stable_sort(goals.begin(), goals.end(), [](const RhythmGoal& a, const RhythmGoal& b) {
        return !a.format.has_value() && b.format.has_value();
    });
    return goals;
}

// A format without a goal reads as 0, which matches withGoal, where setting 0 removes the goal.
qint64 RhythmEditor::perWeek(const QList<RhythmGoal>& goals, const std::optional<AssignmentFormat>& format)
{
    for (const RhythmGoal& goal : goals)
        if (goal.format == format)
            return goal.perWeek;
    return 0;
}

// Trims both ends and leaves spaces inside the name alone. "\t Tipps  " has 9 characters; start
// stops at 2 and end at 7, which gives "Tipps". For a text of blanks only, start runs up to end
// and the result is empty, which updateAddButton and addPillar take as no name.
QString RhythmEditor::trimmedName(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && detail_rhythmviews::isSpaceOrTab(text[start]))
        ++start;
    while (end > start && detail_rhythmviews::isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Names are compared case-folded, so "tipps" is not added beside "Tipps" and the spelling already
// there stays. The list keeps its order and a new name goes to the end.
QStringList RhythmEditor::withPillar(QStringList pillars, const QString& name)
{
    const QString folded = kelvast::unicode::caseFold(name);
    const bool known = std::any_of(pillars.cbegin(), pillars.cend(), [&folded](const QString& pillar) {
        return kelvast::unicode::caseFold(pillar) == folded;
    });
    if (!known)
        pillars.append(name);
    return pillars;
}

void RhythmEditor::setBrand(const BrandProfile& brand)
{
    // Compared before m_brand is overwritten. Chips are made again only for a real difference,
    // while the steppers are set each time, which is cheap and also resets a value that was not
    // saved.
    const bool pillarsChanged = brand.pillars != m_brand.pillars;
    m_brand = brand;
    showGoals();
    if (pillarsChanged)
        rebuildPillars();
}

QString RhythmEditor::newPillar() const
{
    return m_field->text();
}

void RhythmEditor::setNewPillar(const QString& text)
{
    m_field->setText(text);
}

QSpinBox* RhythmEditor::stepper(const std::optional<AssignmentFormat>& format) const
{
    // m_rowFormats and m_steppers run in parallel, so an index in one is valid in the other. A
    // format without a row in the current mode gives null.
    const qsizetype index = m_rowFormats.indexOf(format);
    return index < 0 ? nullptr : m_steppers.value(index);
}

QWidget* RhythmEditor::removeButton(qsizetype index) const
{
    // value() returns null for an index out of range instead of asserting, so a missing chip ends
    // in a null button.
    QWidget* chip = m_chips.value(index);
    return chip ? chip->findChild<QAbstractButton*>(QStringLiteral("pillarRemove")) : nullptr;
}

void RhythmEditor::rebuildRows()
{
    // Deleting a row also deletes its label and stepper, so the three lists below must be emptied
    // with it or they would hold dangling pointers.
    for (QWidget* row : m_rowWidgets)
        delete row;
    m_rowWidgets.clear();
    m_steppers.clear();
    m_rowLabels.clear();
    // The total comes first and is there in every mode; the mode's formats follow.
    m_rowFormats = {std::nullopt};
    WorkingModeModel* working = m_model.workingMode();
    // Without a working mode model the standard mode decides the rows.
    const kelvast::UsageMode mode = m_model && working ? working->usageMode() : kelvast::standardUsageMode;
    for (AssignmentFormat format : rowFormats(kelvast::profile(mode)))
        m_rowFormats.append(format);
    for (const std::optional<AssignmentFormat>& format : m_rowFormats) {
        auto* row = new QWidget(m_goals->parentWidget());
        row->setObjectName(QStringLiteral("rhythmGoalRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        const QString text = rowLabel(format);
        QLabel* label = makeLabel(text, Font::text(13), Palette::ink(), row);
        label->setFixedWidth(160);
        line->addWidget(label, 0, Qt::AlignVCenter);
        auto* stepper = new QSpinBox(row);
        stepper->setRange(0, maximumPerWeek);
        stepper->setSingleStep(1);
        // A typed number counts once it is confirmed, not per keystroke.
        stepper->setKeyboardTracking(false);
        stepper->setAlignment(Qt::AlignRight);
        stepper->setFont(Font::figures(13, Font::Weight::semibold));
        stepper->setAccessibleName(text);
        // A short sheet squeezes its rows, never the steppers' arrows.
        stepper->setMinimumHeight(stepper->sizeHint().height());
        line->addWidget(stepper, 0, Qt::AlignVCenter);
        line->addStretch(1);
        // The format is captured by copy because the next rebuild replaces m_rowFormats. The
        // connection is made before showGoals sets the first values, which is why that method
        // blocks signals.
        connect(stepper, &QSpinBox::valueChanged, this, [this, format](int value) { setGoal(format, value); });
        m_goals->addWidget(row);
        m_rowWidgets.append(row);
        m_rowLabels.append(label);
        m_steppers.append(stepper);
    }
    showGoals();
}

void RhythmEditor::showGoals()
{
    for (qsizetype i = 0; i < m_rowFormats.size(); ++i) {
        QSpinBox* stepper = m_steppers[i];
        // Without the blocker, setting a value would call setGoal and save the brand again merely
        // for showing it.
        const QSignalBlocker quiet(stepper);
        // Clamped while still 64 bits wide, so the narrowing to int cannot wrap. A stored goal
        // above the maximum shows as the maximum and stays unchanged in the brand until the
        // stepper is used.
        stepper->setValue(int(std::clamp<qint64>(perWeek(m_brand.goals, m_rowFormats[i]), 0, maximumPerWeek)));
    }
}

void RhythmEditor::rebuildPillars()
{
    using namespace detail_rhythmviews;
    for (QWidget* chip : m_chips) {
        m_flow->removeWidget(chip);
        // Deleted later rather than at once, since a rebuild can be set off by the click of a
        // button inside this very chip. Hiding it takes it off the screen until then.
        chip->deleteLater();
        chip->hide();
    }
    m_chips.clear();
    // Taken out and added again after the chips so that the input stays the last item of the flow.
    // The widget itself is not destroyed.
    m_flow->removeWidget(m_capsule);
    for (const QString& pillar : m_brand.pillars) {
        auto* chip = new Capsule(Palette::well(), std::nullopt, m_flowHost);
        chip->setObjectName(QStringLiteral("pillarChip"));
        chip->setAccessibleName(pillar);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(capsulePadding, 0, capsulePadding, 0);
        row->setSpacing(6);
        QLabel* name = makeLabel(pillar, Font::text(13, Font::Weight::semibold), Palette::ink(), chip);
        // A pillar's name is free text typed by the user; as plain text, a name such as
        // "<b>Tipps</b>" shows its characters instead of being read as markup.
        name->setTextFormat(Qt::PlainText);
        row->addWidget(name, 0, Qt::AlignVCenter);
        auto* remove = new RemoveButton(pillar, chip);
        // The name is captured by copy, as the brand's list may be replaced while the chip exists.
        connect(remove, &QAbstractButton::clicked, this, [this, pillar] { removePillar(pillar); });
        row->addWidget(remove, 0, Qt::AlignVCenter);
        m_flow->addWidget(chip);
        m_chips.append(chip);
    }
    m_flow->addWidget(m_capsule);
    const qsizetype count = m_brand.pillars.size();
    // With no pillars the header shows no count rather than a 0, and the hint with examples
    // appears instead.
    m_pillarHeader->setCount(count > 0 ? std::optional<qint64>(count) : std::nullopt);
    m_hint->setVisible(count == 0);
    m_flowHost->updateGeometry();
}

void RhythmEditor::updateAddButton()
{
    m_add->setEnabled(!trimmedName(m_field->text()).isEmpty());
}

// Appends a save and returns a future that finishes with whether it was saved. The running entry
// stays at the front of the queue until it is done, so a size of 1 after appending means nothing
// was running and this one starts now. With a save under way the size is 2 or more, and runNext
// reaches the new entry later.
QFuture<bool> RhythmEditor::enqueue(std::function<QFuture<bool>()> start)
{
    // QPromise cannot be copied, so the queue entry holds it through a shared pointer.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> result = promise->future();
    m_queue.append(Queued{std::move(start), std::move(promise)});
    if (m_queue.size() == 1)
        runNext();
    return result;
}

void RhythmEditor::runNext()
{
    if (m_queue.isEmpty())
        return;
    // An entry without a function counts as not saved, so its future still finishes and the queue
    // moves on.
    const QFuture<bool> done = m_queue.first().start ? m_queue.first().start() : QtFuture::makeReadyFuture(false);
    kelvast::whenFinished(this, done, [this](const QFuture<bool>& finished) {
        bool saved = false;
        try {
            // A cancelled future holds no result, and asking it for one is not allowed, so the
            // count is checked first. An exception carried by the future is caught below and ends
            // as not saved, which keeps the queue from stopping at a failed entry.
            saved = finished.resultCount() > 0 && QFuture<bool>(finished).result();
        } catch (...) {
            saved = false;
        }
        // Removed only now that the save is over; earlier removal would let enqueue start a second
        // save beside it.
        const Queued item = m_queue.takeFirst();
        // Not saved: the brand as handed in, so a stepper shows its old value.
        if (!saved)
            showGoals();
        item.promise->addResult(saved);
        item.promise->finish();
        runNext();
    });
}

// Limits the count to the stepper's range, also for callers other than the stepper, and queues the
// change.
QFuture<bool> RhythmEditor::setGoal(const std::optional<AssignmentFormat>& format, qint64 perWeek)
{
    const qint64 count = std::clamp<qint64>(perWeek, 0, maximumPerWeek);
    // The id is taken now, not when the entry runs, so a queued change still goes to the brand it
    // was made for if setBrand has since put in another.
    const QUuid id = m_brand.id;
    // The changes model is held through a pointer that is tested when the entry's turn comes, as
    // the wait in the queue may be long enough for the model to be gone.
    return enqueue([changes = BrandChangesPointer(m_model.brandChanges()), id, format, count]() -> QFuture<bool> {
        if (!changes)
            return QtFuture::makeReadyFuture(false);
        return changes->changeBrand(id, QStringLiteral("Rhythmus ändern"), [format, count](BrandProfile& brand) {
            // Works on the goals of the brand passed in, not on m_brand, which may be older than
            // the saves before this one. Two quick steps on different rows therefore do not undo
            // each other.
            brand.goals = withGoal(brand.goals, format, count);
        });
    });
}

QFuture<bool> RhythmEditor::addPillar()
{
    // Read before the field is cleared below. A blank name never enters the queue and returns
    // false at once.
    const QString name = trimmedName(m_field->text());
    if (name.isEmpty())
        return QtFuture::makeReadyFuture(false);
    m_field->clear();
    const QUuid id = m_brand.id;
    return enqueue([changes = BrandChangesPointer(m_model.brandChanges()), id, name]() -> QFuture<bool> {
        if (!changes)
            return QtFuture::makeReadyFuture(false);
        // Whether the name is already known is decided against the brand passed in, so a pillar
        // added by an earlier queued entry is seen too; a known name leaves the list as it is.
        return changes->changeBrand(id, QStringLiteral("Säule hinzufügen"),
                                    [name](BrandProfile& brand) { brand.pillars = withPillar(brand.pillars, name); });
    });
}

// Handed directly to the model, without the queue, so it does not wait for goal changes or
// additions still queued there.
QFuture<void> RhythmEditor::removePillar(const QString& name)
{
    if (!m_model)
        return QtFuture::makeReadyFuture();
    return m_model.brandChanges()->removePillar(name, m_brand.id);
}

// --- RhythmGapLines ----------------------------------------------------------------

RhythmGapLines::RhythmGapLines(AssignmentReadingsModel* assignments, BrandsModel* brands, QWidget* parent, Clock now,
                               std::optional<kelvast::Calendar> calendar)
    : QWidget(parent), m_assignments(assignments), m_brands(brands), m_now(std::move(now)),
      m_calendar(std::move(calendar))
{
    installPaintedAccessibility();
    setObjectName(QStringLiteral("rhythmGapLines"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    // Either model may be null: then there is nothing to follow, and lines returns an empty list.
    if (brands)
        brands->connectBrandChanges(this, [this] { refresh(); });
    if (assignments)
        assignments->connectEntryChanges(this, [this] { refresh(); });
    refresh();
    adoptPaintedAccessibility(this);
}

// Computes the texts from its arguments alone, without touching the widget. The report takes bare
// assignments, so they are copied out of their entries first, and only active brands are looked
// at.
QStringList RhythmGapLines::lines(const AssignmentReadingsModel* assignments, const BrandsModel* brands,
                                  const QDateTime& now, const kelvast::Calendar& calendar)
{
    if (!assignments || !brands)
        return {};
    QList<kelvast::tasks::Assignment> planned;
    planned.reserve(assignments->entries().size());
    for (const AssignmentEntry& entry : assignments->entries())
        planned.append(entry.assignment);
    return kelvast::tasks::Rhythm::report(brands->activeBrands(), planned, now, calendar);
}

void RhythmGapLines::refresh()
{
    // Without a given clock the current time in UTC is used, and without a given calendar the
    // system's, asked for again at each refresh.
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTimeUtc();
    const QStringList found =
        lines(m_assignments.data(), m_brands.data(), now, m_calendar ? *m_calendar : kelvast::Calendar::system());
    // Each line has exactly one row in the column, so equal texts and an equal count mean the rows
    // already show the result. This spares a rebuild when a change to a brand or entry leaves the
    // gaps as they were; with nothing found on the first run it also ends here.
    if (found == m_lines && m_column->count() == found.size())
        return;
    m_lines = found;
    emptyLayout(m_column, HeldWidgets::deleted);
    for (const QString& text : m_lines) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("rhythmGapLine"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // Broken at word boundaries, a word longer than the line anywhere: a
        // brand name without a break never widens the page.
        auto* label = new ClampedText(text, Font::text(12), Palette::inkMuted(), gapLineLimit, row);
        label->setObjectName(QStringLiteral("rhythmGapText"));
        // As high as the text's first line, so the symbol sits on its level.
        auto* symbol = new detail_rhythmviews::Metronome(QFontMetrics(Font::text(12)).height(), row);
        line->addWidget(symbol, 0, Qt::AlignTop);
        line->addWidget(label, 1);
        m_column->addWidget(row);
    }
    // The lines are joined into one name, so the whole list can be read as a single element; with
    // no lines the name becomes empty.
    setAccessibleName(m_lines.join(QLatin1Char(' ')));
    paintedElementsChanged(this);
    updateGeometry();
}

} // namespace quorvel
