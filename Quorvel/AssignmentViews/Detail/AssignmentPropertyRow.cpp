/*
 * Shows one assignment's properties as a grid of buttons, each painting a caption, an optional
 * icon and a value, and opening a menu or a popover to change it. Going down, the row's refresh()
 * takes the stored entry from the model and hands it to the pills, whose faces the labels paint.
 * Going up, a choice sends a named change for the assignment's id to the changes model and leaves
 * the pill's own entry alone, so the new value appears when the model's signal runs refresh()
 * again. Choices therefore hold the id and the models' pointer instead of the pill, which may be
 * gone by then.
 */
#include "Quorvel/AssignmentViews/Detail/AssignmentPropertyRow.h"

#include "Quorvel/AssignmentViews/Calendar/AssignmentCalendarPicker.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentBrandPills.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentPropertyRowPills.h"
#include "Quorvel/AssignmentViews/Detail/FormatCards.h"
#include "Quorvel/AssignmentViews/List/DraftInboxView.h"
#include "Quorvel/AssignmentViews/PlatformMark.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/ProjectStore/ProjectListModel.h"
#include "Quorvel/Team/TeamPostsModel.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "platform/DefaultsChanges.h"

#include "core/QuickDate.h"
#include "tasks/AssignmentDocument.h"
#include "workflow/PostTime.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <unicode/timezone.h>

#include <climits>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;

namespace detail_assignmentpropertyrow {

// The gap after the caption column. sizeHint() and paintEvent() add up the same parts separately,
// so a change to one needs the same change in the other.
constexpr int pillSpacing = 8;
constexpr int pillIconSpacing = 6;
constexpr int pillPopoverInset = 16;
// Widths of the popover contents without the inset, which adds 16 on both sides: the due content
// of 380 takes 412.
constexpr int pillDueWidth = 380;
constexpr int pillPostWidth = 400;

QFont pillCaptionFont()
{
    return Font::text(12);
}

/// The width of the icon's frame, 0 without an icon.
int pillIconWidth(PillLabel::Icon icon)
{
    switch (icon) {
    case PillLabel::Icon::platform:
        return 16;
    case PillLabel::Icon::dot:
    case PillLabel::Icon::symbol:
        return 14;
    case PillLabel::Icon::none:
        break;
    }
    // Zero also tells sizeHint() and paintEvent() to drop the gap behind the icon, so the value
    // starts right after the caption column.
    return 0;
}

/// A pill reads as a button (a menu button for menu pills) with its
/// caption as name, its value as value and "Ändern" as description.
class PropertyPillAccessible : public QAccessibleWidget {
public:
    explicit PropertyPillAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}
    // Null once the widget is no longer a PropertyPill, as while its base classes are being
    // destroyed, so the callers test it.
    const PropertyPill* pill() const { return qobject_cast<const PropertyPill*>(widget()); }
    QAccessible::Role role() const override
    {
        const PropertyPill* shown = pill();
        // Asked of the pill at each query; the role given to the base constructor does not
        // distinguish menu pills.
        return shown && shown->opens() == PropertyPill::Opens::menu ? QAccessible::ButtonMenu : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            const PropertyPill* shown = pill();
            return shown ? shown->face().value : QString();
        }
        return QAccessibleWidget::text(t);
    }
    // The base class offers no press action for a plain widget, so it is added here and handled in
    // doAction(); the two belong together.
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }
    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            // Opens the pill directly instead of clicking it, so the clicked signal is not emitted
            // on this way.
            if (auto* shown = qobject_cast<PropertyPill*>(widget()))
                shown->open();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// Qt asks with the class name from the meta object and then with those of its base classes, so the
// name must carry the namespace, and pills derived from PropertyPill are served here too. Null
// lets Qt go on to the next factory or class.
QAccessibleInterface* propertyPillFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("quorvel::PropertyPill") && object && object->isWidgetType())
        return new PropertyPillAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

void installPropertyPillAccessibility()
{
    // The initialiser of a function-local static runs once, so every pill's constructor can call
    // this and the factory is still installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(propertyPillFactory);
        return true;
    }();
    (void)installed;
}

