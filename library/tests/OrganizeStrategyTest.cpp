/*
 * Checks the tidy-up strategy that OrganizeStrategy::make derives from a survey of places,
 * folders, junk, leftovers and catalogs. Small builders put together folders and places, an Input
 * bundles them with the template, the protected paths and the library, and strategyOf runs the
 * calculation. The tests then look at the resulting score, headline, targets, spreads and ordered
 * steps, mostly against exact German texts and byte sums. Where a step has to agree with the
 * cleanup, planOf makes the plan from the same Input so that both can be compared. The last test
 * feeds random surveys through both and checks only rules that hold whatever the input.
 */
#include "library/OrganizeStrategy.h"

#include "library/OrganizeCleanupPlan.h"
#include "library/OrganizePlace.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <utility>

using namespace kelvast;
using StrategyKind = OrganizeStrategy::Step::Kind;
using StrategyTemplate = OrganizeTemplate::ID;
using OrganizeCleanup::Action;
using StrategyItem = OrganizeStrategy::Step::Item;

namespace detail_OrganizeStrategyTest {

// Root of the computer's place. Items, locations and leftovers are compared by this exact string,
// so expectations use the constant instead of repeating the path.
const QString strategyMacRoot = QStringLiteral("/home/anna");
const QString strategyDriveRoot = QStringLiteral("/media/anna/T7");

// Builds a folder from pairs of kind and number: {{photo, 5}} adds five photos and, at the default
// 1000 bytes each, 5000 bytes. The byte sums expected further down rest on that default.
OrganizeFolder filled(const QString& path, std::initializer_list<std::pair<OrganizeKind, int>> files,
                      qint64 bytesEach = 1000)
{
    // One fixed noon in UTC for every file, so the year never depends on the clock or time zone of
    // the machine. The year folder 2026 expected in the sort step comes from here.
    const QDateTime date(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc());
    OrganizeFolder folder(path);
    for (const auto& [kind, n] : files)
        for (int i = 0; i < n; ++i)
            folder.add(kind, bytesEach, date);
    return folder;
}

// The folders are taken by value and moved into the place, so a caller can pass a braced list or
// leave it out. Junk and project databases are not parameters; tests that need them set them on
// the returned place.
OrganizePlace placeAt(const QString& root, const QString& name, OrganizePlace::Kind kind,
                      QList<OrganizeFolder> folders = {})
{
    OrganizePlace place(root, name, kind);
    place.folders = std::move(folders);
    return place;
}

OrganizePlace macWith(QList<OrganizeFolder> folders)
{
    return placeAt(strategyMacRoot, QStringLiteral("Mac"), OrganizePlace::Kind::mac, std::move(folders));
}

// The name T7 is what expected targets begin with, as in "T7/Eingang", while item places carry the
// root path. Changing the name therefore breaks other expectations than changing the root does.
OrganizePlace driveWith(QList<OrganizeFolder> folders)
{
    return placeAt(strategyDriveRoot, QStringLiteral("T7"), OrganizePlace::Kind::drive, std::move(folders));
}

// The inputs that vary between tests. A default Input has no places, protects nothing, knows no
// library and uses the kelvast template, so each test sets only what it is about.
struct Input {
    QList<OrganizePlace> places;
    StrategyTemplate templateId = StrategyTemplate::kelvast;
    QStringList protectedPaths;
    std::optional<QString> library;
    QList<Action> strays;
    QList<OrganizeCatalog> catalogs;
};

// The second argument and the one after the strays stay fixed at empty and nullopt for every test
// here. Their effect on the strategy is not covered.
OrganizeStrategy strategyOf(const Input& in)
{
    return OrganizeStrategy::make(in.places, {}, in.templateId, in.protectedPaths, in.library, in.strays, std::nullopt,
                                  in.catalogs);
}

OrganizeStrategy strategyOn(const QList<OrganizePlace>& places)
{
    Input in;
    in.places = places;
    return strategyOf(in);
}

// Fills only the fields that matching by place and path needs. A caller that checks sizes or the
// kept original sets bytes, keep and keepPlace afterwards.
Action actionAt(Action::Kind kind, const QString& place, const QString& path)
{
    Action action;
    action.kind = kind;
    action.place = place;
    action.path = path;
    return action;
}

// Must pass the same arguments in the same order as strategyOf. If the two drift apart, comparing
// a step with the plan compares answers to different questions.
OrganizeCleanup::Plan planOf(const Input& in)
{
    return OrganizeCleanup::plan(in.places, {}, in.templateId, in.protectedPaths, in.library, in.strays, std::nullopt,
                                 in.catalogs);
}

// Keeps the order of the steps, so comparing the list checks both which steps exist and how they
// follow one another.
QList<StrategyKind> kindsOf(const OrganizeStrategy& strategy)
{
    QList<StrategyKind> kinds;
    for (const OrganizeStrategy::Step& step : strategy.steps)
        kinds.push_back(step.kind);
    return kinds;
}

// Returns the first step of that kind, or null if there is none. The pointer leads into
// strategy.steps, so it is valid only while that strategy lives. On a temporary strategy the
// result may be compared with null within the same expression but not kept.
const OrganizeStrategy::Step* stepOf(const OrganizeStrategy& strategy, StrategyKind kind)
{
    for (const OrganizeStrategy::Step& step : strategy.steps)
        if (step.kind == kind)
            return &step;
    return nullptr;
}

} // namespace detail_OrganizeStrategyTest

using namespace detail_OrganizeStrategyTest;

