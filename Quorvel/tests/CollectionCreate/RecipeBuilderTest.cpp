// The recipe builder over a central model whose library is the test's: the
// chip rules, the further filters, the count and the preview strip, the
// background reads it asks for; the captured range chips with a fixed "now"
// and a Berlin calendar; the picture strip; and the sheet the main window
// shows for a new collection.

#include "Quorvel/CollectionCreate/RecipeBuilder.h"
#include "Quorvel/AssignmentViews/Material/MaterialStrip.h"
#include "Quorvel/CollectionCreate/CapturedRangeChips.h"
#include "Quorvel/CollectionCreate/ChipRow.h"
#include "Quorvel/CollectionCreate/NewCollectionSheet.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <thread>

namespace quorvel::testing {

namespace detail_recipebuildertest {

using kelvast::CollectionRecipe;
using kelvast::Device;
using kelvast::LibraryFile;
using kelvast::MediaFacts;
using kelvast::MediaKind;
using kelvast::PixelSize;
using kelvast::RelativePath;
using kelvast::Trip;

// The using-declarations make the setters callable from the tests, so files, trips, folder and
// generation come straight from a test and not from a scan of the disk.
class BuilderLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFiles;
    using LibraryStore::setFolder;
    using LibraryStore::setGeneration;
    using LibraryStore::setTrips;
    // Left empty so that a refresh asked for by the code under test can't replace what the test
    // has put in.
    void refresh() override {}
    void recheckAccess() override {}
};

/// Reads of pixel sizes and durations that wait while the gate is shut.
struct ReadGate {
    // Open from the start, so only a test that shuts the gate ever makes a read wait. Both fields
    // are atomic because the reads can run on pool threads while the test changes or checks them.
    std::atomic<bool> open{true};
    std::atomic<int> measured{0};
    void wait() const
    {
        // There is no time limit here: a read started behind a shut gate ends only when somebody
        // opens it, which is why TearDown opens it first.
        while (!open.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Gives the model its two stores with environments that touch no real media: an empty scan for the
// library, made-up sizes and durations for the collections. The gate is held by reference and must
// outlive these services.
class BuilderServices : public SidebarServices {
public:
    // The base class is initialised before the members, so it gets its copy of the path before the
    // parameter is moved into m_arrangement.
    explicit BuilderServices(QString arrangement, ReadGate& gate)
        : SidebarServices(arrangement), m_arrangement(std::move(arrangement)), m_gate(gate)
    {}
    // Not owned. It is null until makeLibraryStore runs and is valid only as long as the store
    // handed out there lives.
    BuilderLibrary* store = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_arrangement;
        // An empty scan result, so recordings reach the store only through setTrips in the
        // fixture.
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<BuilderLibrary>(environment);
        // The raw pointer is kept before ownership goes to the caller; it is the tests' only way
        // to the setters of the derived class.
        store = made.get();
        return made;
    }
    std::unique_ptr<CollectionStore> makeCollections() override
    {
        CollectionStore::Environment environment = CollectionStore::Environment::standard();
        // The functions below capture this pointer and not the services object, so they depend
        // only on the gate's lifetime.
        ReadGate* gate = &m_gate;
        environment.libraryPresent = [](const QString&, const std::optional<QString>&) { return true; };
        // Each file measures 4000 wide and 6000 high, so each one counts as portrait. The counter
        // goes up after the gate, so it counts the reads that got through and not those still
        // waiting.
        environment.measure = [gate](const QString&) {
            gate->wait();
            ++gate->measured;
            return kelvast::PixelSizeReader::Measurement{PixelSize{4000, 6000}, true};
        };
        // Each video lasts 12 seconds, which falls under the "bis 0:15" chip.
        environment.duration = [gate](const QString&) -> std::optional<double> {
            gate->wait();
            return 12.0;
        };
        return std::make_unique<CollectionStore>(environment);
    }

private:
    QString m_arrangement;
    ReadGate& m_gate;
};

// The result of make is dereferenced unchecked, so the text must be a relative path that
// RelativePath accepts.
RelativePath path(const QString& text)
{
    return *RelativePath::make(text);
}

/// An adventure with `photos` photos (and `videos` videos), captured a day
/// apart, with the device and camera given.
Trip trip(const QString& folder, const QString& title, int photos, int videos = 0,
          std::optional<Device> device = std::nullopt, const QStringList& cameras = {})
{
    Trip made;
    made.folder = folder;
    made.title = title;
    // A fixed start in UTC keeps the capture times the same on every machine and in every time
    // zone.
    const QDateTime base(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc());
    // Photos and videos share one running number, photos first: 1 photo and 2 videos give
    // IMG_0.JPG, IMG_1.MP4 and IMG_2.MP4. A higher number also means a later capture, so the
    // videos are the newest recordings.
    for (int i = 0; i < photos + videos; ++i) {
        const bool video = i >= photos;
        LibraryFile file{path(folder + QStringLiteral("/IMG_%1.%2").arg(i).arg(video ? "MP4" : "JPG")), 1000 + i,
                         base.addDays(i)};
        MediaFacts facts;
        facts.kind = video ? MediaKind::video : MediaKind::photo;
        facts.captured = base.addDays(i);
        // The same device goes to each recording of the trip; without one the fact stays empty,
        // which the camera tests use.
        facts.device = device;
        // The names are dealt out in turn: with two names, photos 0 and 2 get the first and photo
        // 1 the second. The check also keeps the remainder from dividing by zero for an empty
        // list.
        if (!cameras.isEmpty())
            facts.camera = cameras.at(i % cameras.size());
        // The facts are found by path, so the path here must be the one stored in the file.
        made.facts.insert(file.path, facts);
        (video ? made.videos : made.photos).append(file);
    }
    return made;
}

// Titles come in the order of the row, so comparing this list with an expected one checks the
// order of the chips as well as the selection.
QStringList selectedTitles(const ChipRow* row)
{
    QStringList titles;
    for (const QuickChip* chip : row->chips())
        if (chip->isSelected())
            titles << chip->text();
    return titles;
}

QStringList titles(const ChipRow* row)
{
    QStringList all;
    for (const QuickChip* chip : row->chips())
        all << chip->text();
    return all;
}

// The chip is looked up by title at each tap, because a tap can change which chips the row holds.
// A failed assertion leaves only this helper; the calling test goes on with its failure recorded.
// The events are processed so that queued reactions have happened when it returns.
void tap(ChipRow* row, const QString& title)
{
    QuickChip* chip = row->chip(title);
    ASSERT_NE(chip, nullptr) << title.toStdString();
    chip->click();
    QCoreApplication::processEvents();
}

// Keeps the event loop running between checks, since results from the pool arrive through it. The
// condition is asked once more at the end, so one that came true during the last wait still
// counts.
bool recipeWaitFor(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(kelvast::testing::defaultWaitMs);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(5);
    return condition();
}

// Holds the whole chain of gate, services, model and builder, and stands in for the owner of the
// recipe that the builder edits.
class RecipeBuilderTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        // The services come before the model, which keeps a plain pointer to them.
        m_services = std::make_unique<BuilderServices>(tempPath(QStringLiteral("arrangement.json")), m_gate);
        m_model = std::make_unique<AppModel>(m_services.get());
        // The store's file lies in the support folder of the whole run:
        // start without the collections of earlier tests.
        for (const kelvast::SmartCollection& left :
             QList<kelvast::SmartCollection>(m_model->collections().list().collections))
            m_model->collections().remove(left.id);
        // library() needs the store that the services hand out to the model, so it can be used
        // only once the model exists.
        library().setFolder(tempPath(QStringLiteral("library")));
        QDir().mkpath(tempPath(QStringLiteral("library")));
    }
    void TearDown() override
    {
        // Comes first: a read still waiting in the gate would otherwise spin on, and on a gate
        // that goes away with the fixture.
        m_gate.open = true;
        // Taken down against the order of creation, because the builder points into the model and
        // the model into the services.
        m_builder.reset();
        m_model.reset();
        m_services.reset();
        AppCoreTest::TearDown();
    }
    BuilderLibrary& library() { return *m_services->store; }
    // Replaces the whole content of the library. A test that changes the library midway passes a
    // new generation, since that number is what marks a new state.
    void setTrips(const QList<Trip>& trips, qint64 generation = 1)
    {
        QList<LibraryFile> files;
        for (const Trip& each : trips)
            files << each.photos << each.videos;
        library().setFiles(files);
        library().setTrips(trips);
        // Set after files and trips, so whatever reacts to the new generation finds both already
        // in place.
        library().setGeneration(generation);
        QCoreApplication::processEvents();
    }
    // Puts a new builder over the given recipe and destroys the one before it, so a reference from
    // an earlier call dangles after the next one. Passing m_recipe itself is fine and reopens the
    // builder on what the last one wrote.
    RecipeBuilder& build(const CollectionRecipe& recipe, bool show = true)
    {
        // Assigned before the builder is made, because the binding reads the recipe from this
        // member.
        m_recipe = recipe;
        m_builder = std::make_unique<RecipeBuilder>(m_model->libraryPagesFaces(), &m_model->collectionFacts(),
                                                    &m_model->library(),
                                                    RecipeBuilder::Binding{[this] { return m_recipe; },
                                                                           [this](const CollectionRecipe& changed) {
                                                                               // The change goes back into the member that the
                                                                               // reading function returns, so after a tap the tests
                                                                               // can look at m_recipe directly.
                                                                               m_recipe = changed;
                                                                               ++m_writes;
                                                                           }});
        m_builder->resize(620, 700);
        // Showing here also runs the event loop. Tests that need to see the state before the first
        // result, or to connect a signal first, pass false and show the builder themselves.
        if (show) {
            m_builder->show();
            QCoreApplication::processEvents();
        }
        return *m_builder;
    }
    // trip() gives its recordings no star rating, so a recipe that asks for stars would not find
    // them. Tests that count hits start from this one.
    static CollectionRecipe anyStars()
    {
        CollectionRecipe recipe;
        recipe.stars = CollectionRecipe::Stars::any;
        return recipe;
    }

