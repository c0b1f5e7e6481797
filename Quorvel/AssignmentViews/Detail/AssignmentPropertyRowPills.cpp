/*
 * Six property pills build their faces and choices here: status, platform, project, adventure,
 * person and client. Each constructor first installs a content builder and then calls `refresh()`,
 * which derives the face from the entry and the model. The first four fill a menu; person and
 * client build a widget for a popover. Choices of platform, project, adventure, person and client
 * end in a small function that edits the assignment it is handed. These functions carry ids and
 * values by copy and leave the pill out, so they still work when it is gone.
 */
#include "Quorvel/AssignmentViews/Detail/AssignmentPropertyRowPills.h"

#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/ProjectStore/ProjectListModel.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/TeamViews/TeamViews.h"

#include "tasks/NewAssignmentFlow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::Platform;

namespace detail_assignmentpropertyrowpills {

constexpr int pillClientWidth = 320;

// A member without a display name is shown by email, so a row never stays blank as long as there
// is an email. Both the visible label and the accessible name of a row come from here and
// therefore agree.
QString pillMemberName(const kelvast::team::TeamMember& member)
{
    return member.displayName.isEmpty() ? member.email : member.displayName;
}

} // namespace detail_assignmentpropertyrowpills

using namespace detail_assignmentpropertyrowpills;

// ---------------------------------------------------------------------------
// Status

StatusPropertyPill::StatusPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : AssignmentPill(faces, std::move(entry), Opens::menu, parent)
{
    // The card's status rows: the model's status action, never waited for.
    setMenuContent([this](QMenu& menu) {
        // The pointers below are dereferenced unchecked, so the model has to be tested first. Once
        // it is gone the menu simply stays empty.
        if (this->model())
            StatusRows::fill(menu, this->faces().faces(), *this->faces().assignments(), this->entry().assignment);
    });
    // The face has to be derived here and not in the base constructor: `makeFace` is pure virtual
    // there, and a virtual call during base construction does not reach this class.
    refresh();
}

PillFace StatusPropertyPill::faceOf(const Assignment& assignment, const kelvast::ModeProfile& profile)
{
    // Only a posted assignment gets the muted dot; every other status shares the ok colour, and
    // the text tells them apart. The face leaves the platform unset because a platform would be
    // drawn in place of the dot.
    const QColor dot = assignment.status == AssignmentStatus::posted ? Palette::inkMuted() : Palette::ok();
    return PillFace{QStringLiteral("Stand"),
                    kelvast::tasks::label(assignment.status, assignment.format, profile),
                    std::nullopt,
                    std::nullopt,
                    false,
                    dot};
}

// ---------------------------------------------------------------------------
// Platform

PlatformPropertyPill::PlatformPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : AssignmentPill(faces, std::move(entry), Opens::menu, parent)
{
    setMenuContent([this](QMenu& menu) { fill(menu); });
    refresh();
}

// Joins up to three parts: the platform's label, the aspect and the longest duration. A part the
// rule lacks is left out together with its separator. With an aspect of "9:16" and no limit the
// text is the label, " · " and "9:16"; with neither it is the label alone.
QString PlatformPropertyPill::value(const Assignment& assignment)
{
    if (!assignment.platform)
        return pillNone();
    // The rule depends on platform and format together, so a change of format can alter this text
    // while the platform stays the same.
    const kelvast::tasks::FormatRule rule = kelvast::tasks::formatRule(*assignment.platform, assignment.format);
    QStringList parts{kelvast::tasks::label(*assignment.platform)};
    if (rule.aspect)
        parts << *rule.aspect;
    if (rule.maxSeconds)
        parts << QStringLiteral("bis ") + kelvast::tasks::AssignmentLength{rule.maxSeconds, std::nullopt}.label();
    return parts.join(QStringLiteral(" · "));
}

PillFace PlatformPropertyPill::faceOf(const Assignment& assignment)
{
    // The platform's mark wins over the symbol, so the antenna appears only while no platform is
    // set.
    return PillFace{QStringLiteral("Plattform"),
                    value(assignment),
                    QStringLiteral("antenna.radiowaves.left.and.right"),
                    assignment.platform,
                    false,
                    std::nullopt};
}