/// The offset from GMT of a zone at a moment, in milliseconds, through ICU.
std::optional<int> pillZoneOffsetAt(const icu::TimeZone& zone, const QDateTime& date)
{
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The false says that the moment is counted in GMT and is not local wall time. ICU returns the
    // standard offset and the daylight saving part separately: Berlin in July gives 3,600,000 and
    // 3,600,000, together 7,200,000, which is two hours.
    zone.getOffset(UDate(double(date.toMSecsSinceEpoch())), false, raw, dst, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return raw + dst;
}

kelvast::Calendar pillCalendarOr(const std::optional<kelvast::Calendar>& calendar)
{
    return calendar ? *calendar : kelvast::Calendar::system();
}

// The clock is asked at each call, but a face keeps the day it was made for until something
// refreshes it.
QDateTime pillNowOr(const std::function<QDateTime()>& now)
{
    return now ? now() : QDateTime::currentDateTimeUtc();
}

} // namespace detail_assignmentpropertyrow

using namespace detail_assignmentpropertyrow;

// PillLabel::look() recognises an unset property by comparing the value with this very text, so a
// pill without a value must take it from here to be painted faint.
QString pillNone()
{
    return QStringLiteral("Ohne");
}

// Qt menus read a single ampersand as the mark of a shortcut letter: "R&D" would lose it and
// underline the D, while "R&&D" shows as "R&D".
QString pillMenuText(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// ---------------------------------------------------------------------------
// PillLabel

PillLabel::Look PillLabel::look(const PillFace& face)
{
    // A label has room for one icon, so the first one present wins: the platform's mark, then the
    // status dot, then the symbol.
    Look look;
    if (face.platform)
        look.icon = Icon::platform;
    else if (face.statusDot)
        look.icon = Icon::dot;
    else if (face.symbol)
        look.icon = Icon::symbol;
    look.iconColour = face.isAlert ? Palette::alert() : Palette::inkFaint();
    const bool none = face.value == pillNone();
    look.valueMedium = !none;
    look.valueFont = Font::text(13, none ? Font::Weight::regular : Font::Weight::medium);
    // Alert comes before the unset state, so an alert face keeps its colour whatever its value is.
    look.valueColour = face.isAlert ? Palette::alert() : (none ? Palette::inkFaint() : Palette::ink());
    return look;
}

PillLabel::PillLabel(PillFace face, QWidget* parent) : QWidget(parent), m_face(std::move(face))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(rowHeight);
    // The pill around the label already reports caption and value; the label would be read as a
    // second element.
    hideFromAccessibility(this);
}

void PillLabel::setFace(const PillFace& face)
{
    // The row hands every pill its entry on each model change, so an equal face must not cause a
    // new layout and repaint.
    if (face == m_face)
        return;
    m_face = face;
    // The width in sizeHint() depends on the value's text, so the layout has to ask again.
    updateGeometry();
    update();
}

void PillLabel::setHovering(bool hovering)
{
    // Setting the same state again must not start the running animation anew.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // The animation drives the property of this name, whose steps arrive in setHoverAmount(); the
    // string has to follow if the property is renamed.
    motionAnimation(this, "hoverAmount", hovering ? 1.0 : 0.0, Motion::quick);
}

void PillLabel::setHoverAmount(double amount)
{
    if (amount == m_hoverAmount)
        return;
    m_hoverAmount = amount;
    update();
}

QSize PillLabel::sizeHint() const
{
    const Look shown = look(m_face);
    const int icon = pillIconWidth(shown.icon);
    const double value = QFontMetricsF(shown.valueFont).horizontalAdvance(m_face.value);
    // Rounded up, since cutting off the fraction would leave the value less room than its text
    // needs and elide it. A symbol adds 14 + 6 = 20 to the width, a platform mark 16 + 6 = 22.
    return QSize(
        int(std::ceil(padding + captionWidth + pillSpacing + (icon ? icon + pillIconSpacing : 0) + value + padding)),
        rowHeight);
}

QSize PillLabel::minimumSizeHint() const
{
    // Leaves out icon and value, so a narrow column can squeeze the value down to an ellipsis
    // while the caption column keeps its width.
    return QSize(padding + captionWidth + padding, rowHeight);
}

void PillLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The hover fill grows with the animation up to 4 percent of the ink colour; at rest nothing
    // is filled and the background shows through.
    if (m_hoverAmount > 0)
        painter.fillPath(roundedShape(QRectF(rect()), cornerRadius),
                         Palette::withOpacity(Palette::ink(), 0.04 * m_hoverAmount));

    const Look shown = look(m_face);
    const double middle = height() / 2.0;
    double x = padding;
    const QFont caption = pillCaptionFont();
    painter.setFont(caption);
    painter.setPen(Palette::inkMuted());
    // The caption ends at its column or at the widget's edge, whichever comes first.
    const QString captionText =
        QFontMetricsF(caption).elidedText(m_face.label, Qt::ElideRight, std::min<double>(captionWidth, width() - x));
    painter.drawText(QRectF(x, 0, captionWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, captionText);
    // Moves on by the whole column and not by the caption's own width, so the values of pills
    // below each other start at the same place.
    x += captionWidth + pillSpacing;

    const int icon = pillIconWidth(shown.icon);
    switch (shown.icon) {
    case Icon::platform: {
        // The mark at three quarters of its size, about the frame's centre.
        const QSizeF mark(PlatformMark::width * 0.75, PlatformMark::height * 0.75);
        const QPointF centre(x + icon / 2.0, middle);
        PlatformMark::paint(painter, QRectF(centre - QPointF(mark.width() / 2, mark.height() / 2), mark),
                            *m_face.platform, false);
        break;
    }
    case Icon::dot:
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_face.statusDot);
        // A radius of 3.5 makes a dot 7 wide in the middle of its frame of 14.
        painter.drawEllipse(QPointF(x + icon / 2.0, middle), 3.5, 3.5);
        break;
    case Icon::symbol:
        Symbols::paintAt(painter, QPointF(x + icon / 2.0, middle), 11, *m_face.symbol, shown.iconColour);
        break;
    case Icon::none:
        break;
    }
    if (icon)
        x += icon + pillIconSpacing;

    painter.setFont(shown.valueFont);
    painter.setPen(shown.valueColour);
    // Clamped at zero because a pill narrower than its fixed parts would otherwise give a negative
    // width for eliding and drawing.
    const double room = std::max(0.0, width() - padding - x);
    const QString value = QFontMetricsF(shown.valueFont).elidedText(m_face.value, Qt::ElideRight, room);
    painter.drawText(QRectF(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter, value);
}

// ---------------------------------------------------------------------------
// PropertyPill

PropertyPill::PropertyPill(PillFace face, Opens opens, QWidget* parent)
    : QAbstractButton(parent), m_opens(opens), m_label(new PillLabel(std::move(face), this))
{
    // Comes first because setting the accessible name and description below can already make Qt
    // ask for the pill's interface.
    installPropertyPillAccessibility();
    setObjectName(QStringLiteral("PropertyPill"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(PillLabel::rowHeight);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the pill but a click gives it no focus, so the ring drawn in paintEvent() does
    // not stay behind after a click.
    setFocusPolicy(Qt::TabFocus);
    // The label covers the whole button and has to let the mouse through to it.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_label);
    // Popover pills keep a null menu, which fillMenu() and popUpMenu() test for.
    if (opens == Opens::menu)
        m_menu = new QMenu(this);
    setAccessibleDescription(QStringLiteral("Ändern"));
    // The label already holds this face and returns early; the call is for the pill's own share,
    // its tooltip and accessible name.
    setFace(m_label->face());
    connect(this, &QAbstractButton::clicked, this, &PropertyPill::open);
}

PropertyPill::~PropertyPill()
{
    // The open popover goes first, while the face it reports to still exists.
    if (m_popover) {
        // The closed handler uses m_label and m_content, so it is cut off before the deletion
        // could set it off. Left to Qt's own clean-up of children, the popover would go only after
        // this class's members.
        disconnect(m_popover, nullptr, this, nullptr);
        delete m_popover.data();
    }
}

const PillFace& PropertyPill::face() const
{
    return m_label->face();
}

void PropertyPill::setFace(const PillFace& face)
{
    m_label->setFace(face);
    setToolTip(face.label + QStringLiteral(" ändern"));
    setAccessibleName(face.label);
    // The pill's size hint is the label's, so the layout around the pill must hear of the change
    // as well.
    updateGeometry();
}

QSize PropertyPill::sizeHint() const
{
    return m_label->sizeHint();
}

QSize PropertyPill::minimumSizeHint() const
{
    return m_label->minimumSizeHint();
}

// Paints the focus ring only; caption, icon and value come from the label lying on top.
void PropertyPill::paintEvent(QPaintEvent*)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::withOpacity(Palette::accent(), 0.6), 1));
    // The path runs half a pixel inside the edge, so the line of width 1 covers the outermost
    // pixel row instead of being cut in half.
    painter.drawPath(roundedShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PillLabel::cornerRadius));
}

