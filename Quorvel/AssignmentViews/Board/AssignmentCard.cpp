/*
 * Draws one assignment as a card and turns clicks, menu rows and screen reader actions into
 * requests to the models. The card keeps a copy of the assignment; `build()` throws its child
 * widgets away and makes them anew from that copy, and both `refresh()` and `setAssignment()` end
 * there. Statuses, scope and members are read through the readings model, while changes go out
 * through the pointers in `ContentPlanFaces`. Both of these may be absent, so code that needs them
 * tests for them first. Hover and focus each drive an animated amount between 0 and 1, from which
 * the shadow, the focus ring and the status arrow take their strength.
 */
#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"

#include "Quorvel/AssignmentViews/PlatformMark.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/CardAccessible.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WindowState/WorkingModeModel.h"

#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/UsageMode.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentStatus;

// ---------------------------------------------------------------------------
// Covers and marks

CardCover::CardCover(const QString& path, QWidget* parent)
    : Thumbnail(path, side, thumbnailLoader(), parent), m_path(path)
{
    // The widget is 22 by 22, while the thumbnail is asked for with a `side` of 72; `paintEvent`
    // passes the same 72, so loading and drawing agree on it.
    setFixedSize(frame, frame);
    hideFromAccessibility(this);
}

void CardCover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip has to be set before the thumbnail is painted, since it only affects later drawing.
    painter.setClipPath(roundedShape(QRectF(rect()), 4));
    Thumbnail::paint(painter, QRectF(rect()), image(), isMissing(), m_path, side);
}

namespace detail_assignmentcard {

StatusPill::Style pillStyle(Assignment::ProgressPill::Tone tone)
{
    // There is no default case, so a compiler can warn when a tone is added without a style.
    // `neutral` leaves the switch and shares the final return with values outside the enumeration.
    switch (tone) {
    case Assignment::ProgressPill::Tone::review:
        return StatusPill::Style::review;
    case Assignment::ProgressPill::Tone::approved:
        return StatusPill::Style::approved;
    case Assignment::ProgressPill::Tone::neutral:
        break;
    }
    return StatusPill::Style::neutral;
}

/// The status's title in the words of the model's usage profile.
QString statusTitle(const WorkingModeModel& mode, AssignmentStatus status, const Assignment& assignment)
{
    return kelvast::tasks::label(status, assignment.format, kelvast::profile(mode.usageMode()));
}

} // namespace detail_assignmentcard

using namespace detail_assignmentcard;

// ---------------------------------------------------------------------------
// Status symbols

QString assignmentStatusSymbol(AssignmentStatus status)
{
    // Each listed status returns from its case; the plain circle after the switch is reached only
    // by a value that is none of them.
    switch (status) {
    case AssignmentStatus::idea:
        return QStringLiteral("lightbulb");
    case AssignmentStatus::planned:
        return QStringLiteral("calendar");
    case AssignmentStatus::inProgress:
        return QStringLiteral("circle.lefthalf.filled");
    case AssignmentStatus::review:
        return QStringLiteral("eye");
    case AssignmentStatus::readyToPost:
        return QStringLiteral("checkmark.circle");
    case AssignmentStatus::posted:
        return QStringLiteral("paperplane");
    }
    return QStringLiteral("circle");
}

// ---------------------------------------------------------------------------
// DueLabel

DueLabel::DueLabel(const Assignment& assignment, const QDateTime& now, QWidget* parent)
    : QWidget(parent), m_look(look(assignment, now))
{
    // As wide as the date where the card has the room, cut with "…" where
    // it has not.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A label without a date hides itself here. That explicit hide is what
    // `AssignmentCard::build()` tests for, so it doesn't show the label again.
    if (m_look)
        setAccessibleName(m_look->accessibleText);
    else
        hide();
}

// The due date wins: with both dates set, the post date isn't shown. Only a due date can be
// overdue, and then colour, weight and spoken text change together. With neither date the result
// is empty, and size, text and painting all treat that as nothing to show.
std::optional<DueLabel::Look> DueLabel::look(const Assignment& assignment, const QDateTime& now)
{
    if (assignment.due) {
        const QString date = GermanDate::weekdayDayMonth(*assignment.due);
        if (assignment.isOverdue(now))
            return Look{QStringLiteral("flag"), date, Palette::alert(), true,
                        QStringLiteral("fertig bis ") + date + QStringLiteral(", überfällig")};
        return Look{QStringLiteral("flag"), date, Palette::inkMuted(), false, QStringLiteral("fertig bis ") + date};
    }
    if (assignment.postAt) {
        const QString date = GermanDate::weekdayDayMonth(*assignment.postAt);
        return Look{QStringLiteral("paperplane"), date, Palette::inkMuted(), false, QStringLiteral("Post ") + date};
    }
    return std::nullopt;
}