    // Declared before the services so that it is destroyed after them; their read functions keep a
    // pointer to it.
    ReadGate m_gate;
    std::unique_ptr<BuilderServices> m_services;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<RecipeBuilder> m_builder;
    CollectionRecipe m_recipe;
    int m_writes = 0;
};

// One row of the table in ChipsFollowTheirRules: start adjusts the default recipe, the taps follow
// in order, then holds checks the written recipe and selected the lit chips of one group.
struct ChipCase {
    const char* name;
    std::function<void(CollectionRecipe&)> start;
    QList<std::pair<QString, QString>> taps; ///< group, chip
    // Looks at the recipe alone, so a chip that lights up without changing the rule fails here,
    // and a changed rule with the wrong chip fails on selected.
    std::function<bool(const CollectionRecipe&)> holds;
    QString group;
    QStringList selected;
};

} // namespace detail_recipebuildertest

using namespace detail_recipebuildertest;

TEST_F(RecipeBuilderTest, ChipsFollowTheirRules)
{
    setTrips({trip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 2),
              trip(QStringLiteral("2026/Rom"), QStringLiteral("Rom"), 1)});
    using R = CollectionRecipe;
    // "Was", "Sterne" and "Woher" have a chip lit for the default recipe, while "Dazu" starts with
    // none. The yes-or-no rules there have three states: true, false and no rule. An empty
    // optional doesn't equal false, so comparing posted with false tells "noch nie gepostet" from
    // "no rule".
    const QList<ChipCase> cases{
        {"default recipe", [](R&) {}, {}, [](const R& r) { return r.what.empty(); }, "Was", {"Fotos und Videos"}},
        {"default stars",
         [](R&) {},
         {},
         [](const R& r) { return r.stars == R::Stars::atLeast4; },
         "Sterne",
         {"ab 4 Sternen"}},
        {"default origin", [](R&) {}, {}, [](const R& r) { return r.adventures.isEmpty(); }, "Woher", {"von überall"}},
        {"default extras", [](R&) {}, {}, [](const R&) { return true; }, "Dazu", {}},
        {"photos and videos",
         [](R&) {},
         {{"Was", "Fotos"}, {"Was", "Videos"}},
         [](const R& r) {
             // Both kinds chosen one by one make the same rule as the combined chip, so three
             // chips are lit. With RAW as a third kind the set says more than the combined chip,
             // which goes out in the next case.
             return r.what == std::set<R::What>{R::What::photos, R::What::videos};
         },
         "Was",
         {"Fotos und Videos", "Fotos", "Videos"}},
        {"raw deselects the combined chip",
         [](R&) {},
         {{"Was", "Fotos"}, {"Was", "Videos"}, {"Was", "RAW"}},
         [](const R& r) { return r.what.size() == 3; },
         "Was",
         {"Fotos", "Videos", "RAW"}},
        {"last kind removed",
         [](R&) {},
         {{"Was", "JPEG"}, {"Was", "JPEG"}},
         [](const R& r) { return r.what.empty(); },
         "Was",
         {"Fotos und Videos"}},
        {"one star chip",
         [](R&) {},
         {{"Sterne", "mit 5 Sternen"}},
         [](const R& r) { return r.stars == R::Stars::five; },
         "Sterne",
         {"mit 5 Sternen"}},
        {"posted twice",
         [](R&) {},
         {{"Dazu", "schon gepostet"}, {"Dazu", "schon gepostet"}},
         [](const R& r) { return !r.posted.has_value(); },
         "Dazu",
         {}},
        {"never after already",
         [](R&) {},
         {{"Dazu", "schon gepostet"}, {"Dazu", "noch nie gepostet"}},
         [](const R& r) { return r.posted == false; },
         "Dazu",
         {"noch nie gepostet"}},
        {"single copy from false",
         [](R& r) { r.singleCopy = false; },
         {{"Dazu", "nur einmal gesichert"}},
         [](const R& r) { return r.singleCopy == true; },
         "Dazu",
         {"nur einmal gesichert"}},
        {"single copy from true",
         [](R& r) { r.singleCopy = true; },
         {{"Dazu", "nur einmal gesichert"}},
         [](const R& r) { return !r.singleCopy.has_value(); },
         "Dazu",
         {}},
        {"adventures in library order",
         [](R&) {},
         {{"Woher", "aus Rom"}},
         [](const R& r) { return r.adventures == QSet<QString>{"2026/Rom"}; },
         "Woher",
         {"aus Rom"}},
        {"missing adventure id",
         [](R& r) {
             // Neither id belongs to a trip of the library. Such an adventure shows its id in
             // place of a title, and its chip still works: tapping "aus 2019/Weg" leaves only
             // 2018/Fort.
             r.adventures = {"2019/Weg", "2018/Fort"};
         },
         {{"Woher", "aus 2019/Weg"}},
         [](const R& r) { return r.adventures == QSet<QString>{"2018/Fort"}; },
         "Woher",
         {"aus 2018/Fort"}},
        {"portrait in both places",
         [](R&) {},
         {{"Dazu", "im Hochformat"}},
         [](const R& r) {
             return r.orientations == std::set<PixelSize::Orientation>{PixelSize::Orientation::portrait};
         },
         "Dazu",
         {"im Hochformat"}},
    };
    // Each case gets its own recipe and builder, so no selection carries over from the case
    // before.
    for (const ChipCase& each : cases) {
        SCOPED_TRACE(each.name);
        CollectionRecipe start = NewCollectionSheet::defaultRecipe();
        each.start(start);
        RecipeBuilder& builder = build(start);
        // Filled after build, because the rows belong to the builder just made and are gone with
        // the next one.
        const QHash<QString, ChipRow*> rows{{"Was", builder.whatChips()},
                                            {"Sterne", builder.starChips()},
                                            {"Woher", builder.originChips()},
                                            {"Dazu", builder.extraChips()}};
        for (const auto& [group, chip] : each.taps)
            tap(rows.value(group), chip);
        EXPECT_TRUE(each.holds(m_recipe));
        EXPECT_EQ(selectedTitles(rows.value(each.group)), each.selected);
        // Holds for both directions: a selected chip must have a description for screen readers
        // and an unselected one must have none.
        for (QuickChip* chip : rows.value(each.group)->chips())
            EXPECT_EQ(chip->accessibleDescription().isEmpty(), !chip->isSelected());
    }
    // The adventures stand in the library's order; missing ids follow, sorted.
    CollectionRecipe missing = anyStars();
    // A QSet has no order of its own, so the sorted order expected below has to come from the
    // builder.
    missing.adventures = {"2019/Weg", "2018/Fort"};
    EXPECT_EQ(titles(build(missing).originChips()),
              QStringList({"von überall", "aus Alpen", "aus Rom", "aus 2018/Fort", "aus 2019/Weg"}));
    EXPECT_EQ(m_builder->originChips()->accessibleName(), QStringLiteral("Woher"));
}