// The label does not see the mouse itself, so the pill passes entering and leaving on to it.
void PropertyPill::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_label->setHovering(true);
}

void PropertyPill::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_label->setHovering(false);
}

void PropertyPill::open()
{
    if (m_opens == Opens::menu)
        popUpMenu();
    else
        openPopover();
}

// Filled anew for each opening, so choices and ticks match the entry of that moment. clear()
// deletes the actions the menu owns, so an action from an earlier filling must not be kept.
void PropertyPill::fillMenu()
{
    if (!m_menu)
        return;
    m_menu->clear();
    if (m_menuContent)
        m_menuContent(*m_menu);
}

void PropertyPill::popUpMenu()
{
    fillMenu();
    // An empty menu is not opened. popup() returns at once, and the choice arrives later through
    // the action's signal.
    if (m_menu && !m_menu->isEmpty())
        m_menu->popup(mapToGlobal(QPoint(0, height())));
}

// A popover that is closing may still exist, so the pointer alone does not mean open.
bool PropertyPill::isOpen() const
{
    return m_popover && m_popover->isVisible();
}

void PropertyPill::closePopover()
{
    if (m_popover)
        m_popover->finish();
}

void PropertyPill::openPopover()
{
    // A second click while the popover shows does nothing, and neither does a pill that was given
    // no content.
    if (isOpen() || !m_popoverContent)
        return;
    // If the old popover stayed connected, its late closed signal would clear m_content after the
    // new popover had set it.
    if (m_popover) {
        // Closed a moment ago and not yet gone: it makes room for the new one.
        disconnect(m_popover, nullptr, this, nullptr);
        m_popover->deleteLater();
    }
    m_popover = new Popover(this);
    auto* inset = new QWidget(m_popover);
    auto* column = new QVBoxLayout(inset);
    column->setContentsMargins(pillPopoverInset, pillPopoverInset, pillPopoverInset, pillPopoverInset);
    column->setSpacing(0);
    // The close action holds the popover weakly: a choice may call it after
    // the pill and its popover are gone.
    const QPointer<Popover> shown = m_popover;
    QWidget* content = m_popoverContent(inset, [shown] {
        if (shown)
            shown->finish();
    });
    // The content maker may return null, as the format pill does without its model; m_content is
    // then null and the inset stays empty.
    if (content)
        column->addWidget(content);
    m_content = content;
    m_popover->contentLayout()->addWidget(inset);
    connect(m_popover, &Popover::closed, this, [this] {
        // The pointer may have left the pill while the popover was open, so the hover state is
        // taken from where it is now.
        m_label->setHovering(underMouse());
        m_content = nullptr;
    });
    m_popover->present();
}

// ---------------------------------------------------------------------------
// AssignmentPill

AssignmentPill::AssignmentPill(const ContentPlanFaces& faces, AssignmentEntry entry, Opens opens, QWidget* parent)
    : PropertyPill(PillFace{}, opens, parent), m_model(faces), m_entry(std::move(entry))
{}

ContentPlanModel* AssignmentPill::model() const
{
    return m_model.data();
}

void AssignmentPill::setEntry(const AssignmentEntry& entry)
{
    m_entry = entry;
    refresh();
}

// Calls makeFace() of the derived class, which cannot be reached from this class's constructor;
// the pill therefore starts with an empty face, and the derived constructors call refresh() as
// their last step. Without the model the last face stays.
void AssignmentPill::refresh()
{
    if (m_model)
        setFace(makeFace());
}

// Counts as solo when there is no working mode model, the same fallback as in
// AssignmentPropertyRow::refresh().
kelvast::ModeProfile AssignmentPill::profile() const
{
    return kelvast::profile(m_model.workingMode() ? m_model.workingMode()->usageMode() : kelvast::UsageMode::solo);
}

void AssignmentPill::change(const QString& actionName, AssignmentService::Change change) const
{
    // Without a changes model the choice is dropped and the face stays as it was.
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    if (!changes)
        return;
    // Started and left alone: the stored assignment comes back through the
    // service, never through this pill.
    changes->changeAssignment(m_entry.id(), actionName, std::move(change));
}

