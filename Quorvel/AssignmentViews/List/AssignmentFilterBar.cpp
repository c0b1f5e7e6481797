/*
 * Turns the state of a list filter into a row of painted pills with menus, and turns menu picks
 * back into state. A pick runs through `setFilter`, `setMine` or `setProject`, which store the
 * value, emit the matching request signal and call `rebuild`. `setState` brings values in from
 * outside and ends in the same `rebuild`, but emits nothing itself. `rebuild` retires the old
 * widgets and makes new ones from `m_filter`, `m_mine`, `m_project` and `m_board`; pills are not
 * updated in place. `filterOfferOf` settles whether project, person and brand can appear at all.
 */
#include "Quorvel/AssignmentViews/List/AssignmentFilterBar.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Team/TeamPostsModel.h"
#include "Quorvel/WindowState/WorkingModeModel.h"

#include "core/UsageMode.h"
#include "tasks/Platform.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>

namespace quorvel {

using kelvast::ModeProfile;
using kelvast::tasks::AssignmentFilter;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::Platform;
using kelvast::tasks::PlatformFamily;
using kelvast::tasks::WorkKind;

namespace detail_assignmentfilterbar {

// `sizeHint` and `paintEvent` both add these up. A part added to the drawing needs its room in the
// width too, because the pill is fixed to that size and would cut it off.
constexpr double filterPillPadding = 9;
constexpr double filterPillGap = 5;
constexpr double filterPillSymbol = 10;
constexpr double filterPillChevron = 8;
constexpr double filterPillRadius = 6;

QFont filterPillFont()
{
    return Font::text(12, Font::Weight::medium);
}

QString filterEntryDot()
{
    return QStringLiteral(" · ");
}

/// The status in the words of the profile: its label, and for posted the
/// profile's word for it.
QString filterStatusWord(AssignmentStatus status, const ModeProfile& profile)
{
    return status == AssignmentStatus::posted ? profile.words.posted : kelvast::tasks::label(status);
}

/// The values the bar works out anew for every drawing.
struct FilterOffer {
    ModeProfile profile;
    bool project = false;
    bool person = false;
    bool brand = false;
    QString projectWord;
    QString allProjects;
};

// Works out which criteria the current usage mode and data allow. `team` and `brands` may be null,
// which withdraws the project or the brand. Project and person both need the team area of the
// profile, but project also needs at least one connection: with the area shown and no connections,
// `person` is true and `project` false.
FilterOffer filterOfferOf(const WorkingModeModel& mode, const TeamPostsModel* team, const BrandsModel* brands)
{
    FilterOffer offer;
    offer.profile = kelvast::profile(mode.usageMode());
    const bool shows = offer.profile.shows(ModeProfile::Area::team);
    offer.project = shows && team && !team->teamConnections().isEmpty();
    offer.person = shows;
    offer.brand = brands && !brands->activeBrands().isEmpty();
    // A profile that shows clients gets the longer wording, "Team-Projekt" instead of "Projekt".
    const bool clients = offer.profile.shows(ModeProfile::Area::clients);
    offer.projectWord = clients ? QStringLiteral("Team-Projekt") : QStringLiteral("Projekt");
    offer.allProjects = clients ? QStringLiteral("Alle Team-Projekte") : QStringLiteral("Alle Projekte");
    return offer;
}

} // namespace detail_assignmentfilterbar

using namespace detail_assignmentfilterbar;

// ---------------------------------------------------------------------------
// FilterPill

FilterPill::FilterPill(Kind kind, const QString& text, QWidget* parent)
    : QToolButton(parent), m_kind(kind), m_text(text)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setText(text);
    setFont(filterPillFont());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(text);
    // The size is fixed once, from the `m_text` set in the initializer list. The text has no
    // setter of its own, so a pill with another text is a new pill.
    setFixedSize(sizeHint());
}