TEST_F(RecipeBuilderTest, SentenceCountAndStripFollowTheHits)
{
    // Seven photos are more than the six preview paths and the four pictures of the strip, so both
    // limits show. The single photo of Rome checks the singular "Aufnahme".
    setTrips({trip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 7),
              trip(QStringLiteral("2026/Rom"), QStringLiteral("Rom"), 1)});
    CollectionRecipe recipe = anyStars();
    recipe.adventures = {QStringLiteral("2026/Rom")};
    RecipeBuilder& builder = build(recipe);
    EXPECT_EQ(builder.countLine(), QStringLiteral("Passt gerade auf 1 Aufnahme"));
    // Compared with the recipe's own sentence, made with the model's titles, so the builder must
    // show titles and not folder ids.
    EXPECT_EQ(builder.sentence(), m_recipe.sentence(m_model->adventureTitles()));
    EXPECT_TRUE(builder.sentence().contains(QStringLiteral("Rom")));
    ASSERT_NE(builder.strip(), nullptr);
    EXPECT_EQ(builder.strip()->paths().size(), 1);

    // Adventures add up, so Rome is tapped off first. Between the two taps no adventure is chosen;
    // afterwards only the seven of the Alps count and not eight.
    tap(builder.originChips(), QStringLiteral("aus Rom"));
    tap(builder.originChips(), QStringLiteral("aus Alpen"));
    EXPECT_EQ(builder.countLine(), QStringLiteral("Passt gerade auf 7 Aufnahmen"));
    EXPECT_TRUE(builder.sentence().contains(QStringLiteral("Alpen")));
    // Of the seven hits six are offered for preview, and the strip takes the first four of those.
    // IMG_6 was captured last and so leads, and the oldest, IMG_0, drops out.
    const QList<RelativePath> six = builder.previewPaths();
    ASSERT_EQ(six.size(), 6);
    // Newest capture first, as the hits come.
    EXPECT_EQ(six.first(), path(QStringLiteral("2026/Alpen/IMG_6.JPG")));
    ASSERT_NE(builder.strip(), nullptr);
    EXPECT_EQ(builder.strip()->paths(), six.mid(0, 4));

    // The library holds no videos, so the rule finds nothing: the count then says 0 and is not
    // left empty, and there is no strip at all.
    tap(builder.whatChips(), QStringLiteral("Videos"));
    EXPECT_EQ(builder.countLine(), QStringLiteral("Passt gerade auf 0 Aufnahmen"));
    EXPECT_EQ(builder.strip(), nullptr);
    saveGrab(&builder, QStringLiteral("RecipeBuilder"), QSize(620, 520));
}