QAction* AssignmentPill::addChoice(QMenu& menu, const QString& title, const QString& actionName,
                                   AssignmentService::Change change, bool checked) const
{
    QAction* choice = menu.addAction(pillMenuText(title));
    // Only the current choice is made checkable; the others remain plain items.
    if (checked) {
        choice->setCheckable(true);
        choice->setChecked(true);
    }
    // The connection below needs the model as its context object, so without one the item is
    // listed but does nothing.
    if (!m_model)
        return choice;
    // The action keeps copies and not the pill: the change goes to the assignment the menu was
    // filled for, even if the pill has been given another entry or deleted since.
    const ContentPlanFacesPointer on = m_model;
    const QUuid id = m_entry.id();
    QObject::connect(choice, &QAction::triggered, m_model.object(), [on, id, actionName, change] {
        if (AssignmentChangesModel* changes = on.assignmentChanges())
            changes->changeAssignment(id, actionName, change);
    });
    return choice;
}

// ---------------------------------------------------------------------------
// The row's own pills

FormatPropertyPill::FormatPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : AssignmentPill(faces, std::move(entry), Opens::popover, parent)
{
    setPopoverContent([this](QWidget* parent, std::function<void()> close) -> QWidget* {
        const ContentPlanFacesPointer on = this->faces();
        if (!on)
            return nullptr;
        // Taken when the popover opens, so the choice lands in that assignment even if setEntry()
        // switches the pill meanwhile. The outer function may use the pill, because only the pill
        // itself calls it.
        const QUuid id = this->entry().id();
        return new FormatCards(
            on.faces(), this->entry().assignment.format,
            [on, id, close](AssignmentFormat format) {
                // Closes first, so the popover is already on its way out when the change comes
                // back and refreshes the row.
                close();
                if (AssignmentChangesModel* changes = on.assignmentChanges())
                    choose(*changes, id, format);
            },
            parent);
    });
    refresh();
}

PillFace FormatPropertyPill::faceOf(const Assignment& assignment)
{
    return PillFace{QStringLiteral("Format"),
                    assignment.formatSummary(),
                    DraftPictures::placeholderSymbol(assignment.format),
                    std::nullopt,
                    false,
                    std::nullopt};
}

// Static and free of the pill, so a card's choice can still be carried out after the pill is gone;
// the change itself captures nothing but the format.
void FormatPropertyPill::choose(AssignmentChangesModel& changes, const QUuid& id, AssignmentFormat format)
{
    changes.changeAssignment(id, QStringLiteral("Format ändern"), [format](Assignment& a, const QString&) {
        a.format = format;
        // The safe zone follows from the format, so both are set within one change and cannot be
        // stored apart. A profile set earlier is overwritten.
        a.briefing.safeZoneProfile = kelvast::tasks::AssignmentDocument::safeZone(format);
    });
}

DuePropertyPill::DuePropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : AssignmentPill(faces, std::move(entry), Opens::popover, parent)
{
    setPopoverContent([this](QWidget* parent, std::function<void()> close) -> QWidget* {
        const ContentPlanFacesPointer on = this->faces();
        const QUuid id = this->entry().id();
        // Shared by the quick picker and the month view, so both close the popover and store in
        // the same way. A date of none clears the due date.
        const auto store = [on, id, close](std::optional<QDateTime> date) {
            close();
            if (AssignmentChangesModel* changes = on.assignmentChanges())
                changes->changeAssignment(id, QStringLiteral("Termin ändern"),
                                          [date](Assignment& a, const QString&) { a.due = date; });
        };
        auto* box = new QWidget(parent);
        box->setFixedWidth(pillDueWidth);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        auto* quick = new QuickDatePicker(this->entry().assignment.due, dueHour, true, false, {}, store, box);
        // The month view reports a plain date, so a small wrapper turns it into the optional that
        // store takes.
        auto* month = new MonthCalendarView(
            this->entry().assignment.due, dueHour, [store](const QDateTime& day) { store(day); }, box);
        // Without a clock of its own the pill leaves the pickers with theirs, instead of passing
        // them an empty function.
        if (m_now || m_calendar) {
            quick->setClock(m_now, m_calendar);
            month->setClock(m_now, m_calendar);
        }
        column->addWidget(quick, 0, Qt::AlignLeading);
        column->addWidget(month, 0, Qt::AlignLeading);
        return box;
    });
    refresh();
}

