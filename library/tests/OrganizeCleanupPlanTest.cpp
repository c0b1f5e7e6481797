#include "library/OrganizeCleanupPlan.h"

#include "library/OrganizeCleanupChecks.h"

#include <QMap>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <random>
#include <utility>

using namespace kelvast;
using OrganizeCleanup::Action;
using OrganizeCleanup::Plan;
using TemplateID = OrganizeTemplate::ID;

namespace detail_OrganizeCleanupPlanTest {

const QString macRoot = QStringLiteral("/home/anna");
const QString driveRoot = QStringLiteral("/media/anna/T7");
const QString extraRoot = QStringLiteral("/srv/extra");

const qint64 GB = 1'000'000'000;

QDateTime noonOf(int year, int month = 6, int day = 1)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc());
}

OrganizeFolder folderWith(const QString& path, std::initializer_list<std::pair<OrganizeKind, int>> files,
                          qint64 bytesEach = 1000, const std::optional<QDateTime>& date = noonOf(2026))
{
    OrganizeFolder folder(path);
    for (const auto& [kind, n] : files)
        for (int i = 0; i < n; ++i)
            folder.add(kind, bytesEach, date);
    return folder;
}

OrganizePlace placeOf(const QString& root, OrganizePlace::Kind kind, QList<OrganizeFolder> folders = {})
{
    OrganizePlace place(root, root.section(QLatin1Char('/'), -1), kind);
    place.folders = std::move(folders);
    return place;
}

// A drive that is the primary one: it holds recordings, in the inbox,
// where they stay under every layout.
OrganizePlace driveOf(QList<OrganizeFolder> folders = {})
{
    folders.push_back(folderWith(QStringLiteral("Eingang/Japan"), {{OrganizeKind::photo, 2}}));
    return placeOf(driveRoot, OrganizePlace::Kind::drive, std::move(folders));
}

OrganizeDuplicates::Group groupOf(OrganizeDuplicates::Verdict verdict, qint64 bytes,
                                  const QList<std::pair<QString, QString>>& copies)
{
    OrganizeDuplicates::Group group;
    group.bytes = bytes;
    group.verdict = verdict;
    for (const auto& [place, path] : copies)
        group.files.push_back({place, path, bytes, QStringLiteral("f")});
    group.name = group.files.first().name();
    return group;
}

struct Inputs {
    QList<OrganizePlace> places;
    QList<OrganizeDuplicates::Group> duplicates;
    TemplateID templateId = TemplateID::ssd;
    QStringList protectedPaths;
    std::optional<QString> library;
    QList<Action> strays;
    std::optional<OrganizeLibrary::Inventory> inventory;
    QList<OrganizeCatalog> catalogs;
};

Plan build(const Inputs& in)
{
    return OrganizeCleanup::plan(in.places, in.duplicates, in.templateId, in.protectedPaths, in.library, in.strays,
                                 in.inventory, in.catalogs);
}

QString rootName(const QString& root)
{
    if (root == macRoot)
        return QStringLiteral("mac");
    if (root == driveRoot)
        return QStringLiteral("t7");
    if (root == extraRoot)
        return QStringLiteral("extra");
    return root;
}

// One line per action: "kind place:path", then what is set of target,
// keep, target place, junk, bytes, except and merges.
QString lineOf(const Action& a)
{
    QString line = OrganizeCleanup::toString(a.kind) + QLatin1Char(' ') + rootName(a.place) + QLatin1Char(':') + a.path;
    if (a.target)
        line += QStringLiteral(" -> ") + (a.targetPlace ? rootName(*a.targetPlace) + QLatin1Char(':') : QString())
            + *a.target;
    if (a.keep)
        line +=
            QStringLiteral(" keep ") + (a.keepPlace ? rootName(*a.keepPlace) + QLatin1Char(':') : QString()) + *a.keep;
    if (a.junk)
        line += QStringLiteral(" [") + OrganizeJunk::toString(*a.junk) + QLatin1Char(']');
    line += QLatin1Char(' ') + QString::number(a.bytes);
    if (a.except)
        line += QStringLiteral(" except ") + a.except->join(QLatin1Char(','));
    if (a.merges)
        line += QStringLiteral(" merges");
    EXPECT_FALSE(a.sameToTrash || a.note);
    return line;
}