TEST_F(RecipeBuilderTest, OnThePoolTheCountShowsOnceTheRecipeIsEvaluated)
{
    // Every evaluation on the pool, as for a large library.
    m_model->collectionFacts().setInlineRecordings(0);
    setTrips({trip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 7),
              trip(QStringLiteral("2026/Rom"), QStringLiteral("Rom"), 1)});
    CollectionRecipe recipe = anyStars();
    recipe.adventures = {QStringLiteral("2026/Rom")};
    // Built hidden and shown without running the event loop, so the state between the request and
    // its result can be seen. With the usual showing the result might already be there.
    RecipeBuilder& builder = build(recipe, false);
    builder.show();
    // At once: the sentence and the chips; the count says nothing yet.
    EXPECT_TRUE(builder.isEvaluating());
    // Empty means "not known yet"; a 0 here would claim that nothing matches.
    EXPECT_TRUE(builder.countLine().isEmpty());
    EXPECT_TRUE(builder.sentence().contains(QStringLiteral("Rom")));
    EXPECT_EQ(selectedTitles(builder.originChips()), QStringList{QStringLiteral("aus Rom")});
    ASSERT_TRUE(recipeWaitFor([&] { return !builder.isEvaluating(); }));
    EXPECT_EQ(builder.countLine(), QStringLiteral("Passt gerade auf 1 Aufnahme"));
    ASSERT_NE(builder.strip(), nullptr);
    EXPECT_EQ(builder.strip()->paths().size(), 1);

    // A tap: no count of the recipe before it while the new one is evaluated.
    QuickChip* alps = builder.originChips()->chip(QStringLiteral("aus Alpen"));
    ASSERT_NE(alps, nullptr);
    // Clicked directly and not through tap(), which would process events and might deliver the
    // result before the next two checks.
    alps->click();
    EXPECT_TRUE(builder.isEvaluating());
    EXPECT_TRUE(builder.countLine().isEmpty());
    ASSERT_TRUE(recipeWaitFor([&] { return !builder.isEvaluating(); }));
    // Rome is still selected, so its one photo adds to the seven of the Alps. The preview stays at
    // six, while hits() holds all eight.
    EXPECT_EQ(builder.countLine(), QStringLiteral("Passt gerade auf 8 Aufnahmen"));
    EXPECT_EQ(builder.previewPaths().size(), 6);
    EXPECT_EQ(builder.hits().size(), 8);
}

TEST_F(RecipeBuilderTest, MatchesOfALibraryThatChangedMeanwhileAreDropped)
{
    m_model->collectionFacts().setInlineRecordings(0);
    setTrips({trip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 7),
              trip(QStringLiteral("2026/Rom"), QStringLiteral("Rom"), 1)});
    CollectionRecipe recipe = anyStars();
    recipe.adventures = {QStringLiteral("2026/Rom")};
    // Not shown yet, so that the signal is connected before the first evaluation begins.
    RecipeBuilder& builder = build(recipe, false);
    QStringList lines;
    // Keeps the count line of each finished evaluation, so an old count shown only for a moment
    // would still be noticed.
    QObject::connect(&builder, &RecipeBuilder::evaluated, &builder, [&] { lines.append(builder.countLine()); });
    builder.show();
    // The matches in the library as it was are made; they wait in the event
    // queue when Rome gets a second photo.
    ASSERT_TRUE(kelvast::testing::waitForPools(kelvast::testing::defaultWaitMs));
    // The new content is set first, and only the event processing at the end of setTrips can
    // deliver the old matches. They were made for generation 1 and now meet generation 2.
    setTrips({trip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 7),
              trip(QStringLiteral("2026/Rom"), QStringLiteral("Rom"), 2)},
             2);
    // The second condition makes sure that an evaluation was really reported and the builder
    // wasn't merely idle for a moment.
    ASSERT_TRUE(recipeWaitFor([&] { return !builder.isEvaluating() && !lines.isEmpty(); }));
    // Compared as a whole list: an old "1 Aufnahme" before the right line would fail, and so would
    // the right line reported twice.
    EXPECT_EQ(lines, QStringList{QStringLiteral("Passt gerade auf 2 Aufnahmen")})
        << "never the count of the library before the change";
    EXPECT_EQ(builder.hits().size(), 2);
}

TEST_F(RecipeBuilderTest, ThePanelOpensForFurtherFiltersOnly)
{
    setTrips({trip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 1)});
    const QDateTime day(QDate(2026, 3, 1), QTime(0, 0), QTimeZone::utc());
    struct Case {
        const char* name;
        std::function<void(CollectionRecipe&)> set;
        bool open;
    };
    // Portrait alone does not open the panel because it has a chip under "Dazu", outside the
    // panel. Landscape, "at least two copies", lengths and capture ranges can be seen only inside,
    // so a recipe with one of them must open it.
    const QList<Case> cases{
        {"nothing further", [](CollectionRecipe&) {}, false},
        {"capture range", [&](CollectionRecipe& r) { r.capturedFrom = day; }, true},
        {"portrait only", [](CollectionRecipe& r) { r.orientations = {PixelSize::Orientation::portrait}; }, false},
        {"landscape", [](CollectionRecipe& r) { r.orientations = {PixelSize::Orientation::landscape}; }, true},
        {"two copies", [](CollectionRecipe& r) { r.singleCopy = false; }, true},
        {"a length", [](CollectionRecipe& r) { r.length = CollectionRecipe::Length::overMinute; }, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CollectionRecipe recipe = anyStars();
        each.set(recipe);
        // Asked of the recipe and of the builder, so the two can't drift apart about what counts
        // as a further filter.
        EXPECT_EQ(recipe.usesMoreFilters(), each.open);
        RecipeBuilder& builder = build(recipe);
        EXPECT_EQ(builder.showsMore(), each.open);
        EXPECT_EQ(builder.moreFilters()->isVisible(), each.open);
        // The button names what a click will do, so the open panel shows "Weniger Filter".
        EXPECT_EQ(builder.moreToggle()->text(),
                  each.open ? QStringLiteral("Weniger Filter") : QStringLiteral("Mehr Filter …"));
    }
    // Landscape chosen in the panel opens it the next time.
    RecipeBuilder& builder = build(anyStars());
    builder.moreToggle()->click();
    ASSERT_TRUE(builder.moreFilters()->isVisible());
    tap(builder.formatChips(), QStringLiteral("Querformat"));
    // This build destroys the builder that the local reference names, which is why the next lines
    // go through m_builder.
    EXPECT_TRUE(build(m_recipe).showsMore());
    tap(m_builder->formatChips(), QStringLiteral("Querformat"));
    tap(m_builder->formatChips(), QStringLiteral("Hochformat"));
    // Chosen in the panel, seen under "Dazu": both chips show the same rule. With portrait as the
    // only orientation left, the next builder starts with the panel closed.
    EXPECT_EQ(selectedTitles(m_builder->extraChips()), QStringList{QStringLiteral("im Hochformat")});
    EXPECT_FALSE(build(m_recipe).showsMore());
    // Closing keeps the filters.
    CollectionRecipe ranged = anyStars();
    ranged.capturedTo = day;
    RecipeBuilder& open = build(ranged);
    // The recipe has an upper bound, so the panel was open at the start and this click closes it.
    open.moreToggle()->click();
    EXPECT_FALSE(open.moreFilters()->isVisible());
    EXPECT_EQ(m_recipe.capturedTo, day);
}