PillFace DuePropertyPill::faceOf(const Assignment& assignment, const kelvast::ModeProfile& profile,
                                 const QDateTime& now, const kelvast::Calendar& calendar)
{
    // The same date is a delivery where the mode shows clients, and otherwise simply the day the
    // work should be finished.
    const QString label =
        profile.shows(kelvast::ModeProfile::Area::clients) ? QStringLiteral("Abgabe") : QStringLiteral("Fertig bis");
    const QString value = assignment.due ? AssignmentPropertyRow::dayText(*assignment.due, now, calendar) : pillNone();
    return PillFace{label, value, QStringLiteral("flag"), std::nullopt, assignment.isOverdue(now), std::nullopt};
}

PillFace DuePropertyPill::makeFace() const
{
    return faceOf(this->entry().assignment, profile(), pillNowOr(m_now), pillCalendarOr(m_calendar));
}

// The popover's pickers read the same two members when it opens, so face and pickers agree on
// which day is today.
void DuePropertyPill::setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar)
{
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    refresh();
}

PostPropertyPill::PostPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : AssignmentPill(faces, std::move(entry), Opens::popover, parent)
{
    setPopoverContent([this](QWidget* parent, std::function<void()> close) -> QWidget* {
        const ContentPlanFacesPointer on = this->faces();
        const QUuid id = this->entry().id();
        // The home zone and hour are read when the popover opens and copied into the adjustment; a
        // settings change reaches the next popover, not an open one.
        const QTimeZone home = WorkflowStore::homeTimeZone();
        const int hour = WorkflowStore::homeHour();
        // The zone in which a picked day is meant: that of the calendar set through setClock(),
        // else the system's.
        const QTimeZone local = m_calendar ? m_calendar->timeZone() : QTimeZone::systemTimeZone();
        // A day picked without a time lands on the home hour at home.
        const QuickDatePicker::Adjust adjust = [local, home, hour](const QDateTime& date) {
            return kelvast::PostTime::suggestion(date, local, home, hour);
        };
        const auto store = [on, id, close](std::optional<QDateTime> date) {
            close();
            if (AssignmentChangesModel* changes = on.assignmentChanges())
                changes->changeAssignment(id, QStringLiteral("Posttermin ändern"),
                                          [date](Assignment& a, const QString&) { a.postAt = date; });
        };
        auto* picker = new QuickDatePicker(this->entry().assignment.postAt, hour, true, true, adjust, store, parent);
        picker->setFixedWidth(pillPostWidth);
        if (m_now || m_calendar)
            picker->setClock(m_now, m_calendar);
        return picker;
    });
    refresh();
}

PillFace PostPropertyPill::faceOf(const Assignment& assignment, const QTimeZone& home, const QDateTime& now,
                                  const kelvast::Calendar& calendar)
{
    const QString value =
        assignment.postAt ? AssignmentPropertyRow::onlineText(*assignment.postAt, home, now, calendar) : pillNone();
    return PillFace{QStringLiteral("Online"), value, QStringLiteral("paperplane"), std::nullopt, false, std::nullopt};
}

// Reads the home zone at each call, which is why the row refreshes when that setting changes.
PillFace PostPropertyPill::makeFace() const
{
    return faceOf(this->entry().assignment, WorkflowStore::homeTimeZone(), pillNowOr(m_now),
                  pillCalendarOr(m_calendar));
}

void PostPropertyPill::setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar)
{
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    refresh();
}

// ---------------------------------------------------------------------------
// AssignmentPropertyRow