// Lists as one readable text, so a failure shows them.
std::string textOf(const QMap<QString, QStringList>& lists)
{
    QString text;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        text += it.key() + QStringLiteral(":\n  ") + it.value().join(QStringLiteral("\n  ")) + QLatin1Char('\n');
    return text.toStdString();
}

QMap<QString, QStringList> listsOf(const Plan& plan)
{
    QMap<QString, QStringList> lists;
    const std::pair<const char*, const QList<Action>*> named[] = {
        {"repairs", &plan.repairs},   {"copies", &plan.copies},   {"mac", &plan.mac},     {"trash", &plan.trash},
        {"catalogs", &plan.catalogs}, {"library", &plan.library}, {"moves", &plan.moves}, {"notes", &plan.notes}};
    for (const auto& [name, list] : named)
        for (const Action& a : *list)
            lists[QString::fromLatin1(name)] << lineOf(a);
    return lists;
}

OrganizeJunk::Item junkOf(OrganizeJunk::Kind kind, const QString& path, qint64 bytes,
                          std::optional<QDateTime> date = std::nullopt)
{
    return {kind, path, bytes, date};
}

Action actionOf(Action::Kind kind, const QString& place, const QString& path, qint64 bytes = 0)
{
    Action a;
    a.kind = kind;
    a.place = place;
    a.path = path;
    a.bytes = bytes;
    return a;
}

} // namespace detail_OrganizeCleanupPlanTest

using namespace detail_OrganizeCleanupPlanTest;

TEST(OrganizeCleanupPlanTest, PlanRecordViews)
{
    Plan plan;
    EXPECT_TRUE(plan.folders().isEmpty());
    EXPECT_TRUE(plan.all().isEmpty());
    EXPECT_TRUE(plan.isEmpty());

    plan.notes = {actionOf(Action::Kind::note, "/lib", "2026/Japan")};
    EXPECT_FALSE(plan.isEmpty());

    plan.repairs = {actionOf(Action::Kind::trash, "/d", "r", 1)};
    plan.copies = {actionOf(Action::Kind::copy, "/m", "c", 2)};
    plan.mac = {actionOf(Action::Kind::trashDuplicate, "/m", "m", 30)};
    plan.trash = {actionOf(Action::Kind::trash, "/d", "t1", 4), actionOf(Action::Kind::trashDuplicate, "/d", "t2", 5)};
    plan.catalogs = {actionOf(Action::Kind::move, "/d", "k", 6)};
    plan.library = {actionOf(Action::Kind::trashDuplicate, "/d", "l", 70)};
    plan.moves = {actionOf(Action::Kind::move, "/d", "v", 8)};
    QStringList order;
    for (const Action& a : plan.all())
        order << a.path;
    EXPECT_EQ(order, (QStringList{"r", "c", "m", "t1", "t2", "k", "l", "v", "2026/Japan"}));
    // Only the trash list counts, not the duplicates under mac and library.
    EXPECT_EQ(plan.trashBytes(), 9);
    EXPECT_TRUE(plan.folders().isEmpty());

    plan.drive = driveRoot;
    plan.layout = OrganizeLayout(TemplateID::ssd, "Fotos");
    EXPECT_EQ(plan.folders(), (QStringList{"Projekte/Material", "Lightroom/Katalog", "Lightroom/Backups", "Eingang"}));
}

TEST(OrganizeCleanupPlanTest, EqualityAndHashFollowEveryFieldAndOrder)
{
    Plan a;
    a.drive = driveRoot;
    a.layout = OrganizeLayout(TemplateID::ssd, "Fotos");
    a.trash = {actionOf(Action::Kind::trash, driveRoot, "x", 1), actionOf(Action::Kind::trash, driveRoot, "y", 1)};
    Plan b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    std::swap(b.trash[0], b.trash[1]);
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));

    const QList<std::function<void(Plan&)>> changes{
        [](Plan& p) { p.drive.reset(); },
        [](Plan& p) { p.layout = OrganizeLayout(TemplateID::ssd); },
        [](Plan& p) { p.layout = OrganizeLayout(TemplateID::lightroom, "Fotos"); },
        // The same action in another list is another plan.
        [](Plan& p) { p.repairs.push_back(p.trash.takeLast()); },
        [](Plan& p) { p.notes.push_back(actionOf(Action::Kind::note, driveRoot, "n")); },
    };
    for (const auto& change : changes) {
        Plan changed = a;
        change(changed);
        EXPECT_NE(a, changed);
        EXPECT_NE(qHash(a), qHash(changed));
    }
}

