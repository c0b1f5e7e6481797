// The shot wish sheet and the plan-in-Edits sheet over the real assignment
// service, whose personal store is a real local store in a temporary folder
// (one that can fail or hold its writes), with a library whose adventures
// the test sets, a fixed clock and fixed zones: the answers and their trim
// rules, the chips, the summaries, the wish's file, the failures and the
// one-write-at-a-time rule; the home hour, the zones, the caption
// suggestion, the file count, and the order of the plan's steps with its
// undo. Each step is also saved as a picture under the build folder.

#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffButtons.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffSections.h"
#include "Quorvel/AssignmentViews/Detail/PlanInEditsSheet.h"
#include "Quorvel/AssignmentViews/Detail/ShotWishSheet.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AssignmentChangesTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/Json.h"
#include "core/PosixError.h"
#include "core/Unicode.h"
#include "tasks/LocalMetadataStore.h"
#include "team/TeamCodec.h"
#include "workflow/CaptionDraft.h"
#include "workflow/PostTime.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPromise>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimeEdit>
#include <QTimeZone>
#include <QUndoStack>

#include <atomic>
#include <cerrno>

namespace quorvel::testing {

namespace detail_shotwishplansheetstest {

using kelvast::RelativePath;
using kelvast::tasks::Assignment;

// Two zones with fixed offsets let the tests keep the local zone apart from the home zone. On the
// fixed days in March 2026 Berlin is UTC+1 and Tokyo UTC+9, so 19:00 in Berlin is already 03:00 of
// the next day in Tokyo.
const QTimeZone wishPlanBerlin(QByteArrayLiteral("Europe/Berlin"));
const QTimeZone wishPlanTokyo(QByteArrayLiteral("Asia/Tokyo"));

/// The local store; it fails the next writes while `failures` is above 0
/// and keeps a write waiting while `held` is set.
class WishPlanStore : public kelvast::team::TeamMetadataStore {
public:
    explicit WishPlanStore(const QString& root) : m_local(root) {}
    std::optional<kelvast::team::VersionedData> read(const QString& path, std::stop_token stop) const override
    {
        return m_local.read(path, stop);
    }
    // A call is counted, then waits out `held`, then may throw, and only then reaches the local
    // store. A write that fails this way therefore leaves no file behind.
    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token stop) const override
    {
        // Counting comes before the wait, so a test that sees `writes` go up knows that a write
        // has arrived here and is standing in the loop below. The count covers attempts, including
        // the ones that throw.
        ++writes;
        // The wait blocks the calling thread until the test clears `held`. It works only because
        // the write runs off the test's own thread: were it called there, nobody could clear the
        // flag.
        while (held)
            QThread::msleep(5);
        // One count is used up for each failed write, so `failures = 1` makes just the next write
        // fail and the one after it succeed.
        if (failures > 0) {
            --failures;
            throw kelvast::PosixError(ENOSPC);
        }
        return m_local.write(data, path, ifMatch, stop);
    }
    QStringList fileNames(const QString& folder, std::stop_token stop) const override
    {
        return m_local.fileNames(folder, stop);
    }
    // `mutable` because `write` is const in the base class and still has to lower this count. The
    // three members are atomic because the test thread and the writing thread both use them.
    mutable std::atomic<int> failures = 0;
    std::atomic<bool> held = false;
    mutable std::atomic<int> writes = 0;

private:
    kelvast::tasks::LocalMetadataStore m_local;
};

/// The real service over the store above, with an address the test sets;
/// without `reachable` the personal scope has no store.
class WishPlanAssignments : public AssignmentService {
public:
    // Null until SetUp puts a store in. It is shared, so the repositories made from it and the
    // test look at the same counters and flags.
    std::shared_ptr<WishPlanStore> store;
    std::atomic<bool> reachable = true;
    QString email = QStringLiteral("  Anna.Berg@Example.COM ");

    // Team scopes keep the base class's answer. For the personal scope each call builds a new
    // repository over the one shared store, so turning `reachable` off or on takes effect with the
    // next call.
    std::optional<kelvast::tasks::AssignmentRepository> repository(const AssignmentScope& scope) const override
    {
        if (!scope.isSolo())
            return AssignmentService::repository(scope);
        if (!reachable || !store)
            return std::nullopt;
        return kelvast::tasks::AssignmentRepository::solo(store);
    }

protected:
    std::optional<QString> personalEmail() const override { return email; }
};

// Both overrides are empty, so a refresh or an access check asked for by the model leaves the
// adventures set through `setTrips` as they are.
class WishPlanLibrary : public GroupLibrary {
public:
    using GroupLibrary::GroupLibrary;
    void refresh() override {}
    void recheckAccess() override {}
};

// Builds the model's library and assignment service and keeps a plain pointer to each, so the
// fixture can reach the test types behind the base class pointers. Ownership goes to the caller of
// the two make methods.
class WishPlanServices : public SidebarServices {
public:
    // The base class is initialised first and reads the string while it is still whole; only
    // afterwards is it moved into the member. The parameter must not be moved in the base
    // initialiser.
    explicit WishPlanServices(QString arrangementFile)
        : SidebarServices(arrangementFile), m_arrangement(std::move(arrangementFile))
    {}
    // Both pointers are null until the make methods have run, and they dangle once the owner of
    // the objects is gone. SetUp uses them only after the model is built, and TearDown only before
    // it is reset.
    WishPlanAssignments* real = nullptr;
    WishPlanLibrary* wishPlanLibrary = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        // Starts from the standard environment and changes just the arrangement file, which then
        // lies in the test's temporary folder.
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_arrangement;
        auto made = std::make_unique<WishPlanLibrary>(environment);
        wishPlanLibrary = made.get();
        return made;
    }
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<WishPlanAssignments>();
        real = made.get();
        return made;
    }

private:
    QString m_arrangement;
};

/// The model's assignment changes, each leaving a line in a call log first.
std::unique_ptr<RecordingAssignmentChanges> loggedChanges(AppModel& model, QStringList& log)
{
    // The wrapper sits on the heap, so the reference taken from it below stays valid when the
    // unique_ptr is returned. The callback is kept inside the very object it refers to; `log` has
    // to outlive both.
    auto made = std::make_unique<RecordingAssignmentChanges>(model.assignmentChanges());
    RecordingAssignmentChanges& changes = *made;
    changes.changing = [&changes, &log](const QUuid& id, const QString& actionName,
                                        AssignmentChangesModel::Change change) {
        // The line is added before the change is passed on, so the log shows when a change was
        // asked for, whatever its outcome. The real change still runs, which is why the tests can
        // read the stored result afterwards.
        log.append(QStringLiteral("change ") + actionName);
        return changes.real().changeAssignment(id, actionName, std::move(change));
    };
    return made;
}

RelativePath wishPlanPath(const QString& text)
{
    // The result of `make` is dereferenced without a check, so the text must be a valid relative
    // path, as the literals in these tests are.
    return *RelativePath::make(text);
}