TEST(OrganizeStrategyTest, EmptySurveyIsCleanWithTheAdviceAlone)
{
    const OrganizeStrategy strategy = strategyOf(Input{});
    EXPECT_EQ(strategy.score, 100);
    EXPECT_EQ(strategy.headline, QStringLiteral("Sauber."));
    // Without any place there is no primary drive, which is why the targets below fall back to the
    // wording "Deine SSD".
    EXPECT_FALSE(strategy.primary);
    EXPECT_FALSE(strategy.primaryID);
    EXPECT_EQ(strategy.junkBytes, 0);
    EXPECT_EQ(strategy.recommended, StrategyTemplate::ssd);
    // An assertion rather than an expectation, because other tests index the spread by content.
    // All four contents are present even when nothing was found; they just have no locations and
    // no note.
    ASSERT_EQ(strategy.spread.size(), 4);
    for (const OrganizeStrategy::Spread& spread : strategy.spread) {
        EXPECT_TRUE(spread.locations.isEmpty());
        EXPECT_TRUE(spread.note.isEmpty());
        EXPECT_FALSE(spread.isScattered);
    }
    // Stops the test here if the list is empty, since the next line reads its first element.
    ASSERT_EQ(strategy.steps.size(), 1);
    const OrganizeStrategy::Step& habit = strategy.steps[0];
    EXPECT_EQ(habit.id(), QStringLiteral("habit"));
    EXPECT_EQ(habit.title, QStringLiteral("So bleibt es sauber"));
    EXPECT_EQ(habit.detail,
              QStringLiteral("Neue Karten mit Quorvel sichern, dann landet alles gleich im richtigen "
                             "Jahr. Einmal die Woche den Eingang leeren."));
    EXPECT_FALSE(habit.bytes);
    EXPECT_FALSE(habit.count);

    // The first four rows belong to a content and the last two to none, hence nullopt. Only the
    // SSD part of a path depends on the survey; the two rows about the computer name no drive.
    const QList<OrganizeStrategy::Target> expected{
        {OrganizeStrategy::Content::photos, "Fotos", "Deine SSD/Jahr/Abenteuer", "So liest Quorvel die Bibliothek."},
        {OrganizeStrategy::Content::videos, "Videos", "Deine SSD/Jahr/Abenteuer",
         "Fotos und Videos einer Reise liegen zusammen."},
        {OrganizeStrategy::Content::projects, "DaVinci-Projekte", "Deine SSD/Projekte/Jahr/Projekt",
         "Schnitt getrennt von den Aufnahmen."},
        {OrganizeStrategy::Content::catalogs, "Lightroom-Kataloge", "Deine SSD/Lightroom/Katalog",
         "Ein Katalog, getrennt von den Fotos."},
        {std::nullopt, "Caches und Vorschauen", "Rechner › Filme",
         "Die interne Platte ist schneller, die SSD bleibt für Aufnahmen."},
        {std::nullopt, "Der Rechner", "nur Arbeitskopien",
         "Nichts liegt nur auf dem Rechner. Was fertig ist, kommt auf die SSD."},
    };
    EXPECT_EQ(strategy.targets, expected);
}

