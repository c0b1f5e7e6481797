/*
 * Builds the parts of the planning window that show team work: avatars, the head of a project, and
 * two lists of team posts, along with a factory for step buttons and pure rules that filter posts.
 * The strip and both lists work alike: the constructor subscribes to model signals and calls
 * follow() once, and follow() reads the model afresh and brings the child widgets in line with it.
 * Model parts are fetched through m_model at each use and tested for null, so a view without its
 * services shows no posts or members instead of failing. The strip additionally starts an
 * asynchronous refresh when it comes into view, and uses a generation counter to drop a result
 * that arrives too late. Clicks hand ids to the team work model, which opens the sheet.
 */
#include "Quorvel/TeamViews/TeamViews.h"

#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Team/TeamPostWorkModel.h"
#include "Quorvel/Team/TeamPostsModel.h"
#include "team/TeamBoard.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;
using kelvast::team::TeamPost;
using kelvast::team::TeamPostStatus;

namespace TeamViewColours {
QColor ink()
{
    return QColor(0x11, 0x12, 0x13);
}
QColor secondary()
{
    return QColor(0x5E, 0x61, 0x63);
}
// Also the colour of the ring around the strip's avatars. The ring reads as a gap between
// overlapping circles because it matches the ground behind them, so the two have to change
// together.
QColor card()
{
    return QColor(0xF0, 0xF5, 0xF7);
}
// Used both for a project that cannot be reached and for a due date that has passed.
QColor warning()
{
    return QColor(0xB3, 0x26, 0x1E);
}
QColor fresh()
{
    return QColor(0x2E, 0x6B, 0x47);
}
QColor avatarGround()
{
    return QColor(0xE3, 0xF3, 0xFA);
}
QColor avatarEmpty()
{
    return QColor(0xD5, 0xDE, 0xE2);
}
} // namespace TeamViewColours

namespace detail_TeamViews {

namespace colours = TeamViewColours;

/// A card whose whole rectangle takes the click; its children only show.
class TeamPostCard : public QAbstractButton {
public:
    TeamPostCard(double radius, QWidget* parent) : QAbstractButton(parent), m_radius(radius)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedShape(QRectF(rect()), m_radius), colours::card());
        if (hasFocus()) {
            painter.setPen(QPen(Palette::accent(), 1.5));
            // The pen is centred on its path, so a width of 1.5 reaches 0.75 beyond it. Insetting
            // the path by 1 keeps the whole stroke inside the widget, and reducing the radius by
            // the same 1 keeps the corners parallel to the ground's.
            painter.drawPath(roundedShape(QRectF(rect()).adjusted(1, 1, -1, -1), m_radius - 1));
        }
    }

private:
    double m_radius;
};

/// A rounded card ground behind its children.
class CardGround : public QWidget {
public:
    // Unlike TeamPostCard this is no button: a click on the ground does nothing, and a control
    // placed on it handles its own clicks.
    CardGround(double radius, QWidget* parent) : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedShape(QRectF(rect()), m_radius), colours::card());
    }

private:
    double m_radius;
};