kelvast::MediaFacts wishPlanFacts(std::optional<kelvast::Device> device, std::optional<QDateTime> captured,
                                  std::optional<QString> stage)
{
    kelvast::MediaFacts facts;
    facts.device = device;
    facts.captured = std::move(captured);
    facts.stage = std::move(stage);
    return facts;
}

/// The keys of a pretty-printed object's top level, in the file's order.
QStringList wishPlanKeys(const QByteArray& bytes)
{
    QStringList keys;
    // Exactly two blanks and then a quote mark a top-level key in a file indented by two. `
    // "place": ...` gives `place`, while a nested key with four blanks does not match. The
    // multiline option lets `^` match at every line start and not just at the start of the text.
    static const QRegularExpression key(QStringLiteral("^  \"([^\"]+)\":"), QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator found = key.globalMatch(QString::fromUtf8(bytes));
    while (found.hasNext())
        keys << found.next().captured(1);
    return keys;
}

// A missing chip row gives an empty list, so a comparison with the expected texts fails with a
// readable message and not with a crash.
QStringList wishPlanChips(const SuggestionChips* chips)
{
    QStringList texts;
    if (chips)
        for (const QuickChip* chip : chips->chips())
            texts << chip->text();
    return texts;
}

} // namespace detail_shotwishplansheetstest

using namespace detail_shotwishplansheetstest;

// Gives every test a model over a temporary personal store, one adventure and a fixed `now`.
// Asynchronous work is followed with `waitFor`, and `log` gathers the order of changes, hand-offs,
// reports and closing. The open helpers show a sheet with the fixture's clock; the sheets call
// back into the fixture, so they must not outlive it.
class ShotWishPlanSheetsTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        // The order matters here: the services come first because the model is built from them,
        // and the model must exist before `services->real` and `services->wishPlanLibrary` point
        // to anything.
        services = std::make_unique<WishPlanServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        changes = loggedChanges(*model, log);
        storeRoot = tempPath(QStringLiteral("persoenlich"));
        ASSERT_TRUE(QDir().mkpath(storeRoot));
        // The store goes in before `setLibrary` below, because without it the personal scope has
        // no repository to read from.
        services->real->store = std::make_shared<WishPlanStore>(storeRoot);
        library = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library));

        // Four pictures and one video, with facts chosen so that each rule has a file that would
        // show a mistake: A3 is the oldest but blank in its stage, A4 has no date, and only V1 has
        // the stage "Hütte".
        kelvast::Trip alpen = adventure(
            QStringLiteral("2026/Alpen"), QStringLiteral("Alpen im Herbst"),
            {QStringLiteral("A1.jpg"), QStringLiteral("A2.jpg"), QStringLiteral("A3.jpg"), QStringLiteral("A4.jpg")},
            {QStringLiteral("V1.mp4")});
        // The capture times are Berlin times in September, when Berlin is at UTC+2. A2 at 17:00 on
        // the 11th is therefore midnight at the start of the 12th in Tokyo, which makes the zone
        // used for a caption's date matter.
        const auto at = [](int day, int hour) {
            return QDateTime(QDate(2026, 9, day), QTime(hour, 0), wishPlanBerlin);
        };
        // Stages: "Zustieg" twice in other case and blanks, a blank one, and
        // one that only a video carries.
        alpen.facts.insert(wishPlanPath(QStringLiteral("2026/Alpen/A1.jpg")),
                           wishPlanFacts(kelvast::Device::apple, at(12, 9), QStringLiteral(" Zustieg ")));
        alpen.facts.insert(wishPlanPath(QStringLiteral("2026/Alpen/A2.jpg")),
                           wishPlanFacts(kelvast::Device::sony, at(11, 17), QStringLiteral("zustieg")));
        alpen.facts.insert(wishPlanPath(QStringLiteral("2026/Alpen/A3.jpg")),
                           wishPlanFacts(kelvast::Device::canon, at(2, 8), QStringLiteral("   ")));
        alpen.facts.insert(wishPlanPath(QStringLiteral("2026/Alpen/A4.jpg")),
                           wishPlanFacts(kelvast::Device::sony, std::nullopt, QStringLiteral("Gipfelgrat")));
        alpen.facts.insert(wishPlanPath(QStringLiteral("2026/Alpen/V1.mp4")),
                           wishPlanFacts(kelvast::Device::dji, at(13, 7), QStringLiteral("Hütte")));
        services->wishPlanLibrary->setFolder(library);
        services->wishPlanLibrary->setTrips({alpen});
        service().setLibrary(library);
        // Reading the scopes ends some time after `setLibrary` returns. Waiting for the personal
        // scope here keeps that first read from mixing with what a test stores.
        ASSERT_TRUE(waitFor([this] { return service().readScopes().contains(AssignmentScope::solo()); }));
    }
    // Takes things down in the reverse order of use: running writes first, then the wrapper, the
    // model and the services, and the base class last.
    void TearDown() override
    {
        // A write still held would keep its thread in the loop, and the wait for the pools would
        // run to its limit. The flag is reached through the service, so this has to come before
        // the model is reset.
        services->real->store->held = false;
        kelvast::testing::waitForPools(5000);
        // Handles what finished work has posted to this thread while the model and the fixture
        // still exist.
        QCoreApplication::processEvents();
        // The wrapper refers to the model's own changes, and the model was built from a plain
        // pointer to the services. Each is therefore dropped before the thing it leans on.
        changes.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }

    WishPlanAssignments& service() { return *services->real; }
    /// The model's planning set with the logged changes in it.
    ContentPlanFaces faces()
    {
        // The set is taken from the model and just this one entry is swapped. It is a plain
        // pointer to the fixture's wrapper, so sheets and pages made from the set need `changes`
        // to be alive.
        ContentPlanFaces made = model->contentPlanFaces();
        made.assignmentChanges = changes.get();
        return made;
    }
    WishPlanStore& store() { return *services->real->store; }
    kelvast::Calendar calendarIn(const QTimeZone& zone) const { return *kelvast::Calendar::create(zone); }

    std::unique_ptr<ShotWishSheet> openWish(std::optional<QString> adventureID)
    {
        auto sheet = std::make_unique<ShotWishSheet>(faces(), std::move(adventureID), AssignmentScope::solo());
        // The clock reads `now` at each call, so it follows the fixture's member and not a copy.
        // It is set before the sheet is shown, so that nothing on screen comes from the real time.
        sheet->setClock([this] { return now; });
        sheet->show();
        QCoreApplication::processEvents();
        return sheet;
    }
    /// Answers both steps and stands on the summary.
    static void toSummary(ShotWishSheet& sheet, const QString& text, const QString& place)
    {
        sheet.setText(text);
        // The first submit leaves the wish step only if the text counts as an answer; with blanks
        // alone the sheet would stay at position 0 and the check at the end would fail. The place
        // may be empty, because that step can be skipped.
        sheet.submit();
        sheet.setPlace(place);
        sheet.submit();
        QCoreApplication::processEvents();
        // A failed ASSERT ends just this helper. The callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test stops too.
        ASSERT_TRUE(sheet.trail().isSummary());
    }
    QStringList wishFiles() const
    {
        // Gives an empty list if the folder does not exist yet, as it may not before the first
        // wish is written.
        return QDir(storeRoot + QStringLiteral("/shotwuensche")).entryList(QDir::Files, QDir::Name);
    }

    /// A stored personal assignment.
    AssignmentEntry stored(const QString& title, const QStringList& material = {},
                           std::optional<QString> adventureID = QStringLiteral("2026/Alpen"))
    {
        Assignment made;
        made.id = QUuid::createUuid();
        made.title = title;
        made.created = now;
        made.adventureID = std::move(adventureID);
        for (const QString& path : material)
            made.material.append(wishPlanPath(path));
        // Checks the outcome of the create call before the entry is looked up. EXPECT is used
        // because a helper that returns a value cannot use ASSERT, which returns without one.
        EXPECT_EQ(futureError(service().create(made, AssignmentScope::solo())), std::nullopt);
        const std::optional<AssignmentEntry> entry = service().entry(made.id);
        EXPECT_TRUE(entry.has_value());
        // If the lookup failed, an empty entry is returned, so the test goes on to report its own
        // failures and does not dereference an empty optional.
        return entry.value_or(AssignmentEntry{});
    }
    // Report, hand-off and closing all write to the same `log` as the assignment changes, so one
    // list shows the order of the whole plan. `local` is the zone of the sheet's calendar, `home`
    // the zone in which the post's hour is meant.
    std::unique_ptr<PlanInEditsSheet> openPlan(const AssignmentEntry& entry, const QTimeZone& local,
                                               const QTimeZone& home)
    {
        auto sheet = std::make_unique<PlanInEditsSheet>(
            faces(), entry, [this](const QString& message) { log.append(QStringLiteral("report ") + message); });
        sheet->setClock([this] { return now; }, calendarIn(local));
        sheet->setHomeTimeZone(home);
        sheet->setHandOff([this](const QStringList& files, const QString& title, const QString& caption) {
            log.append(QStringLiteral("handoff ") + QString::number(files.size()) + QStringLiteral(" ") + title
                       + QStringLiteral(" | ") + caption);
            // Each hand-off makes a new promise and leaves it running. A non-null `handOffPromise`
            // tells the test that the hand-off has been reached, and the plan stays in that step
            // until the test adds a result and finishes it.
            handOffPromise = std::make_shared<QPromise<QString>>();
            handOffPromise->start();
            return handOffPromise->future();
        });
        QObject::connect(sheet.get(), &QDialog::finished, [this] { log.append(QStringLiteral("close")); });
        sheet->show();
        QCoreApplication::processEvents();
        return sheet;
    }
    /// The "Morgen" chip of the picker, chosen.
    static void chooseTomorrow(PlanInEditsSheet& sheet)
    {
        ASSERT_NE(sheet.picker(), nullptr);
        // The option is found by its label, not by its place in the row. With the fixed clock it
        // stands for 19 March 2026, and choosing it also fixes the time at the home hour.
        for (const kelvast::QuickDate::Option& option : sheet.picker()->options())
            if (option.label == QStringLiteral("Morgen")) {
                sheet.picker()->choose(option);
                QCoreApplication::processEvents();
                return;
            }
        // Reached only when no option had the label, because the branch above returns. Like the
        // check at the top it ends just this helper, hence the ASSERT_NO_FATAL_FAILURE around the
        // calls.
        FAIL() << "no Morgen chip";
    }
    void settledGrab(QWidget* widget, const QString& name) { saveGrab(widget, name); }

    // Members are destroyed from the bottom up, so without the resets in TearDown the wrapper
    // would still go before the model and the model before the services. Keep these three in this
    // order.
    std::unique_ptr<WishPlanServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<RecordingAssignmentChanges> changes;
    QStringList log;
    std::shared_ptr<QPromise<QString>> handOffPromise;
    QString storeRoot;
    QString library;
    // Noon in Berlin is 11:00 UTC and 20:00 in Tokyo, so it is 18 March in both zones and
    // "tomorrow" is the 19th in both.
    QDateTime now = QDateTime(QDate(2026, 3, 18), QTime(12, 0), wishPlanBerlin);
};