QFont DueLabel::textFont() const
{
    // Measuring, eliding and painting all take the font from here. Semibold text is usually wider
    // than medium, so measuring with another weight than the painted one would cut dates that fit
    // or clip those that don't.
    return Font::text(11.5, m_look && m_look->emphasised ? Font::Weight::semibold : Font::Weight::medium);
}

QSize DueLabel::sizeHint() const
{
    if (!m_look)
        return {0, 0};
    const QFontMetricsF metrics(textFont());
    // 12 for the symbol and 4 for the gap come before the text. A text 60.3 wide gives 76.3,
    // rounded up to 77; rounding down would leave the text a fraction short and elide it at its
    // own preferred width.
    return QSize(int(std::ceil(12 + 4 + metrics.horizontalAdvance(m_look->text))),
                 int(std::ceil(std::max(12.0, metrics.height()))));
}

QSize DueLabel::minimumSizeHint() const
{
    if (!m_look)
        return {0, 0};
    // The symbol, the first letter and "…".
    const QFontMetricsF metrics(textFont());
    // The smaller of the two widths is taken, because a very short text can be narrower than its
    // first letter with "…" and then needs no more than itself.
    const double least = std::min(metrics.horizontalAdvance(m_look->text.left(1) + QStringLiteral("…")),
                                  metrics.horizontalAdvance(m_look->text));
    return {int(std::ceil(12 + 4 + least)), sizeHint().height()};
}

QString DueLabel::shownText() const
{
    if (!m_look)
        return {};
    // The 16 taken off is the symbol and gap of `sizeHint()`, and also the x at which `paintEvent`
    // starts the text; the three must change together. Below a width of 16 the room is held at 0
    // instead of going negative.
    return QFontMetricsF(textFont()).elidedText(m_look->text, Qt::ElideRight, std::max(0, width() - 16));
}

void DueLabel::paintEvent(QPaintEvent*)
{
    if (!m_look)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The symbol is centred at x 6, the middle of its 12 wide room, so its centre stays put
    // whatever the text does.
    Symbols::paintAt(painter, QPointF(6, height() / 2.0), 9, m_look->symbol, m_look->colour);
    painter.setFont(textFont());
    painter.setPen(m_look->colour);
    painter.drawText(QRectF(16, 0, width() - 16, height()), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

StatusPill* makeProgressPill(const Assignment& assignment, QWidget* parent)
{
    // An assignment without progress gives null, not an empty pill, so callers must test the
    // result before adding it to a layout.
    const std::optional<Assignment::ProgressPill> pill = assignment.progressPill();
    if (!pill)
        return nullptr;
    return new StatusPill(pill->text, pillStyle(pill->tone), std::nullopt, false, parent);
}

// ---------------------------------------------------------------------------
// Status rows and changer

void StatusRows::fill(QMenu& menu, const ContentPlanFaces& faces, AssignmentReadingsModel& readings,
                      const Assignment& assignment)
{
    // The id is copied because the rows' handlers run later, when the `assignment` reference may
    // be gone. `faces.plan` and `faces.workingMode` are used unchecked below, so callers make sure
    // of the plan first, as `StatusChanger` and `contextMenuEvent` do.
    const QUuid id = assignment.id;
    for (const AssignmentStatus status : readings.availableStatuses(id)) {
        QAction* row = menu.addAction(statusTitle(*faces.workingMode, status, assignment));
        if (status == assignment.status) {
            // The current status stays visible as a checked row but is disabled and gets no
            // connection, so choosing it can't start a change to the same status.
            row->setCheckable(true);
            row->setChecked(true);
            row->setEnabled(false);
            continue;
        }
        // The model's own action reports and registers the undo; the row
        // only starts it.
        QObject::connect(row, &QAction::triggered, faces.plan->contentPlanObject(),
                         [changes = faces.assignmentChanges, status, id] { changes->setStatus(status, id); });
    }
}

// The available statuses are asked for at each opening, but the row marked as current comes from
// the assignment copy taken here. `AssignmentCard::build()` keeps that copy in step by making a
// new changer each time.
StatusChanger::StatusChanger(const ContentPlanFaces& faces, AssignmentReadingsModel* readings,
                             const Assignment& assignment, QWidget* parent)
    : QToolButton(parent), m_faces(faces), m_readings(readings), m_assignment(assignment)
{
    setObjectName(QStringLiteral("statusChanger"));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // Fixed at 16 by 16 whatever the opacity, so the row doesn't shift when the arrow fades in or
    // out.
    setFixedSize(sizeHint());
    setToolTip(QStringLiteral("Stand ändern"));
    setAccessibleName(QStringLiteral("Stand ändern"));
    auto* menu = new QMenu(this);
    // The rows are built when the menu opens, so they show the status as it
    // is then.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // The same menu object serves every opening, so the rows of the last one have to go first
        // or they would pile up. Without a plan or readings it stays empty.
        menu->clear();
        if (m_faces.plan && m_readings)
            StatusRows::fill(*menu, m_faces, *m_readings, m_assignment);
    });
    setMenu(menu);
}