/// Children of a card let the card take every click.
void showOnly(QWidget* widget)
{
    // With this attribute Qt delivers mouse events as if the widget were not there, which also
    // means it can show no tooltip of its own.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QLabel* text(const QString& content, double size, Font::Weight weight, const QColor& colour, QWidget* parent)
{
    QLabel* label = makeLabel(content, Font::text(size, weight), colour, parent);
    showOnly(label);
    return label;
}

StatusPill* statusPill(TeamPostStatus status, QWidget* parent)
{
    auto* pill = new StatusPill(kelvast::team::label(status), StatusPill::Style::status, std::nullopt, false, parent);
    showOnly(pill);
    return pill;
}

// Removing a widget from a layout leaves it a visible child of its parent, and deleteLater() acts
// only once control is back in the event loop. Without hide() the old rows would stay on screen
// beside the new ones until then. The delayed deletion also keeps a card alive when a rebuild
// happens inside that card's own click signal.
void clear(QVBoxLayout* column, QList<QWidget*>& rows)
{
    for (QWidget* row : std::as_const(rows)) {
        column->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows.clear();
}

} // namespace detail_TeamViews

// --- MemberAvatar -------------------------------------------------------------

MemberAvatar::MemberAvatar(const std::optional<TeamMember>& member, double size, QWidget* parent)
    : QWidget(parent), m_hasMember(member.has_value()), m_size(size)
{
    setObjectName(QStringLiteral("MemberAvatar"));
    // The widget takes whole pixels while the circle is painted at the exact size: a diameter of
    // 27.5 gives a widget of 28 by 28.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    m_text = member ? member->initials() : QStringLiteral("–");
    const QString name = member ? member->name() : QString();
    // ProjectStrip::follow() compares this tooltip and the text with a member's name and initials
    // to decide whether its avatars are still current. If either is built differently here, that
    // comparison has to change too.
    setToolTip(member ? name : QStringLiteral("Noch niemand zuständig"));
    setAccessibleName(member ? name : QStringLiteral("niemand zuständig"));
}

void MemberAvatar::setRing(const QColor& colour, double width)
{
    m_ring = colour;
    m_ringWidth = width;
    update();
}

QSize MemberAvatar::sizeHint() const
{
    return size();
}

void MemberAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, m_size, m_size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_hasMember ? TeamViewColours::avatarGround() : TeamViewColours::avatarEmpty());
    painter.drawEllipse(circle);
    if (m_ringWidth > 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_ring, m_ringWidth));
        // Half the pen's width, because the stroke is centred on its path: a ring of 2 is drawn on
        // a circle inset by 1 and so covers exactly the outer 2 units.
        const double inset = m_ringWidth / 2;
        painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    }
    // The font grows with the circle: a diameter of 28 gives a size of 11.76, one of 26 gives
    // 10.92.
    painter.setFont(Font::text(0.42 * m_size, Font::Weight::semibold));
    painter.setPen(m_hasMember ? TeamViewColours::ink() : TeamViewColours::secondary());
    painter.drawText(circle, Qt::AlignCenter, m_text);
}

// --- StepButton ---------------------------------------------------------------