// ---- shot wish ------------------------------------------------------------------------

TEST_F(ShotWishPlanSheetsTest, TheWishCountsOnlyWithTextBesideSpacesAndTabs)
{
    auto sheet = openWish(QStringLiteral("2026/Alpen"));
    EXPECT_EQ(sheet->size(), QSize(780, 560));
    EXPECT_EQ(sheet->stepper()->heading()->text(), QStringLiteral("Was fehlt noch?"));
    ASSERT_NE(sheet->field(), nullptr);
    EXPECT_EQ(sheet->field()->field()->placeholderText(), QStringLiteral("z. B. B-Roll vom Bahnhof"));
    EXPECT_EQ(wishPlanChips(sheet->chips()), ShotWishSheet::wishSuggestions());
    settledGrab(sheet.get(), QStringLiteral("shot-wish-what"));

    // Blanks and tabs alone are no answer, but a line break alone is one. The rule is narrower
    // than trimming all white space, so a general trim in the sheet would break the "\n" case.
    const struct {
        const char* text;
        bool answered;
    } cases[]{
        {"", false}, {"   ", false}, {"\t \t", false}, {" x ", true}, {"\n", true}, {"Seilbahn", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sheet->setText(QString::fromUtf8(c.text));
        PrimaryButton* next = sheet->stepper()->trailingButton();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->text(), QStringLiteral("Weiter"));
        EXPECT_EQ(next->isEnabled(), c.answered);
        sheet->submit();
        // An unanswered case has to stay at 0 after the submit, so this also checks that the
        // submit itself refuses and not just the disabled button.
        EXPECT_EQ(sheet->trail().position, c.answered ? 1 : 0) << "Return moves on only with an answer";
        // Goes back so that the next case starts on the wish step again; from step 1 its submit
        // would check the wrong step.
        if (c.answered)
            sheet->jump(0);
    }

    // Typed into the field, the same rule.
    sheet->setText(QString());
    QTest::keyClicks(sheet->field()->field(), QStringLiteral("  "));
    EXPECT_FALSE(sheet->stepper()->trailingButton()->isEnabled());
    QTest::keyClicks(sheet->field()->field(), QStringLiteral("Steg"));
    // The sheet keeps what was typed, with the two leading blanks. Trimming happens later, for the
    // summary and the stored wish.
    EXPECT_EQ(sheet->text(), QStringLiteral("  Steg"));
    EXPECT_TRUE(sheet->stepper()->trailingButton()->isEnabled());
    // Return in the field moves on once, with the spring even under reduce motion.
    ReduceMotion::setOn(true);
    // Reduce motion is on for this one key press and off again before the checks, so no failed
    // check can leave it set for later tests.
    QTest::keyClick(sheet->field()->field(), Qt::Key_Return);
    ReduceMotion::setOn(false);
    EXPECT_EQ(sheet->trail().position, 1);
    EXPECT_EQ(sheet->stepper()->lastTransitionMs(), Motion::smooth.durationMs());
    // Return in the place field moves on at once.
    QCoreApplication::processEvents();
    ASSERT_NE(sheet->field(), nullptr);
    EXPECT_EQ(sheet->stepper()->trailingButton()->text(), QStringLiteral("Überspringen"));
    QTest::keyClick(sheet->field()->field(), Qt::Key_Return);
    EXPECT_TRUE(sheet->trail().isSummary());
    // Reduce motion is already off here, so the 0 belongs to the step itself: Return on the place
    // goes to the summary without an animation, unlike Return on the wish.
    EXPECT_EQ(sheet->stepper()->lastTransitionMs(), 0);
}