// Adds the padding on both sides, the text, and one symbol with its gap, rounded up so the text is
// not cut. For a text 40.3 wide the filter pill is 18 + 40.3 + 10 + 5 = 73.3, so 74; a value pill
// is 18 + 40.3 + 5 + 8 = 71.3, so 72.
QSize FilterPill::sizeHint() const
{
    const QFontMetricsF metrics(filterPillFont());
    double width = 2 * filterPillPadding + metrics.horizontalAdvance(m_text);
    if (m_kind == Kind::filter)
        width += filterPillSymbol + filterPillGap;
    else
        width += filterPillGap + filterPillChevron;
    return QSize(int(std::ceil(width)), height);
}

// Draws the whole button without calling the base class, so the tool button's own frame and menu
// arrow do not appear.
void FilterPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool value = m_kind == Kind::value;
    // Half a pixel in on every side, so the outline of width 1 covers whole pixels and stays
    // inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(value ? Palette::withOpacity(Palette::accent(), 0.18) : Palette::hairline(), 1));
    painter.setBrush(value ? Palette::accentTint() : Palette::paper());
    painter.drawPath(roundedShape(area, filterPillRadius));

    // `x` is the left edge of the next part, while `paintAt` takes a centre. In the filter pill
    // the symbol is centred at 9 + 5 = 14 and the text starts at 9 + 10 + 5 = 24. In a value pill
    // the text starts at 9, and with a text 40 wide the chevron is centred at 9 + 40 + 5 + 4 = 58.
    double x = filterPillPadding;
    const double middle = height / 2.0;
    if (!value) {
        Symbols::paintAt(painter, QPointF(x + filterPillSymbol / 2, middle), filterPillSymbol,
                         QStringLiteral("line.3.horizontal.decrease"), Palette::inkMuted());
        x += filterPillSymbol + filterPillGap;
    }
    const QFontMetricsF metrics(filterPillFont());
    const double textWidth = metrics.horizontalAdvance(m_text);
    painter.setFont(filterPillFont());
    painter.setPen(value ? Palette::ink() : Palette::inkMuted());
    painter.drawText(QRectF(x, 0, textWidth + 1, height), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    if (value)
        Symbols::paintAt(painter, QPointF(x + textWidth + filterPillGap + filterPillChevron / 2, middle),
                         filterPillChevron, QStringLiteral("chevron.down"), Palette::inkFaint());
}

// ---------------------------------------------------------------------------
// AssignmentFilterBar