ButtonChrome* StepButton::make(const QString& title, bool isNext, std::function<void()> action, QWidget* parent)
{
    // The casts give both branches of the conditional one type; pointers to two sibling classes
    // have no common type the compiler would pick by itself.
    ButtonChrome* button = isNext ? static_cast<ButtonChrome*>(new PrimaryButton(title, parent))
                                  : static_cast<ButtonChrome*>(new SecondaryButton(title, parent));
    button->setObjectName(isNext ? QStringLiteral("nextStep") : QStringLiteral("step"));
    // The button is the connection's context as well as its sender, so the action is destroyed
    // along with the button. The button owns the function object but not what it captures by
    // pointer or reference; the caller has to keep that alive. An empty action is allowed and
    // makes the click do nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

// --- the list rules -------------------------------------------------------------

QSet<QUuid> TeamPostLists::carried(const QList<AssignmentEntry>& entries)
{
    // A set, so two assignments that carry the same post yield one id, and projectPosts() can test
    // each post by a hash lookup instead of searching the entries again.
    QSet<QUuid> ids;
    for (const AssignmentEntry& entry : entries) {
        if (entry.assignment.teamPostID)
            ids.insert(*entry.assignment.teamPostID);
    }
    return ids;
}

QList<TeamPost> TeamPostLists::projectPosts(const QList<TeamPost>& posts, const QSet<QUuid>& carried)
{
    QList<TeamPost> shown;
    for (const TeamPost& post : posts) {
        // Relies on the order of the TeamPostStatus enumerators: published and whatever compares
        // greater is left out. Moving or inserting an enumerator changes what this list shows. Of
        // three posts, one carried, one published and one neither, only the last remains.
        if (post.status < TeamPostStatus::published && !carried.contains(post.id))
            shown.append(post);
    }
    return shown;
}

QSet<QUuid> TeamPostLists::fresh(const QList<TeamPost>& posts, const std::optional<QString>& me, const QDateTime& seen)
{
    QSet<QUuid> ids;
    // Without an address for the user nothing can be told to be theirs, so no post counts as new.
    if (!me)
        return ids;
    // The board's rule post by post: the board would first sort every post.
    const QString address = TeamMember::normalized(*me);
    for (const TeamPost& post : posts)
        if (kelvast::team::TeamBoard::isNewlyAssigned(post, address, seen))
            ids.insert(post.id);
    return ids;
}

// --- ProjectStrip -------------------------------------------------------------

ProjectStrip::ProjectStrip(const ContentPlanFaces& faces, const TeamConnection& connection, QWidget* parent)
    : QWidget(parent), m_model(faces), m_connection(connection)
{
    using namespace detail_TeamViews;
    setObjectName(QStringLiteral("ProjectStrip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(16);
    m_icon = new SymbolGlyph(QStringLiteral("person.2"), 18, colours::ink(), QSize(24, 24), this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(3);
    m_name = makeLabel({}, Font::text(15, Font::Weight::semibold), colours::ink(), this);
    m_name->setObjectName(QStringLiteral("projectName"));
    m_place = makeLabel({}, Font::text(12), colours::secondary(), this);
    m_place->setObjectName(QStringLiteral("projectPlace"));
    m_place->setMinimumWidth(0);
    // Ignored takes the text's width out of the layout's calculation. A long drive name or path is
    // cut off at the space that is left instead of widening the strip; follow() puts the full line
    // into the tooltip.
    m_place->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    labels->addWidget(m_name);
    labels->addWidget(m_place);
    row->addLayout(labels, 1);
    row->addSpacing(12);

    // The avatars overlap by 6: placed by hand, as a layout's spacing
    // cannot be negative.
    m_people = new QWidget(this);
    m_people->setObjectName(QStringLiteral("projectMembers"));
    row->addWidget(m_people, 0, Qt::AlignVCenter);

    m_add = new SecondaryButton(QStringLiteral("Mitglied hinzufügen …"), this);
    m_add->setObjectName(QStringLiteral("addMember"));
    row->addWidget(m_add, 0, Qt::AlignVCenter);
    // The id is read at the time of the click, so after setConnection() the button adds to the
    // project shown now.
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        if (TeamPostWorkModel* work = m_model.teamWork())
            work->startAddingMember(m_connection.id);
    });

    if (TeamPostsModel* posts = m_model.teamPosts())
        posts->connectAllTeamChanges(this, [this] { follow(); });
    // The signals report later changes only; this call fills the strip with what the model already
    // knows.
    follow();
}

// The same id with new data, such as a renamed project, only redraws. Another id also counts as
// coming into view, but only while the strip is visible; a hidden strip leaves look() to its next
// showEvent(). The comparison has to come before the assignment, which overwrites the old id.
void ProjectStrip::setConnection(const TeamConnection& connection)
{
    const bool other = connection.id != m_connection.id;
    m_connection = connection;
    follow();
    if (other && isVisible())
        look();
}

void ProjectStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window brought back from the task bar shows the strip again, but
    // the strip did not come into view anew.
    if (!event->spontaneous())
        look();
}

// Minimising the window hides the strip spontaneously and leaves the generation alone, so a
// refresh running at that moment may still update it.
void ProjectStrip::hideEvent(QHideEvent* event)
{
    // A refresh still under way belongs to the strip that was shown.
    if (!event->spontaneous())
        ++m_generation;
    QWidget::hideEvent(event);
}

// Raises the generation first, which makes any refresh started earlier stale. Say project A is
// refreshed under generation 1 and the user switches to B, giving 2: when A's refresh ends it
// finds 1 against 2, and its watcher is deleted without a redraw.
void ProjectStrip::look()
{
    ++m_generation;
    TeamPostsModel* posts = m_model.teamPosts();
    TeamPostWorkModel* work = m_model.teamWork();
    if (!posts || !work)
        return;
    const int generation = m_generation;
    posts->markSeen(m_connection.id);
    // A child of the strip, so if the strip is destroyed during a refresh the watcher goes with it
    // and the handler cannot run on a dead object. The signal is connected before setFuture(), so
    // that a future that is already finished is still reported.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // Hidden or switched to another project since: not this strip's.
        if (generation == m_generation)
            follow();
    });
    watcher->setFuture(work->refreshProject(m_connection));
}