TEST_F(ShotWishPlanSheetsTest, AChipReplacesTheWishAndTheStagesGiveThePlaceChips)
{
    auto sheet = openWish(QStringLiteral("2026/Alpen"));
    sheet->setText(QStringLiteral("etwas anderes"));
    ASSERT_NE(sheet->chips(), nullptr);
    const QList<QuickChip*> chips = sheet->chips()->chips();
    // The size is asserted before `at(2)` is used, because an index past the end is not a test
    // failure but a crash.
    ASSERT_EQ(chips.size(), 4);
    chips.at(2)->click();
    EXPECT_EQ(sheet->text(), QStringLiteral("Porträt im Gegenlicht"));
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("Porträt im Gegenlicht"));
    EXPECT_TRUE(chips.at(2)->isSelected());
    // A click on a chip has to count as an answer just as typing does; otherwise the submit below
    // would not leave the wish step.
    EXPECT_TRUE(sheet->trail().answered.contains(QStringLiteral("what")));

    sheet->submit();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->stepper()->heading()->text(), QStringLiteral("Wo?"));
    EXPECT_EQ(sheet->field()->field()->placeholderText(), QStringLiteral("Etappe oder Ort"));
    // " Zustieg " and "zustieg" are one chip, written as the first without
    // blanks; the blank stage gives none; the video's stage comes last.
    EXPECT_EQ(wishPlanChips(sheet->chips()),
              (QStringList{QStringLiteral("Zustieg"), QStringLiteral("Gipfelgrat"), QStringLiteral("Hütte")}));
    settledGrab(sheet.get(), QStringLiteral("shot-wish-where"));
    sheet->chips()->chips().at(1)->click();
    EXPECT_EQ(sheet->place(), QStringLiteral("Gipfelgrat"));
    // With a place chosen the button no longer offers to skip: an empty place gives
    // "Überspringen", any chosen one "Weiter".
    EXPECT_EQ(sheet->stepper()->trailingButton()->text(), QStringLiteral("Weiter"));
}