AssignmentPropertyRow::AssignmentPropertyRow(const ContentPlanFaces& faces, AssignmentEntry entry, int columns,
                                             QWidget* parent)
    : QWidget(parent), m_model(faces), m_brands(faces.brands), m_entry(std::move(entry)),
      m_columns(std::max(1, columns)), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("AssignmentPropertyRow"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(columnSpacing);
    m_grid->setVerticalSpacing(rowSpacing);
    m_grid->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // Equal stretch shares out the width evenly. The constructor keeps m_columns at 1 or more,
    // because cell() divides by it.
    for (int column = 0; column < m_columns; ++column) {
        m_grid->setColumnStretch(column, 1);
        m_grid->setColumnMinimumWidth(column, 10);
    }
    // The pills are built once and live as long as the row, their parent. This order has no effect
    // on the display; shownPills() decides which are seen and in what order.
    m_pills = {
        {Pill::status, new StatusPropertyPill(faces, m_entry, this)},
        {Pill::format, new FormatPropertyPill(faces, m_entry, this)},
        {Pill::due, new DuePropertyPill(faces, m_entry, this)},
        {Pill::post, new PostPropertyPill(faces, m_entry, this)},
        {Pill::platform, new PlatformPropertyPill(faces, m_entry, this)},
        {Pill::brand, new BrandPropertyPill(faces, m_entry, this)},
        {Pill::adventure, new AdventurePropertyPill(faces, m_entry, this)},
        {Pill::project, new ProjectPropertyPill(faces, m_entry, this)},
        {Pill::person, new PersonPropertyPill(faces, m_entry, this)},
        {Pill::client, new ClientPropertyPill(faces, m_entry, this)},
    };
    // Qt shows child widgets together with their parent unless they were hidden explicitly, so a
    // pill stays hidden until place() gives it a cell.
    for (const auto& [which, pill] : std::as_const(m_pills))
        pill->hide();

    // Everything the pills show or that shows and hides them.
    faces.assignments->connectEntryChanges(this, [this] { refresh(); });
    if (faces.workingMode)
        faces.workingMode->connectUsageModeChanges(this, [this] { refresh(); });
    kelvast::platform::connectKeyChanges(this, {WorkflowStore::homeTimeZoneKey(), WorkflowStore::homeHourKey()},
                                         [this] { refresh(); });
    if (faces.projects)
        faces.projects->connectListChanges(this, [this] { refresh(); });
    // Assignments and library are used without a test and have to be there; working mode,
    // projects, team posts and brands may be missing.
    faces.library->connectTripsChanges(this, [this] { refresh(); });
    faces.library->connectArrangementChanges(this, [this] { refresh(); });
    if (faces.teamPosts) {
        faces.teamPosts->connectStateChanges(this, [this] { refresh(); });
        faces.teamPosts->connectConnectionChanges(this, [this] { refresh(); });
    }
    if (faces.brands)
        faces.brands->connectBrandChanges(this, [this] { refresh(); });
    refresh();
}

// For an assignment the model knows, the entry mainly names it: refresh() puts the stored one in
// its place.
void AssignmentPropertyRow::setEntry(const AssignmentEntry& entry)
{
    m_entry = entry;
    refresh();
}

// Depends on its arguments alone, and the order of the list is the order in the grid. A personal
// delivery without brand or projects, in a mode without clients, gets five pills: status, format,
// due, platform and adventure.
QList<AssignmentPropertyRow::Pill> AssignmentPropertyRow::shownPills(const AssignmentEntry& entry,
                                                                     const kelvast::ModeProfile& profile,
                                                                     bool hasProjects, bool showsBrand)
{
    using Area = kelvast::ModeProfile::Area;
    const Assignment& a = entry.assignment;
    QList<Pill> shown{Pill::status, Pill::format, Pill::due};
    if (a.format != AssignmentFormat::delivery)
        shown << Pill::post;
    shown << Pill::platform;
    if (showsBrand)
        shown << Pill::brand;
    shown << Pill::adventure;
    // An assignment that already has a project keeps the pill even when the project list is empty.
    if (hasProjects || a.projectID)
        shown << Pill::project;
    // Needs both: an assignment of a team and a mode that shows the team area.
    if (entry.scope.isTeam() && profile.shows(Area::team))
        shown << Pill::person;
    if (profile.shows(Area::clients))
        shown << Pill::client;
    return shown;
}

// refresh() and setClock() cast the result for brand, due and post without a test, so these kinds
// must stay in m_pills with exactly those classes.
AssignmentPill* AssignmentPropertyRow::pill(Pill which) const
{
    for (const auto& [kind, pill] : m_pills)
        if (kind == which)
            return pill;
    return nullptr;
}

std::optional<std::pair<int, int>> AssignmentPropertyRow::cell(Pill which) const
{
    const qsizetype index = m_shown.indexOf(which);
    if (index < 0)
        return std::nullopt;
    // Fills row by row: with three columns, index 4 gives row 4 / 3 = 1 and column 4 % 3 = 1, the
    // middle of the second row.
    return std::make_pair(int(index / m_columns), int(index % m_columns));
}