// Offers the platforms suited to the format first, then the rest by family, and last the entry
// that clears the property.
void PlatformPropertyPill::fill(QMenu& menu)
{
    const QString name = QStringLiteral("Plattform ändern");
    // The platform is captured by value because the change runs after the menu's loop has moved
    // on. An empty optional clears the property, which lets the last entry use the same function.
    const auto setting = [](std::optional<Platform> platform) {
        return [platform](Assignment& a, const QString&) { a.platform = platform; };
    };
    const kelvast::tasks::AssignmentFormat format = entry().assignment.format;
    const QList<Platform> suggested = kelvast::tasks::suggestedPlatforms(format);
    if (!suggested.isEmpty()) {
        menu.addSection(QStringLiteral("Passt zu ") + kelvast::tasks::label(format));
        for (const Platform platform : suggested)
            addChoice(menu, kelvast::tasks::label(platform), name, setting(platform));
    }
    // Platforms already suggested are skipped here so that they are not offered twice. If a family
    // has three platforms and two are suggested, its section lists one; if all three are
    // suggested, the family gets no heading at all.
    for (const kelvast::tasks::PlatformFamily family : kelvast::tasks::allPlatformFamilies) {
        QList<Platform> others;
        for (const Platform platform : kelvast::tasks::allPlatforms)
            if (kelvast::tasks::family(platform) == family && !suggested.contains(platform))
                others << platform;
        if (others.isEmpty())
            continue;
        menu.addSection(kelvast::tasks::label(family));
        for (const Platform platform : others)
            addChoice(menu, kelvast::tasks::label(platform), name, setting(platform));
    }
    menu.addSeparator();
    addChoice(menu, pillNone(), name, setting(std::nullopt));
}

// ---------------------------------------------------------------------------
// Project

ProjectPropertyPill::ProjectPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : AssignmentPill(faces, std::move(entry), Opens::menu, parent)
{
    setMenuContent([this](QMenu& menu) { fill(menu); });
    refresh();
}

// Menu entries have no levels, so depth becomes leading spaces, three per level: depth 0 gives
// none, depth 2 gives six. A negative depth counts as 0.
QString ProjectPropertyPill::outlineTitle(const QString& name, int depth)
{
    return QString(3 * std::max(0, depth), QLatin1Char(' ')) + name;
}

PillFace ProjectPropertyPill::makeFace() const
{
    // A project id is shown as its breadcrumb, which needs the project list. Without the list the
    // pill reads as unset even though the assignment keeps its id.
    const std::optional<QUuid>& project = entry().assignment.projectID;
    return PillFace{QStringLiteral("Projekt"),
                    project && faces().projects() ? faces().projects()->breadcrumb(*project) : pillNone(),
                    QStringLiteral("folder"),
                    std::nullopt,
                    false,
                    std::nullopt};
}

void ProjectPropertyPill::fill(QMenu& menu)
{
    // Without a project list nothing is added, not even the entry that clears the project.
    const ProjectListModel* projects = faces().projects();
    if (!projects)
        return;
    const QString name = QStringLiteral("Projekt ändern");
    addChoice(menu, pillNone(), name, [](Assignment& a, const QString&) { a.projectID = std::nullopt; });
    menu.addSeparator();
    for (const auto& [project, depth] : projects->list().outline()) {
        // The id is copied out because the choice is made after this loop, when the reference to
        // the project no longer holds.
        const QUuid id = project.id;
        addChoice(menu, outlineTitle(project.name, depth), name,
                  [id](Assignment& a, const QString&) { a.projectID = id; });
    }
}

// ---------------------------------------------------------------------------
// Adventure

AdventurePropertyPill::AdventurePropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : AssignmentPill(faces, std::move(entry), Opens::menu, parent)
{
    setMenuContent([this](QMenu& menu) { fill(menu); });
    refresh();
}

PillFace AdventurePropertyPill::makeFace() const
{
    const std::optional<QString>& folder = entry().assignment.adventureID;
    QString value = pillNone();
    // An adventure is stored by its folder and shown by its trip's title. If the library is absent
    // or has no trip for that folder, the folder itself is shown, so a set value never looks like
    // an unset one.
    if (folder) {
        const LibraryReadingsModel* library = faces().library();
        const std::optional<kelvast::Trip> trip = library ? library->trip(*folder) : std::nullopt;
        value = trip ? trip->title : *folder;
    }
    return PillFace{profile().words.adventure, value, QStringLiteral("map"), std::nullopt, false, std::nullopt};
}