void StatusChanger::setShownOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void StatusChanger::paintEvent(QPaintEvent*)
{
    // At opacity 0 nothing is drawn, yet the button remains a visible widget that keeps its place
    // and takes clicks. The base class's painting is not called, so no button frame or menu
    // indicator appears either.
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    Symbols::paintAt(painter, QRectF(rect()).center(), 12, QStringLiteral("arrow.right.circle"), Palette::inkFaint());
}

// ---------------------------------------------------------------------------
// Context menu

void BoardCardMenu::fill(QMenu& menu, const ContentPlanFaces& faces, AssignmentReadingsModel& readings,
                         const Assignment& assignment)
{
    // Every entry works with the model's faces alone, so it may outlive the
    // card.
    const QUuid id = assignment.id;
    // The connections are tied to the plan's object, so they end with it and not with the card.
    // `faces.plan` must not be null here.
    QObject* on = faces.plan->contentPlanObject();
    SelectionRequestModel* selections = faces.selectionRequests;
    AssignmentChangesModel* changes = faces.assignmentChanges;
    QAction* open = menu.addAction(QStringLiteral("Öffnen"));
    QObject::connect(open, &QAction::triggered, on,
                     [selections, id] { selections->setRequestedSelection(SidebarSelection::assignment(id)); });
    QMenu* statuses = menu.addMenu(QStringLiteral("Stand"));
    StatusRows::fill(*statuses, faces, readings, assignment);
    menu.addSeparator();
    QAction* archive = menu.addAction(QStringLiteral("Archivieren"));
    QObject::connect(archive, &QAction::triggered, on, [changes, id] { changes->archive(id); });
    QAction* trash = menu.addAction(QStringLiteral("Löschen"));
    trash->setObjectName(QStringLiteral("destructive"));
    QObject::connect(trash, &QAction::triggered, on, [changes, id] { changes->trash(id); });
}

// ---------------------------------------------------------------------------
// Accessibility