AssignmentFilterBar::AssignmentFilterBar(const ContentPlanFaces& faces, QWidget* parent)
    : QWidget(parent), m_model(faces), m_brands(faces.brands)
{
    setObjectName(QStringLiteral("AssignmentFilterBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The layout has to exist before the `rebuild` at the end of the constructor, which adds its
    // widgets to it.
    m_flow = new FlowLayout(this, 8);
    m_flow->setContentsMargins(0, 0, 0, 0);
    if (m_model) {
        // Everything the pills and their menus name.
        m_model.workingMode()->connectUsageModeChanges(this, [this] { rebuild(); });
        if (TeamPostsModel* team = m_model.teamPosts())
            team->connectConnectionChanges(this, [this] { rebuild(); });
        m_model.library()->connectTripsChanges(this, [this] { rebuild(); });
        m_model.assignments()->connectEntryChanges(this, [this] { rebuild(); });
    }
    if (m_brands)
        m_brands->connectBrandChanges(this, [this] { rebuild(); });
    rebuild();
}

// Does nothing when all four values are equal. That keeps the pills and any open menu in place
// when the page merely hands back what the bar has just requested.
void AssignmentFilterBar::setState(const AssignmentFilter& filter, bool mine, const std::optional<QUuid>& project,
                                   const kelvast::tasks::AssignmentBoard& scopeBoard)
{
    if (filter == m_filter && mine == m_mine && project == m_project && scopeBoard == m_board)
        return;
    m_filter = filter;
    m_mine = mine;
    m_project = project;
    m_board = scopeBoard;
    rebuild();
}

// Stores first and emits second, so a page that answers from within the signal with the same
// values meets an unchanged bar in `setState`. `rebuild` comes last and reads the members, not the
// argument, so it draws whatever the answer left there.
void AssignmentFilterBar::setFilter(const AssignmentFilter& filter)
{
    m_filter = filter;
    emit filterRequested(filter);
    rebuild();
}

// Keeps the order of `setFilter`: store, emit, rebuild. The "mine" switch is not part of the
// filter, which is why the person entries have to set both.
void AssignmentFilterBar::setMine(bool mine)
{
    m_mine = mine;
    emit mineRequested(mine);
    rebuild();
}

// `std::nullopt` stands for all projects. The order of steps is that of `setFilter`.
void AssignmentFilterBar::setProject(const std::optional<QUuid>& project)
{
    m_project = project;
    emit projectRequested(project);
    rebuild();
}

// The setters do not compare with the old value, so a reset sends all three signals, even for a
// part that was not set, and rebuilds after each.
void AssignmentFilterBar::reset()
{
    setFilter(AssignmentFilter());
    setMine(false);
    setProject(std::nullopt);
}

// Goes through the scopes in order and returns at the first hit. A member without a display name
// does not end the search, as a later scope may have a name for the same address.
QString AssignmentFilterBar::personLabel(const QString& address) const
{
    if (!m_model)
        return address;
    const AssignmentReadingsModel& assignments = *m_model.assignments();
    QList<AssignmentScope> scopes{AssignmentScope::solo()};
    scopes.append(m_model.assignmentBoards()->teamScopes());
    for (const AssignmentScope& scope : scopes) {
        if (address == assignments.myAddress(scope))
            return QStringLiteral("Du");
        const QList<kelvast::team::TeamMember> members = assignments.members(scope);
        const auto named = std::find_if(members.begin(), members.end(),
                                        [&](const kelvast::team::TeamMember& m) { return m.email == address; });
        if (named != members.end() && !named->displayName.isEmpty())
            return named->displayName;
    }
    return address;
}

// Falls back to the id when there is no model or the library has no trip for it, so an entry or
// pill still has a text.
QString AssignmentFilterBar::adventureText(const QString& id) const
{
    if (m_model)
        if (const std::optional<kelvast::Trip> trip = m_model.library()->trip(id))
            return trip->title;
    return id;
}

void AssignmentFilterBar::addProjectEntries(QMenu& menu)
{
    TeamPostsModel* team = m_model.teamPosts();
    if (!team)
        return;
    for (const kelvast::team::TeamConnection& connection : team->teamConnections()) {
        // The lambda runs long after the loop has moved on, so it holds its own copy of the id.
        const QUuid id = connection.id;
        connect(menu.addAction(connection.projectName), &QAction::triggered, this, [this, id] { setProject(id); });
    }
}

void AssignmentFilterBar::addAdventureEntries(QMenu& menu)
{
    // The set also drops duplicates, so five assignments of one adventure give one entry. The
    // order is that of the ids, not of the titles: "a1" titled "Zermatt" comes before "b2" titled
    // "Alpen".
    std::set<QString> ids;
    for (const kelvast::tasks::Assignment& assignment : m_board.assignments())
        if (assignment.adventureID)
            ids.insert(*assignment.adventureID);
    // `std::set` of QString keeps them in ascending order of their characters.
    for (const QString& id : ids)
        connect(menu.addAction(adventureText(id)), &QAction::triggered, this,
                [this, id] { change([&](AssignmentFilter& f) { f.adventureID = id; }); });
}

// Keeps "mine" and a chosen person from being set together. "Meine" clears the person before
// switching "mine" on, and the other entries switch "mine" off before setting a person, so neither
// of the two signals a pick sends announces both at once.
void AssignmentFilterBar::addPersonEntries(QMenu& menu)
{
    connect(menu.addAction(QStringLiteral("Meine")), &QAction::triggered, this, [this] {
        change([](AssignmentFilter& f) { f.person = AssignmentFilter::Person::all(); });
        setMine(true);
    });
    // The counts are taken from the scope board when the menu is built, not when it opens. They
    // stay current because a new board leads to a rebuild.
    const qint64 nobody = m_board.openCount(AssignmentFilter::Person::nobody());
    connect(menu.addAction(QStringLiteral("Ohne Person") + filterEntryDot() + QString::number(nobody)),
            &QAction::triggered, this, [this] {
                setMine(false);
                change([](AssignmentFilter& f) { f.person = AssignmentFilter::Person::nobody(); });
            });
    // The set gives one entry per address, in the order of the addresses rather than of the labels
    // shown. Unassigned assignments add nothing here, as the entry above covers them.
    std::set<QString> addresses;
    for (const kelvast::tasks::Assignment& assignment : m_board.assignments())
        if (assignment.assignee)
            addresses.insert(*assignment.assignee);
    for (const QString& address : addresses) {
        const qint64 open = m_board.openCount(AssignmentFilter::Person::email(address));
        connect(menu.addAction(personLabel(address) + filterEntryDot() + QString::number(open)), &QAction::triggered,
                this, [this, address] {
                    setMine(false);
                    change([&](AssignmentFilter& f) { f.person = AssignmentFilter::Person::email(address); });
                });
    }
}

void AssignmentFilterBar::addWorkEntries(QMenu& menu)
{
    for (const WorkKind kind : kelvast::tasks::allWorkKinds)
        connect(menu.addAction(kelvast::tasks::label(kind)), &QAction::triggered, this,
                [this, kind] { change([&](AssignmentFilter& f) { f.work = kind; }); });
}

void AssignmentFilterBar::addBrandEntries(QMenu& menu)
{
    if (!m_brands)
        return;
    for (const kelvast::tasks::BrandProfile& brand : m_brands->activeBrands()) {
        const QUuid id = brand.id;
        connect(menu.addAction(brand.name), &QAction::triggered, this,
                [this, id] { change([&](AssignmentFilter& f) { f.brandID = id; }); });
    }
}

void AssignmentFilterBar::addPlatformEntries(QMenu& menu)
{
    // Goes through all platforms once per family, so the platforms under a heading keep their
    // order from `allPlatforms`.
    for (const PlatformFamily family : kelvast::tasks::allPlatformFamilies) {
        menu.addSection(kelvast::tasks::label(family));
        for (const Platform platform : kelvast::tasks::allPlatforms) {
            if (kelvast::tasks::family(platform) != family)
                continue;
            connect(menu.addAction(kelvast::tasks::label(platform)), &QAction::triggered, this,
                    [this, platform] { change([&](AssignmentFilter& f) { f.platform = platform; }); });
        }
    }
}

void AssignmentFilterBar::addFormatEntries(QMenu& menu)
{
    // Worked out again here because the entry methods share one signature, which takes just the
    // menu. The profile decides which formats are listed and in what order.
    const ModeProfile profile = filterOfferOf(*m_model.workingMode(), m_model.teamPosts(), m_brands).profile;
    for (const AssignmentFormat format : kelvast::tasks::orderedFormats(profile))
        connect(menu.addAction(kelvast::tasks::label(format)), &QAction::triggered, this,
                [this, format] { change([&](AssignmentFilter& f) { f.format = format; }); });
}

void AssignmentFilterBar::addStatusEntries(QMenu& menu)
{
    // The statuses depend on the profile and on the team of the scope board, so a change of either
    // can alter this list.
    const ModeProfile profile = filterOfferOf(*m_model.workingMode(), m_model.teamPosts(), m_brands).profile;
    for (const AssignmentStatus status : kelvast::tasks::availableStatuses(profile, m_board.team()))
        connect(menu.addAction(filterStatusWord(status, profile)), &QAction::triggered, this,
                [this, status] { change([&](AssignmentFilter& f) { f.status = status; }); });
}

// Builds one value pill: the clearing entry, a separator, then the entries of the criterion. The
// menu is a child of the pill and goes with it. Appending to `m_pills` matters beyond the order
// reported by `pills`, because `rebuild` retires exactly the pills in that list.
FilterPill* AssignmentFilterBar::addValuePill(const QString& text, const QString& clearing,
                                              const std::function<void()>& clear,
                                              void (AssignmentFilterBar::*entries)(QMenu&))
{
    auto* pill = new FilterPill(FilterPill::Kind::value, text, this);
    auto* menu = new QMenu(pill);
    connect(menu->addAction(clearing), &QAction::triggered, this, clear);
    menu->addSeparator();
    (this->*entries)(*menu);
    pill->setMenu(menu);
    m_flow->addWidget(pill);
    m_pills.append(pill);
    return pill;
}

void AssignmentFilterBar::rebuild()
{
    // A pill may be rebuilt from inside its own menu: the old ones leave
    // once the menu has returned.
    for (FilterPill* pill : std::as_const(m_pills)) {
        // Taken out of the layout and hidden at once, so the old pill neither takes up room nor
        // shows beside its successor until the event loop deletes it.
        m_flow->removeWidget(pill);
        pill->hide();
        pill->deleteLater();
    }
    m_pills.clear();
    m_filterPill = nullptr;
    if (m_reset) {
        m_flow->removeWidget(m_reset);
        m_reset->hide();
        m_reset->deleteLater();
        m_reset = nullptr;
    }
    // Checked after the old widgets have been retired, so a bar without a model ends up empty. The
    // entry methods called further down rely on the model being there.
    if (!m_model)
        return;

    const FilterOffer offer = filterOfferOf(*m_model.workingMode(), m_model.teamPosts(), m_brands);
    const ModeProfile& profile = offer.profile;
    const AssignmentFilter& f = m_filter;

    // 1–8: the value pills of the set criteria that are offered.
    if (offer.project && m_project) {
        // The chosen project may have no connection any more. The pill then shows the general
        // word, and its menu can still clear the choice.
        const std::optional<kelvast::team::TeamConnection> connection =
            m_model.teamPosts() ? m_model.teamPosts()->teamConnection(*m_project) : std::nullopt;
        addValuePill(
            connection ? connection->projectName : offer.projectWord, offer.allProjects,
            [this] { setProject(std::nullopt); }, &AssignmentFilterBar::addProjectEntries);
    }
    if (f.adventureID)
        addValuePill(
            adventureText(*f.adventureID), QStringLiteral("Alle ") + profile.words.adventures,
            [this] { change([](AssignmentFilter& c) { c.adventureID.reset(); }); },
            &AssignmentFilterBar::addAdventureEntries);
    // Either of two values makes the person count as set. With `m_mine` on and the person at
    // `all`, the pill reads "Meine"; "mine" is asked first and so also decides the text.
    const bool personSet = m_mine || f.person.kind != AssignmentFilter::Person::Kind::all;
    if (offer.person && personSet) {
        const QString text = m_mine                                   ? QStringLiteral("Meine")
            : f.person.kind == AssignmentFilter::Person::Kind::nobody ? QStringLiteral("Ohne Person")
                                                                      : personLabel(f.person.address);
        addValuePill(
            text, QStringLiteral("Alle Personen"),
            [this] {
                // Both have to go, since either one alone would keep the pill.
                setMine(false);
                change([](AssignmentFilter& c) { c.person = AssignmentFilter::Person::all(); });
            },
            &AssignmentFilterBar::addPersonEntries);
    }
    if (f.work)
        addValuePill(
            kelvast::tasks::label(*f.work), QStringLiteral("Alle Arten"),
            [this] { change([](AssignmentFilter& c) { c.work.reset(); }); }, &AssignmentFilterBar::addWorkEntries);
    if (offer.brand && f.brandID) {
        // `m_brands` needs no check, as `offer.brand` is true only with a brands model. A brand
        // that is not found shows as "Marke".
        const std::optional<kelvast::tasks::BrandProfile> brand = m_brands->brand(*f.brandID);
        addValuePill(
            brand ? brand->name : QStringLiteral("Marke"), QStringLiteral("Alle Marken"),
            [this] { change([](AssignmentFilter& c) { c.brandID.reset(); }); }, &AssignmentFilterBar::addBrandEntries);
    }
    if (f.platform)
        addValuePill(
            kelvast::tasks::label(*f.platform), QStringLiteral("Alle Plattformen"),
            [this] { change([](AssignmentFilter& c) { c.platform.reset(); }); },
            &AssignmentFilterBar::addPlatformEntries);
    if (f.format)
        addValuePill(
            kelvast::tasks::label(*f.format), QStringLiteral("Alle Formate"),
            [this] { change([](AssignmentFilter& c) { c.format.reset(); }); }, &AssignmentFilterBar::addFormatEntries);
    if (f.status)
        addValuePill(
            filterStatusWord(*f.status, profile), QStringLiteral("Alle Stände"),
            [this] { change([](AssignmentFilter& c) { c.status.reset(); }); }, &AssignmentFilterBar::addStatusEntries);

    // 9: "Filter", one submenu per criterion not set yet.
    m_filterPill = new FilterPill(FilterPill::Kind::filter, QStringLiteral("Filter"), this);
    m_filterPill->setToolTip(QStringLiteral("Aufträge filtern"));
    auto* menu = new QMenu(m_filterPill);
    // Takes the same entry methods as the value pills, without a clearing entry. The conditions
    // below are the opposite of those above, so an offered criterion appears either as a pill or
    // as a submenu, not as both.
    const auto submenu = [&](const QString& title, void (AssignmentFilterBar::*entries)(QMenu&)) {
        QMenu* sub = menu->addMenu(title);
        (this->*entries)(*sub);
    };
    if (offer.project && !m_project)
        submenu(offer.projectWord, &AssignmentFilterBar::addProjectEntries);
    if (!f.adventureID)
        submenu(profile.words.adventure, &AssignmentFilterBar::addAdventureEntries);
    if (offer.person && !personSet)
        submenu(QStringLiteral("Person"), &AssignmentFilterBar::addPersonEntries);
    if (!f.work)
        submenu(QStringLiteral("Art"), &AssignmentFilterBar::addWorkEntries);
    if (offer.brand && !f.brandID)
        submenu(QStringLiteral("Marke"), &AssignmentFilterBar::addBrandEntries);
    if (!f.platform)
        submenu(QStringLiteral("Plattform"), &AssignmentFilterBar::addPlatformEntries);
    if (!f.format)
        submenu(QStringLiteral("Format"), &AssignmentFilterBar::addFormatEntries);
    if (!f.status)
        submenu(QStringLiteral("Stand"), &AssignmentFilterBar::addStatusEntries);
    m_filterPill->setMenu(menu);
    m_flow->addWidget(m_filterPill);
    m_pills.append(m_filterPill);

    // 10: the reset link, counting every set value, offered or not.
    if (!f.isEmpty() || m_mine || m_project) {
        // With a project set but no connections left, there is neither a project pill nor a
        // project submenu, and this link is the way to clear the choice.
        m_reset = new LinkButton(QStringLiteral("Zurücksetzen"), false, this);
        m_reset->setObjectName(QStringLiteral("filterReset"));
        m_reset->setFixedHeight(FilterPill::height);
        connect(m_reset, &QAbstractButton::clicked, this, &AssignmentFilterBar::reset);
        m_flow->addWidget(m_reset);
    }
    // Children made after their parent was shown stay hidden until shown themselves. The attribute
    // marks widgets already shown or hidden explicitly, which leaves out the retired pills still
    // waiting for deletion.
    for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (part->parent() == this && !part->testAttribute(Qt::WA_WState_ExplicitShowHide))
            part->show();
    // Another set of pills can need another height, so the surrounding layout has to ask again.
    updateGeometry();
}

} // namespace quorvel