void AdventurePropertyPill::fill(QMenu& menu)
{
    if (!model())
        return;
    // The action's name is built from the profile's word for an adventure, so it matches the
    // caption of the pill in each usage mode.
    const QString name = profile().words.adventure + QStringLiteral(" ändern");
    addChoice(menu, pillNone(), name, [](Assignment& a, const QString&) { a.adventureID = std::nullopt; });
    menu.addSeparator();
    const LibraryReadingsModel& library = *faces().library();
    // The trips follow the library's own arrangement, not the order in which they are stored.
    for (const kelvast::Trip& trip : library.arrangement().apply(library.trips()).all) {
        const QString folder = trip.folder;
        addChoice(menu, trip.title, name, [folder](Assignment& a, const QString&) { a.adventureID = folder; });
    }
}

// ---------------------------------------------------------------------------
// Person

MemberChoiceRow::MemberChoiceRow(const kelvast::team::TeamMember& member, bool isCurrent, QWidget* parent)
    : QAbstractButton(parent), m_member(member), m_current(isCurrent)
{
    setObjectName(QStringLiteral("MemberChoiceRow"));
    setFixedWidth(rowWidth);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setCheckable(false);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 5, 8, 5);
    line->setSpacing(8);
    auto* avatar = new MemberAvatar(member, 24, this);
    // The avatar, the name and the check mark let the pointer through, so presses land on the
    // button itself wherever the row is hit.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(avatar, 0, Qt::AlignVCenter);
    m_name =
        makeLabel(pillMemberName(member), Font::text(13, isCurrent ? Font::Weight::semibold : Font::Weight::regular),
                  Palette::ink(), this);
    // The name is text people typed. Plain text keeps something like "<b>" visible as characters,
    // where the label's automatic detection could take it for markup.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(m_name, 1, Qt::AlignVCenter);
    if (isCurrent) {
        auto* check = new SymbolGlyph(QStringLiteral("checkmark"), 11, Palette::ink(), QSize(14, 14), this);
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(check, 0, Qt::AlignVCenter);
    }
    // The name is drawn by a child label and the button has no text of its own, so a screen reader
    // needs it set here.
    setAccessibleName(pillMemberName(member));
}

QSize MemberChoiceRow::sizeHint() const
{
    // The width is fixed and the height follows the content: the avatar's 24 plus margins of 5
    // above and below make 34, or more if the name is taller.
    return QSize(rowWidth, layout()->sizeHint().height());
}

void MemberChoiceRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The current member's tint takes precedence, so that row looks the same with or without the
    // pointer over it.
    if (m_current)
        painter.fillPath(roundedShape(QRectF(rect()), 8), Palette::accentTint());
    else if (underMouse())
        painter.fillPath(roundedShape(QRectF(rect()), 8), Palette::withOpacity(Palette::ink(), 0.04));
}

PersonPropertyPill::PersonPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : AssignmentPill(faces, std::move(entry), Opens::popover, parent)
{
    setPopoverContent([this](QWidget* parent, std::function<void()> close) { return build(parent, close); });
    refresh();
}

PillFace PersonPropertyPill::makeFace() const
{
    const std::optional<QString>& assignee = entry().assignment.assignee;
    return PillFace{QStringLiteral("Wer"),
                    assignee ? faces().assignments()->personName(assignee, entry().scope) : pillNone(),
                    QStringLiteral("person"),
                    std::nullopt,
                    false,
                    std::nullopt};
}

// Builds one row per member of the entry's scope, plus a link that clears the assignee when there
// is one. With the model gone it returns an empty box, since the caller still expects a widget.
QWidget* PersonPropertyPill::build(QWidget* parent, std::function<void()> close)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!model())
        return box;
    const ContentPlanFacesPointer on = faces();
    const QUuid id = entry().id();
    // Shared by the rows and the link. It closes the popover first and then starts the change; the
    // model is looked up again at that moment because it may have gone since the popover was
    // built.
    const auto assign = [on, id, close](std::optional<QString> to) {
        close();
        if (AssignmentChangesModel* changes = on.assignmentChanges())
            changes->changeAssignment(id, QStringLiteral("Person ändern"), [to](Assignment& a, const QString& me) {
                // `me` is the second argument handed to the change, so the assignment records who
                // made it as well as who receives it. The time is read in UTC when the change
                // runs, not when the popover opens.
                a.assign(to, me, QDateTime::currentDateTimeUtc());
            });
    };
    const std::optional<QString>& assignee = entry().assignment.assignee;
    for (const kelvast::team::TeamMember& member : faces().assignments()->members(entry().scope)) {
        // Members are matched by email, which is also what gets stored. Two people with the same
        // display name therefore stay distinct.
        const bool current = assignee && member.email == *assignee;
        auto* row = new MemberChoiceRow(member, current, box);
        // The assignee's own row takes the assignment away again.
        const std::optional<QString> to = current ? std::nullopt : std::optional<QString>(member.email);
        connect(row, &QAbstractButton::clicked, row, [assign, to] { assign(to); });
        column->addWidget(row, 0, Qt::AlignLeading);
    }
    // Clearing is offered only while someone is assigned. It also covers an assignee who is not
    // among the scope's members: no row is marked current then, and this link is the one way here
    // to take the assignment away.
    if (assignee) {
        auto* none = new LinkButton(pillNone(), false, box);
        none->setObjectName(QStringLiteral("personNone"));
        connect(none, &QAbstractButton::clicked, none, [assign] { assign(std::nullopt); });
        column->addWidget(none, 0, Qt::AlignLeading);
    }
    return box;
}