namespace detail_assignmentcard {

/// The card as one button: its title, the summary as value, the hint, and
/// one action per status it may move to. Its children are not read.
class AssignmentCardAccessible : public CardAccessible {
public:
    explicit AssignmentCardAccessible(AssignmentCard* card) : CardAccessible(card) {}
    // The cast holds because the constructor accepts nothing but an `AssignmentCard`.
    AssignmentCard* card() const { return static_cast<AssignmentCard*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        // Each text is asked of the card at the time of the call, so a rebuilt card needs no
        // update here. Other kinds fall through to Qt's own answer.
        switch (kind) {
        case QAccessible::Name:
            return card()->assignment().title;
        case QAccessible::Value:
            return card()->accessibleSummary();
        case QAccessible::Description:
        case QAccessible::Help:
            return card()->accessibleHint();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Three cases: without board focus the card is neither selectable nor selected, with
        // `false` it is selectable only, with `true` it is both.
        state.selectable = card()->isFocused().has_value();
        state.selected = card()->isFocused().value_or(false);
        return state;
    }

protected:
    QStringList cardActionNames() const override { return card()->statusActionNames(); }
    void openCard() override { card()->open(); }
    // The name comes from `statusActionNames()`. The returned success is dropped, so a name that
    // no longer fits simply does nothing.
    void performCardAction(const QString& name) override { card()->performStatusAction(name); }
};

} // namespace detail_assignmentcard

// ---------------------------------------------------------------------------
// AssignmentCard

AssignmentCard::AssignmentCard(const ContentPlanFaces& faces, AssignmentReadingsModel* readings,
                               const AssignmentEntry& entry, std::optional<bool> isFocused, QWidget* parent)
    : QWidget(parent), m_faces(faces), m_readings(readings), m_assignment(entry.assignment), m_focused(isFocused),
      m_focusAmount(isFocused.value_or(false) ? 1 : 0)
{
    installCardAccessible<AssignmentCard, AssignmentCardAccessible>();
    setObjectName(QStringLiteral("assignmentCard"));
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    // The painted surface starts `shadowReach` inside the widget, so 10 + 3 = 13 leaves the
    // content 10 away from the visible edge at the sides.
    column->setContentsMargins(10 + shadowReach, 10 + shadowReach, 10 + shadowReach, 10 + shadowReach);
    column->setSpacing(6);
    // Has to follow the creation of the column, because `build()` casts `layout()` to a
    // `QVBoxLayout` and fills it.
    build();
    adoptCardAccessible(this);
}

AssignmentScope AssignmentCard::scope() const
{
    // Without readings, or when they hold no entry of this id, the card counts as solo and so
    // shows neither a team title nor an avatar.
    if (!m_readings)
        return AssignmentScope::solo();
    const std::optional<AssignmentEntry> held = m_readings->entry(m_assignment.id);
    return held ? held->scope : AssignmentScope::solo();
}

void AssignmentCard::build()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    emptyLayout(column, HeldWidgets::deleted);
    // These parts depend on the assignment and may not be made again below, so their old pointers
    // must not survive. Title, format line, due label and changer are replaced in every build.
    m_mark = nullptr;
    m_pill = nullptr;
    m_cover = nullptr;
    m_avatar = nullptr;

    const AssignmentScope where = scope();
    m_title = new ClampedText(m_assignment.title, Font::text(13, Font::Weight::semibold), Palette::ink(), 2, this);
    column->addWidget(m_title);

    auto* formatRow = new QHBoxLayout;
    formatRow->setContentsMargins(0, 0, 0, 0);
    formatRow->setSpacing(5);
    if (m_assignment.platform) {
        m_mark = new SmallPlatformMark(*m_assignment.platform, this);
        formatRow->addWidget(m_mark, 0, Qt::AlignVCenter);
    }
    QString formatText = m_assignment.formatSummary();
    // The team's title follows the format in the same line: summary "A" and title "B" read "A ·
    // B".
    if (where.isTeam() && m_readings)
        formatText += QStringLiteral(" · ") + m_readings->title(where);
    m_format = new ClampedText(formatText, Font::text(12), Palette::inkMuted(), 1, this);
    formatRow->addWidget(m_format, 1, Qt::AlignVCenter);
    column->addLayout(formatRow);

    // The assignment inside the condition is intended: `m_pill` takes the new pill or null, and
    // only a pill gets a place in the column.
    if ((m_pill = makeProgressPill(m_assignment, this)))
        column->addWidget(m_pill, 0, Qt::AlignLeft);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(6);
    m_due = new DueLabel(m_assignment, QDateTime::currentDateTimeUtc(), this);
    bottom->addWidget(m_due, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, keeping the date at the left and the changer, cover and
    // avatar at the right.
    bottom->addStretch(1);
    // The changer is the one part missing from the list of mouse-transparent parts below, so a
    // click on it opens its menu and doesn't reach the card. It is hidden from screen readers
    // because the card offers the same statuses as its own actions.
    m_changer = new StatusChanger(m_faces, m_readings, m_assignment, this);
    hideFromAccessibility(m_changer);
    bottom->addWidget(m_changer, 0, Qt::AlignVCenter);
    // The plan is tested before `m_faces.display` is used; without it the card has no cover.
    if (m_faces.plan)
        if (const std::optional<QString> cover = m_faces.display->coverURL(m_assignment)) {
            m_cover = new CardCover(*cover, this);
            bottom->addWidget(m_cover, 0, Qt::AlignVCenter);
        }
    if (where.isTeam() && m_readings) {
        m_avatar = new MemberAvatar(m_readings->member(m_assignment.assignee, where), 18, this);
        hideFromAccessibility(m_avatar);
        bottom->addWidget(m_avatar, 0, Qt::AlignVCenter);
    }
    // At least 18 high, whatever the row holds.
    bottom->addStrut(18);
    column->addLayout(bottom);

    // Clicks anywhere on the card are the card's: its parts take none.
    for (QWidget* part :
         {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_format), m_mark, static_cast<QWidget*>(m_pill),
          static_cast<QWidget*>(m_due), static_cast<QWidget*>(m_cover), static_cast<QWidget*>(m_avatar)})
        if (part)
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Parts made while the card is shown start hidden: show them, except
    // those that hid themselves (a due label without a date).
    for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!part->testAttribute(Qt::WA_WState_ExplicitShowHide))
            part->show();
    // A new changer starts at opacity 0. Without this call a card rebuilt under the pointer would
    // lose its arrow until the hover or focus amount next changed.
    followChangerOpacity();
    updateGeometry();
}