TEST_F(RecipeBuilderTest, PanelChipsFollowTheirRules)
{
    // Three photos and three names, so each Canon name occurs once; Rome has a single Sony model.
    setTrips({trip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 3, 0, Device::canon,
                   {QStringLiteral("Canon EOS R5"), QStringLiteral("Canon EOS R6"), QStringLiteral("canon X")}),
              trip(QStringLiteral("2026/Rom"), QStringLiteral("Rom"), 1, 0, Device::sony,
                   {QStringLiteral("Sony ILCE-7M4")})});
    CollectionRecipe recipe = anyStars();
    // No recording comes from this device. Its chip is there only because the recipe names it, so
    // that the rule can still be seen and taken back.
    recipe.devices = {Device::dji};
    recipe.singleCopy = true;
    RecipeBuilder& builder = build(recipe);
    builder.setShowsMore(true);
    ASSERT_TRUE(builder.cameraGroup()->isVisible());
    // Devices come first and single models after them. Sony stands before Canon although the Alps
    // come first, so the order isn't that of the library. Canon offers two models, Sony with only
    // one offers none, and "canon X" in small letters is not offered.
    EXPECT_EQ(titles(builder.cameraChips()), QStringList({"Sony", "Canon", "DJI", "Canon EOS R5", "Canon EOS R6"}));
    EXPECT_EQ(selectedTitles(builder.cameraChips()), QStringList{"DJI"});
    tap(builder.cameraChips(), QStringLiteral("DJI"));
    // With the rule gone nothing calls for the DJI chip any more, so it leaves the row.
    EXPECT_EQ(titles(builder.cameraChips()), QStringList({"Sony", "Canon", "Canon EOS R5", "Canon EOS R6"}));
    tap(builder.cameraChips(), QStringLiteral("Canon EOS R6"));
    EXPECT_EQ(m_recipe.cameras, QSet<QString>{"Canon EOS R6"});

    // Lengths: a chip twice clears, another one moves the selection.
    tap(builder.lengthChips(), QStringLiteral("über 1:00"));
    tap(builder.lengthChips(), QStringLiteral("über 1:00"));
    EXPECT_FALSE(m_recipe.length.has_value());
    tap(builder.lengthChips(), QStringLiteral("über 1:00"));
    // The length is a single optional value, so choosing another chip replaces it and only one can
    // be lit.
    tap(builder.lengthChips(), QStringLiteral("bis 0:15"));
    EXPECT_EQ(m_recipe.length, CollectionRecipe::Length::upToStory);
    EXPECT_EQ(selectedTitles(builder.lengthChips()), QStringList{"bis 0:15"});

    // Copies: "at least twice" from true, seen in both groups.
    tap(builder.copiesChips(), QStringLiteral("mindestens zweimal gesichert"));
    // One tap takes the rule from true straight to false. An empty optional would not equal false,
    // so this also shows that the rule was not merely cleared.
    EXPECT_EQ(m_recipe.singleCopy, false);
    EXPECT_EQ(selectedTitles(builder.copiesChips()), QStringList{"mindestens zweimal gesichert"});
    EXPECT_FALSE(builder.extraChips()->chip(QStringLiteral("nur einmal gesichert"))->isSelected());
    saveGrab(&builder, QStringLiteral("RecipeBuilderPanel"), QSize(620, 900));
}

TEST_F(RecipeBuilderTest, CameraOptionsFollowTheLibrary)
{
    using R = CollectionRecipe;
    // Makes one trip with as many photos as there are names, so each name occurs exactly once.
    const auto cameras = [](const QStringList& names, std::optional<Device> device = Device::canon) {
        return QList<Trip>{trip(QStringLiteral("2026/A"), QStringLiteral("A"), int(names.size()), 0, device, names)};
    };
    R withCamera;
    withCamera.cameras = {QStringLiteral("Leica Q3")};
    // No device facts: no device options, so no "Kamera" group.
    EXPECT_TRUE(RecipeBuilder::deviceOptions(cameras({"Canon EOS R5"}, std::nullopt), withCamera).isEmpty());
    // A maker's models are offered only when there are at least two to choose between; the lone
    // Sony is left out although the trip's device is Canon.
    EXPECT_EQ(RecipeBuilder::cameraOptions(cameras({"Canon EOS R5", "Canon EOS R6", "Sony ILCE-7M4"}), R()),
              QStringList({"Canon EOS R5", "Canon EOS R6"}));
    // The different spelling doesn't count as a second Canon model, so one remains and nothing is
    // offered.
    EXPECT_EQ(RecipeBuilder::cameraOptions(cameras({"Canon EOS R5", "canon EOS R6"}), R()), QStringList());
    // The blank name is ignored. "Leica Q3" is not in the library and stands alone, but stays in
    // the list because the recipe asks for it.
    EXPECT_EQ(RecipeBuilder::cameraOptions(cameras({"  ", "Zeiss A", "Zeiss B"}), withCamera),
              QStringList({"Leica Q3", "Zeiss A", "Zeiss B"}));

    setTrips(cameras({"Canon EOS R5", "Canon EOS R6"}, std::nullopt));
    RecipeBuilder& builder = build(withCamera);
    // A camera rule is a further filter and opens the panel, yet the group stays hidden because
    // the recordings carry no device facts.
    EXPECT_TRUE(builder.showsMore());
    EXPECT_FALSE(builder.cameraGroup()->isVisible());
}