TEST(OrganizeCleanupPlanTest, ExamplesGroupMovesByTarget)
{
    auto moveTo = [](const QString& path, const QString& target, qint64 bytes, Action::Kind kind = Action::Kind::move) {
        Action a = actionOf(kind, driveRoot, path, bytes);
        a.target = target;
        return a;
    };
    Plan plan;
    plan.moves = {moveTo("a", "Projekte/A", 5), moveTo("b", "Projekte/A", 1), moveTo("c", "Fotos/B", 7)};
    plan.copies = {moveTo("d", "Eingang/Bilder", 7, Action::Kind::copy)};
    plan.library = {actionOf(Action::Kind::trashDuplicate, driveRoot, "dup", 99)};

    struct Case {
        qsizetype limit;
        QStringList paths;
    };
    const QList<Case> cases{
        {0, {}},
        // The shared target first, then the larger priority-2 candidate; the
        // tie in size goes to the move, which comes first.
        {2, {"a", "b", "c"}},
        {3, {"a", "b", "c", "d"}},
        {10, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        QStringList paths;
        for (const Action& a : plan.examples(c.limit))
            paths << a.path;
        EXPECT_EQ(paths, c.paths);
    }

    // Projects and catalogs come before other single targets; library moves
    // are candidates, library duplicates are not.
    Plan ranked;
    ranked.library = {moveTo("sort", "Bibliothek/2026/Japan", 1),
                      actionOf(Action::Kind::trashDuplicate, driveRoot, "x", 50)};
    ranked.catalogs = {moveTo("kat", "Lightroom/Katalog/Kat", 2)};
    ranked.moves = {moveTo("big", "Fotos/C", 100), moveTo("proj", "Projekte/2026/Film", 3)};
    QStringList paths;
    for (const Action& a : ranked.examples(4))
        paths << a.path;
    EXPECT_EQ(paths, (QStringList{"proj", "kat", "big", "sort"}));

    Plan noTargets;
    noTargets.trash = {actionOf(Action::Kind::trash, driveRoot, "t", 5)};
    noTargets.library = {actionOf(Action::Kind::trashDuplicate, driveRoot, "x", 50)};
    EXPECT_TRUE(noTargets.examples(3).isEmpty());
}

TEST(OrganizeCleanupPlanTest, BuildsEachListAsTheSurveyAsks)
{
    using J = OrganizeJunk::Kind;
    using V = OrganizeDuplicates::Verdict;
    using K = OrganizePlace::Kind;
    struct Case {
        const char* name;
        std::function<Inputs()> inputs;
        QMap<QString, QStringList> lists;
        bool hasDrive = true;
    };
    const QList<Case> cases{
        {"no drive: junk and duplicates of this computer only",
         [] {
             Inputs in;
             OrganizePlace mac = placeOf(macRoot, K::mac, {folderWith("Pictures", {{OrganizeKind::photo, 3}})});
             mac.junk = {junkOf(J::installers, "Downloads/App.dmg", 5'000'000),
                         junkOf(J::duplicates, "Pictures/x.jpg", 9), junkOf(J::macCopies, "Pictures/y.jpg", 9)};
             in.places = {mac};
             in.duplicates = {
                 groupOf(V::samePlace, 100,
                         {{macRoot, "Pictures/b.jpg"}, {macRoot, "Pictures/a.jpg"}, {macRoot, "Downloads/a.jpg"}}),
                 groupOf(V::samePlace, 7, {{macRoot, "Pictures/c.jpg"}})};
             in.catalogs = {{macRoot, "Pictures/Kat", {{"Kat.lrcat", false, 10}}}};
             return in;
         },
         {{"trash",
           {"trash mac:Downloads/App.dmg [installers] 5000000",
            "trashDuplicate mac:Pictures/a.jpg keep Downloads/a.jpg 100",
            "trashDuplicate mac:Pictures/b.jpg keep Downloads/a.jpg 100"}}},
         false},
        {"the two newest Lightroom backups stay",
         [] {
             Inputs in;
             OrganizePlace drive = driveOf();
             drive.junk = {junkOf(J::lightroomBackups, "Lightroom/Backups/2024", 10, noonOf(2024)),
                           junkOf(J::lightroomBackups, "Lightroom/Backups/ohne", 20),
                           junkOf(J::lightroomBackups, "Lightroom/Backups/2026", 30, noonOf(2026)),
                           junkOf(J::lightroomBackups, "Lightroom/Backups/2025", 40, noonOf(2025))};
             OrganizePlace extra = placeOf(extraRoot, K::folder);
             extra.junk = {junkOf(J::lightroomBackups, "B/2019", 10, noonOf(2019)),
                           junkOf(J::lightroomBackups, "B/ohne", 20)};
             in.places = {drive, extra};
             return in;
         },
         {{"trash",
           {"trash t7:Lightroom/Backups/ohne [lightroomBackups] 20",
            "trash t7:Lightroom/Backups/2024 [lightroomBackups] 10"}}}},
        {"empty folders in and outside the managed areas",
         [] {
             Inputs in;
             in.templateId = TemplateID::davinci;
             OrganizePlace drive = driveOf();
             drive.emptyFolders = {"Projekte",    "Projekte/_Vorlage",   "Projekte/Alt",
                                   "Archiv/Alt",  "Fotos.localized/Alt", "Privat/Leer",
                                   "Eingang/Leer"};
             OrganizePlace mac = placeOf(macRoot, K::mac);
             mac.emptyFolders = {"Projekte/Alt", "Projekte"};
             in.places = {drive, mac};
             in.protectedPaths = {driveRoot + "/Privat"};
             return in;
         },
         {{"repairs", {"trash t7:Projekte/Alt [emptyFolders] 0", "trash t7:Eingang/Leer [emptyFolders] 0"}},
          {"trash",
           {"trash t7:Archiv/Alt [emptyFolders] 0", "trash mac:Projekte/Alt [emptyFolders] 0",
            "trash mac:Projekte [emptyFolders] 0"}}}},
        {"duplicates across the drive and this computer",
         [] {
             Inputs in;
             in.places = {placeOf(macRoot, K::mac), driveOf(), placeOf(extraRoot, K::folder)};
             in.duplicates = {
                 groupOf(V::macCopy, 50,
                         {{macRoot, "Pictures/a.jpg"},
                          {macRoot, "Desktop/a.jpg"},
                          {driveRoot, "2026/Japan/a.jpg"},
                          {driveRoot, "Eingang/a.jpg"},
                          {extraRoot, "x/a.jpg"},
                          {extraRoot, "a.jpg"}}),
                 groupOf(V::backup, 70, {{macRoot, "Pictures/b.jpg"}, {driveRoot, "b.jpg"}}),
                 groupOf(V::macCopy, 20, {{macRoot, "Movies/c.mov"}, {extraRoot, "c.mov"}}),
             };
             return in;
         },
         {{"mac",
           {"trashDuplicate mac:Desktop/a.jpg keep t7:Eingang/a.jpg 50",
            "trashDuplicate mac:Pictures/a.jpg keep t7:Eingang/a.jpg 50",
            "trashDuplicate mac:Movies/c.mov keep extra:c.mov 20"}},
          {"trash",
           {"trashDuplicate t7:2026/Japan/a.jpg keep Eingang/a.jpg 50",
            "trashDuplicate extra:x/a.jpg keep a.jpg 50"}}}},
        {"duplicates inside the library",
         [] {
             Inputs in;
             in.templateId = TemplateID::kelvast;
             in.places = {driveOf()};
             in.library = driveRoot + "/Archiv/../Bibliothek";
             in.protectedPaths = {driveRoot + "/Bibliothek"};
             in.duplicates = {
                 groupOf(V::samePlace, 30,
                         {{driveRoot, "Bibliothek/2026/Kreta/a.jpg"},
                          {driveRoot, "Bibliothek/2026/Japan/a.jpg"},
                          {driveRoot, "Bibliothek/.cache/x/y/a.jpg"},
                          {driveRoot, "Import/a.jpg"}}),
             };
             return in;
         },
         {{"library", {"trashDuplicate t7:Bibliothek/2026/Kreta/a.jpg keep Bibliothek/2026/Japan/a.jpg 30"}},
          {"trash", {"trashDuplicate t7:Import/a.jpg keep Bibliothek/2026/Japan/a.jpg 30"}}}},
        {"folders move into the layout, unsure ones into the inbox",
         [] {
             Inputs in;
             in.templateId = TemplateID::ssd;
             in.places = {driveOf({folderWith("Urlaub 2019", {{OrganizeKind::document, 2}}, 500),
                                   folderWith("Eingang/Sachen", {{OrganizeKind::document, 2}}),
                                   folderWith("Reise", {{OrganizeKind::photo, 2}, {OrganizeKind::sidecar, 1}}, 300),
                                   folderWith("Nur Sidecars", {{OrganizeKind::photo, 1}, {OrganizeKind::sidecar, 3}}),
                                   folderWith("Presets Alt", {{OrganizeKind::sidecar, 3}}),
                                   folderWith("Kataloge", {{OrganizeKind::lightroomCatalog, 1}}),
                                   folderWith("Fertig", {{OrganizeKind::photo, 2}}),
                                   folderWith("Privat/Reise", {{OrganizeKind::photo, 2}})})};
             in.places[0].junk = {junkOf(J::installers, "Fertig/a.dmg", 1), junkOf(J::installers, "Fertig/b.dmg", 1)};
             in.protectedPaths = {driveRoot + "/Privat"};
             return in;
         },
         {{"trash", {"trash t7:Fertig/a.dmg [installers] 1", "trash t7:Fertig/b.dmg [installers] 1"}},
          {"moves",
           {"move t7:Urlaub 2019 -> Eingang/Urlaub 2019 1000", "move t7:Reise -> Bibliothek/2026/Reise 900",
            "move t7:Presets Alt -> Lightroom/Presets/Presets Alt 3000"}}}},
        {"residue of an earlier layout and moves into the library merge",
         [] {
             Inputs in;
             in.templateId = TemplateID::ssd;
             in.library = driveRoot + "/Fotos";
             in.places = {driveOf({folderWith("Bibliothek/2025/Alpen", {{OrganizeKind::photo, 1}}, 10, noonOf(2025))})};
             return in;
         },
         {{"repairs", {"move t7:Bibliothek/2025/Alpen -> Fotos/2025/Alpen 10 merges"}}}},
        {"loose files into the inbox",
         [] {
             Inputs in;
             in.templateId = TemplateID::ssd;
             OrganizePlace drive = driveOf();
             drive.looseFiles = {{".DS_Store", 1}, {"._IMG_0001.JPG", 2}, {"IMG_0001.JPG", 3},
                                 {"Icon\r", 4},    {"Katalog.lrcat", 5},  {"Film.drp", 6},
                                 {"Sub/x.jpg", 7}, {"notiz", 8},          {"a.dmg", 9}};
             drive.junk = {junkOf(J::installers, "a.dmg", 9)};
             in.places = {drive};
             return in;
         },
         {{"trash", {"trash t7:a.dmg [installers] 9"}},
          {"moves", {"move t7:IMG_0001.JPG -> Eingang/IMG_0001.JPG 3", "move t7:notiz -> Eingang/notiz 8"}}}},
        {"no loose files without an inbox",
         [] {
             Inputs in;
             in.templateId = TemplateID::kelvast;
             OrganizePlace drive = driveOf();
             drive.looseFiles = {{"IMG_0001.JPG", 3}};
             in.places = {drive};
             return in;
         },
         {}},
        {"media of this computer are copied, minus what lies elsewhere",
         [] {
             Inputs in;
             in.templateId = TemplateID::kelvast;
             in.places = {
                 placeOf(macRoot, K::mac,
                         {folderWith("Pictures", {{OrganizeKind::photo, 10}}, GB),
                          folderWith("Pictures/Japan", {{OrganizeKind::photo, 1}}, GB),
                          folderWith("Pictures/Lightroom PRESETS", {{OrganizeKind::photo, 1}}, GB),
                          folderWith("Pictures/Scans", {{OrganizeKind::document, 1}}, GB),
                          folderWith("Movies/Clips", {{OrganizeKind::video, 1}}, 5 * GB),
                          folderWith("Documents/Wohnung", {{OrganizeKind::photo, 1}, {OrganizeKind::sidecar, 2}}, 10)}),
                 driveOf()};
             in.duplicates = {groupOf(V::macCopy, GB, {{macRoot, "Pictures/b.jpg"}, {driveRoot, "2026/b.jpg"}}),
                              groupOf(V::backup, GB, {{macRoot, "Pictures/a.jpg"}, {driveRoot, "2026/a.jpg"}}),
                              groupOf(V::backup, 5 * GB, {{macRoot, "Movies/Clips/c.mov"}, {driveRoot, "c.mov"}}),
                              groupOf(V::samePlace, 7, {{macRoot, "Pictures/d.jpg"}, {macRoot, "Pictures/e.jpg"}})};
             return in;
         },
         {{"copies",
           {"copy mac:Pictures -> t7:Eingang/Bilder 8000000000 except Japan,Lightroom PRESETS,Scans,a.jpg,b.jpg",
            "copy mac:Pictures/Japan -> t7:2026/Japan 1000000000"}},
          {"mac", {"trashDuplicate mac:Pictures/b.jpg keep t7:2026/b.jpg 1000000000"}},
          {"trash", {"trashDuplicate mac:Pictures/e.jpg keep Pictures/d.jpg 7"}}}},
        {"junk and empty folders never reach into a protected folder",
         [] {
             Inputs in;
             OrganizePlace drive = driveOf();
             drive.junk = {junkOf(J::installers, "Sicherung/App.dmg", 7), junkOf(J::installers, "App.dmg", 5)};
             drive.emptyFolders = {"Archiv", "Archiv/Wichtig", "Alt"};
             in.places = {drive};
             in.protectedPaths = {driveRoot + "/Sicherung", driveRoot + "/Archiv/Wichtig"};
             return in;
         },
         {{"trash", {"trash t7:App.dmg [installers] 5", "trash t7:Alt [emptyFolders] 0"}}}},
        {"stray copies and catalogs with protection",
         [] {
             Inputs in;
             in.templateId = TemplateID::ssd;
             in.places = {driveOf()};
             Action stray = actionOf(Action::Kind::trashDuplicate, driveRoot, "Eingang/x.jpg", 4);
             stray.keep = "Pictures/x.jpg";
             stray.keepPlace = macRoot;
             Action guarded = stray;
             guarded.path = "Privat/x.jpg";
             in.strays = {stray, guarded};
             in.protectedPaths = {driveRoot + "/Privat"};
             in.catalogs = {{driveRoot, "Privat/Kat", {{"Alt.lrcat", false, 10}}},
                            {driveRoot, "Alt", {{"Neu.lrcat", false, 20}}}};
             return in;
         },
         {{"repairs", {"trashDuplicate t7:Eingang/x.jpg keep mac:Pictures/x.jpg 4"}},
          {"catalogs", {"move t7:Alt -> Lightroom/Katalog/Neu 20"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Inputs in = c.inputs();
        const Plan plan = build(in);
        EXPECT_EQ(textOf(listsOf(plan)), textOf(c.lists));
        EXPECT_EQ(bool(plan.drive), c.hasDrive);
        EXPECT_EQ(bool(plan.layout), c.hasDrive);
        if (plan.drive) {
            EXPECT_EQ(*plan.drive, driveRoot);
            EXPECT_EQ(plan.layout->templateId(), in.templateId);
        }
    }
}

TEST(OrganizeCleanupPlanTest, TheSurveyEntryKeepsOnlyNotesThatStillHold)
{
    OrganizeScanner::Survey survey;
    survey.places = {driveOf()};
    const QString library = driveRoot + "/Fotos";
    Action kept = actionOf(Action::Kind::note, library, "2026/Japan/Nur in OneDrive.txt");
    kept.note = "Liegt in OneDrive.";
    Action outside = kept;
    outside.place = driveRoot;
    outside.path = "Eingang/Notiz.txt";
    Action guarded = kept;
    guarded.path = "2026/Privat/Notiz.txt";
    Action hidden = kept;
    hidden.path = ".Papierkorb/Notiz.txt";
    const Action move = actionOf(Action::Kind::move, library, "2026/Japan");

    const Plan plan = OrganizeCleanup::plan(survey, TemplateID::ssd, {library + "/2026/Privat"}, library,
                                            {outside, kept, move, guarded, hidden});
    EXPECT_EQ(plan.notes, QList<Action>{kept});

    Inputs in;
    in.places = survey.places;
    in.templateId = TemplateID::ssd;
    in.protectedPaths = {library + "/2026/Privat"};
    in.library = library;
    Plan without = build(in);
    EXPECT_TRUE(without.notes.isEmpty());
    without.notes = {kept};
    EXPECT_EQ(plan, without);
}

namespace detail_OrganizeCleanupPlanTest {

// A random survey of this computer, one drive and one chosen folder, with
// junk, empty folders, loose files, duplicates of every verdict, strays,
// catalogs and protected paths drawn from the same pool of names.
Inputs randomInputs(std::mt19937& random)
{
    auto pick = [&random](const QStringList& from) { return from[int(random() % from.size())]; };
    const QStringList tops{"Eingang", "Bibliothek", "Projekte", "Fotos", "2026", "Archiv", "Privat", "Presets"};
    const QStringList subs{"Japan", "2025 Kreta", "Alt", "Material", "Lightroom", ".cache", "Reise.localized"};
    const QStringList files{"a.jpg", "b.arw", "c.mov", "d.drp", "e.lrcat", "f.xmp", "g.dmg", ".DS_Store", "._a.jpg"};
    const QList<OrganizeKind> kinds{
        OrganizeKind::photo,    OrganizeKind::rawPhoto,         OrganizeKind::video,
        OrganizeKind::sidecar,  OrganizeKind::lightroomCatalog, OrganizeKind::davinciProject,
        OrganizeKind::document, OrganizeKind::davinciCache};
    const QList<OrganizePlace::Kind> placeKinds{OrganizePlace::Kind::mac, OrganizePlace::Kind::drive,
                                                OrganizePlace::Kind::folder};
    const QStringList roots{macRoot, driveRoot, extraRoot};

    Inputs in;
    in.templateId = OrganizeTemplate::allIds()[int(random() % 4)];
    for (int p = 0; p < 3; ++p) {
        OrganizePlace place = placeOf(roots[p], placeKinds[p]);
        QSet<QString> seen;
        for (int f = int(random() % 12); f > 0; --f) {
            QString path = pick(tops);
            if (random() % 2)
                path += QLatin1Char('/') + pick(subs);
            if (random() % 5 == 0)
                path = QString();
            if (seen.contains(path))
                continue;
            seen.insert(path);
            OrganizeFolder folder(path);
            for (int n = int(random() % 5); n > 0; --n)
                folder.add(kinds[int(random() % kinds.size())], qint64(random() % 5000),
                           random() % 3 ? std::optional<QDateTime>(noonOf(2020 + int(random() % 7))) : std::nullopt);
            place.folders.push_back(folder);
        }
        for (int j = int(random() % 5); j > 0; --j)
            place.junk.push_back(
                junkOf(OrganizeJunk::allKinds()[int(random() % 10)], pick(tops) + QLatin1Char('/') + pick(files),
                       qint64(random() % 1000),
                       random() % 2 ? std::optional<QDateTime>(noonOf(2020 + int(random() % 7))) : std::nullopt));
        for (int e = int(random() % 4); e > 0; --e)
            place.emptyFolders.push_back(random() % 2 ? pick(tops)
                                                      : QString(pick(tops) + QLatin1Char('/') + pick(subs)));
        for (int l = int(random() % 4); l > 0; --l)
            place.looseFiles.push_back(
                {random() % 6 ? pick(files) : QString(pick(tops) + "/" + pick(files)), qint64(random() % 100)});
        in.places.push_back(place);
    }
    // Each duplicate copy is its own file: paths are numbered.
    int serial = 0;
    for (int g = int(random() % 6); g > 0; --g) {
        QList<std::pair<QString, QString>> copies;
        for (int c = 2 + int(random() % 4); c > 0; --c)
            copies.push_back({pick(roots),
                              pick(tops) + QLatin1Char('/') + pick(subs) + QLatin1Char('/') + QString::number(++serial)
                                  + QStringLiteral(".jpg")});
        in.duplicates.push_back(groupOf(OrganizeDuplicates::Verdict(random() % 3), qint64(random() % 3000), copies));
    }
    for (int s = int(random() % 3); s > 0; --s) {
        Action stray = actionOf(Action::Kind::trashDuplicate, driveRoot,
                                pick(tops) + QStringLiteral("/stray") + QString::number(++serial), 5);
        stray.keep = QStringLiteral("Pictures/x.jpg");
        stray.keepPlace = macRoot;
        in.strays.push_back(stray);
    }
    for (int k = int(random() % 3); k > 0; --k)
        in.catalogs.push_back({pick(roots), pick(tops) + QLatin1Char('/') + pick(subs), {{"Kat.lrcat", false, 10}}});
    for (int q = int(random() % 3); q > 0; --q)
        in.protectedPaths.push_back(pick(roots) + QLatin1Char('/') + pick(tops)
                                    + (random() % 2 ? QString(QLatin1Char('/') + pick(subs)) : QString()));
    switch (random() % 3) {
    case 0:
        in.library = driveRoot + QLatin1Char('/') + pick(tops);
        if (random() % 2)
            in.protectedPaths.push_back(*in.library);
        break;
    case 1:
        in.library = macRoot + QStringLiteral("/Pictures");
        break;
    default:
        break;
    }
    if (in.library && random() % 2) {
        OrganizeLibrary::Inventory inventory;
        inventory.add(QStringLiteral("2026/Japan/a.jpg"), 10, OrganizeKind::photo);
        inventory.add(QStringLiteral("2026/Import/Kreta/b.jpg"), 10, OrganizeKind::photo);
        in.inventory = inventory;
    }
    return in;
}

} // namespace detail_OrganizeCleanupPlanTest

TEST(OrganizeCleanupPlanTest, PropertiesOverRandomSurveys)
{
    std::mt19937 random(20261217);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const Inputs in = randomInputs(random);
        const Plan plan = build(in);
        const std::optional<QString> library =
            in.library ? std::optional<QString>(OrganizeCleanup::standardized(*in.library)) : std::nullopt;

        // (a) Nothing touches a protected path beyond what its list may.
        const bool catalogsSortLibrary = plan.layout && plan.layout->library();
        const std::pair<const QList<Action>*, bool> lists[] = {{&plan.repairs, false},
                                                               {&plan.copies, false},
                                                               {&plan.mac, false},
                                                               {&plan.trash, false},
                                                               {&plan.catalogs, catalogsSortLibrary},
                                                               {&plan.library, true},
                                                               {&plan.moves, false},
                                                               {&plan.notes, false}};
        for (const auto& [list, reorganizes] : lists)
            for (const Action& a : *list)
                EXPECT_FALSE(OrganizeCleanup::isProtected(a, in.protectedPaths, library, reorganizes))
                    << lineOf(a).toStdString();

        // (b) Each place other than this computer keeps a copy of every
        // group, each group keeps one, and no duplicate step keeps itself
        // or keeps a copy that goes as well.
        QSet<QString> trashed;
        QList<Action> duplicates;
        for (const Action& a : plan.all())
            if (a.kind == Action::Kind::trashDuplicate) {
                trashed.insert(a.place + QLatin1Char('|') + a.path);
                duplicates.push_back(a);
            }
        for (const Action& a : duplicates) {
            const QString keep = a.keepPlace.value_or(a.place) + QLatin1Char('|') + a.keep.value_or(QString());
            EXPECT_NE(keep, a.place + QLatin1Char('|') + a.path);
            EXPECT_FALSE(trashed.contains(keep)) << lineOf(a).toStdString();
        }
        for (const OrganizeDuplicates::Group& group : in.duplicates) {
            QMap<QString, int> left;
            int leftInGroup = 0;
            for (const OrganizeDuplicates::File& file : group.files) {
                const bool stays = !trashed.contains(file.place + QLatin1Char('|') + file.path);
                left[file.place] += stays ? 1 : 0;
                leftInGroup += stays ? 1 : 0;
            }
            EXPECT_GE(leftInGroup, 1);
            for (auto it = left.cbegin(); it != left.cend(); ++it) {
                if (it.key() != macRoot) {
                    EXPECT_GE(it.value(), 1) << it.key().toStdString();
                }
            }
        }

        // (c) The same survey gives the same plan.
        const Plan again = build(in);
        EXPECT_EQ(plan, again);
        EXPECT_EQ(qHash(plan), qHash(again));

        // (d) `all` holds each action of the eight lists once, in list order.
        QList<Action> joined;
        for (const auto& entry : lists)
            joined += *entry.first;
        EXPECT_EQ(plan.all(), joined);
        EXPECT_EQ(plan.isEmpty(), joined.isEmpty());
    }
}