void AssignmentPropertyRow::refresh()
{
    if (!m_model)
        return;
    // The stored entry wins over the held one. If the model no longer has it, the last known entry
    // stays on show.
    if (const std::optional<AssignmentEntry> stored = m_model.assignments()->entry(m_entry.id()))
        m_entry = *stored;
    // Comes before the visibility is worked out, since the brand pill is asked for its current
    // brand below and should answer for the new entry.
    for (const auto& [which, pill] : std::as_const(m_pills))
        pill->setEntry(m_entry);
    const kelvast::ModeProfile profile =
        kelvast::profile(m_model.workingMode() ? m_model.workingMode()->usageMode() : kelvast::UsageMode::solo);
    const bool hasProjects = m_model.projects() && !m_model.projects()->list().outline().isEmpty();
    const auto* brand = static_cast<const BrandPropertyPill*>(pill(Pill::brand));
    const bool showsBrand = BrandPropertyPill::isShown(
        m_brands ? m_brands->activeBrands() : QList<kelvast::tasks::BrandProfile>{}, brand->current());
    const QList<Pill> shown = shownPills(m_entry, profile, hasProjects, showsBrand);
    // When only values have changed, the grid is left alone. The count also catches a grid that
    // does not yet hold all the shown pills.
    if (shown == m_shown && !m_pills.isEmpty() && m_grid->count() == shown.size())
        return;
    m_shown = shown;
    place();
}

void AssignmentPropertyRow::place()
{
    // All pills leave the grid before any is placed again; otherwise one could be put into a cell
    // that another still occupies. Removing a pill that is not in the grid does nothing.
    for (const auto& [which, pill] : std::as_const(m_pills))
        m_grid->removeWidget(pill);
    for (const auto& [which, pill] : std::as_const(m_pills)) {
        const std::optional<std::pair<int, int>> at = cell(which);
        if (!at) {
            pill->hide();
            continue;
        }
        m_grid->addWidget(pill, at->first, at->second);
        pill->show();
    }
}

void AssignmentPropertyRow::setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar)
{
    // Only these two pills take a clock, and each refreshes itself on receiving it.
    static_cast<DuePropertyPill*>(pill(Pill::due))->setClock(now, calendar);
    static_cast<PostPropertyPill*>(pill(Pill::post))->setClock(now, calendar);
}

QString AssignmentPropertyRow::dayText(const QDateTime& date, const QDateTime& now, const kelvast::Calendar& calendar)
{
    QString text = kelvast::QuickDate::relativeDay(date, now, calendar);
    // Raises just the first letter, so "heute" would become "Heute". An empty text has no first
    // character to touch.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString AssignmentPropertyRow::onlineText(const QDateTime& date, const QTimeZone& home, const QDateTime& now,
                                          const kelvast::Calendar& calendar)
{
    using kelvast::tasks::AssignmentDocument::clock;
    QString text = dayText(date, now, calendar) + QStringLiteral(", ") + clock(date, calendar);
    const std::unique_ptr<icu::TimeZone> here = calendar.icuTimeZone();
    const std::unique_ptr<icu::TimeZone> away = kelvast::icuTimeZone(home);
    // From here on, whatever fails leaves the local day and time standing without the addition.
    if (!here || !away)
        return text;
    // Compares the offsets at the post's own moment and not the zones: Berlin and Lagos agree in
    // January and get no addition, but differ by an hour in July and do.
    const std::optional<int> hereOffset = pillZoneOffsetAt(*here, date);
    const std::optional<int> awayOffset = pillZoneOffsetAt(*away, date);
    if (!hereOffset || !awayOffset || *hereOffset == *awayOffset)
        return text;
    // Differs from the given calendar in the zone only; the week rules are carried over.
    const std::optional<kelvast::Calendar> atHome =
        kelvast::Calendar::create(*away, calendar.firstWeekday(), calendar.minimumDaysInFirstWeek());
    if (!atHome)
        return text;
    // Adds the clock time alone, while the day in front stays the local one. A post at 16:00 UTC
    // in January, seen from New York with a home in Berlin, is at 11:00 locally and at 17:00 at
    // home.
    return text + QStringLiteral(" · zu Hause ") + clock(date, *atHome);
}

} // namespace quorvel
