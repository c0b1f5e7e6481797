#include "core/UsageMode.h"

#include "core/OptionalHash.h"

namespace kelvast {

// ---------------------------------------------------------------------------
// UsageMode

QString toString(UsageMode mode)
{
    switch (mode) {
    case UsageMode::solo:
        return QStringLiteral("solo");
    case UsageMode::team:
        return QStringLiteral("team");
    case UsageMode::soloClients:
        return QStringLiteral("soloClients");
    case UsageMode::teamClients:
        return QStringLiteral("teamClients");
    case UsageMode::backupOnly:
        return QStringLiteral("backupOnly");
    }
    return {};
}

std::optional<UsageMode> usageModeFromString(const QString& text)
{
    for (UsageMode mode : allUsageModes) {
        if (toString(mode) == text)
            return mode;
    }
    return std::nullopt;
}

UsageMode usageModeFromStored(const std::optional<QString>& text)
{
    if (!text)
        return standardUsageMode;
    return usageModeFromString(*text).value_or(standardUsageMode);
}

QString usageModeDefaultsKey()
{
    return QStringLiteral("usageMode");
}

QString title(UsageMode mode)
{
    switch (mode) {
    case UsageMode::solo:
        return QStringLiteral("Allein");
    case UsageMode::team:
        return QStringLiteral("Im Team");
    case UsageMode::soloClients:
        return QStringLiteral("Allein für Kunden");
    case UsageMode::teamClients:
        return QStringLiteral("Team für Kunden");
    case UsageMode::backupOnly:
        return QStringLiteral("Nur sichern");
    }
    return {};
}

QString detail(UsageMode mode)
{
    switch (mode) {
    case UsageMode::solo:
        return QStringLiteral("Du sicherst, wählst aus und postest selbst.");
    case UsageMode::team:
        return QStringLiteral("Ihr teilt Material, verteilt Aufträge und nehmt ab.");
    case UsageMode::soloClients:
        return QStringLiteral("Du lieferst Projekte an Kunden ab.");
    case UsageMode::teamClients:
        return QStringLiteral("Ihr arbeitet zusammen an Projekten für Kunden.");
    case UsageMode::backupOnly:
        return QStringLiteral("Karte rein, zweimal sichern, fertig. Ohne Aufträge.");
    }
    return {};
}

QString symbol(UsageMode mode)
{
    switch (mode) {
    case UsageMode::solo:
        return QStringLiteral("person");
    case UsageMode::team:
        return QStringLiteral("person.2");
    case UsageMode::soloClients:
        return QStringLiteral("briefcase");
    case UsageMode::teamClients:
        return QStringLiteral("person.2.badge.gearshape");
    case UsageMode::backupOnly:
        return QStringLiteral("externaldrive.badge.checkmark");
    }
    return {};
}

bool isTeam(UsageMode mode)
{
    return mode == UsageMode::team || mode == UsageMode::teamClients;
}

bool forClients(UsageMode mode)
{
    return mode == UsageMode::soloClients || mode == UsageMode::teamClients;
}

ModeProfile profile(UsageMode mode)
{
    return ModeProfile::forMode(mode);
}

size_t qHash(UsageMode mode, size_t seed) noexcept
{
    return ::qHash(toString(mode), seed);
}

// ---------------------------------------------------------------------------
// Workspace

QString toString(Workspace workspace)
{
    switch (workspace) {
    case Workspace::secure:
        return QStringLiteral("secure");
    case Workspace::marketing:
        return QStringLiteral("marketing");
    }
    return {};
}

std::optional<Workspace> workspaceFromString(const QString& text)
{
    for (Workspace workspace : allWorkspaces) {
        if (toString(workspace) == text)
            return workspace;
    }
    return std::nullopt;
}

Workspace workspaceFromStored(const std::optional<QString>& text)
{
    if (text && *text == QLatin1String("marketing"))
        return Workspace::marketing;
    return Workspace::secure;
}

QString workspaceDefaultsKey()
{
    return QStringLiteral("workspace");
}

QString title(Workspace workspace)
{
    switch (workspace) {
    case Workspace::secure:
        return QStringLiteral("Medien");
    case Workspace::marketing:
        return QStringLiteral("Social");
    }
    return {};
}

QString symbol(Workspace workspace)
{
    switch (workspace) {
    case Workspace::secure:
        return QStringLiteral("photo.on.rectangle.angled");
    case Workspace::marketing:
        return QStringLiteral("megaphone");
    }
    return {};
}

QString detail(Workspace workspace)
{
    switch (workspace) {
    case Workspace::secure:
        return QStringLiteral("Karte sichern, Backup, Ordnen und deine Abenteuer.");
    case Workspace::marketing:
        return QStringLiteral("Postplan, Aufträge, Marken und der Weg bis zum Post.");
    }
    return {};
}

size_t qHash(Workspace workspace, size_t seed) noexcept
{
    return ::qHash(toString(workspace), seed);
}

// ---------------------------------------------------------------------------
// ModeProfile

ModeProfile ModeProfile::forMode(UsageMode mode)
{
    const bool clients = forClients(mode);
    const bool team = isTeam(mode);
    const bool backup = mode == UsageMode::backupOnly;

    ModeProfile p;
    p.mode = mode;

    if (!backup) {
        p.areas = {Area::assignments, Area::handoff, Area::posting};
        if (team)
            p.areas.insert(Area::team);
        if (clients)
            p.areas.insert(Area::clients);
    }

    const QString publish = clients ? QStringLiteral("Abgeben") : QStringLiteral("Posten");
    if (backup) {
        p.stations = {{1, QStringLiteral("Sichern")}};
    } else {
        p.stations = {{1, QStringLiteral("Sichern")},
                      {2, QStringLiteral("Auswählen")},
                      {3, QStringLiteral("Übergeben")},
                      {4, publish}};
    }

    if (clients) {
        p.words.adventure = QStringLiteral("Projekt");
        p.words.adventures = QStringLiteral("Projekte");
        p.words.newAdventure = QStringLiteral("Neues Projekt");
        p.words.publish = QStringLiteral("Abgeben");
        p.words.posted = QStringLiteral("Abgegeben");
        p.words.postDate = QStringLiteral("Abgabetermin");
        p.words.dueQuestion = QStringLiteral("Wann ist die Abgabe?");
        p.words.client = QStringLiteral("Kunde");
    } else {
        p.words.adventure = QStringLiteral("Abenteuer");
        p.words.adventures = QStringLiteral("Abenteuer");
        p.words.newAdventure = QStringLiteral("Neues Abenteuer");
        p.words.publish = QStringLiteral("Posten");
        p.words.posted = QStringLiteral("Gepostet");
        p.words.postDate = QStringLiteral("Posttermin");
        p.words.dueQuestion = QStringLiteral("Bis wann soll es fertig sein?");
    }
    if (team) {
        p.words.person = QStringLiteral("Person");
        p.words.review = QStringLiteral("Abnahme");
    }
    p.words.summit = QStringLiteral("Fertig");

    const QStringList base{QStringLiteral("photo"), QStringLiteral("carousel"), QStringLiteral("reel"),
                           QStringLiteral("story"), QStringLiteral("youtube"),  QStringLiteral("podcast"),
                           QStringLiteral("stock")};
    if (clients) {
        p.formatOrder = QStringList{QStringLiteral("delivery")} + base;
    } else {
        p.formatOrder = base;
        p.formatOrder.append(QStringLiteral("delivery"));
    }

    if (backup) {
        p.workspaces = {Workspace::secure};
        p.newItems = {NewItem::adventure, NewItem::collection};
        p.menuBarIdleTitle = QStringLiteral("Sicherung ansehen");
    } else {
        p.workspaces = {Workspace::secure, Workspace::marketing};
        p.newItems = {NewItem::adventure, NewItem::assignment, NewItem::collection};
        p.menuBarIdleTitle = QStringLiteral("Heute öffnen");
    }
    return p;
}

bool ModeProfile::shows(Area area) const
{
    return areas.count(area) != 0;
}

bool ModeProfile::showsShotWishes() const
{
    return mode != UsageMode::backupOnly;
}

Workspace ModeProfile::workspace(Workspace wanted) const
{
    return workspaces.contains(wanted) ? wanted : Workspace::secure;
}

QList<ModeProfile::SidebarEntry> ModeProfile::sidebar(Workspace in) const
{
    if (in == Workspace::marketing && workspaces.contains(in))
        return {SidebarEntry::postPlan, SidebarEntry::assignments, SidebarEntry::brands, SidebarEntry::projects};
    return {SidebarEntry::today, SidebarEntry::organize, SidebarEntry::adventures, SidebarEntry::collections};
}

QString toString(ModeProfile::Area area)
{
    using A = ModeProfile::Area;
    switch (area) {
    case A::assignments:
        return QStringLiteral("assignments");
    case A::handoff:
        return QStringLiteral("handoff");
    case A::posting:
        return QStringLiteral("posting");
    case A::team:
        return QStringLiteral("team");
    case A::clients:
        return QStringLiteral("clients");
    }
    return {};
}

QString toString(ModeProfile::SidebarEntry entry)
{
    using E = ModeProfile::SidebarEntry;
    switch (entry) {
    case E::today:
        return QStringLiteral("today");
    case E::organize:
        return QStringLiteral("organize");
    case E::assignments:
        return QStringLiteral("assignments");
    case E::postPlan:
        return QStringLiteral("postPlan");
    case E::brands:
        return QStringLiteral("brands");
    case E::projects:
        return QStringLiteral("projects");
    case E::adventures:
        return QStringLiteral("adventures");
    case E::collections:
        return QStringLiteral("collections");
    }
    return {};
}

QString toString(ModeProfile::NewItem item)
{
    using N = ModeProfile::NewItem;
    switch (item) {
    case N::adventure:
        return QStringLiteral("adventure");
    case N::assignment:
        return QStringLiteral("assignment");
    case N::collection:
        return QStringLiteral("collection");
    }
    return {};
}

std::optional<ModeProfile::Area> modeProfileAreaFromString(const QString& text)
{
    for (ModeProfile::Area area : allModeProfileAreas) {
        if (toString(area) == text)
            return area;
    }
    return std::nullopt;
}

std::optional<ModeProfile::SidebarEntry> sidebarEntryFromString(const QString& text)
{
    using E = ModeProfile::SidebarEntry;
    for (E entry :
         {E::today, E::organize, E::assignments, E::postPlan, E::brands, E::projects, E::adventures, E::collections}) {
        if (toString(entry) == text)
            return entry;
    }
    return std::nullopt;
}

std::optional<ModeProfile::NewItem> newItemFromString(const QString& text)
{
    using N = ModeProfile::NewItem;
    for (N item : {N::adventure, N::assignment, N::collection}) {
        if (toString(item) == text)
            return item;
    }
    return std::nullopt;
}

std::set<Workspace> workspaces(ModeProfile::SidebarEntry entry)
{
    using E = ModeProfile::SidebarEntry;
    switch (entry) {
    case E::assignments:
    case E::postPlan:
    case E::brands:
    case E::projects:
        return {Workspace::marketing};
    case E::today:
    case E::organize:
    case E::adventures:
    case E::collections:
        return {Workspace::secure};
    }
    return {};
}

ModeProfile::SidebarEntry home(Workspace workspace)
{
    return workspace == Workspace::marketing ? ModeProfile::SidebarEntry::postPlan : ModeProfile::SidebarEntry::today;
}

size_t qHash(ModeProfile::Area area, size_t seed) noexcept
{
    return ::qHash(toString(area), seed);
}
size_t qHash(ModeProfile::SidebarEntry entry, size_t seed) noexcept
{
    return ::qHash(toString(entry), seed);
}
size_t qHash(ModeProfile::NewItem item, size_t seed) noexcept
{
    return ::qHash(toString(item), seed);
}

size_t qHash(const ModeProfile::Station& station, size_t seed) noexcept
{
    return qHashMulti(seed, station.stage, station.title);
}

size_t qHash(const ModeProfile::Words& w, size_t seed) noexcept
{
    seed = qHashMulti(seed, w.adventure, w.adventures, w.newAdventure, w.publish, w.posted, w.postDate, w.dueQuestion);
    seed = hashOptional(w.person, seed);
    seed = hashOptional(w.review, seed);
    seed = hashOptional(w.client, seed);
    return qHashMulti(seed, w.summit);
}

size_t qHash(const ModeProfile& p, size_t seed) noexcept
{
    seed = qHash(p.mode, seed);
    seed = qHashRange(p.areas.begin(), p.areas.end(), seed);
    seed = qHashRange(p.stations.begin(), p.stations.end(), seed);
    seed = qHash(p.words, seed);
    seed = qHashRange(p.workspaces.begin(), p.workspaces.end(), seed);
    seed = qHashRange(p.newItems.begin(), p.newItems.end(), seed);
    return qHashMulti(seed, p.menuBarIdleTitle, p.formatOrder);
}

} // namespace kelvast