TEST_F(RecipeBuilderTest, AnOrientationRuleReadsPixelSizesOncePerGeneration)
{
    setTrips({trip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 3)});
    // The signal comes once when a read begins and once when it ends, so one full read counts as
    // two.
    QSignalSpy reading(&m_model->collections(), &CollectionStore::isReadingSizesChanged);
    RecipeBuilder& builder = build(anyStars());
    // A recipe without an orientation rule needs no sizes, so building and showing it must not
    // start a read.
    EXPECT_EQ(reading.count(), 0);
    tap(builder.extraChips(), QStringLiteral("im Hochformat"));
    ASSERT_TRUE(recipeWaitFor([&] { return reading.count() == 2; }));
    // One measurement for each of the three photos, so no file was read twice.
    EXPECT_EQ(m_gate.measured.load(), 3);
    // The sizes arrived: portrait photos match now.
    ASSERT_TRUE(recipeWaitFor([&] { return builder.hits().size() == 3; }));
    tap(builder.extraChips(), QStringLiteral("im Hochformat"));
    tap(builder.extraChips(), QStringLiteral("im Hochformat"));
    // Gives a needless second read time to start; without the wait the next check could pass too
    // early.
    QTest::qWait(20);
    EXPECT_EQ(reading.count(), 2);
    // A new library state is read again.
    library().setGeneration(2);
    // Two more signals, for the beginning and end of the read that the new generation caused. The
    // rule is still on, so no tap is needed.
    ASSERT_TRUE(recipeWaitFor([&] { return reading.count() == 4; }));
}

TEST_F(RecipeBuilderTest, TheSpinnerShowsWhileDurationsAreRead)
{
    setTrips({trip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 1, 2)});
    // Shut before the length is chosen, so the reading stays under way for as long as the checks
    // below need it.
    m_gate.open = false;
    RecipeBuilder& builder = build(anyStars());
    builder.setShowsMore(true);
    EXPECT_FALSE(builder.durationSpinner()->isVisible());
    tap(builder.lengthChips(), QStringLiteral("bis 0:15"));
    // tap() has already processed the events, so without the shut gate the read could be over by
    // now.
    ASSERT_TRUE(m_model->collections().isReadingDurations());
    EXPECT_TRUE(builder.durationSpinner()->isVisible());
    // It follows the three length chips in their row.
    EXPECT_EQ(builder.lengthChips()->flow()->indexOf(builder.durationSpinner()), 3);
    m_gate.open = true;
    ASSERT_TRUE(recipeWaitFor([&] { return !m_model->collections().isReadingDurations(); }));
    EXPECT_FALSE(builder.durationSpinner()->isVisible());
    // The two videos of 12 seconds match; the photo has no length and is not among the hits.
    ASSERT_TRUE(recipeWaitFor([&] { return builder.hits().size() == 2; }));
}

// ---- captured range ----------------------------------------------------------

class CapturedRangeChipsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_calendar = kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
        // A fatal failure in SetUp keeps the test from running, so the tests may dereference the
        // calendar unchecked.
        ASSERT_TRUE(m_calendar);
    }
    // Reads its numbers as wall-clock time in Berlin; without a time it gives midnight, the start
    // of the day. The date must exist in the calendar, as the result is dereferenced unchecked.
    QDateTime berlin(int y, int m, int d, int h = 0, int min = 0, int s = 0) const
    {
        return *m_calendar->date(y, m, d, h, min, s);
    }
    // Plays the owner of the range: a choice is stored in the fixture and handed back through
    // setRange, so the chips then show what is bound. The chips from an earlier call are
    // destroyed.
    CapturedRangeChips& make(std::optional<QDateTime> from, std::optional<QDateTime> to, const QDateTime& now)
    {
        m_from = from;
        m_to = to;
        m_now = now;
        m_chips = std::make_unique<CapturedRangeChips>(from, to, [this](auto f, auto t) {
            m_from = f;
            m_to = t;
            m_chips->setRange(f, t);
        });
        // The clock reads m_now at each call, so a test moves to another day by assigning m_now
        // and needs no new chips.
        m_chips->setClock([this] { return m_now; }, m_calendar);
        return *m_chips;
    }
    std::optional<kelvast::Calendar> m_calendar;
    std::optional<QDateTime> m_from;
    std::optional<QDateTime> m_to;
    QDateTime m_now;
    std::unique_ptr<CapturedRangeChips> m_chips;
};

TEST_F(CapturedRangeChipsTest, PresetsAreWholeCalendarDays)
{
    // The day after clocks went forward in Berlin (29 March 2026).
    const QList<CapturedRangeChips::Option> presets =
        CapturedRangeChips::Option::presets(berlin(2026, 3, 30, 15, 20), *m_calendar);
    ASSERT_EQ(presets.size(), 4);
    EXPECT_EQ(presets.at(0).label, QStringLiteral("letzte 7 Tage"));
    // 30 March less seven calendar days is 23 March, on the other side of the clock change and
    // still at midnight local time.
    EXPECT_EQ(presets.at(0).from, berlin(2026, 3, 23));
    EXPECT_EQ(presets.at(0).from->toTimeZone(m_calendar->timeZone()).time(), QTime(0, 0));
    // Open at the end, so recordings of the running day count too.
    EXPECT_FALSE(presets.at(0).to);
    // 30 March less 30 days: February 2026 has 28 days, so this is 28 February.
    EXPECT_EQ(presets.at(1).from, berlin(2026, 2, 28));
    EXPECT_EQ(presets.at(2).label, QStringLiteral("dieses Jahr"));
    EXPECT_EQ(presets.at(2).from, berlin(2026, 1, 1));
    EXPECT_EQ(presets.at(3).label, QStringLiteral("letztes Jahr"));
    EXPECT_EQ(presets.at(3).from, berlin(2025, 1, 1));
    // The range includes its end, so it stops at the last second of the year and not at the next
    // midnight.
    EXPECT_EQ(presets.at(3).to, berlin(2025, 12, 31, 23, 59, 59));
    // Not 24-hour steps: 23 March 00:00 lies 7 × 24 − 1 hours before 30 March 00:00.
    EXPECT_EQ(presets.at(0).from->secsTo(berlin(2026, 3, 30)), 7 * 86400 - 3600);
}