TEST_F(ShotWishPlanSheetsTest, TheSummaryLineAndChipsFollowTheAdventure)
{
    // Without an adventure the line ends after "Drehtag"; an id the library does not know is shown
    // as it stands; a known one is shown by its title. Only the known one has stages, and its four
    // filled stage values come down to 3 chips.
    const struct {
        const char* name;
        std::optional<QString> adventure;
        QString line;
        qsizetype chips;
    } cases[]{
        {"none", std::nullopt, QStringLiteral("Für den nächsten Drehtag"), 0},
        {"unknown", QStringLiteral("2026/Nirgends"), QStringLiteral("Für den nächsten Drehtag in 2026/Nirgends"), 0},
        {"known", QStringLiteral("2026/Alpen"), QStringLiteral("Für den nächsten Drehtag in Alpen im Herbst"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = openWish(c.adventure);
        EXPECT_EQ(sheet->placeSuggestions().size(), c.chips);
        // The wish is entered with blanks and a tab around it, while the card below must show it
        // without them.
        ASSERT_NO_FATAL_FAILURE(toSummary(*sheet, QStringLiteral("  Drohne am Morgen\t"), QString()));
        ASSERT_NE(sheet->summaryCard(), nullptr);
        EXPECT_EQ(sheet->summaryLine(), c.line);
        const QStringList texts = shownTexts(sheet->summaryCard());
        EXPECT_TRUE(texts.contains(QStringLiteral("Drohne am Morgen"))) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(c.line)) << texts.join(u'|').toStdString();
    }
}

TEST_F(ShotWishPlanSheetsTest, ThePlaceIsShownAsTypedAndStoredTrimmed)
{
    // The summary shows the place as typed and storing trims it. Three blanks are therefore shown
    // as three blanks but stored as no place, while "egal" stands only for a place that is truly
    // empty.
    const struct {
        const char* name;
        QString place;
        QString shown;
        std::optional<QString> storedPlace;
    } cases[]{
        {"empty", QString(), QStringLiteral("egal"), std::nullopt},
        {"spaces", QStringLiteral("   "), QStringLiteral("   "), std::nullopt},
        {"padded", QStringLiteral(" Bahnhof "), QStringLiteral(" Bahnhof "), QStringLiteral("Bahnhof")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wishes of earlier rounds stay in the same service, so the wait below looks for one
        // more than before and not for a fixed number.
        const qsizetype before = service().shots().size();
        auto sheet = openWish(QStringLiteral("2026/Alpen"));
        ASSERT_NO_FATAL_FAILURE(toSummary(*sheet, QStringLiteral(" Seilbahn "), c.place));
        ASSERT_EQ(sheet->summaryRows().size(), 1);
        // The 1 is the position of the place step in the sheet; the wish itself is step 0 and has
        // no row of its own.
        EXPECT_EQ(sheet->summaryRows().first(), (SummaryCard::Row{QStringLiteral("Wo"), c.shown, 1}));
        if (QByteArray(c.name) == "padded")
            settledGrab(sheet.get(), QStringLiteral("shot-wish-summary"));
        sheet->create();
        ASSERT_TRUE(waitFor([&] { return service().shots().size() == before + 1; }));
        const kelvast::tasks::ShotRequest& request = service().shots().last().request;
        EXPECT_EQ(request.text, QStringLiteral("Seilbahn"));
        EXPECT_EQ(request.place, c.storedPlace);
        // The file is named after the wish's id in upper case and without braces.
        // `QUuid::toString` gives lower case, so the conversion is needed to find the file where
        // case matters.
        QFile file(storeRoot + QStringLiteral("/shotwuensche/") + request.id.toString(QUuid::WithoutBraces).toUpper()
                   + QStringLiteral(".json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const kelvast::Json json = kelvast::team::codec::parse(file.readAll());
        // A missing place must leave the key out altogether; a key with a null value would fail
        // here.
        EXPECT_EQ(json.contains("place"), c.storedPlace.has_value());
    }
}

TEST_F(ShotWishPlanSheetsTest, TheWishFileIsTheTeamCodecsRecordInTheShotWishFolder)
{
    auto sheet = openWish(QStringLiteral("2026/Alpen"));
    ASSERT_NO_FATAL_FAILURE(toSummary(*sheet, QStringLiteral("Drohne über dem Grat"), QStringLiteral("Zustieg")));
    // The spy is connected before `create`, so it cannot miss the signal however soon the write
    // ends.
    QSignalSpy closed(sheet.get(), &QDialog::accepted);
    sheet->create();
    ASSERT_TRUE(waitFor([&] { return closed.count() == 1; }));
    ASSERT_EQ(service().shots().size(), 1);
    const ShotEntry& entry = service().shots().first();
    EXPECT_TRUE(entry.scope.isSolo());

    const QString name = entry.request.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
    // Exactly one name in the folder also means that writing left no temporary file beside the
    // wish.
    EXPECT_EQ(wishFiles(), QStringList{name});
    QFile file(storeRoot + QStringLiteral("/shotwuensche/") + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QStringList keys = wishPlanKeys(bytes);
    QStringList sorted = keys;
    sorted.sort();
    // Two checks on the order: the keys must be sorted, and below they must be exactly these
    // eight. The first still gives a clear message when a field is added or renamed.
    EXPECT_EQ(keys, sorted) << bytes.toStdString();
    EXPECT_EQ(
        keys,
        (QStringList{"adventureID", "created", "id", "material", "place", "requestedBy", "schemaVersion", "text"}))
        << bytes.toStdString();
    const kelvast::Json json = kelvast::team::codec::parse(bytes);
    EXPECT_EQ(json.at("schemaVersion").get<qint64>(), 1);
    EXPECT_EQ(json.at("requestedBy").get<std::string>(), "anna.berg@example.com");
    EXPECT_EQ(json.at("text").get<std::string>(), "Drohne über dem Grat");
    EXPECT_EQ(json.at("place").get<std::string>(), "Zustieg");
    EXPECT_EQ(json.at("adventureID").get<std::string>(), "2026/Alpen");
    // The fixed clock stands at 12:00 in Berlin, one hour ahead of UTC in March, so the file has
    // 11:00 with milliseconds and a Z.
    EXPECT_EQ(json.at("created").get<std::string>(), "2026-03-18T11:00:00.000Z");
    EXPECT_FALSE(json.contains("fulfilledAt"));
    // Decoding the bytes must give back the listed wish, so what the sheet's service shows and
    // what a later read of the file gives are the same.
    EXPECT_EQ(entry.request, kelvast::tasks::ShotRequest::decode(bytes));
}

TEST_F(ShotWishPlanSheetsTest, FailuresKeepTheSummaryAndATryAgainStoresOneWish)
{
    auto sheet = openWish(QStringLiteral("2026/Alpen"));
    ASSERT_NO_FATAL_FAILURE(toSummary(*sheet, QStringLiteral("Hütte bei Nacht"), QString()));

    // No store for the scope.
    service().reachable = false;
    sheet->create();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->problem(), QStringLiteral("Der Ort ist gerade nicht erreichbar."));
    EXPECT_EQ(sheet->stepper()->problemLabel()->text(), QStringLiteral("Der Ort ist gerade nicht erreichbar."));
    EXPECT_TRUE(sheet->isVisible());
    service().reachable = true;

    // A write that fails, then one that succeeds.
    store().failures = 1;
    sheet->create();
    // This relies on `create` marking the sheet as creating before it returns. Were the mark set
    // later, the wait would end at once and the checks below would look at the state from before
    // the write.
    ASSERT_TRUE(waitFor([&] { return !sheet->isCreating(); }));
    // The message comes from the same error the store throws, so the test does not depend on the
    // system's wording or language.
    EXPECT_EQ(sheet->problem(), kelvast::PosixError(ENOSPC).message());
    EXPECT_TRUE(sheet->trail().isSummary());
    EXPECT_EQ(sheet->text(), QStringLiteral("Hütte bei Nacht"));
    EXPECT_TRUE(sheet->isVisible());
    // A wish may be listed only once it is stored; one listed ahead of its write would show up
    // here.
    EXPECT_TRUE(service().shots().isEmpty());
    settledGrab(sheet.get(), QStringLiteral("shot-wish-problem"));

    sheet->create();
    ASSERT_TRUE(waitFor([&] { return !sheet->isCreating(); }));
    // One write that failed and one that stored the wish. The press without a store never got as
    // far as the store.
    EXPECT_EQ(store().writes.load(), 2);
    ASSERT_EQ(service().shots().size(), 1);
    EXPECT_EQ(wishFiles(),
              QStringList{service().shots().first().request.id.toString(QUuid::WithoutBraces).toUpper()
                          + QStringLiteral(".json")});
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ShotWishPlanSheetsTest, ASecondPressDuringAHeldWriteStoresNothingMoreAndAClosedSheetStillLists)
{
    auto sheet = openWish(QStringLiteral("2026/Alpen"));
    ASSERT_NO_FATAL_FAILURE(toSummary(*sheet, QStringLiteral("Detail Ausrüstung"), QString()));
    store().held = true;
    sheet->create();
    // From here on the write is known to be waiting in the store, so the presses below truly fall
    // within a running one.
    ASSERT_TRUE(waitFor([&] { return store().writes.load() == 1; }));
    EXPECT_TRUE(sheet->isCreating());
    PrimaryButton* finish = sheet->stepper()->trailingButton();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->text(), QStringLiteral("Wunsch anlegen"));
    EXPECT_FALSE(finish->isEnabled());
    finish->click();
    // Clicking a disabled button does nothing in Qt, so the click alone would test just the
    // button. The direct call checks that the sheet itself refuses a second write.
    sheet->create();
    // Gives a second write, if one had been started after all, time to reach the store and be
    // counted.
    QTest::qWait(50);
    EXPECT_EQ(store().writes.load(), 1);

    // The sheet goes while the write waits; the wish is listed all the same.
    sheet.reset();
    store().held = false;
    ASSERT_TRUE(waitFor([&] { return service().shots().size() == 1; }));
    EXPECT_EQ(wishFiles().size(), 1);
    EXPECT_EQ(store().writes.load(), 1);
}

// ---- plan in Edits ----------------------------------------------------------------------

TEST_F(ShotWishPlanSheetsTest, AQuickDayLandsOnTheHomeHour)
{
    const AssignmentEntry entry = stored(QStringLiteral("Gipfel"));
    // Hours from 6 to 23 are taken as stored; the neighbours 5 and 24, as well as 0 and no value
    // at all, fall back to 19. The cases sit right on both edges of the range.
    const struct {
        const char* name;
        std::optional<qint64> stored;
        int hour;
    } cases[]{
        {"unset", std::nullopt, 19},
        {"0", 0, 19},
        {"5", 5, 19},
        {"24", 24, 19},
        {"6", 6, 6},
        {"23", 23, 23},
        {"20", 20, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            defaults().setInteger(WorkflowStore::homeHourKey(), *c.stored);
        else
            defaults().remove(WorkflowStore::homeHourKey());
        // A new sheet for each round, opened after the setting has been changed, so every case
        // starts without a chosen date and with its own hour.
        auto sheet = openPlan(entry, wishPlanBerlin, wishPlanBerlin);
        ASSERT_NO_FATAL_FAILURE(chooseTomorrow(*sheet));
        EXPECT_EQ(sheet->postAt(), QDateTime(QDate(2026, 3, 19), QTime(c.hour, 0), wishPlanBerlin));
        EXPECT_TRUE(sheet->trail().answered.contains(QStringLiteral("when")));
    }
}

TEST_F(ShotWishPlanSheetsTest, AHomeZoneOffTheLocalOneTakesTheLocalDayAtTheHomeHour)
{
    auto sheet = openPlan(stored(QStringLiteral("Gipfel")), wishPlanTokyo, wishPlanBerlin);
    EXPECT_EQ(sheet->size(), QSize(780, 640));
    EXPECT_EQ(sheet->stepper()->heading()->text(), QStringLiteral("Wann geht es online?"));
    ASSERT_NE(sheet->picker(), nullptr);
    EXPECT_EQ(sheet->picker()->noneChip(), nullptr) << "no choice without date";
    // The line with the online time stays hidden as long as there is no date to show; choosing a
    // day below brings it up.
    EXPECT_FALSE(sheet->onlineLabel()->isVisible());
    ASSERT_NO_FATAL_FAILURE(chooseTomorrow(*sheet));
    // Tomorrow is 19 March in Tokyo; 19:00 in Berlin that day is 03:00 on
    // the 20th in Tokyo.
    const QDateTime expected(QDate(2026, 3, 19), QTime(19, 0), wishPlanBerlin);
    EXPECT_EQ(sheet->postAt(), expected);
    ASSERT_TRUE(sheet->onlineLabel()->isVisible());
    EXPECT_EQ(sheet->onlineLabel()->text(),
              QStringLiteral("online ") + kelvast::postTimeText(expected, wishPlanBerlin, wishPlanTokyo));
    // The check above builds its text with the same function the product uses, so a mistake in
    // that function would pass it. This one compares with written-out times: 03:00 local, 19:00 at
    // home.
    EXPECT_TRUE(sheet->onlineLabel()->text().endsWith(QStringLiteral("03:00 (zu Hause 19:00)")))
        << sheet->onlineLabel()->text().toStdString();
    settledGrab(sheet.get(), QStringLiteral("plan-in-edits-when"));
}

TEST_F(ShotWishPlanSheetsTest, ACustomDateAndTimeIsStoredUnchanged)
{
    auto sheet = openPlan(stored(QStringLiteral("Gipfel")), wishPlanBerlin, wishPlanBerlin);
    ASSERT_NE(sheet->picker(), nullptr);
    // The custom part has to be opened first; the calendar and the time field are asserted
    // afterwards because the steps below use them directly.
    sheet->picker()->openCustom();
    QCoreApplication::processEvents();
    ASSERT_NE(sheet->picker()->calendarWidget(), nullptr);
    ASSERT_NE(sheet->picker()->timeEdit(), nullptr) << "the custom choice includes a time";
    sheet->picker()->calendarWidget()->setSelectedDate(QDate(2026, 4, 2));
    sheet->picker()->timeEdit()->setTime(QTime(7, 45));
    sheet->picker()->applyCustom();
    QCoreApplication::processEvents();
    // The time entered wins over the home hour of 19. On 2 April Berlin is already on summer time,
    // so the result also shows that 07:45 stays 07:45 on the clock across the change.
    EXPECT_EQ(sheet->postAt(), QDateTime(QDate(2026, 4, 2), QTime(7, 45), wishPlanBerlin));
}

TEST_F(ShotWishPlanSheetsTest, APlannedAssignmentAnswersBothStepsOnShow)
{
    AssignmentEntry entry = stored(QStringLiteral("Gipfel"));
    // Only the test's copy of the entry is changed, not the stored one. The sheet must therefore
    // take its first date and text from the entry it is given.
    entry.assignment.postAt = QDateTime(QDate(2026, 3, 20), QTime(18, 30), wishPlanBerlin);
    entry.assignment.caption = QStringLiteral("Oben!");
    auto sheet = openPlan(entry, wishPlanBerlin, wishPlanBerlin);
    EXPECT_EQ(sheet->trail().answered, (QSet<QString>{QStringLiteral("when"), QStringLiteral("text")}));
    // Both steps count as answered, yet the sheet opens on the first one and not on the summary,
    // so the date can be looked over before going on.
    EXPECT_EQ(sheet->trail().position, 0);
    QStringList texts;
    for (const QLabel* label : sheet->stepper()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("„Gipfel“ in Edits planen"))) << texts.join(u'|').toStdString();
    EXPECT_EQ(sheet->postAt(), entry.assignment.postAt);
    EXPECT_EQ(sheet->caption(), QStringLiteral("Oben!"));
    ASSERT_TRUE(sheet->onlineLabel()->isVisible());
    EXPECT_EQ(sheet->stepper()->trailingButton()->text(), QStringLiteral("Weiter"));
    sheet->stepper()->advance();
    QCoreApplication::processEvents();
    ASSERT_NE(sheet->editor(), nullptr);
    EXPECT_EQ(sheet->editor()->toPlainText(), QStringLiteral("Oben!"));
    EXPECT_FALSE(sheet->suggestionButton()->isVisible()) << "the button offers itself only for an empty text";
}

TEST_F(ShotWishPlanSheetsTest, TheTextStepAndTheTextRow)
{
    QString long200;
    for (int i = 0; i < 200; ++i)
        long200 += QChar(u'a' + i % 26);
    QString families;
    for (int i = 0; i < 100; ++i)
        families += QStringLiteral("👩‍👩‍👧");
    // Unlike the wish, a caption of blanks counts as an answer and is shown as typed. Only an
    // empty caption gives the row "ohne", keeps the suggestion button and leaves the step open to
    // skipping.
    const struct {
        const char* name;
        QString caption;
        bool answered;
        QString row;
    } cases[]{
        {"none", QString(), false, QStringLiteral("ohne")},
        {"blanks", QStringLiteral("   "), true, QStringLiteral("   ")},
        {"200 characters", long200, true, long200.left(80)},
        {"graphemes", families, true, kelvast::unicode::firstGraphemes(families, 80)},
    };
    const AssignmentEntry entry = stored(QStringLiteral("Gipfel"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = openPlan(entry, wishPlanBerlin, wishPlanBerlin);
        // The date comes first, so that `advance` leaves an answered step and the editor of the
        // text step exists.
        ASSERT_NO_FATAL_FAILURE(chooseTomorrow(*sheet));
        sheet->stepper()->advance();
        QCoreApplication::processEvents();
        ASSERT_NE(sheet->editor(), nullptr);
        EXPECT_EQ(sheet->editor()->accessibleName(), QStringLiteral("Text für den Post"));
        EXPECT_TRUE(sheet->suggestionButton()->isVisible());
        sheet->editor()->setPlainText(c.caption);
        EXPECT_EQ(sheet->caption(), c.caption);
        EXPECT_EQ(sheet->trail().answered.contains(QStringLiteral("text")), c.answered);
        EXPECT_EQ(sheet->suggestionButton()->isVisible(), c.caption.isEmpty());
        EXPECT_EQ(sheet->stepper()->trailingButton()->text(),
                  c.answered ? QStringLiteral("Weiter") : QStringLiteral("Überspringen"));
        // The rows are read while the sheet is still on the text step; they follow the current
        // answers and do not wait for the summary to be shown.
        ASSERT_EQ(sheet->summaryRows().size(), 2);
        EXPECT_EQ(sheet->summaryRows().first(), (SummaryCard::Row{QStringLiteral("Text"), c.row, 1}));
        if (QByteArray(c.name) == "none")
            settledGrab(sheet.get(), QStringLiteral("plan-in-edits-text"));
    }
}

TEST_F(ShotWishPlanSheetsTest, TheFilesRowCountsTheHandOffsFiles)
{
    // Zero and large numbers use the plural with digits, grouped the German way as in 1.234, while
    // a single file is written out as "Eine Datei".
    const struct {
        const char* name;
        int count;
        QString row;
    } cases[]{
        {"none", 0, QStringLiteral("0 Dateien")},
        {"one", 1, QStringLiteral("Eine Datei")},
        {"many", 1234, QStringLiteral("1.234 Dateien")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList material;
        for (int i = 0; i < c.count; ++i)
            material << QStringLiteral("2026/Alpen/F%1.jpg").arg(i);
        // The files F0, F1 and so on belong neither to the adventure nor to the library, and the
        // entry is never stored. The count therefore comes from the assignment's own list.
        AssignmentEntry entry;
        entry.assignment.id = QUuid::createUuid();
        entry.assignment.title = QStringLiteral("Viele");
        for (const QString& path : material)
            entry.assignment.material.append(wishPlanPath(path));
        // The sheet is never shown and gets an empty report callback, which is enough because only
        // its rows and file list are read.
        PlanInEditsSheet sheet(faces(), entry, {});
        EXPECT_EQ(sheet.materialFiles().size(), c.count);
        ASSERT_EQ(sheet.summaryRows().size(), 2);
        // No step belongs to the files, so the row carries no position, in contrast to the text
        // row with its 1.
        EXPECT_EQ(sheet.summaryRows().last(), (SummaryCard::Row{QStringLiteral("Dateien"), c.row, std::nullopt}));
    }
}

TEST_F(ShotWishPlanSheetsTest, TheCaptionSuggestionReadsTheMaterialOfTheAdventure)
{
    // The expected text when nothing is known but the title: no adventure, no date and no devices.
    // The first two cases share it, because material without a known adventure has no facts to
    // read.
    const QString noDate =
        kelvast::CaptionDraft::make(QStringLiteral("Gipfel"), std::nullopt, QString(), std::nullopt, {}, wishPlanTokyo);
    const struct {
        const char* name;
        std::optional<QString> adventure;
        QStringList material;
        QString expected;
    } cases[]{
        {"no adventure", std::nullopt, {QStringLiteral("2026/Alpen/A1.jpg")}, noDate},
        {"unknown adventure", QStringLiteral("2026/Nirgends"), {QStringLiteral("2026/Alpen/A1.jpg")}, noDate},
        // A3 (Canon, the earliest date of the adventure) is no material; A4
        // has no date; the devices are sorted, each once.
        {"material",
         QStringLiteral("2026/Alpen"),
         {QStringLiteral("2026/Alpen/V1.mp4"), QStringLiteral("2026/Alpen/A4.jpg"), QStringLiteral("2026/Alpen/A1.jpg"),
          QStringLiteral("2026/Alpen/A2.jpg")},
         kelvast::CaptionDraft::make(QStringLiteral("Gipfel"), std::nullopt, QStringLiteral("Alpen im Herbst"),
                                     QDateTime(QDate(2026, 9, 11), QTime(17, 0), wishPlanBerlin),
                                     {QStringLiteral("DJI"), QStringLiteral("Sony"), QStringLiteral("iPhone")},
                                     wishPlanTokyo)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AssignmentEntry entry = stored(QStringLiteral("Gipfel"), c.material, c.adventure);
        auto sheet = openPlan(entry, wishPlanTokyo, wishPlanBerlin);
        // For the material case the earliest date is A2's, on the 11th at 17:00 in Berlin; A1 is
        // from the 12th and V1 from the 13th. Sony appears twice in the material and once in the
        // list. "iPhone" comes last because capitals sort before small letters.
        EXPECT_EQ(sheet->suggestedCaption(), c.expected);
        ASSERT_NO_FATAL_FAILURE(chooseTomorrow(*sheet));
        sheet->stepper()->advance();
        QCoreApplication::processEvents();
        ASSERT_NE(sheet->suggestionButton(), nullptr);
        // Taking the suggestion has to fill the sheet's caption and the editor alike, and the
        // button then hides because the text is no longer empty.
        sheet->suggestionButton()->click();
        EXPECT_EQ(sheet->caption(), c.expected);
        EXPECT_EQ(sheet->editor()->toPlainText(), c.expected);
        EXPECT_FALSE(sheet->suggestionButton()->isVisible());
    }
    // These two look at the text itself, since the cases above compare the draft with the output
    // of the same function.
    EXPECT_TRUE(noDate.startsWith(QStringLiteral("Gipfel\n"))) << noDate.toStdString();
    EXPECT_FALSE(noDate.contains(QStringLiteral("📍"))) << noDate.toStdString();
}

TEST_F(ShotWishPlanSheetsTest, PlanningChangesHandsOffReportsAndClosesInThatOrderAndUndoes)
{
    QUndoStack undo;
    // The stack belongs to this test while the model lives until TearDown, so the model is told to
    // let go of it at the end.
    model->setUndoManager(&undo);
    const AssignmentEntry entry =
        stored(QStringLiteral("Gipfel"), {QStringLiteral("2026/Alpen/A1.jpg"), QStringLiteral("2026/Alpen/V1.mp4")});
    auto sheet = openPlan(entry, wishPlanBerlin, wishPlanBerlin);
    ASSERT_NO_FATAL_FAILURE(chooseTomorrow(*sheet));
    sheet->stepper()->advance();
    QCoreApplication::processEvents();
    sheet->editor()->setPlainText(QStringLiteral("Oben angekommen."));
    sheet->stepper()->advance();
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->trail().isSummary());
    ASSERT_NE(sheet->summaryCard(), nullptr);
    settledGrab(sheet.get(), QStringLiteral("plan-in-edits-summary"));
    const QDateTime planned(QDate(2026, 3, 19), QTime(19, 0), wishPlanBerlin);
    EXPECT_EQ(sheet->onlineText(),
              QStringLiteral("online ") + kelvast::postTimeText(planned, wishPlanBerlin, wishPlanBerlin));
    EXPECT_EQ(sheet->summaryRows(),
              (QList<SummaryCard::Row>{{QStringLiteral("Text"), QStringLiteral("Oben angekommen."), 1},
                                       {QStringLiteral("Dateien"), QStringLiteral("2 Dateien"), std::nullopt}}));

    PrimaryButton* finish = sheet->stepper()->trailingButton();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->text(), QStringLiteral("In Edits planen"));
    finish->click();
    // Busy at once, before any event is handled, so a second click cannot slip in between the
    // press and the first step.
    EXPECT_TRUE(sheet->isBusy());
    EXPECT_FALSE(finish->isEnabled());
    // When the promise exists the change is already done and the hand-off is open. The plan now
    // stands still until the test finishes it, which gives the repeated presses below a definite
    // moment.
    ASSERT_TRUE(waitFor([&] { return handOffPromise != nullptr; }));
    // A second finish while the first runs starts nothing.
    sheet->plan();
    finish->click();
    QCoreApplication::processEvents();
    // Still two lines: neither the direct call nor the click added a change or a hand-off, and
    // nothing is reported or closed while the hand-off is open.
    EXPECT_EQ(
        log,
        (QStringList{QStringLiteral("change In Edits planen"), QStringLiteral("handoff 2 Gipfel | Oben angekommen.")}));
    handOffPromise->addResult(
        QStringLiteral("Edits ist nicht installiert. Die Dateien liegen im Dateimanager bereit."));
    handOffPromise->finish();
    // Four lines mean that the report and the closing have both happened. The full comparison
    // follows, because the number alone says nothing about their order.
    ASSERT_TRUE(waitFor([&] { return log.size() == 4; }));
    EXPECT_EQ(
        log,
        (QStringList{QStringLiteral("change In Edits planen"), QStringLiteral("handoff 2 Gipfel | Oben angekommen."),
                     QStringLiteral("report Edits ist nicht installiert. Die Dateien liegen im "
                                    "Dateimanager bereit."),
                     QStringLiteral("close")}));
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_FALSE(sheet->isVisible());

    // Stored on the assignment as one step, which undo takes back.
    const std::optional<AssignmentEntry> after = service().entry(entry.id());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->assignment.postAt, planned);
    EXPECT_EQ(after->assignment.caption, QStringLiteral("Oben angekommen."));
    // Date and caption are one step on the stack, so a single undo has to clear both.
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("In Edits planen"));
    undo.undo();
    // The undo writes too and ends later, so the test waits for the entry to lose its date and its
    // caption together.
    ASSERT_TRUE(waitFor([&] {
        const std::optional<AssignmentEntry> back = service().entry(entry.id());
        return back && !back->assignment.postAt && back->assignment.caption.isEmpty();
    }));
    model->setUndoManager(nullptr);
}

TEST_F(ShotWishPlanSheetsTest, AClosedSheetStillFinishesThePlan)
{
    const AssignmentEntry entry = stored(QStringLiteral("Gipfel"));
    auto sheet = openPlan(entry, wishPlanBerlin, wishPlanBerlin);
    ASSERT_NO_FATAL_FAILURE(chooseTomorrow(*sheet));
    sheet->plan();
    ASSERT_TRUE(waitFor([&] { return handOffPromise != nullptr; }));
    // The change is stored and the hand-off is still open when the sheet goes. The report can
    // arrive only if the rest of the plan holds its own callback and does not reach back into the
    // sheet.
    sheet.reset();
    handOffPromise->addResult(QStringLiteral("Gesendet."));
    handOffPromise->finish();
    ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("report Gesendet.")); }));
    const std::optional<AssignmentEntry> after = service().entry(entry.id());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->assignment.postAt, QDateTime(QDate(2026, 3, 19), QTime(19, 0), wishPlanBerlin));
}