void AssignmentCard::setAssignment(const Assignment& assignment)
{
    m_assignment = assignment;
    build();
    // Sent after the rebuild and only while an accessibility client is active, which spares
    // building the summary otherwise.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, accessibleSummary());
        QAccessible::updateAccessibility(&event);
    }
}

void AssignmentCard::refresh()
{
    // When the readings no longer hold the assignment, the card keeps its last copy. It is rebuilt
    // even so, which measures the due date against the current time again.
    if (m_readings)
        if (const std::optional<AssignmentEntry> held = m_readings->entry(m_assignment.id))
            m_assignment = held->assignment;
    setAssignment(m_assignment);
}

void AssignmentCard::setFocused(std::optional<bool> focused)
{
    // Absent and `false` count as different here. Going from one to the other leaves the focus
    // amount at 0 but changes how clicks, the hint and the accessible state behave.
    if (focused == m_focused)
        return;
    m_focused = focused;
    // The string is the name of the `Q_PROPERTY` in the header, so the two have to be renamed
    // together.
    motionAnimation(this, "focusAmount", m_focused.value_or(false) ? 1.0 : 0.0, Motion::quick);
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // The flag says which state changed, not its new value; a client reads that from
        // `AssignmentCardAccessible::state()`.
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void AssignmentCard::open()
{
    if (m_faces.plan)
        m_faces.selectionRequests->setRequestedSelection(SidebarSelection::assignment(m_assignment.id));
}

QStringList AssignmentCard::statusActionNames() const
{
    QStringList names;
    // Without a plan or readings no actions are offered, matching `performStatusAction()`, which
    // then accepts none.
    if (!m_faces.plan || !m_readings)
        return names;
    for (const AssignmentStatus status : m_readings->availableStatuses(m_assignment.id))
        if (status != m_assignment.status)
            names.append(QStringLiteral("Stand: ") + statusTitle(*m_faces.workingMode, status, m_assignment));
    return names;
}

bool AssignmentCard::performStatusAction(const QString& name)
{
    if (!m_faces.plan || !m_readings)
        return false;
    // The name is matched by building each title again exactly as `statusActionNames()` does, so
    // the prefix and wording must stay the same in both. A name handed out earlier stops matching
    // once its status has become the card's own, and the result is false. Should two statuses
    // share a title, the first in order is taken.
    for (const AssignmentStatus status : m_readings->availableStatuses(m_assignment.id))
        if (status != m_assignment.status
            && name == QStringLiteral("Stand: ") + statusTitle(*m_faces.workingMode, status, m_assignment)) {
            m_faces.assignmentChanges->setStatus(status, m_assignment.id);
            return true;
        }
    return false;
}

QString AssignmentCard::accessibleSummary(const QDateTime& now) const
{
    // The parts follow a fixed order: format, status, due date, overdue, assignee, files. Three
    // files end the text with "3 Dateien", one with "eine Datei", and none adds nothing.
    QStringList parts{m_assignment.formatSummary()};
    if (m_faces.plan)
        parts.append(QStringLiteral("Stand ") + statusTitle(*m_faces.workingMode, m_assignment.status, m_assignment));
    if (m_assignment.due)
        parts.append(QStringLiteral("bis ") + GermanDate::weekdayDayMonth(*m_assignment.due));
    if (m_assignment.isOverdue(now))
        parts.append(QStringLiteral("überfällig"));
    const AssignmentScope where = scope();
    if (where.isTeam() && m_readings)
        if (const std::optional<QString> assignee = m_readings->assigneeLabel(m_assignment.assignee, where))
            parts.append(*assignee);
    const qsizetype files = m_assignment.material.size();
    if (files == 1)
        parts.append(QStringLiteral("eine Datei"));
    else if (files > 1)
        parts.append(kelvast::GermanFormat::number(files) + QStringLiteral(" Dateien"));
    // Empty and null strings compare equal in Qt, so this drops both kinds and the joined text has
    // no doubled commas.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

QString AssignmentCard::accessibleHint() const
{
    // What counts is whether the card has board focus handling at all, not whether it holds the
    // focus: a card with `false` also gets the keyboard hint.
    if (!m_focused)
        return QStringLiteral("Öffnet den Auftrag");
    const QString command = kelvast::PlatformWords::word(QStringLiteral("Befehl"));
    return QStringLiteral("Return öffnet, ") + command + QStringLiteral(" und Pfeil verschiebt, ") + command
        + QLatin1Char(' ') + kelvast::PlatformWords::word(QStringLiteral("Löschen")) + QStringLiteral(" archiviert");
}

void AssignmentCard::setHoverAmount(double amount)
{
    // An unchanged amount returns early, so it causes no repaint of the card or its arrow.
    if (amount == m_hoverAmount)
        return;
    m_hoverAmount = amount;
    followChangerOpacity();
    update();
}

void AssignmentCard::setFocusAmount(double amount)
{
    if (amount == m_focusAmount)
        return;
    m_focusAmount = amount;
    followChangerOpacity();
    update();
}

void AssignmentCard::followChangerOpacity()
{
    // The stronger of the two amounts wins: with hover at 0.3 and focus at 1 the arrow is fully
    // drawn, and it stays so when the pointer leaves a focused card.
    if (m_changer)
        m_changer->setShownOpacity(std::max(m_hoverAmount, m_focusAmount));
}

void AssignmentCard::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    motionAnimation(this, "hoverAmount", m_hovering ? 1.0 : 0.0, Motion::quick);
}

int AssignmentCard::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

QSize AssignmentCard::sizeHint() const
{
    // 240 is only a preferred width; the height is then worked out for it, since the title may
    // wrap.
    const int width = 240;
    return {width, heightForWidth(width)};
}

QSize AssignmentCard::minimumSizeHint() const
{
    return {120, heightForWidth(120)};
}

void AssignmentCard::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void AssignmentCard::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

// `m_focused` is tested for having a value, so a board card ignores the press whether it holds the
// focus or not. An ignored mouse event goes on to the parent widget, which can then handle the
// selection.
void AssignmentCard::mousePressEvent(QMouseEvent* event)
{
    // On a board the column selects the card on a single click.
    if (m_focused || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

void AssignmentCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs its press and its release on this card; dragging off before letting go cancels
    // it. The flag is cleared right after, before either way out, so no stale press can count for
    // a later release.
    const bool clicked = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (m_focused || !clicked) {
        event->ignore();
        return;
    }
    event->accept();
    open();
}

// Opens the assignment with and without board focus handling. `m_pressed` isn't set here, so the
// release that ends the double click doesn't open it once more.
void AssignmentCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    open();
}

void AssignmentCard::contextMenuEvent(QContextMenuEvent* event)
{
    // Both are dereferenced when the menu is filled, so without either no menu appears.
    if (!m_faces.plan || !m_readings)
        return;
    // Without a parent and without waiting: the entries may change while the
    // menu is open, and the card with them.
    auto* menu = new QMenu;
    // With no parent to own it, the menu has to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    BoardCardMenu::fill(*menu, m_faces, *m_readings, m_assignment);
    menu->popup(event->globalPos());
}

void AssignmentCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The surface is inset by 3 and moved up by 1, leaving more room below, where the shadow is
    // offset. A 240 by 100 card gets a surface from x 3 to 237 and y 2 to 96.
    const QRectF surface = QRectF(rect()).adjusted(shadowReach, shadowReach - 1, -shadowReach, -shadowReach - 1);
    // The shadow grows from a faint line to a soft shade while hovered.
    const double t = m_hoverAmount;
    // The two values run from 0.03 and 1 at rest to 0.06 and 4 when fully hovered; halfway they
    // are 0.045 and 2.5.
    paintSurfaceShadow(painter, surface, cornerRadius, 0.03 + 0.03 * t, 1 + 3 * t, QPointF(0, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::paper());
    painter.drawPath(roundedShape(surface, cornerRadius));
    surfaceEdgeOverlay(painter, SurfaceEdge::outlined, surface, cornerRadius);
    // Painted last so that fill and edge don't cover it; its opacity is the focus amount, so the
    // ring fades along with the animation.
    if (m_focusAmount > 0)
        strokeInside(painter, surface, cornerRadius, Palette::withOpacity(Palette::accent(), m_focusAmount), 2);
}

} // namespace quorvel