TEST_F(CapturedRangeChipsTest, PresetsOfFixedMoments)
{
    // The second and third cases cross the edges: 30 days before 15 March is 13 February, but 14
    // February in a leap year, and half an hour into the new year both short ranges begin in
    // December of the year before.
    const struct {
        const char* what;
        QDateTime now;
        QDateTime week;
        QDateTime month;
        QDateTime year;
        QDateTime lastYear;
    } cases[]{
        {"15 March 10:00", berlin(2026, 3, 15, 10), berlin(2026, 3, 8), berlin(2026, 2, 13), berlin(2026, 1, 1),
         berlin(2025, 1, 1)},
        {"15 March 10:00 in a leap year", berlin(2024, 3, 15, 10), berlin(2024, 3, 8), berlin(2024, 2, 14),
         berlin(2024, 1, 1), berlin(2023, 1, 1)},
        {"1 January 00:30", berlin(2026, 1, 1, 0, 30), berlin(2025, 12, 25), berlin(2025, 12, 2), berlin(2026, 1, 1),
         berlin(2025, 1, 1)},
    };
    for (const auto& each : cases) {
        const QList<CapturedRangeChips::Option> presets = CapturedRangeChips::Option::presets(each.now, *m_calendar);
        ASSERT_EQ(presets.size(), 4) << each.what;
        EXPECT_EQ(presets.at(0).from, each.week) << each.what;
        EXPECT_EQ(presets.at(1).from, each.month) << each.what;
        EXPECT_EQ(presets.at(2).from, each.year) << each.what;
        EXPECT_EQ(presets.at(3).from, each.lastYear) << each.what;
        // One second before this year begins, so the two year ranges touch without a gap and
        // without sharing a moment.
        EXPECT_EQ(presets.at(3).to, each.year.addSecs(-1)) << each.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(presets.at(i).to) << each.what << " " << i;
    }
    // "dieses Jahr" starts half an hour before 1 January 00:30.
    EXPECT_EQ(berlin(2026, 1, 1).secsTo(berlin(2026, 1, 1, 0, 30)), 1800);

    // Two moments of one day give equal options; two days differ, except
    // "dieses Jahr" within one year.
    const auto at = [this](const QDateTime& now) { return CapturedRangeChips::Option::presets(now, *m_calendar); };
    // The time of day plays no part in the presets, so the chips can compare a bound range with
    // them at any hour of the day.
    EXPECT_EQ(at(berlin(2026, 5, 4, 0, 1)), at(berlin(2026, 5, 4, 23, 59)));
    EXPECT_NE(at(berlin(2026, 5, 4, 12)).at(0), at(berlin(2026, 5, 5, 12)).at(0));
    EXPECT_EQ(at(berlin(2026, 5, 4, 12)).at(2), at(berlin(2026, 9, 30, 12)).at(2));
    EXPECT_NE(at(berlin(2026, 12, 31, 12)).at(2), at(berlin(2027, 1, 1, 12)).at(2));
    // An absent bound equals only an absent bound.
    CapturedRangeChips::Option open{QStringLiteral("letzte 7 Tage"), berlin(2026, 5, 4), std::nullopt};
    // Label and start stay equal, so only the upper bound can make the difference.
    CapturedRangeChips::Option closed = open;
    closed.to = berlin(2026, 5, 5);
    EXPECT_NE(open, closed);
}

TEST_F(CapturedRangeChipsTest, ChipsShowTheBoundRange)
{
    const QDateTime now = berlin(2026, 10, 14, 9, 30);
    CapturedRangeChips& chips = make(std::nullopt, std::nullopt, now);
    // With neither bound set the range means "no rule", which has its own chip.
    EXPECT_EQ(selectedTitles(chips.row()), QStringList{"egal"});
    EXPECT_EQ(chips.customChip()->text(), QStringLiteral("Zeitraum …"));

    tap(chips.row(), QStringLiteral("dieses Jahr"));
    EXPECT_EQ(m_from, berlin(2026, 1, 1));
    EXPECT_FALSE(m_to);
    EXPECT_EQ(selectedTitles(chips.row()), QStringList{"dieses Jahr"});
    // The range is that of a preset, so the custom chip keeps its neutral text and doesn't repeat
    // the dates.
    EXPECT_EQ(chips.customChip()->text(), QStringLiteral("Zeitraum …"));

    tap(chips.row(), QStringLiteral("letztes Jahr"));
    EXPECT_EQ(m_to, berlin(2025, 12, 31, 23, 59, 59));

    // Only an upper bound, from elsewhere.
    chips.setRange(std::nullopt, berlin(2026, 10, 3, 23, 59, 59));
    // A range with only an end fits no preset, so the custom chip takes it over and names the day
    // in the calendar's time zone.
    EXPECT_EQ(chips.customChip()->text(),
              QStringLiteral("bis ")
                  + GermanDate::weekdayDayMonth(berlin(2026, 10, 3, 23, 59, 59), m_calendar->timeZone()));
    EXPECT_TRUE(chips.customChip()->isSelected());

    // The day after "letzte 30 Tage" no preset matches; the chip says "ab …".
    tap(chips.row(), QStringLiteral("letzte 30 Tage"));
    EXPECT_EQ(selectedTitles(chips.row()), QStringList{"letzte 30 Tage"});
    // The bound start is 14 September, 30 days before 14 October. A day later the preset would
    // begin on 15 September, so the stored range no longer equals it.
    m_now = berlin(2026, 10, 15, 9, 30);
    // The same range is handed in again so that the row compares it with the presets of the new
    // day.
    chips.setRange(m_from, m_to);
    EXPECT_EQ(selectedTitles(chips.row()).size(), 1);
    EXPECT_EQ(chips.customChip()->text(),
              QStringLiteral("ab ") + GermanDate::weekdayDayMonth(berlin(2026, 9, 14), m_calendar->timeZone()));
    EXPECT_TRUE(chips.customChip()->text().startsWith(QStringLiteral("ab ")));
    EXPECT_TRUE(chips.customChip()->isSelected());

    tap(chips.row(), QStringLiteral("egal"));
    EXPECT_FALSE(m_from);
    EXPECT_FALSE(m_to);
}