QList<MemberChoiceRow*> PersonPropertyPill::memberRows() const
{
    // The rows belong to the open popover, so they are searched for on each call and the list is
    // empty while it is closed.
    return popoverContent() ? popoverContent()->findChildren<MemberChoiceRow*>() : QList<MemberChoiceRow*>();
}

QAbstractButton* PersonPropertyPill::noneButton() const
{
    // Found by the object name given in `build`, so the two strings must stay equal. The result is
    // null while the popover is closed and also when nobody is assigned.
    return popoverContent() ? popoverContent()->findChild<QAbstractButton*>(QStringLiteral("personNone")) : nullptr;
}

// ---------------------------------------------------------------------------
// Client

ClientPropertyPill::ClientPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : AssignmentPill(faces, std::move(entry), Opens::popover, parent)
{
    setPopoverContent([this](QWidget* parent, std::function<void()> close) { return build(parent, close); });
    refresh();
}

PillFace ClientPropertyPill::faceOf(const Assignment& assignment)
{
    return PillFace{QStringLiteral("Kunde"),
                    assignment.client().value_or(pillNone()),
                    QStringLiteral("briefcase"),
                    std::nullopt,
                    false,
                    std::nullopt};
}

// Builds the name field and, below it, chips with client names already in use. Return and a chip
// both go through `store`, so they close the popover and change the client in the same way.
QWidget* ClientPropertyPill::build(QWidget* parent, std::function<void()> close)
{
    auto* box = new QWidget(parent);
    box->setFixedWidth(pillClientWidth);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!model())
        return box;
    const ContentPlanFacesPointer on = faces();
    const QUuid id = entry().id();
    // The name is passed on exactly as typed, an empty one included; what that means for the
    // assignment is left to `setClient`.
    const auto store = [on, id, close](const QString& name) {
        close();
        if (AssignmentChangesModel* changes = on.assignmentChanges())
            changes->changeAssignment(id, QStringLiteral("Kunde ändern"),
                                      [name](Assignment& a, const QString&) { a.setClient(name); });
    };
    // The field starts from the stored name each time: text typed and left
    // without Return is dropped with the popover.
    const std::optional<QString>& stored = entry().assignment.client();
    auto* field = new QLineEdit(stored.value_or(QString()), box);
    field->setPlaceholderText(QStringLiteral("Name des Kunden"));
    field->setAccessibleName(QStringLiteral("Name des Kunden"));
    field->setFont(Font::text(13));
    field->setClearButtonEnabled(false);
    // The field is its own context object, so the connection ends with it and the captured pointer
    // is never used after its deletion.
    connect(field, &QLineEdit::returnPressed, field, [field, store] { store(field->text()); });
    column->addWidget(field);
    m_field = field;

    // The names are gathered from every entry the model knows, not just from this assignment.
    QList<Assignment> all;
    for (const AssignmentEntry& known : faces().assignments()->entries())
        all << known.assignment;
    const QStringList names = kelvast::tasks::NewAssignmentFlow::clients(all);
    // Reset before the check: with no names to suggest, the member would otherwise still refer to
    // the chips of an earlier popover.
    m_chips = nullptr;
    if (!names.isEmpty()) {
        // `mid` caps the list at `shownSuggestions` and returns a shorter list whole.
        auto* chips = new SuggestionChips(names.mid(0, shownSuggestions), stored, store, box);
        column->addWidget(chips);
        m_chips = chips;
    }
    // The box is not on screen yet while it is being built, so the focus is requested once control
    // is back in the event loop. With the field as context, the call is dropped if the field is
    // deleted before then.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    return box;
}

} // namespace quorvel