// ---- the interim openers ----------------------------------------------------------------

TEST_F(ShotWishPlanSheetsTest, TheAssignmentPageOpensBothSheets)
{
    const AssignmentEntry entry = stored(QStringLiteral("Gipfel"), {QStringLiteral("2026/Alpen/A1.jpg")});
    QWidget window;
    // The window owns the page and deletes it at the end of the test, while the faces and the
    // model behind it still exist.
    auto* page = new AssignmentDetailPage(faces(), &model->postPrep(), entry.id(), &window);
    window.show();
    QCoreApplication::processEvents();
    // Shot wishes belong to teams: a solo assignment has no such section.
    EXPECT_EQ(page->shotGroup(), nullptr);
    EXPECT_EQ(page->shotWishButton(), nullptr);
    ASSERT_TRUE(page->publish() && page->publish()->editsButton());
    EXPECT_EQ(page->publish()->editsButton()->button()->text(), QStringLiteral("In Edits planen"));

    // The sheet deletes itself after closing, so it is held by a QPointer, which turns null when
    // that happens and gives the test something to wait for.
    QPointer<PlanInEditsSheet> plan = page->publish()->editsButton()->openSheet();
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->entry().id(), entry.id());
    // Replaces the hand-off by one that is finished from the start, so the plan runs through
    // without the test stepping in and no real hand-off takes place.
    plan->setHandOff([](const QStringList&, const QString&, const QString&) {
        return QtFuture::makeReadyFuture(QStringLiteral("Edits ist nicht installiert."));
    });
    ASSERT_NO_FATAL_FAILURE(chooseTomorrow(*plan));
    plan->plan();
    ASSERT_TRUE(waitFor([&] { return plan.isNull(); }));
    // The message has to reach the page although the sheet is already gone, which shows that the
    // page and not the sheet keeps it.
    ASSERT_TRUE(waitFor([&] { return page->publish()->message().has_value(); }));
    EXPECT_EQ(page->publish()->message(), QStringLiteral("Edits ist nicht installiert."));
    EXPECT_EQ(page->publish()->messageLine()->text(), QStringLiteral("Edits ist nicht installiert."));

    // The same assignment in a team: its shot wishes open the sheet for the adventure and the team.
    const AssignmentScope team = AssignmentScope::team(QUuid::createUuid());
    AssignmentEntry teamEntry = *service().entry(entry.id());
    teamEntry.scope = team;
    // Replaces the service's list directly, with no write to a store. The entry keeps its id and
    // changes just its scope, so the open page has to notice the change and build the shot wish
    // section by itself.
    service().setEntries({teamEntry});
    ASSERT_TRUE(waitFor([&] { return page->shotWishButton() != nullptr; }));
    EXPECT_EQ(page->shotWishButton()->text(), QStringLiteral("Noch drehen …"));
    QPointer<ShotWishSheet> wish = page->openShotWish();
    ASSERT_TRUE(wish);
    EXPECT_EQ(wish->adventureID(), QStringLiteral("2026/Alpen"));
    EXPECT_EQ(wish->scope(), team);
    // Rejecting closes the sheet without storing a wish.
    wish->reject();
    ASSERT_TRUE(waitFor([&] { return wish.isNull(); })) << "the sheet goes when it closes";
}

} // namespace quorvel::testing