TEST_F(CapturedRangeChipsTest, ThePopoverChoosesWholeDays)
{
    CapturedRangeChips& chips = make(std::nullopt, std::nullopt, berlin(2026, 3, 10, 12));
    chips.show();
    QCoreApplication::processEvents();
    chips.openPicker();
    ASSERT_TRUE(chips.isPicking());
    // With nothing bound both calendars start on today, taken from the fixed clock and not from
    // the real date.
    EXPECT_EQ(chips.fromCalendar()->selectedDate(), QDate(2026, 3, 10));
    EXPECT_EQ(chips.toCalendar()->selectedDate(), QDate(2026, 3, 10));
    chips.fromCalendar()->setSelectedDate(QDate(2026, 3, 3));
    chips.toCalendar()->setSelectedDate(QDate(2026, 3, 5));
    // "Bis" is limited to days on or after "Von".
    EXPECT_EQ(chips.toCalendar()->minimumDate(), QDate(2026, 3, 3));
    saveGrab(chips.popover(), QStringLiteral("CapturedRangePopover"));
    // The Return key in a calendar applies the choice and closes the popover; the range is read
    // only once it has closed.
    QTest::keyClick(chips.fromCalendar(), Qt::Key_Return);
    ASSERT_TRUE(recipeWaitFor([&] { return !chips.isPicking(); }));
    EXPECT_EQ(m_from, berlin(2026, 3, 3));
    // The last chosen day counts in full, so the upper bound is its last second.
    EXPECT_EQ(m_to, berlin(2026, 3, 5, 23, 59, 59));
    EXPECT_EQ(chips.customChip()->text(),
              GermanDate::weekdayDayMonth(*m_from, m_calendar->timeZone()) + QStringLiteral("–")
                  + GermanDate::weekdayDayMonth(*m_to, m_calendar->timeZone()));

    // Reopened on the bound days; "Von" after "Bis" gives that one day.
    chips.openPicker();
    EXPECT_EQ(chips.fromCalendar()->selectedDate(), QDate(2026, 3, 3));
    EXPECT_EQ(chips.toCalendar()->selectedDate(), QDate(2026, 3, 5));
    // The earlier end, 5 March, now lies before the start, and the result must not be a range that
    // runs backwards: start and end both fall on 9 March.
    chips.fromCalendar()->setSelectedDate(QDate(2026, 3, 9));
    chips.apply();
    EXPECT_EQ(m_from, berlin(2026, 3, 9));
    EXPECT_EQ(m_to, berlin(2026, 3, 9, 23, 59, 59));

    // With only "from", both calendars show its day.
    chips.setRange(berlin(2026, 2, 1), std::nullopt);
    chips.openPicker();
    EXPECT_EQ(chips.fromCalendar()->selectedDate(), QDate(2026, 2, 1));
    EXPECT_EQ(chips.toCalendar()->selectedDate(), QDate(2026, 2, 1));
    // Closes the popover left open, so the test doesn't end while it is still showing.
    chips.popover()->finish();
}

// ---- picture strip and the sheet ----------------------------------------------

TEST_F(RecipeBuilderTest, TheStripShowsFourAndPlaceholdersOutsideTheLibrary)
{
    QList<RelativePath> six;
    for (int i = 0; i < 6; ++i)
        six << path(QStringLiteral("2026/A/%1.JPG").arg(i));
    MaterialStrip strip(&m_model->library(), six);
    // Six paths are given and the strip keeps the first four.
    ASSERT_EQ(strip.entries().size(), 4);
    // The relative path is joined to the library folder set in SetUp. No such picture exists on
    // the disk there, and the entry is made all the same.
    EXPECT_EQ(strip.files().at(0), tempPath(QStringLiteral("library/2026/A/0.JPG")));
    EXPECT_NE(qobject_cast<Thumbnail*>(strip.entries().at(0)), nullptr);
    EXPECT_TRUE(isHiddenFromAccessibility(&strip));
    // Clicks go through to the widget behind, as the strip is only there to look at.
    EXPECT_TRUE(strip.testAttribute(Qt::WA_TransparentForMouseEvents));
    strip.resize(520, 96);
    // The height of the strip decides the size: 96 high gives 72 wide, which is 3 to 4.
    EXPECT_EQ(strip.entries().at(0)->size(), QSize(72, 96));

    // A path with a control character gives no file inside the library.
    MaterialStrip outside(&m_model->library(), {*RelativePath::make(QStringLiteral("2026/A/\x01.JPG"))});
    // The path keeps its place in the list with an empty file, and its entry is a placeholder and
    // no thumbnail.
    ASSERT_EQ(outside.files().size(), 1);
    EXPECT_FALSE(outside.files().at(0));
    EXPECT_EQ(qobject_cast<Thumbnail*>(outside.entries().at(0)), nullptr);
}

TEST_F(RecipeBuilderTest, NewCollectionShowsTheRecipeBuilderOnTheRuleStep)
{
    setTrips({trip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 2)});
    MainWindow window(m_model.get());
    window.show();
    QCoreApplication::processEvents();
    // The sheet is asked for through the shared window state, the way the window itself learns
    // about it, and not made by the test.
    m_model->windowState().setCollectionSheet(CollectionSheet{CollectionSheet::Case::create, {}, {}});
    ASSERT_TRUE(recipeWaitFor([&] { return window.sheets()->current() != nullptr; }));
    auto* sheet = qobject_cast<NewCollectionSheet*>(window.sheets()->current());
    ASSERT_NE(sheet, nullptr);
    // The rule step comes only after this choice and the advance below, so the builder is looked
    // up after both.
    sheet->choose(true);
    sheet->stepper()->advance();
    QCoreApplication::processEvents();
    ASSERT_NE(sheet->builder(), nullptr);
    EXPECT_EQ(sheet->recipe(), NewCollectionSheet::defaultRecipe());
    // The default recipe wants at least four stars and the photos have no rating, so any rating
    // must be allowed before the two can match.
    tap(sheet->builder()->starChips(), QStringLiteral("beliebig bewertet"));
    EXPECT_EQ(sheet->builder()->countLine(), QStringLiteral("Passt gerade auf 2 Aufnahmen"));
    EXPECT_EQ(sheet->recipe().stars, CollectionRecipe::Stars::any);
    sheet->reject();
    // Rejecting the sheet has to clear the request in the window state too, otherwise it would
    // still say that a sheet is wanted.
    ASSERT_TRUE(recipeWaitFor([&] { return !m_model->windowState().collectionSheet().has_value(); }));
    // Holds because SetUp removed the collections of earlier tests; editing the recipe in the
    // sheet alone must not save anything.
    EXPECT_TRUE(m_model->collections().list().collections.isEmpty());
}

} // namespace quorvel::testing