// Covers how the primary place is chosen and that its name replaces "Deine SSD" at the start of
// the targets.
TEST(OrganizeStrategyTest, PrimaryPlaceAndTargetsNameTheDrive)
{
    struct Case {
        const char* name;
        QList<OrganizePlace> places;
        std::optional<QString> primary;
    };
    const OrganizeFolder photos = filled(QStringLiteral("2026/Japan"), {{OrganizeKind::photo, 5}});
    const OrganizeFolder more = filled(QStringLiteral("2026/Japan"), {{OrganizeKind::photo, 50}});
    // The computer itself never becomes primary here. Of two drives with equal contents Alpha wins
    // although Zeta is listed first, so the order of the input does not decide. A drive with 5
    // photos beats a plain folder with 50, so the kind of place counts before the amount.
    const Case cases[] = {
        {"only this computer", {macWith({photos})}, std::nullopt},
        {"equal drives",
         {placeAt("/media/b", "Zeta", OrganizePlace::Kind::drive, {photos}),
          placeAt("/media/a", "Alpha", OrganizePlace::Kind::drive, {photos})},
         QStringLiteral("Alpha")},
        {"a drive before a fuller folder",
         {placeAt("/srv/x", "Ordner", OrganizePlace::Kind::folder, {more}),
          placeAt("/media/a", "Klein", OrganizePlace::Kind::drive, {photos})},
         QStringLiteral("Klein")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrganizeStrategy strategy = strategyOn(c.places);
        EXPECT_EQ(strategy.primary, c.primary);
        EXPECT_EQ(strategy.targets[0].path, c.primary.value_or(QStringLiteral("Deine SSD")) + "/Jahr/Abenteuer");
    }

    // Only this computer: nowhere to offload to, the spread still shows it.
    const OrganizeStrategy onlyMac = strategyOn({macWith({photos})});
    EXPECT_EQ(stepOf(onlyMac, StrategyKind::offload), nullptr);
    // Asserted before element 0 is read. The location holds root, name, number of files, bytes and
    // number of folders: five photos of 1000 bytes in one folder.
    ASSERT_EQ(onlyMac.spread[0].locations.size(), 1);
    EXPECT_EQ(onlyMac.spread[0].locations[0],
              (OrganizeStrategy::Location{strategyMacRoot, QStringLiteral("Mac"), 5, 5000, 1}));
}

// Covers when a content counts as scattered, how the note words it, and which places are left out
// of it.
TEST(OrganizeStrategyTest, SpreadNotes)
{
    using Content = OrganizeStrategy::Content;
    struct Case {
        const char* name;
        QList<OrganizePlace> places;
        Content content;
        QString note;
    };
    const auto photosIn = [](const char* root, const char* name, int n) {
        return placeAt(root, name, OrganizePlace::Kind::drive, {filled("Fotos", {{OrganizeKind::photo, n}})});
    };
    // A place without a single folder, known only through the names in its project database. It
    // shows that such projects are counted although they have no files or bytes in the survey.
    OrganizePlace resolve = placeAt("/media/b", "Zweite", OrganizePlace::Kind::drive);
    resolve.resolveProjects = {QStringLiteral("Film"), QStringLiteral("Trailer")};
    // Three project files under the top folders A, B and C, one of them nested two levels deeper.
    // A/w holds only a photo and must not add to the number of project folders.
    const OrganizePlace projects =
        placeAt("/media/a", "Eins", OrganizePlace::Kind::drive,
                {filled("A/x", {{OrganizeKind::davinciProject, 1}}), filled("B", {{OrganizeKind::davinciProject, 1}}),
                 filled("C/y/z", {{OrganizeKind::davinciArchive, 1}}), filled("A/w", {{OrganizeKind::photo, 1}})});
    // With 380 and 19 photos the smaller place misses both 20 files and a twentieth of 399, so
    // there is no note. With 380 and 20 it reaches both, as 400 / 20 = 20. The note names the
    // fuller place first: A before B, and T7 with 40 videos before two places with 30, although
    // each was listed last. A project database does not make a second place, but a project file on
    // the computer does, and that note then replaces the one about folders.
    const Case cases[] = {
        {"399 photos, one place reaches 20", {photosIn("/a", "A", 380), photosIn("/b", "B", 19)}, Content::photos, ""},
        {"400 photos, twenty is a twentieth",
         {photosIn("/b", "B", 20), photosIn("/a", "A", 380)},
         Content::photos,
         "Fotos liegen an 2 Orten: A, B."},
        {"videos in three places",
         {placeAt("/c", "C", OrganizePlace::Kind::folder, {filled("V", {{OrganizeKind::video, 30}})}),
          macWith({filled("Movies", {{OrganizeKind::video, 30}})}),
          placeAt("/t", "T7", OrganizePlace::Kind::drive, {filled("V", {{OrganizeKind::video, 40}})})},
         Content::videos,
         "Videos liegen an 3 Orten: T7, C, Mac."},
        {"projects in three top folders, a database elsewhere",
         {projects, resolve},
         Content::projects,
         "Projektdateien liegen in 3 verschiedenen Ordnern statt unter „Projekte“."},
        {"projects on two places",
         {projects,
          placeAt("/m", "M", OrganizePlace::Kind::mac, {filled("Movies", {{OrganizeKind::davinciProject, 1}})})},
         Content::projects,
         "Projektdateien liegen an 2 Orten."},
        {"one catalog",
         {placeAt("/a", "A", OrganizePlace::Kind::drive, {filled("L", {{OrganizeKind::lightroomCatalog, 1}})})},
         Content::catalogs,
         ""},
        {"two catalogs on one drive",
         {placeAt("/a", "A", OrganizePlace::Kind::drive, {filled("L", {{OrganizeKind::lightroomCatalog, 2}})})},
         Content::catalogs,
         "2 Kataloge. Einer reicht, Sammlungen ersetzen den Rest."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The numeric value of the content is its index in the spread; the next check fails if the
        // two orders part. The element is copied because the strategy is a temporary that ends
        // with this statement, and a reference into it would dangle.
        const OrganizeStrategy::Spread spread = strategyOn(c.places).spread[int(c.content)];
        EXPECT_EQ(spread.content, c.content);
        EXPECT_EQ(spread.note, c.note);
        // The flag and the note go together: a spread is scattered exactly when it has a note.
        EXPECT_EQ(spread.isScattered, !c.note.isEmpty());
    }

    const OrganizeStrategy::Spread spread = strategyOn({projects, resolve}).spread[2];
    EXPECT_EQ(spread.id(), QStringLiteral("projects"));
    // The first place counts three files, 3000 bytes and three folders, without the photo in A/w.
    // The database place gets a suffix to its name and counts its two projects with 0 bytes and 0
    // folders. The sums checked below follow from that: 3 + 2 = 5 files, 3000 + 0 bytes.
    EXPECT_EQ(spread.locations,
              (QList<OrganizeStrategy::Location>{{"/media/a", "Eins", 3, 3000, 3},
                                                 {"/media/b", "Zweite · Resolve-Datenbank", 2, 0, 0}}));
    EXPECT_EQ(spread.count(), 5);
    EXPECT_EQ(spread.bytes(), 3000);
}

// Checks the last stage of the score alone, from the raw share between 0 and 1 to the number and
// its headline.
TEST(OrganizeStrategyTest, RatingRoundsAndKeepsHundredForTheAdviceAlone)
{
    struct Case {
        double raw;
        bool onlyAdvice;
        int score;
        const char* headline;
    };
    // The scores 85 and 84, 65 and 64, 40 and 39 lie on either side of the three headline limits.
    // 0.996 gives 99, since 100 is kept for a strategy with nothing but the advice. In that case
    // the raw value does not matter: even 0.2 gives 100.
    const Case cases[] = {
        {0.851, false, 85, "Sauber."},
        {0.841, false, 84, "Fast sauber."},
        {0.996, false, 99, "Sauber."},
        {0.65, false, 65, "Fast sauber."},
        {0.64, false, 64, "Da geht was."},
        {0.40, false, 40, "Da geht was."},
        {0.394, false, 39, "Zeit zum Aufräumen."},
        {0.0, false, 0, "Zeit zum Aufräumen."},
        {0.2, true, 100, "Sauber."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrganizeStrategy::rate(c.raw, c.onlyAdvice),
                  (OrganizeStrategy::Rating{c.score, QString::fromUtf8(c.headline)}))
            << c.raw;
}

// Covers the choice of template from the photo share, and how catalogs and projects refine it.
TEST(OrganizeStrategyTest, RecommendedTemplateFollowsThePhotoShare)
{
    struct Case {
        const char* name;
        qint64 photo;
        qint64 video;
        bool davinci;
        bool catalog;
        StrategyTemplate expected;
    };
    // The limit lies above 0.8: exactly 80 of 100 bytes still gives the ssd template, 81 does not.
    // A catalog matters only above the limit, as the 0.8 row has one and ignores it. A project
    // leads to davinci at a low share. With neither photos nor videos there is no share, and the
    // answer is ssd even with a project and a catalog present.
    const Case cases[] = {
        {"nothing", 0, 0, true, true, StrategyTemplate::ssd},
        {"share 0.8", 80, 20, false, true, StrategyTemplate::ssd},
        {"share 0.81", 81, 19, false, false, StrategyTemplate::kelvast},
        {"share 0.81 with a catalog", 81, 19, false, true, StrategyTemplate::lightroom},
        {"share 0.1 with a project", 10, 90, true, false, StrategyTemplate::davinci},
        {"share 0.1 without one", 10, 90, false, false, StrategyTemplate::ssd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<OrganizeFolder> folders;
        // Each kind gets a single file of the given size, so the share is one of bytes. Counted by
        // files, every row with both kinds would come out at one half.
        if (c.photo > 0)
            folders.push_back(filled("F", {{OrganizeKind::photo, 1}}, c.photo));
        if (c.video > 0)
            folders.push_back(filled("V", {{OrganizeKind::video, 1}}, c.video));
        if (c.davinci)
            folders.push_back(filled("P", {{OrganizeKind::davinciArchive, 1}}, 1));
        if (c.catalog)
            folders.push_back(filled("L", {{OrganizeKind::lightroomCatalog, 1}}, 1));
        EXPECT_EQ(strategyOn({macWith(folders)}).recommended, c.expected);
    }
}

// Covers the two folder tests other steps build on: whether a folder holds presets and whether it
// holds recordings.
TEST(OrganizeStrategyTest, FolderTests)
{
    struct Case {
        OrganizeFolder folder;
        bool presets;
        bool recording;
    };
    // A folder name containing "Presets" in any letter case is enough, and photos inside do not
    // make it a recording. Without such a name, 3 sidecars against 2 photos mean presets, while
    // one raw photo added to the same mix makes it a recording. Documents alone are neither.
    const Case cases[] = {
        {filled("Pictures/Presets", {{OrganizeKind::photo, 5}}), true, false},
        {filled("Lightroom/MEINE PRESETS", {{OrganizeKind::rawPhoto, 5}}), true, false},
        {filled("Looks", {{OrganizeKind::sidecar, 3}, {OrganizeKind::photo, 2}}), true, false},
        {filled("Shoot", {{OrganizeKind::sidecar, 3}, {OrganizeKind::photo, 2}, {OrganizeKind::rawPhoto, 1}}), false,
         true},
        {filled("Clips", {{OrganizeKind::video, 1}}), false, true},
        {filled("Texte", {{OrganizeKind::document, 4}}), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrganizeStrategy::isPresets(c.folder), c.presets) << qPrintable(c.folder.path);
        EXPECT_EQ(OrganizeStrategy::isRecording(c.folder), c.recording) << qPrintable(c.folder.path);
    }
}

// A step is by hand when the cleanup plan has nothing that carries it out. The table covers
// matching by path, and the kinds that look at something other than their items.
TEST(OrganizeStrategyTest, ByHandFollowsThePlansCover)
{
    using Step = OrganizeStrategy::Step;
    OrganizeCleanup::Plan plan;
    // This single action is what each row is matched against. The plan has no layout and no
    // library or catalog actions yet; the rows for structure, library and catalogs rely on that.
    plan.trash = {actionAt(Action::Kind::trash, "/a", "Junk/CacheClip")};
    struct Case {
        const char* name;
        StrategyKind kind;
        QList<StrategyItem> items;
        bool byHand;
    };
    // Item and action match in the same place when their paths are equal or one contains the
    // other, compared by whole folder names: "Junk/Cache" does not contain "Junk/CacheClip". The
    // advice stays by hand even though its item contains the action. Library and catalog steps ask
    // only for their own lists in the plan, so the trash action does not help the library row.
    const Case cases[] = {
        {"same path", StrategyKind::junk, {{"/a", "Junk/CacheClip", std::nullopt, 1}}, false},
        {"action inside the item", StrategyKind::sort, {{"/a", "Junk", std::nullopt, 1}}, false},
        {"item inside the action", StrategyKind::duplicates, {{"/a", "Junk/CacheClip/x/y", std::nullopt, 1}}, false},
        {"a name that only begins alike", StrategyKind::repair, {{"/a", "Junk/Cache", std::nullopt, 1}}, true},
        {"another place", StrategyKind::offload, {{"/b", "Junk/CacheClip", std::nullopt, 1}}, true},
        {"no items", StrategyKind::junk, {}, true},
        {"advice", StrategyKind::habit, {{"/a", "Junk", std::nullopt, 1}}, true},
        {"library list empty", StrategyKind::library, {{"/a", "Junk", std::nullopt, 1}}, true},
        {"catalog list empty", StrategyKind::catalogs, {}, true},
        {"no layout, no folders", StrategyKind::structure, {{"/a", "Junk", std::nullopt, 1}}, true},
    };
    for (const Case& c : cases) {
        Step step;
        step.kind = c.kind;
        step.items = c.items;
        EXPECT_EQ(step.isByHand(plan), c.byHand) << c.name;
    }
    Step structure;
    structure.kind = StrategyKind::structure;
    // Set only after the table, since one row needs a plan without a layout. The step has no
    // items: the layout alone means the cleanup can create the structure.
    plan.layout = OrganizeLayout(StrategyTemplate::ssd);
    EXPECT_FALSE(structure.isByHand(plan));
    // One library action is enough, although the step itself lists no items to match it with.
    plan.library = {actionAt(Action::Kind::move, "/a", "x")};
    Step library;
    library.kind = StrategyKind::library;
    EXPECT_FALSE(library.isByHand(plan));
}

// The repair step gathers two things: copies left on the drive whose original is on the computer,
// and folders in a second library beside the real one.
TEST(OrganizeStrategyTest, RepairStepForLeftoversAndASecondLibrary)
{
    // The copy on the drive goes to the trash, while keep and keepPlace name the original on the
    // computer that stays. The step's 700 bytes come from this action, not from the surveyed
    // folders.
    Action stray = actionAt(Action::Kind::trashDuplicate, strategyDriveRoot, QStringLiteral("2026/Japan/notiz.txt"));
    stray.keep = QStringLiteral("Desktop/notiz.txt");
    stray.keepPlace = strategyMacRoot;
    stray.bytes = 700;
    Input one;
    one.places = {driveWith({filled("2026/Japan", {{OrganizeKind::photo, 3}})})};
    one.strays = {stray};
    const OrganizeStrategy withLeftover = strategyOf(one);
    const OrganizeStrategy::Step* repair = stepOf(withLeftover, StrategyKind::repair);
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->title, QStringLiteral("Reste früherer Durchläufe"));
    EXPECT_EQ(repair->detail,
              QStringLiteral("1 Datei ist keine Aufnahme und liegt gleich auf dem Rechner. Die Kopien "
                             "kommen in den Papierkorb, das Original auf dem Rechner bleibt."));
    EXPECT_EQ(repair->count, 1);
    EXPECT_EQ(repair->bytes, 700);
    EXPECT_EQ(repair->items, (QList<StrategyItem>{{strategyDriveRoot, "2026/Japan/notiz.txt", std::nullopt, 700}}));

    // A leftover inside a protected folder fails the action check.
    Input guarded = one;
    // Protecting "2026" covers everything below it. The leftover was the only reason for a repair
    // step, so the whole step disappears instead of staying empty.
    guarded.protectedPaths = {strategyDriveRoot + "/2026"};
    EXPECT_EQ(stepOf(strategyOf(guarded), StrategyKind::repair), nullptr);

    // A "Bibliothek" folder beside the real library "Archiv" is a leftover;
    // beside a library inside "Bibliothek" it is an ordinary move.
    Input second;
    second.places = {driveWith({filled("Archiv/2026/Japan", {{OrganizeKind::photo, 2}}),
                                filled("Bibliothek/2024", {{OrganizeKind::photo, 4}})})};
    second.library = strategyDriveRoot + "/Archiv";
    // The same leftover twice; the next line gives the second one its own path so that the two are
    // distinct files.
    second.strays = {stray, stray};
    second.strays[1].path = QStringLiteral("2026/Japan/b.txt");
    const OrganizeStrategy withSecond = strategyOf(second);
    repair = stepOf(withSecond, StrategyKind::repair);
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->detail,
              QStringLiteral("2 Dateien sind keine Aufnahme und liegt gleich auf dem Rechner, 1 Ordner liegt in einer "
                             "zweiten „Bibliothek“ neben „Archiv“. Die Kopien kommen in den Papierkorb, das Original "
                             "auf dem Rechner bleibt."));
    // Two files and one folder make three. The text counts them separately, the step counts them
    // together.
    EXPECT_EQ(repair->count, 3);
    ASSERT_EQ(repair->items.size(), 3);
    // The folder to move comes before the two leftover files. Its target lies in the real library
    // "Archiv", and its 4000 bytes are four photos of 1000 each.
    EXPECT_EQ(repair->items[0].path, QStringLiteral("Bibliothek/2024"));
    ASSERT_TRUE(repair->items[0].target);
    EXPECT_TRUE(repair->items[0].target->startsWith(QStringLiteral("T7/Archiv/")))
        << qPrintable(*repair->items[0].target);
    EXPECT_EQ(repair->items[0].bytes, 4000);
    const OrganizeStrategy::Step* sort = stepOf(withSecond, StrategyKind::sort);
    // Whether a sort step exists at all is left open here. What matters is that a folder handled
    // by the repair step is not offered a second time for sorting.
    if (sort) {
        for (const StrategyItem& item : sort->items)
            EXPECT_NE(item.path, QStringLiteral("Bibliothek/2024"));
    }

    Input inside = second;
    inside.places = {driveWith({filled("Bibliothek/Fotos/2026/Japan", {{OrganizeKind::photo, 2}}),
                                filled("Bibliothek/2024", {{OrganizeKind::photo, 4}})})};
    inside.library = strategyDriveRoot + "/Bibliothek/Fotos";
    // Without leftovers only a second library could still cause a repair step, so its absence
    // below is down to where the library lies.
    inside.strays.clear();
    const OrganizeStrategy ordinary = strategyOf(inside);
    EXPECT_EQ(stepOf(ordinary, StrategyKind::repair), nullptr);
    sort = stepOf(ordinary, StrategyKind::sort);
    ASSERT_NE(sort, nullptr);
    // value(0) yields an empty item for an empty list, so a missing item fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(sort->items.value(0).path, QStringLiteral("Bibliothek/2024"));
}

// Recordings found on the computer are sent to the primary drive. The presets and documents
// folders stay out of the items, and the drive with its own photos is there to provide a primary
// place.
TEST(OrganizeStrategyTest, OffloadStepSendsMacFoldersToTheDrive)
{
    Input in;
    in.places = {
        macWith({filled("Desktop", {{OrganizeKind::photo, 2}}), filled("Pictures/Urlaub", {{OrganizeKind::photo, 5}}),
                 filled("Pictures/Presets", {{OrganizeKind::photo, 1}}),
                 filled("Documents", {{OrganizeKind::document, 9}})}),
        driveWith({filled("2026/Japan", {{OrganizeKind::photo, 3}})})};
    const OrganizeStrategy strategy = strategyOf(in);
    const OrganizeStrategy::Step* offload = stepOf(strategy, StrategyKind::offload);
    ASSERT_NE(offload, nullptr);
    EXPECT_EQ(offload->title, QStringLiteral("Aufnahmen vom Rechner auf T7"));
    // The folders appear under their German display names and in the order of the items, Pictures
    // before Desktop, although the survey lists Desktop first.
    EXPECT_EQ(offload->detail,
              QStringLiteral("Liegen nur auf dem Rechner, in Bilder, Schreibtisch. Quorvel kopiert "
                             "sie geprüft auf die SSD; das Original auf dem Rechner kommt danach in "
                             "den Papierkorb."));
    EXPECT_EQ(offload->bytes, 8000);
    EXPECT_FALSE(offload->count);
    ASSERT_EQ(offload->items.size(), 2);
    EXPECT_EQ(offload->items[0].path, QStringLiteral("Pictures/Urlaub"));
    EXPECT_EQ(offload->items[0].bytes, 5000);
    ASSERT_TRUE(offload->items[0].target);
    EXPECT_TRUE(offload->items[0].target->startsWith(QStringLiteral("T7/"))) << qPrintable(*offload->items[0].target);
    // A named folder gets a place of its own. Only the Desktop, whose name says nothing about its
    // contents, goes to the inbox in the next check.
    EXPECT_NE(offload->items[0].target, QStringLiteral("T7/Eingang"));
    EXPECT_EQ(offload->items[1], (StrategyItem{strategyMacRoot, "Desktop", QStringLiteral("T7/Eingang"), 2000}));
    // The photos only on this computer lower the score.
    EXPECT_LT(strategy.score, 100);
}

// Covers the junk step and the part junk plays in the score, first on an open drive and then on a
// protected one.
TEST(OrganizeStrategyTest, JunkStepNamesThreeCategoriesAndCountsAll)
{
    OrganizePlace drive = driveWith({filled("2026/Japan", {{OrganizeKind::photo, 3}})});
    using JunkKind = OrganizeJunk::Kind;
    drive.junk = {{JunkKind::resolveCache, "CacheClip", 4000, std::nullopt},
                  {JunkKind::editorCache, "Media Cache Files", 3000, std::nullopt},
                  {JunkKind::installers, "Setup.dmg", 2000, std::nullopt},
                  {JunkKind::partialDownloads, "Film.crdownload", 1000, std::nullopt}};
    Input in;
    in.places = {drive};
    const OrganizeStrategy strategy = strategyOf(in);
    EXPECT_EQ(strategy.junkBytes, 10000);
    const OrganizeStrategy::Step* junk = stepOf(strategy, StrategyKind::junk);
    ASSERT_NE(junk, nullptr);
    EXPECT_EQ(junk->title, QStringLiteral("Datenmüll prüfen"));
    // Only the first three categories are named, while count and bytes below include the fourth:
    // 4000 + 3000 + 2000 + 1000 = 10000. The titles come from OrganizeJunk, so rewording one there
    // does not break this check.
    EXPECT_EQ(junk->detail,
              OrganizeJunk::title(JunkKind::resolveCache) + ", " + OrganizeJunk::title(JunkKind::editorCache) + ", "
                  + OrganizeJunk::title(JunkKind::installers)
                  + ". Legen die Programme neu an oder braucht niemand mehr.");
    EXPECT_EQ(junk->bytes, 10000);
    EXPECT_EQ(junk->count, 4);
    ASSERT_EQ(junk->items.size(), 4);
    EXPECT_EQ(junk->items[0].bytes, 4000);
    EXPECT_EQ(junk->items[3].bytes, 1000);
    // Junk of 10 kB against 3 kB of folders: the junk part is 0.
    EXPECT_EQ(strategy.score, 70);
    EXPECT_EQ(strategy.headline, QStringLiteral("Fast sauber."));

    // The cleanup keeps away from protected junk: no junk step, and with
    // nothing else open the score is 100, though the junk still counts.
    in.protectedPaths = {strategyDriveRoot};
    // Protection removes the step, not the finding: junkBytes still reports the 10000 bytes that
    // were surveyed.
    const OrganizeStrategy guarded = strategyOf(in);
    EXPECT_EQ(kindsOf(guarded), QList<StrategyKind>{StrategyKind::habit});
    EXPECT_EQ(guarded.score, 100);
    EXPECT_EQ(guarded.junkBytes, 10000);
}

// Covers the steps that create the folders of a template and move existing folders into them.
TEST(OrganizeStrategyTest, StructureAndSortSteps)
{
    Input in;
    in.templateId = StrategyTemplate::ssd;
    in.places = {driveWith({filled("Reise Japan", {{OrganizeKind::photo, 2}}),
                            filled("Dokumente", {{OrganizeKind::document, 3}, {OrganizeKind::sidecar, 2}})})};
    const OrganizeStrategy strategy = strategyOf(in);
    const OrganizeStrategy::Step* sort = stepOf(strategy, StrategyKind::sort);
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->title, QStringLiteral("Ordner einsortieren"));
    // The folder with photos has a target and counts as a move; the one with documents has none
    // and is only to be checked. Together they give the count of 2.
    EXPECT_EQ(sort->detail,
              QStringLiteral("1 Ordner verschieben, 1 prüfen. Auf derselben Platte, an den Platz der "
                             "Vorlage."));
    EXPECT_EQ(sort->count, 2);
    EXPECT_FALSE(sort->bytes);
    // Moves come before checks, even though the folder to check is larger with (3 + 2) × 1000
    // bytes. The year in the target is taken from the files' date, as the folder name has none.
    EXPECT_EQ(
        sort->items,
        (QList<StrategyItem>{{strategyDriveRoot, "Reise Japan", QStringLiteral("T7/Bibliothek/2026/Reise Japan"), 2000},
                             {strategyDriveRoot, "Dokumente", std::nullopt, 5000}}));

    const OrganizeStrategy::Step* structure = stepOf(strategy, StrategyKind::structure);
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(structure->title, QStringLiteral("Struktur „Ganze SSD“ anlegen"));
    EXPECT_EQ(structure->detail,
              QStringLiteral("Auf T7 fehlen „Bibliothek“, „Eingang“, „Lightroom“, „Projekte“. "
                             "Quorvel legt die leeren Ordner an, Dateien fasst es nicht an."));
    EXPECT_FALSE(structure->bytes);
    EXPECT_FALSE(structure->count);
    // Each missing top folder is an item of 0 bytes without a target, because it is created and
    // not moved. The items follow the alphabetical order of the text above.
    EXPECT_EQ(structure->items,
              (QList<StrategyItem>{{strategyDriveRoot, "Bibliothek", std::nullopt, 0},
                                   {strategyDriveRoot, "Eingang", std::nullopt, 0},
                                   {strategyDriveRoot, "Lightroom", std::nullopt, 0},
                                   {strategyDriveRoot, "Projekte", std::nullopt, 0}}));
    // The structure comes before the sorting, so the folders exist when something is moved into
    // them. The advice closes the list.
    EXPECT_EQ(kindsOf(strategy),
              (QList<StrategyKind>{StrategyKind::structure, StrategyKind::sort, StrategyKind::habit}));

    // Every folder of the template already there, in another letter case.
    QList<OrganizeFolder> folders = in.places[0].folders;
    // The names differ from the template only in letter case, and three of them appear only as the
    // parent of a surveyed folder. Both must count as present, or the step would offer to create
    // folders that already exist.
    for (const char* top : {"BIBLIOTHEK/x", "eingang/x", "LightRoom/x", "projekte"})
        folders.push_back(filled(top, {{OrganizeKind::document, 1}}));
    in.places = {driveWith(folders)};
    const OrganizeStrategy present = strategyOf(in);
    EXPECT_EQ(stepOf(present, StrategyKind::structure), nullptr);
    // The two folders from the first part are still out of place, so complete structure does not
    // end the sorting.
    EXPECT_NE(stepOf(present, StrategyKind::sort), nullptr);
}

// A protected folder is left where it is and counts as being in the right place, so it no longer
// lowers the score.
TEST(OrganizeStrategyTest, ProtectedFolderCountsAsFitting)
{
    OrganizePlace drive = driveWith(
        {filled("Reise Japan", {{OrganizeKind::photo, 10}}), filled("2026/Kreta", {{OrganizeKind::photo, 10}})});
    drive.junk = {{OrganizeJunk::Kind::resolveCache, "CacheClip", 2000, std::nullopt}};
    Input in;
    in.places = {drive};
    // Order share 1/2, junk part 1 − 5 × 2000 / 20000.
    const OrganizeStrategy open = strategyOf(in);
    // The scores here fit 50 points for order, 30 for junk and 20 for the rest. With order and
    // junk both at one half that is 25 + 15 + 20 = 60.
    EXPECT_EQ(open.score, 60);
    EXPECT_EQ(open.headline, QStringLiteral("Da geht was."));
    ASSERT_NE(stepOf(open, StrategyKind::sort), nullptr);

    // The path takes a detour through ".." and still has to protect "Reise Japan". Compared as
    // plain text it would match no folder.
    in.protectedPaths = {strategyDriveRoot + "/Archiv/../Reise Japan"};
    const OrganizeStrategy guarded = strategyOf(in);
    EXPECT_EQ(stepOf(guarded, StrategyKind::sort), nullptr);
    EXPECT_EQ(kindsOf(guarded), (QList<StrategyKind>{StrategyKind::junk, StrategyKind::habit}));
    // Order rises from one half to the full share while the junk part stays: 50 + 15 + 20 = 85,
    // the lowest score with this headline.
    EXPECT_EQ(guarded.score, 85);
    EXPECT_EQ(guarded.headline, QStringLiteral("Sauber."));
}

// A catalog consists of several files that move together. The step counts it once but lists every
// action of the plan.
TEST(OrganizeStrategyTest, CatalogFilesCountOnce)
{
    OrganizeCatalog catalog;
    catalog.place = strategyDriveRoot;
    // Names the same folder as the surveyed one below, which holds the catalog file. The entries
    // are the contents of that folder: the catalog, its previews and a note that has nothing to do
    // with it.
    catalog.folder = QStringLiteral("Alt/Fotos");
    catalog.entries = {{QStringLiteral("Reise Previews.lrdata"), true, 5000},
                       {QStringLiteral("Reise.lrcat"), false, 1000},
                       {QStringLiteral("Notizen.txt"), false, 300}};
    Input in;
    in.places = {driveWith({filled("2026/Japan", {{OrganizeKind::photo, 3}}),
                            filled("Alt/Fotos", {{OrganizeKind::lightroomCatalog, 1}}, 1000)})};
    in.templateId = StrategyTemplate::ssd;
    in.catalogs = {catalog};
    const OrganizeCleanup::Plan plan = planOf(in);
    // At least two actions are needed for this test to mean anything. With one, counting actions
    // and counting catalogs would give the same number.
    ASSERT_GE(plan.catalogs.size(), 2);
    const OrganizeStrategy strategy = strategyOf(in);
    const OrganizeStrategy::Step* step = stepOf(strategy, StrategyKind::catalogs);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->title, QStringLiteral("1 Lightroom-Katalog an seinen Platz"));
    EXPECT_EQ(step->detail,
              QStringLiteral("Nach T7/Lightroom/Katalog, getrennt von den Fotos, mit Vorschauen und "
                             "Backups. Der Inhalt bleibt, wie er ist."));
    EXPECT_EQ(step->count, 1);
    EXPECT_EQ(step->items.size(), plan.catalogs.size());
    // Previews and catalog make 5000 + 1000. The 300 bytes of the text file are missing because it
    // is not part of the catalog.
    EXPECT_EQ(step->bytes, 6000);
}