void ProjectStrip::follow()
{
    using namespace detail_TeamViews;
    const bool personal = m_connection.drive.kind() == kelvast::DriveLocation::Kind::personal;
    m_icon->set(personal ? QStringLiteral("person.2") : QStringLiteral("building.2"), colours::ink());
    m_name->setText(m_connection.projectName);

    std::shared_ptr<const kelvast::team::TeamProjectState> state;
    if (TeamPostsModel* posts = m_model.teamPosts())
        state = posts->projectState(m_connection);
    // An error takes over the place line, but the members below still come from the state's
    // project if it has one, so a project that cannot be reached can keep its avatars. With no
    // state at all the line shows drive and root, and the member list is empty.
    if (state && state->lastError) {
        m_place->setText(QStringLiteral("Nicht erreichbar: ") + *state->lastError);
        setLabelColour(m_place, colours::warning());
    } else {
        m_place->setText(m_connection.driveName + QStringLiteral(" · ") + m_connection.root);
        setLabelColour(m_place, colours::secondary());
    }
    m_place->setToolTip(m_place->text());

    QList<TeamMember> members;
    if (state && state->project)
        members = state->project->members;
    members = members.mid(0, shownAvatars);
    // Existing avatars are kept when count, initials and names all match in order, since follow()
    // runs on every team change. Initials alone would not do: two people can share them, and the
    // tooltip would then name the wrong one. The loop stops at the first difference, and equal
    // counts keep both indexes in range.
    bool same = members.size() == m_avatars.size();
    for (qsizetype i = 0; same && i < members.size(); ++i)
        same = m_avatars[i]->text() == members[i].initials() && m_avatars[i]->toolTip() == members[i].name();
    if (same)
        return;
    for (MemberAvatar* avatar : std::as_const(m_avatars)) {
        avatar->hide();
        avatar->deleteLater();
    }
    m_avatars.clear();
    constexpr int side = 28;
    constexpr int overlap = 6;
    for (const TeamMember& member : members) {
        auto* avatar = new MemberAvatar(member, side, m_people);
        avatar->setRing(colours::card(), 2);
        // Each avatar starts 22 after the one before (28 - 6), at 0, 22, 44 and so on. Later
        // children lie on top, so each covers the right edge of its predecessor.
        avatar->move(int(m_avatars.size()) * (side - overlap), 0);
        // No layout manages these avatars, and a child added to a parent that is already visible
        // stays hidden until it is shown.
        avatar->show();
        m_avatars.append(avatar);
    }
    const int count = int(m_avatars.size());
    // The last avatar keeps its full width, so one overlap is added back: three avatars need 3 *
    // 22 + 6 = 72, which is the last position 44 plus 28. Zero is handled apart because the
    // formula would leave a width of 6.
    m_people->setFixedSize(count ? count * (side - overlap) + overlap : 0, side);
}

void ProjectStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedShape(QRectF(rect()), 16), TeamViewColours::card());
}

// --- ProjectPostsSection ------------------------------------------------------

ProjectPostsSection::ProjectPostsSection(const ContentPlanFaces& faces, const TeamConnection& connection,
                                         QWidget* parent)
    : QWidget(parent), m_model(faces), m_connection(connection)
{
    setObjectName(QStringLiteral("ProjectPostsSection"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_column->addWidget(new SectionHeader(QStringLiteral("Team-Posts ohne Auftrag"), std::nullopt, nullptr, this));
    // Both sources matter: a post leaves the list when its own status changes, and also when an
    // assignment starts to carry it, which only the assignment side reports.
    if (m_model) {
        if (TeamPostsModel* posts = m_model.teamPosts())
            posts->connectStateChanges(this, [this] { follow(); });
        if (AssignmentReadingsModel* readings = m_model.assignments())
            readings->connectEntryChanges(this, [this] { follow(); });
    }
    follow();
}

void ProjectPostsSection::follow()
{
    using namespace detail_TeamViews;
    QList<TeamPost> shown;
    AssignmentReadingsModel* readings = m_model.assignments();
    // The assignments are required as well as the posts. Without them it is unknown which posts
    // are carried, so the section stays empty instead of listing posts that belong to an
    // assignment.
    if (TeamPostsModel* posts = m_model.teamPosts(); m_model && posts && readings) {
        const auto state = posts->projectState(m_connection);
        if (state)
            shown = TeamPostLists::projectPosts(state->posts, TeamPostLists::carried(readings->entries()));
    }
    // The subscriptions stay active while the section is hidden, so it comes back by itself once a
    // post qualifies.
    setVisible(!shown.isEmpty());
    // An unchanged list keeps its cards, and with them the keyboard focus a card may hold.
    if (shown == m_shown && m_rows.size() == shown.size())
        return;
    m_shown = shown;
    clear(m_column, m_rows);
    for (const TeamPost& post : std::as_const(m_shown)) {
        auto* card = new TeamPostCard(12, this);
        card->setObjectName(QStringLiteral("teamPostRow"));
        card->setAccessibleName(post.title);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        TeamPostsModel* posts = m_model.teamPosts();
        // The avatar does not go through showOnly(), so its tooltip with the person's name works.
        // It handles no mouse presses itself, and Qt passes them on to the card.
        auto* avatar = new MemberAvatar(posts ? posts->member(post.assignee, m_connection) : std::nullopt, 26, card);
        row->addWidget(avatar);
        row->addWidget(text(post.title, 14, Font::Weight::semibold, colours::ink(), card));
        row->addWidget(statusPill(post.status, card));
        row->addStretch(1);
        row->addWidget(text(post.kindLine(), 12, Font::Weight::regular, colours::secondary(), card));
        // The ids are copied into the click handler because `post` refers to an element of
        // m_shown, which a later follow() replaces.
        const QUuid connectionID = m_connection.id;
        const QUuid postID = post.id;
        connect(card, &QAbstractButton::clicked, this, [this, connectionID, postID] {
            if (TeamPostWorkModel* work = m_model.teamWork())
                work->showPost(connectionID, postID);
        });
        m_column->addWidget(card);
        m_rows.append(card);
    }
}

// --- MyTeamPostsSection -------------------------------------------------------

MyTeamPostsSection::MyTeamPostsSection(const ContentPlanFaces& faces, QWidget* parent, Clock now)
    : QWidget(parent), m_model(faces),
      m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    using namespace detail_TeamViews;
    setObjectName(QStringLiteral("MyTeamPostsSection"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    QLabel* title =
        makeLabel(QStringLiteral("Team-Posts für dich"), Font::text(17, Font::Weight::semibold), colours::ink(), this);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    m_column->addWidget(title);
    QLabel* sentence = makeLabel(
        QStringLiteral("Dir zugewiesen und noch ohne Auftrag. Hängt ein Team-Post an einem Auftrag, steht er dort."),
        Font::text(13), colours::secondary(), this);
    sentence->setWordWrap(true);
    m_column->addWidget(sentence);
    if (m_model) {
        if (TeamPostsModel* posts = m_model.teamPosts()) {
            posts->connectStateChanges(this, [this] { follow(); });
            // Connections are followed here too, since this list spans all projects: one that is
            // added or removed changes it without any single project's state changing.
            posts->connectConnectionChanges(this, [this] { follow(); });
        }
        if (AssignmentReadingsModel* readings = m_model.assignments())
            readings->connectEntryChanges(this, [this] { follow(); });
    }
    follow();
}

void MyTeamPostsSection::follow()
{
    using namespace detail_TeamViews;
    QList<Pair> shown;
    QSet<QUuid> fresh;
    AssignmentReadingsModel* readings = m_model.assignments();
    if (TeamPostsModel* posts = m_model.teamPosts(); m_model && posts && readings) {
        shown = readings->teamPosts();
        // Freshness is worked out project by project, because the user's address and the time last
        // seen can differ between them. A project without a loaded state adds nothing. The set may
        // hold ids that are not in the list; they have no effect, as it is only looked up for
        // posts that get a card.
        for (const TeamConnection& connection : posts->teamConnections()) {
            const auto state = posts->projectState(connection);
            if (state)
                fresh +=
                    TeamPostLists::fresh(state->posts, posts->myAddress(connection), posts->lastSeen(connection.id));
        }
    }
    setVisible(!shown.isEmpty());
    // Read once, so all cards of one rebuild are judged against the same moment.
    const QDateTime now = m_now();
    m_shown = shown;
    m_fresh = fresh;
    // Rebuilt without the comparison ProjectPostsSection makes: the "neu" mark and the overdue
    // colour depend on the time last seen and on the clock, so they can change while the posts
    // stay the same.
    clear(m_column, m_cards);
    for (const auto& [connection, post] : std::as_const(m_shown)) {
        auto* card = new CardGround(16, this);
        card->setObjectName(QStringLiteral("teamPostCard"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(14);
        auto* labels = new QVBoxLayout;
        labels->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(text(post.title, 15, Font::Weight::semibold, colours::ink(), card));
        top->addWidget(statusPill(post.status, card));
        if (m_fresh.contains(post.id)) {
            QLabel* mark = text(QStringLiteral("neu"), 11, Font::Weight::semibold, colours::fresh(), card);
            mark->setObjectName(QStringLiteral("freshMark"));
            top->addWidget(mark);
        }
        top->addStretch(1);
        labels->addLayout(top);
        labels->addWidget(text(connection.projectName + QStringLiteral(" · ") + post.kindLine(), 12,
                               Font::Weight::regular, colours::secondary(), card));
        row->addLayout(labels, 1);
        // A post without a due date gets no label; the stretch on the text column keeps the button
        // at the right edge either way.
        if (post.due) {
            QLabel* due =
                text(QStringLiteral("fällig ") + GermanDate::weekdayDayMonth(*post.due), 12, Font::Weight::semibold,
                     post.isOverdue(now) ? colours::warning() : colours::secondary(), card);
            due->setObjectName(QStringLiteral("dueLabel"));
            row->addWidget(due);
        }
        auto* open = new SecondaryButton(QStringLiteral("Öffnen"), card);
        open->setObjectName(QStringLiteral("openTeamPost"));
        const QUuid connectionID = connection.id;
        const QUuid postID = post.id;
        // Only this button opens the post. As in the project list, the handler holds copies of the
        // ids, and the work model is looked up when the click happens.
        connect(open, &QAbstractButton::clicked, this, [this, connectionID, postID] {
            if (TeamPostWorkModel* work = m_model.teamWork())
                work->showPost(connectionID, postID);
        });
        row->addWidget(open);
        m_column->addWidget(card);
        m_cards.append(card);
    }
}

} // namespace quorvel