// Checks rules instead of exact results: the limits of the score, the place of the advice, and
// that the plan backs every other step.
TEST(OrganizeStrategyTest, RandomSurveysKeepTheInvariants)
{
    // The fixed seed lets a failing round come up again on the next run, and the trace below names
    // its number.
    std::mt19937 random(73);
    const OrganizeKind kinds[] = {OrganizeKind::photo,           OrganizeKind::rawPhoto, OrganizeKind::video,
                                  OrganizeKind::davinciProject,  OrganizeKind::document, OrganizeKind::sidecar,
                                  OrganizeKind::lightroomCatalog};
    const char* tops[] = {"Eingang", "Bibliothek", "Projekte", "2025", "Reise", "Pictures", "Desktop", "Lightroom"};
    const OrganizeJunk::Kind junkKinds[] = {OrganizeJunk::Kind::resolveCache, OrganizeJunk::Kind::installers,
                                            OrganizeJunk::Kind::editorCache};
    for (int round = 0; round < 60; ++round) {
        Input in;
        in.templateId = OrganizeTemplate::allIds()[random() % 4];
        // Zero to three places, so surveys with nothing in them take part too.
        const int placeCount = int(random() % 4);
        for (int p = 0; p < placeCount; ++p) {
            // Relies on the kinds being numbered from 0 to 2. A kind numbered higher would not be
            // drawn until the modulus grows.
            const auto kind = OrganizePlace::Kind(random() % 3);
            OrganizePlace place = placeAt(QStringLiteral("/p%1").arg(p), QStringLiteral("P%1").arg(p), kind);
            const int folders = int(random() % 6);
            for (int f = 0; f < folders; ++f) {
                // The running number keeps the paths within a place distinct even when the same
                // top folder is drawn twice.
                OrganizeFolder folder(QString::fromUtf8(tops[random() % 8]) + QStringLiteral("/F%1").arg(f));
                // Counts down to and including 0, so a folder gets one to four files and is never
                // empty. The files have no date and may have 0 bytes, which the other tests do not
                // cover.
                for (int n = int(random() % 4); n >= 0; --n)
                    folder.add(kinds[random() % 7], qint64(random() % 5000), std::nullopt);
                place.folders.push_back(folder);
            }
            if (random() % 2)
                place.junk.push_back(
                    {junkKinds[random() % 3], QStringLiteral("J%1").arg(p), qint64(random() % 3000), std::nullopt});
            in.places.push_back(place);
        }
        // The check for an empty list must come before places[0] is read. The protected folder can
        // be the same as the library set below, which is a combination worth having.
        if (random() % 3 == 0 && !in.places.isEmpty())
            in.protectedPaths = {in.places[0].root + QStringLiteral("/Bibliothek")};
        if (random() % 2 == 0 && !in.places.isEmpty())
            in.library = in.places[0].root + QStringLiteral("/Bibliothek");

        const OrganizeStrategy strategy = strategyOf(in);
        // Made separately from the same Input, so the steps are held against what the cleanup
        // would really do.
        const OrganizeCleanup::Plan plan = planOf(in);
        SCOPED_TRACE(round);
        EXPECT_GE(strategy.score, 0);
        EXPECT_LE(strategy.score, 100);
        // Ends the test if there are no steps, because last() must not be called on an empty list.
        ASSERT_FALSE(strategy.steps.isEmpty());
        EXPECT_EQ(strategy.steps.last().kind, StrategyKind::habit);
        // Holds in both directions: a score of 100 means that only the advice is left, and any
        // open step keeps the score below 100.
        EXPECT_EQ(strategy.score == 100, strategy.steps.size() == 1);
        // Leaves out the closing advice, which is by hand by its nature. For a strategy with the
        // advice alone the loop does not run.
        for (const OrganizeStrategy::Step& step : strategy.steps.mid(0, strategy.steps.size() - 1)) {
            EXPECT_NE(step.kind, StrategyKind::habit);
            EXPECT_FALSE(step.isByHand(plan)) << qPrintable(step.id());
            // These three kinds are not matched by item paths, so the part of the plan each
            // depends on is checked directly.
            if (step.kind == StrategyKind::structure) {
                EXPECT_FALSE(plan.folders().isEmpty());
            }
            if (step.kind == StrategyKind::library) {
                EXPECT_FALSE(plan.library.isEmpty());
            }
            if (step.kind == StrategyKind::catalogs) {
                EXPECT_FALSE(plan.catalogs.isEmpty());
            }
        }
    }
}
