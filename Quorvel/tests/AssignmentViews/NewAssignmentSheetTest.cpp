// The new-assignment sheet over the real assignment service, whose personal
// store is a real local store in a temporary folder (one that can refuse its
// writes): what it guesses from a draft, the format choice, the client and
// title rules, the summary, creating (failing, retrying, closing the viewer,
// opening the new assignment), the format previews and the material strip
// in their cards, and the sheet presented by the main window for a draft.

#include "Quorvel/AssignmentViews/NewAssignment/NewAssignmentSheet.h"
#include "Quorvel/AssignmentViews/Calendar/AssignmentCalendarPicker.h"
#include "Quorvel/AssignmentViews/Material/MaterialBrowser.h"
#include "Quorvel/AssignmentViews/Material/MaterialStrip.h"
#include "Quorvel/AssignmentViews/NewAssignment/FormatPreview.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/PosixError.h"
#include "tasks/AssignmentTemplate.h"
#include "tasks/LocalMetadataStore.h"
#include "testsupport/WaitAsserts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>

#include <atomic>
#include <cerrno>

namespace quorvel::testing {

namespace detail_newassignmentsheettest {

using kelvast::RelativePath;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;

// One fixed zone for every date in these tests, so that days and hours do not depend on the zone
// of the machine that runs them.
const QTimeZone newSheetZone(QByteArrayLiteral("Europe/Berlin"));

QDateTime newSheetAt(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), newSheetZone);
}

// The result of make() is dereferenced unchecked, so the text has to be a valid relative path.
RelativePath newSheetPath(const QString& text)
{
    return *RelativePath::make(text);
}

/// The local store, refusing every write while `refuses` is set.
class NewSheetStore : public kelvast::team::TeamMetadataStore {
public:
    explicit NewSheetStore(const QString& root) : m_local(root) {}
    std::optional<kelvast::team::VersionedData> read(const QString& path, std::stop_token stop) const override
    {
        return m_local.read(path, stop);
    }
    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token stop) const override
    {
        // Counted before the refusal, so a refused attempt counts as a write too.
        ++writes;
        // Thrown before the local store is reached, so a refused write leaves nothing on disk. The
        // error's message is what the sheet is later expected to show.
        if (refuses)
            throw kelvast::PosixError(EACCES);
        return m_local.write(data, path, ifMatch, stop);
    }
    QStringList fileNames(const QString& folder, std::stop_token stop) const override
    {
        return m_local.fileNames(folder, stop);
    }
    // Atomic because the test flips the flag from its own thread while the service may be writing
    // on another. The counter is also mutable, since write() is const.
    std::atomic<bool> refuses = false;
    mutable std::atomic<int> writes = 0;

private:
    kelvast::tasks::LocalMetadataStore m_local;
};

/// The real service whose personal store is the one above.
class NewSheetAssignments : public AssignmentService {
public:
    // Swaps the store for the personal scope alone. Team scopes, and the personal scope while no
    // root is known, go to the real service unchanged.
    std::optional<kelvast::tasks::AssignmentRepository> repository(const AssignmentScope& scope) const override
    {
        if (!scope.isSolo() || !soloRoot())
            return AssignmentService::repository(scope);
        // The store is kept between calls and rebuilt only when the root changes. A new store per
        // call would start with `refuses` off again, and a test that set the flag could never see
        // a failing write.
        if (!m_store || m_root != *soloRoot()) {
            m_store = std::make_shared<NewSheetStore>(*soloRoot());
            m_root = *soloRoot();
        }
        return kelvast::tasks::AssignmentRepository::solo(m_store);
    }
    // Calls repository() for its side effect of creating the store. It needs a personal root:
    // without one nothing is created and there is no store to return. The fixture sets the library
    // before a test gets here.
    NewSheetStore& store() const
    {
        (void)repository(AssignmentScope::solo());
        return *m_store;
    }
    QString root() const { return soloRoot().value_or(QString()); }

private:
    // Mutable because repository() is const but creates the store when first asked.
    mutable std::shared_ptr<NewSheetStore> m_store;
    mutable QString m_root;
};

/// A library whose adventures are the test's: it never scans the folder.
class NewSheetLibrary : public GroupLibrary {
public:
    using GroupLibrary::GroupLibrary;
    // Both overrides do nothing, so the adventures given through setTrips() stay. The library
    // folder holds little more than three small pictures, and a scan of it would yield a different
    // list.
    void refresh() override {}
    void recheckAccess() override {}
};

// Hands the model the library and the assignment service defined above, and keeps a raw pointer to
// each so that a test can reach behind the model.
class NewSheetServices : public SidebarServices {
public:
    // The base is initialised first and gets a copy; the argument is moved into the member only
    // after that. The path is kept because makeLibraryStore() needs it again.
    explicit NewSheetServices(QString arrangementFile)
        : SidebarServices(arrangementFile), m_arrangement(std::move(arrangementFile))
    {}
    // Borrowed: ownership leaves with the returned unique_ptr. The pointer is null until
    // makeAssignments() has run.
    NewSheetAssignments* real = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        // Everything but the arrangement file is the standard environment. That file is redirected
        // into the test's temporary folder, so no user data is touched.
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_arrangement;
        auto made = std::make_unique<NewSheetLibrary>(environment);
        library = made.get();
        return made;
    }
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<NewSheetAssignments>();
        real = made.get();
        return made;
    }

private:
    QString m_arrangement;
};

// A draft with a new id and at most material. Adventure, format, template and the rest stay unset,
// so whatever a sheet shows for them is its own guess or was set by the test.
AssignmentDraft newSheetDraft(const QStringList& material = {})
{
    AssignmentDraft draft;
    draft.id = QUuid::createUuid();
    for (const QString& path : material)
        draft.material.append(newSheetPath(path));
    return draft;
}

// Flattens rows to "label: value", for example "Kunde: später", so that a test can look for a
// whole row with one string.
QStringList newSheetRowLines(const QList<SummaryCard::Row>& rows)
{
    QStringList lines;
    for (const SummaryCard::Row& row : rows)
        lines << row.label + QStringLiteral(": ") + row.value;
    return lines;
}

QStringList newSheetStepIDs(const kelvast::StepTrail& trail)
{
    QStringList ids;
    for (const kelvast::StepTrail::Step& step : trail.steps)
        ids << step.id;
    return ids;
}

} // namespace detail_newassignmentsheettest

using namespace detail_newassignmentsheettest;

// Runs the sheet against the real assignment service in a temporary library. Tests open a sheet
// for a draft, move with toStep() or toSummary(), and store with finish(). The clock is fixed, so
// suggested dates can be compared exactly.
class NewAssignmentSheetTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        // Created before the model, which keeps a raw pointer to it, and destroyed after it in
        // TearDown().
        services = std::make_unique<NewSheetServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library + QStringLiteral("/2026/Lofoten"));
        // The adventure lists three photos and one video, but only the photos are written to disk
        // below. The video exists as a path alone, which is enough for guessing a format and for
        // counting.
        kelvast::Trip lofoten = adventure(
            QStringLiteral("2026/Lofoten"), QStringLiteral("Lofoten"),
            {QStringLiteral("A1.jpg"), QStringLiteral("A2.jpg"), QStringLiteral("A3.jpg")}, {QStringLiteral("V1.mp4")});
        lofoten.year = 2026;
        for (const char* name : {"A1.jpg", "A2.jpg", "A3.jpg"}) {
            // A plain, known colour: the test of the format previews looks for it again in a
            // filled tile.
            QImage picture(120, 90, QImage::Format_RGB32);
            picture.fill(QColor(40, 90, 160));
            picture.save(library + QStringLiteral("/2026/Lofoten/") + QString::fromUtf8(name));
        }
        services->library->setFolder(library);
        services->library->setTrips({lofoten});
        // Gives the service the folder from which it derives its personal root. Reading that store
        // is not finished when the call returns, hence the wait: a test that compares entries must
        // start after the first read.
        service().setLibrary(library);
        ASSERT_TRUE(waitFor([this] { return service().readScopes().contains(AssignmentScope::solo()); }));
    }
    void TearDown() override
    {
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }

    AssignmentService& service() { return model->assignments(); }
    kelvast::Calendar berlin() const { return *kelvast::Calendar::create(QStringLiteral("Europe/Berlin")); }
    // Asks the same function that the sheet is meant to use, with the same clock and calendar.
    // Comparing with it shows that the sheet suggests a date for the right format, not that the
    // rule itself is right.
    QDateTime suggested(AssignmentFormat format) const
    {
        return kelvast::tasks::NewAssignmentFlow::suggestedDue(format, now, berlin());
    }
    /// A sheet for the draft with the fixed clock, prepared and shown.
    std::unique_ptr<NewAssignmentSheet> open(const AssignmentDraft& draft)
    {
        auto sheet = std::make_unique<NewAssignmentSheet>(model->contentPlanFaces(), draft);
        // Set before the sheet is shown, so that the first suggested date already uses the fixed
        // time. The lambda captures the fixture, so a sheet must not outlive it.
        sheet->setClock([this] { return now; }, berlin());
        sheet->show();
        QCoreApplication::processEvents();
        return sheet;
    }
    // Jumps straight to a step, answered or not, and checks the arrival. A failing ASSERT here
    // ends this helper and not the calling test.
    static void toStep(NewAssignmentSheet& sheet, const QString& id)
    {
        const std::optional<int> index = sheet.stepIndex(id);
        ASSERT_TRUE(index);
        sheet.jump(*index);
        QCoreApplication::processEvents();
        ASSERT_TRUE(sheet.trail().current());
        ASSERT_EQ(sheet.trail().current()->id, id);
    }
    static void toSummary(NewAssignmentSheet& sheet)
    {
        // The position one past the last step is the summary: with the steps format, when and
        // material, that is jump(3).
        sheet.jump(sheet.trail().steps.size());
        QCoreApplication::processEvents();
        ASSERT_TRUE(sheet.trail().isSummary());
    }
    /// Finishes and waits for the store.
    void finish(NewAssignmentSheet& sheet)
    {
        // create() returns while the write is still running. The wait ends when the sheet is no
        // longer busy, after success and failure alike, so a caller has to check the result
        // itself.
        sheet.create();
        EXPECT_TRUE(waitFor([&sheet] { return !sheet.isBusy(); }));
    }
    void settledGrab(QWidget* widget, const QString& name) { saveGrab(widget, name); }

    std::unique_ptr<NewSheetServices> services;
    std::unique_ptr<AppModel> model;
    QString library;
    // Noon in Berlin. The sheets read this member through the clock lambda, so all of them share
    // one idea of today.
    QDateTime now = newSheetAt(2026, 3, 18, 12);
};

// ---- preparation ------------------------------------------------------------------

TEST_F(NewAssignmentSheetTest, PrepareGuessesFromTheDraft)
{
    kelvast::tasks::TemplateCatalog catalog;
    // The template's id is "mein-podcast" and its title "Mein Podcast". The cases below name it
    // once by each, and both have to find it.
    catalog.custom.append(kelvast::tasks::AssignmentTemplate(QStringLiteral("mein-podcast"),
                                                             QStringLiteral("Mein Podcast"), AssignmentFormat::podcast,
                                                             std::nullopt, {}, {}, {}, std::nullopt, 5, false, {}));
    service().setTemplates(catalog);

    // The cases fix the order of precedence: a format in the draft beats the template's, and the
    // template's beats a guess from the material. Photos and videos are told apart by the
    // extension in the path, so files that do not exist, such as V2.MOV, do as well.
    const struct {
        const char* name;
        QStringList material;
        std::optional<QString> templateID;
        std::optional<AssignmentFormat> format;
        std::optional<AssignmentFormat> expected;
        QSet<QString> answered;
    } cases[]{
        {"three videos",
         {"2026/Lofoten/V1.mp4", "2026/Lofoten/V2.MOV", "2026/Lofoten/V3.mp4"},
         {},
         {},
         AssignmentFormat::reel,
         {"format", "material", "when"}},
        {"one photo", {"2026/Lofoten/A1.jpg"}, {}, {}, AssignmentFormat::photo, {"format", "material", "when"}},
        {"two mixed",
         {"2026/Lofoten/A1.jpg", "2026/Lofoten/V1.mp4"},
         {},
         {},
         AssignmentFormat::carousel,
         {"format", "material", "when"}},
        {"no extension counts as a photo",
         {"2026/Lofoten/OHNE"},
         {},
         {},
         AssignmentFormat::photo,
         {"format", "material", "when"}},
        {"template without format",
         {},
         QStringLiteral("mein-podcast"),
         {},
         AssignmentFormat::podcast,
         {"format", "when"}},
        {"template over recordings",
         {"2026/Lofoten/A1.jpg"},
         QStringLiteral("Mein Podcast"),
         {},
         AssignmentFormat::podcast,
         {"format", "material", "when"}},
        {"draft format wins",
         {"2026/Lofoten/V1.mp4"},
         QStringLiteral("mein-podcast"),
         AssignmentFormat::stock,
         AssignmentFormat::stock,
         {"format", "material", "when"}},
        {"unknown template", {}, QStringLiteral("gibt-es-nicht"), {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AssignmentDraft draft = newSheetDraft(c.material);
        draft.templateID = c.templateID;
        draft.format = c.format;
        auto sheet = open(draft);
        EXPECT_EQ(sheet->format(), c.expected);
        // Material counts as answered when the draft brought some, and the date as soon as a
        // format is known. The unknown template yields no format, and so nothing is answered.
        EXPECT_EQ(sheet->trail().answered, c.answered);
        if (c.expected)
            EXPECT_EQ(sheet->due(), suggested(*c.expected));
        else
            EXPECT_EQ(sheet->due(), std::nullopt);
        EXPECT_EQ(sheet->trail().position, 0) << "the trail starts at its first step";
        EXPECT_TRUE(sheet->scope().isSolo());
    }
}

TEST_F(NewAssignmentSheetTest, AnEmptyDraftTakesTheAdventureOfTheSidebar)
{
    // The draft names no adventure, so the sheet can know it only from the selection in the
    // sidebar.
    model->windowState().setCurrentSelection(SidebarSelection::trip(QStringLiteral("2026/Lofoten")));
    {
        auto sheet = open(newSheetDraft());
        EXPECT_EQ(sheet->adventureID(), QStringLiteral("2026/Lofoten"));
        EXPECT_EQ(sheet->format(), std::nullopt);
        EXPECT_EQ(sheet->due(), std::nullopt);
        // Knowing the adventure answers no step. The material step opens up once a format is
        // chosen, as a later test shows.
        EXPECT_TRUE(sheet->trail().answered.isEmpty());
        EXPECT_EQ(newSheetStepIDs(sheet->trail()), (QStringList{"format", "when", "material"}));
        EXPECT_EQ(sheet->trail().current()->id, QStringLiteral("format"));
        ASSERT_EQ(sheet->formatCards().size(), 8);
        EXPECT_EQ(sheet->formatCards().first()->titleLabel()->text(), QStringLiteral("Foto"));
        ASSERT_NE(sheet->adventureNote(), nullptr);
        EXPECT_EQ(sheet->adventureNote()->text(), QStringLiteral("Aus Lofoten"));
        EXPECT_EQ(sheet->stepper()->heading()->text(), QStringLiteral("Was entsteht?"));
        EXPECT_EQ(sheet->size(), QSize(780, 640));
    }
    // Client work asks for the client first; the delivery comes first.
    model->setUsageMode(kelvast::UsageMode::soloClients);
    // A new sheet is opened after the mode has changed; the first one went with its block. The
    // mode adds a "client" step at the front and puts the delivery card ahead of the photo card.
    auto sheet = open(newSheetDraft());
    EXPECT_EQ(newSheetStepIDs(sheet->trail()), (QStringList{"client", "format", "when", "material"}));
    EXPECT_EQ(sheet->trail().current()->id, QStringLiteral("client"));
    ASSERT_NE(sheet->clientField(), nullptr);
    EXPECT_EQ(sheet->clientField()->field()->placeholderText(), QStringLiteral("Name des Kunden"));
    // This sheet starts at the client step, so the format step has to be shown before its cards
    // can be examined.
    toStep(*sheet, QStringLiteral("format"));
    EXPECT_EQ(sheet->formatCards().first()->objectName(), QStringLiteral("delivery"));
    EXPECT_TRUE(sheet->formatCards().first()->accessibleName().startsWith(QStringLiteral("Kundenabgabe")));

    // A sidebar adventure the library does not know is not taken.
    model->windowState().setCurrentSelection(SidebarSelection::trip(QStringLiteral("2026/Fremd")));
    // The adventure is selected but absent from the trips given to the library. The sheet lives
    // for this one expression.
    EXPECT_EQ(open(newSheetDraft())->adventureID(), std::nullopt);
}

TEST_F(NewAssignmentSheetTest, ATeamProjectOfTheAdventureTakesTheAssignment)
{
    model->setUsageMode(kelvast::UsageMode::team);
    // Linked to the adventure by its id. That link is what moves the assignment of a draft for
    // "2026/Lofoten" into this project without any choice by the user.
    kelvast::team::TeamConnection linked;
    linked.id = QUuid::createUuid();
    linked.projectName = QStringLiteral("Lofoten-Team");
    linked.root = QStringLiteral("Team/Lofoten");
    linked.adventureID = QStringLiteral("2026/Lofoten");
    model->team().setConnections({linked});

    AssignmentDraft draft = newSheetDraft();
    draft.adventureID = QStringLiteral("2026/Lofoten");
    auto sheet = open(draft);
    EXPECT_EQ(sheet->scope(), AssignmentScope::team(linked.id));
    // The team mode adds "who" as the last step. In the solo mode below the same draft gets the
    // three plain steps.
    EXPECT_EQ(newSheetStepIDs(sheet->trail()), (QStringList{"format", "when", "material", "who"}));
    sheet->select(AssignmentFormat::story);
    toStep(*sheet, QStringLiteral("who"));
    settledGrab(sheet.get(), QStringLiteral("new-assignment-who"));
    ASSERT_NE(sheet->meCard(), nullptr);
    // The scope is the project and nobody is chosen, so no card is selected. The summary still
    // names "Ich", because an assignment without an assignee reads that way.
    EXPECT_FALSE(sheet->meCard()->isSelected());
    EXPECT_EQ(sheet->meCard()->detailLabel()->text(), QStringLiteral("Bleibt auf diesem Rechner."));
    EXPECT_TRUE(sheet->memberCards().isEmpty()) << "a project without members offers nobody";
    toSummary(*sheet);
    EXPECT_TRUE(newSheetRowLines(sheet->summaryRows()).contains(QStringLiteral("Wer: Ich")));

    // Without the team area the project is not taken, and there is no "who".
    model->setUsageMode(kelvast::UsageMode::solo);
    // Draft and connection are unchanged and the usage mode alone differs, so the personal scope
    // here is the effect of the mode.
    auto solo = open(draft);
    EXPECT_TRUE(solo->scope().isSolo());
    EXPECT_FALSE(solo->stepIndex(QStringLiteral("who")));
}

TEST_F(NewAssignmentSheetTest, TheMembersOfEveryProjectCanTakeTheAssignment)
{
    model->setUsageMode(kelvast::UsageMode::team);
    // Unlike in the test before, the project has no adventure. The sheet therefore starts in the
    // personal scope, and the project comes in by the choice of a member.
    kelvast::team::TeamConnection project;
    project.id = QUuid::createUuid();
    project.projectName = QStringLiteral("Nordlicht");
    project.root = QStringLiteral("Team/Nordlicht");
    model->team().setConnections({project});
    // The connection says that a project exists; its members come from this separate state. The
    // second member has an empty name, so the card has to fall back to the address.
    kelvast::team::TeamProjectState state;
    state.project = kelvast::team::TeamProject(
        QUuid::createUuid(), QStringLiteral("Nordlicht"), std::nullopt,
        {kelvast::team::TeamMember(QStringLiteral("anna@example.org"), QStringLiteral("Anna"),
                                   kelvast::team::TeamRole::editor, kelvast::team::MemberStatus::joined),
         kelvast::team::TeamMember(QStringLiteral("bo@example.org"), QString(), kelvast::team::TeamRole::editor,
                                   kelvast::team::MemberStatus::joined)});
    model->team().setStates({{project.id, state}});

    // The states are keyed by the id of the connection, not by the TeamProject's own id, which is
    // a different UUID here. The sheet finds the members through that key.
    auto sheet = open(newSheetDraft({"2026/Lofoten/A1.jpg"}));
    EXPECT_TRUE(sheet->scope().isSolo());
    toStep(*sheet, QStringLiteral("who"));
    ASSERT_EQ(sheet->memberCards().size(), 2);
    EXPECT_TRUE(sheet->meCard()->isSelected());
    EXPECT_TRUE(sheet->memberCards().at(0)->accessibleName().startsWith(QStringLiteral("Anna")));
    EXPECT_TRUE(sheet->memberCards().at(1)->accessibleName().startsWith(QStringLiteral("bo@example.org")))
        << "without a name the address";
    EXPECT_EQ(sheet->memberCards().at(1)->detailLabel()->text(), QStringLiteral("Nordlicht"));
    EXPECT_NE(sheet->memberCards().at(0)->findChild<MemberAvatar*>(), nullptr);
    // One click sets two things: the scope becomes the member's project and the assignee the
    // member's address. The card for oneself below has to undo both.
    sheet->memberCards().at(0)->click();
    EXPECT_EQ(sheet->scope(), AssignmentScope::team(project.id));
    EXPECT_EQ(sheet->assignee(), QStringLiteral("anna@example.org"));
    EXPECT_TRUE(sheet->memberCards().at(0)->isSelected());
    EXPECT_FALSE(sheet->meCard()->isSelected());
    settledGrab(sheet.get(), QStringLiteral("new-assignment-who-members"));
    toSummary(*sheet);
    // The expected text is put together from the service's own names for person and project, so
    // the test fixes the form "person · project" and the place of the row at the end.
    EXPECT_EQ(newSheetRowLines(sheet->summaryRows()).last(),
              QStringLiteral("Wer: ") + service().personName(QStringLiteral("anna@example.org"), sheet->scope())
                  + QStringLiteral(" · ") + service().title(sheet->scope()));
    // "Ich" takes it back into the personal store.
    toStep(*sheet, QStringLiteral("who"));
    // Both halves of the earlier choice are taken back. An assignee left behind in the personal
    // scope would point to a member of a project that is no longer chosen.
    sheet->meCard()->click();
    EXPECT_TRUE(sheet->scope().isSolo());
    EXPECT_EQ(sheet->assignee(), std::nullopt);
}

// ---- answering --------------------------------------------------------------------

TEST_F(NewAssignmentSheetTest, ChoosingAnotherFormatReplacesTheDueDateAndThePickedRecordings)
{
    AssignmentDraft draft = newSheetDraft();
    draft.adventureID = QStringLiteral("2026/Lofoten");
    auto sheet = open(draft);
    // The third card, at index 2, in the order without clients. Choosing a format fills in the
    // suggested date at once.
    sheet->formatCards().at(2)->click(); // Reel
    EXPECT_EQ(sheet->format(), AssignmentFormat::reel);
    EXPECT_EQ(sheet->due(), suggested(AssignmentFormat::reel));
    // One click answers three steps: the format itself, the date through its suggestion, and the
    // material, which may stay empty.
    EXPECT_TRUE(sheet->trail().answered.contains(QStringLiteral("when")));
    EXPECT_TRUE(sheet->trail().answered.contains(QStringLiteral("material")));
    EXPECT_TRUE(sheet->formatCards().at(2)->isSelected());

    // The material step: two picked recordings.
    toStep(*sheet, QStringLiteral("material"));
    ASSERT_NE(sheet->materialBrowser(), nullptr);
    // toggle() takes library paths. One photo and one video are picked so that the line below has
    // to count the kinds separately.
    sheet->materialBrowser()->toggle(QStringLiteral("2026/Lofoten/A1.jpg"));
    sheet->materialBrowser()->toggle(QStringLiteral("2026/Lofoten/V1.mp4"));
    EXPECT_EQ(sheet->chosen().size(), 2);
    EXPECT_EQ(sheet->materialLineLabel()->text(), QStringLiteral("1 Foto und 1 Video aus Lofoten"));
    settledGrab(sheet.get(), QStringLiteral("new-assignment-material-browser"));

    // A due date of its own, then the same format again: nothing changes.
    sheet->setDue(newSheetAt(2026, 4, 2, 9, 30));
    // Choosing the format that is already set must have no effect. Otherwise a second click on the
    // same card would overwrite the user's own date and drop the picked recordings.
    sheet->select(AssignmentFormat::reel);
    EXPECT_EQ(sheet->due(), newSheetAt(2026, 4, 2, 9, 30));
    EXPECT_EQ(sheet->chosen().size(), 2);

    // Another format: its suggested date, and the picked recordings go.
    sheet->select(AssignmentFormat::carousel);
    EXPECT_EQ(sheet->due(), suggested(AssignmentFormat::carousel));
    // Recordings picked in the browser belong to the format they were picked for and are dropped
    // with it. Material that came with the draft stays, as a later test shows.
    EXPECT_TRUE(sheet->chosen().isEmpty());
    EXPECT_TRUE(sheet->trail().answered.contains(QStringLiteral("material")));
    // The step still counts as answered with an empty list: no material is a valid answer, not an
    // open question.
    EXPECT_EQ(sheet->materialPaths(), QList<RelativePath>());
}

TEST_F(NewAssignmentSheetTest, TheFormatCardsAreChosenAndWalkedByKeyboard)
{
    auto sheet = open(newSheetDraft());
    // Key presses below go to the focused widget of the application, and without an active window
    // there is none.
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    const QList<ChoiceCard*> cards = sheet->formatCards();
    ASSERT_EQ(cards.size(), 8);
    // Laid out in two rows.
    ASSERT_TRUE(waitFor([&] { return cards.last()->y() > cards.first()->y(); }));
    // The number of columns is measured and not assumed: it is the count of leading cards at the
    // height of the first. With four cards in the first row, `columns` is 4 and the card below
    // cards[1] is cards[5].
    qsizetype columns = 0;
    while (columns < cards.size() && cards[columns]->y() == cards.first()->y())
        ++columns;
    // The walk needs a neighbour to the right of the first card and a card below the second. These
    // two checks make sure that the indices used later exist.
    ASSERT_GE(columns, 2);
    ASSERT_LT(columns + 1, cards.size());
    // The focused widget is looked up anew for each press, so a key always goes to the place the
    // press before it led to.
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    const auto focusOn = [](QWidget* widget) { return waitFor([widget] { return widget->hasFocus(); }); };
    ASSERT_TRUE(focusOn(sheet->stepper()));

    // The first Tab reaches the first card, whose ring goes round it whole.
    press(Qt::Key_Tab);
    ASSERT_TRUE(focusOn(cards[0]));
    // The ring is drawn outside the card by a widget with another parent. Both rectangles are
    // therefore brought into that parent's coordinates before they are compared.
    const FocusRing* ring = cards[0]->focusRing();
    ASSERT_TRUE(waitFor([ring] { return ring->isVisible(); }));
    const QRect card(cards[0]->mapTo(ring->parentWidget(), QPoint(0, 0)), cards[0]->size());
    // The farthest the stroke gets from the card: the distance of its centre line plus half its
    // width.
    const int reach = FocusRing::outside + FocusRing::lineWidth / 2;
    EXPECT_TRUE(ring->geometry().contains(card.adjusted(-reach, -reach, reach, reach)));
    EXPECT_TRUE(ring->parentWidget()->rect().contains(ring->geometry())) << "the ring is not cut";
    settledGrab(sheet.get(), QStringLiteral("new-assignment-format-focus"));
    EXPECT_EQ(sheet->format(), std::nullopt) << "the focus alone chooses nothing";

    // The arrows walk the grid: along the row, to the card below and back.
    press(Qt::Key_Right);
    ASSERT_TRUE(focusOn(cards[1]));
    // The first card's ring must go when the focus leaves, or two cards would look focused.
    EXPECT_FALSE(ring->isVisible());
    press(Qt::Key_Down);
    ASSERT_TRUE(focusOn(cards[columns + 1]));
    press(Qt::Key_Up);
    ASSERT_TRUE(focusOn(cards[1]));
    press(Qt::Key_Left);
    ASSERT_TRUE(focusOn(cards[0]));
    // There is nothing to the left of the first card. The key must neither wrap to the end nor
    // take the focus out of the grid.
    press(Qt::Key_Left);
    EXPECT_TRUE(cards[0]->hasFocus()) << "the first card keeps the focus";

    // Space chooses; Return chooses another card, and on the chosen one
    // moves on.
    press(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return sheet->format() == AssignmentFormat::photo; }));
    EXPECT_TRUE(cards[0]->isSelected());
    // Moving on from a chosen card does not change the choice. It is Return on the second card
    // that replaces the photo.
    press(Qt::Key_Right);
    ASSERT_TRUE(focusOn(cards[1]));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return sheet->format() == AssignmentFormat::carousel; }));
    EXPECT_EQ(sheet->trail().current()->id, QStringLiteral("format")) << "choosing does not move on";

    // An arrow past the last card stays on it; the step does not turn.
    press(Qt::Key_Down);
    // Bounded by the number of cards, so that the loop ends even if the focus never reaches the
    // last one; the assertion after it then fails. With four columns, Down leads from card 1 to
    // card 5, and two steps right reach card 7.
    for (qsizetype i = 0; i < cards.size() && !cards.last()->hasFocus(); ++i)
        press(Qt::Key_Right);
    ASSERT_TRUE(cards.last()->hasFocus());
    press(Qt::Key_Right);
    // The same rule at the other end: the arrow is used up by the grid and must not turn the step
    // either, which the next line checks.
    EXPECT_TRUE(cards.last()->hasFocus());
    EXPECT_EQ(sheet->trail().current()->id, QStringLiteral("format"));
    EXPECT_EQ(sheet->format(), AssignmentFormat::carousel);

    // Up to the card above it, left to the chosen one, and Return on that
    // moves on; the sheet takes the focus back.
    const qsizetype lastColumn = cards.size() - 1 - columns;
    press(Qt::Key_Up);
    // The index of the card above the last one: with 8 cards in four columns, 8 - 1 - 4 = 3. Two
    // steps left then lead back to card 1, the chosen one.
    ASSERT_TRUE(focusOn(cards[lastColumn]));
    for (qsizetype i = lastColumn; i > 1; --i)
        press(Qt::Key_Left);
    ASSERT_TRUE(focusOn(cards[1]));
    press(Qt::Key_Return);
    // current() is tested before it is read, because it can be empty, for instance on the summary.
    ASSERT_TRUE(
        waitFor([&] { return sheet->trail().current() && sheet->trail().current()->id != QStringLiteral("format"); }));
    EXPECT_EQ(sheet->trail().current()->id, QStringLiteral("when"));
    // The cards of the format step are gone now. The stepper takes the focus so that the keyboard
    // keeps working on the next step.
    EXPECT_TRUE(focusOn(sheet->stepper()));
}

TEST_F(NewAssignmentSheetTest, TheMaterialLineShowsWholeUnderTheBrowser)
{
    // Both lines of the empty choice: without and with an adventure.
    AssignmentDraft withAdventure = newSheetDraft();
    withAdventure.adventureID = QStringLiteral("2026/Lofoten");
    // The text under the browser depends on whether an adventure is known, and either text may
    // wrap differently. The layout is therefore checked for both.
    for (const AssignmentDraft& draft : {newSheetDraft(), withAdventure}) {
        auto sheet = open(draft);
        sheet->select(AssignmentFormat::photo);
        toStep(*sheet, QStringLiteral("material"));
        ASSERT_NE(sheet->materialBrowser(), nullptr);
        QLabel* line = sheet->materialLineLabel();
        ASSERT_NE(line, nullptr);
        auto* scroll = sheet->stepper()->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // Laid out and at rest: the body has come in.
        ASSERT_TRUE(waitFor([&] {
            return line->isVisible() && line->height() > 0
                && scroll->widget()->layout()->contentsMargins().left() == 56;
        }));
        // The label's rectangle in the coordinates of the visible area, so that contains() means
        // visible in full and not just somewhere in the scrolled content.
        const QRect shown(line->mapTo(scroll->viewport(), QPoint(0, 0)), line->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
            << line->text().toStdString() << ": " << shown.y() << "+" << shown.height() << " in "
            << scroll->viewport()->height();
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
        // A wrapping label can be given less height than its text needs and would then cut off
        // lines. heightForWidth() tells what the text needs at the present width.
        EXPECT_GE(line->height(), line->heightForWidth(line->width())) << "every line of the text has room";
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "the step fits the sheet";
        settledGrab(sheet.get(), QStringLiteral("new-assignment-material-line"));
    }
}

TEST_F(NewAssignmentSheetTest, DraftMaterialStaysWhenTheFormatChangesAndShowsAsOneCard)
{
    // Six paths with two repeats. Photos mixed with a video make the sheet guess a carousel.
    auto sheet = open(newSheetDraft({"2026/Lofoten/A1.jpg", "2026/Lofoten/A2.jpg", "2026/Lofoten/A3.jpg",
                                     "2026/Lofoten/V1.mp4", "2026/Lofoten/A1.jpg", "2026/Lofoten/A2.jpg"}));
    EXPECT_EQ(sheet->format(), AssignmentFormat::carousel);
    sheet->select(AssignmentFormat::photo);
    // The draft's material survives the change of format, and repeated paths are neither merged
    // nor dropped.
    EXPECT_EQ(sheet->materialPaths().size(), 6);
    EXPECT_TRUE(sheet->trail().answered.contains(QStringLiteral("material")));
    toStep(*sheet, QStringLiteral("material"));
    // With material from the draft there is nothing to browse for, so one selected card stands in
    // place of the browser.
    EXPECT_EQ(sheet->materialBrowser(), nullptr);
    ASSERT_NE(sheet->selectionCard(), nullptr);
    EXPECT_TRUE(sheet->selectionCard()->isSelected());
    EXPECT_EQ(sheet->selectionCard()->titleLabel()->text(), QStringLiteral("Die Auswahl"));
    EXPECT_EQ(sheet->selectionCard()->detailLabel()->text(), QStringLiteral("6 Dateien aus dem Raster"));
    ASSERT_NE(sheet->materialStrip(), nullptr);
    EXPECT_EQ(sheet->materialStrip()->entries().size(), 4) << "six paths show four";
    // The strip lies on the card. Letting the mouse through keeps a click on a picture a click on
    // the card.
    EXPECT_TRUE(sheet->materialStrip()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_LE(sheet->materialStrip()->height(), 96);
    settledGrab(sheet.get(), QStringLiteral("new-assignment-material-selection"));
    toSummary(*sheet);
    const QList<SummaryCard::Row> rows = sheet->summaryRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(2).label, QStringLiteral("Material"));
    EXPECT_EQ(rows.at(2).value, QStringLiteral("6 Dateien"));
    // The material came from outside the sheet, so the row carries no step to go back to. The
    // format row above carries step 0.
    EXPECT_EQ(rows.at(2).step, std::nullopt) << "the row cannot be changed";
    EXPECT_EQ(rows.at(0).step, 0);

    // One recording: "Eine Datei".
    auto one = open(newSheetDraft({"2026/Lofoten/A1.jpg"}));
    toStep(*one, QStringLiteral("material"));
    EXPECT_EQ(one->selectionCard()->detailLabel()->text(), QStringLiteral("Eine Datei aus dem Raster"));
}

TEST_F(NewAssignmentSheetTest, TheClientStepTrimsBlanksAndOffersEightKnownClients)
{
    model->setUsageMode(kelvast::UsageMode::soloClients);
    QList<AssignmentEntry> known;
    // "Alpha" and "alpha" differ only in case and must end up as one client. The ten names then
    // give nine clients, one more than is offered.
    const QStringList names{"Alpha", "Beta", "Gamma", "alpha", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota"};
    for (int i = 0; i < names.size(); ++i) {
        AssignmentEntry entry;
        entry.assignment.id = QUuid::createUuid();
        entry.assignment.title = QStringLiteral("Auftrag %1").arg(i);
        // The creation date grows with the index: the first entry is 30 days old, the last one 21.
        // The end of the list is thus the newest.
        entry.assignment.created = now.addDays(-30 + i);
        entry.assignment.setClient(names.at(i));
        known.append(entry);
    }
    service().setEntries(known);
    auto sheet = open(newSheetDraft());
    ASSERT_NE(sheet->clientChips(), nullptr);
    // Read from the newest back: Iota (9) to Delta (4) give six, then "alpha" (3) and Gamma (2)
    // fill the eight. Beta falls out as the ninth, and the older "Alpha" is already covered by
    // "alpha".
    QStringList offered;
    for (QuickChip* chip : sheet->clientChips()->chips())
        offered << chip->text();
    // Newest first, "Alpha" once (its newer spelling "alpha"), eight in all.
    EXPECT_EQ(offered, (QStringList{"Iota", "Theta", "Eta", "Zeta", "Epsilon", "Delta", "alpha", "Gamma"}));

    // Setting the text from code is not typing and sends no edit signal, so the signal is emitted
    // by hand with the same text.
    sheet->clientField()->field()->setText(QStringLiteral("  \t "));
    emit sheet->clientField()->textEdited(QStringLiteral("  \t "));
    EXPECT_FALSE(sheet->trail().answered.contains(QStringLiteral("client")));
    EXPECT_EQ(sheet->clientValue(), std::nullopt);
    // The second chip is "Theta". One click has to update the value, the text field and the
    // answered steps together.
    sheet->clientChips()->chips().at(1)->click();
    EXPECT_EQ(sheet->client(), QStringLiteral("Theta"));
    EXPECT_EQ(sheet->clientField()->text(), QStringLiteral("Theta"));
    EXPECT_TRUE(sheet->trail().answered.contains(QStringLiteral("client")));
    settledGrab(sheet.get(), QStringLiteral("new-assignment-client"));

    // Blanks only store no client.
    sheet->setClient(QStringLiteral("   "));
    sheet->select(AssignmentFormat::delivery);
    toSummary(*sheet);
    // A client of blanks counts as none: the summary says "später", and the stored assignment
    // below has no client at all.
    EXPECT_EQ(newSheetRowLines(sheet->summaryRows()).first(), QStringLiteral("Kunde: später"));
    finish(*sheet);
    // The ten known entries plus the new one, which is appended at the end; last() relies on that.
    ASSERT_EQ(service().entries().size(), names.size() + 1);
    EXPECT_EQ(service().entries().last().assignment.client(), std::nullopt);
}

TEST_F(NewAssignmentSheetTest, ABlankTitleIsTheSuggestedOneAndTypedBlanksStay)
{
    AssignmentDraft draft = newSheetDraft();
    draft.adventureID = QStringLiteral("2026/Lofoten");
    {
        auto sheet = open(draft);
        sheet->select(AssignmentFormat::reel);
        toSummary(*sheet);
        ASSERT_NE(sheet->summaryCard(), nullptr);
        // Made from the name of the format and the name of the adventure. The field shows it as a
        // placeholder, so the title itself is still empty.
        EXPECT_EQ(sheet->summaryTitle(), QStringLiteral("Reel Lofoten"));
        EXPECT_EQ(sheet->summaryCard()->titleField()->placeholderText(), QStringLiteral("Reel Lofoten"));
        settledGrab(sheet.get(), QStringLiteral("new-assignment-summary"));
        // As with the client, the field is filled and the edit signal emitted by hand. Tabs count
        // as blanks too.
        sheet->summaryCard()->titleField()->setText(QStringLiteral(" \t  "));
        emit sheet->summaryCard()->titleEdited(QStringLiteral(" \t  "));
        finish(*sheet);
        ASSERT_EQ(service().entries().size(), 1);
        EXPECT_EQ(service().entries().last().assignment.title, QStringLiteral("Reel Lofoten"));
        EXPECT_EQ(service().entries().last().assignment.adventureID, QStringLiteral("2026/Lofoten"));
    }
    auto sheet = open(draft);
    sheet->select(AssignmentFormat::photo);
    toSummary(*sheet);
    // The sheet takes the title from the signal, so the field does not have to be filled here.
    // Leading blanks are kept: they matter only when there is nothing else.
    emit sheet->summaryCard()->titleEdited(QStringLiteral("  Abendlicht"));
    finish(*sheet);
    ASSERT_EQ(service().entries().size(), 2);
    EXPECT_EQ(service().entries().last().assignment.title, QStringLiteral("  Abendlicht"));
}

TEST_F(NewAssignmentSheetTest, TheDueStepShowsTheDateAndTakesTheCalendarsDay)
{
    auto sheet = open(newSheetDraft({"2026/Lofoten/A1.jpg"}));
    toStep(*sheet, QStringLiteral("when"));
    ASSERT_NE(sheet->monthCalendar(), nullptr);
    ASSERT_NE(sheet->quickDates(), nullptr);
    EXPECT_LE(sheet->monthCalendar()->maximumWidth(), 420);
    // The suggested date for a photo is at 18:00, and the calendar carries that hour. It reappears
    // when a day is clicked below.
    EXPECT_EQ(sheet->monthCalendar()->hour(), 18);
    // The labels are looked up by object name. A name that does not exist gives null, so renaming
    // a label in the sheet breaks this test.
    const auto label = [&sheet](const char* name) {
        return sheet->dateColumn()->findChild<QLabel*>(QString::fromUtf8(name));
    };
    EXPECT_EQ(label("dateKicker")->text(), QStringLiteral("Fertig bis"));
    EXPECT_EQ(label("dateText")->text(), GermanDate::weekdayDayMonth(*sheet->due(), newSheetZone));
    settledGrab(sheet.get(), QStringLiteral("new-assignment-when"));

    // A day of the calendar at the hour of the due date.
    MonthCalendarView* month = sheet->monthCalendar();
    // Stays at -1 if no cell shows the wanted day, which the assertion below catches. The cell's
    // date is converted to Berlin first: in another zone the same moment can fall on the
    // neighbouring day.
    int index = -1;
    for (int i = 0; i < month->dayCells().size(); ++i)
        if (month->dayCells().at(i)->day().date.toTimeZone(newSheetZone).date() == QDate(2026, 3, 27))
            index = i;
    ASSERT_GE(index, 0);
    month->dayCells().at(index)->click();
    // The day comes from the calendar and the hour from the date before it, so the click gives 27
    // March at 18:00 and not midnight.
    EXPECT_EQ(sheet->due(), newSheetAt(2026, 3, 27, 18));
    // The label shows the relative day with a capital first letter. The expected text is built the
    // same way: first character in upper case, the rest unchanged.
    EXPECT_EQ(label("dateRelative")->text(),
              kelvast::QuickDate::relativeDay(*sheet->due(), now, berlin()).left(1).toUpper()
                  + kelvast::QuickDate::relativeDay(*sheet->due(), now, berlin()).mid(1));
    // Polled because the row of quick dates may follow the new date later than the sheet's own
    // value does.
    EXPECT_TRUE(waitFor([&sheet] { return sheet->quickDates()->date() == sheet->due(); }));

    // "Ohne": no date, "Ohne Termin" while the step is answered.
    ASSERT_NE(sheet->quickDates()->noneChip(), nullptr);
    sheet->quickDates()->noneChip()->click();
    // "No date" is an answer, unlike a date never chosen. The step stays answered, and the summary
    // says so in words.
    EXPECT_EQ(sheet->due(), std::nullopt);
    EXPECT_TRUE(label("noDate")->isVisibleTo(sheet.get()));
    EXPECT_FALSE(label("dateText")->isVisibleTo(sheet.get()));
    EXPECT_EQ(month->titleLabel()->text(), QStringLiteral("März 2026")) << "a cleared date leaves the month";
    toSummary(*sheet);
    EXPECT_TRUE(newSheetRowLines(sheet->summaryRows()).contains(QStringLiteral("Fertig bis: ohne Termin")));
}

// ---- creating -----------------------------------------------------------------------

TEST_F(NewAssignmentSheetTest, ARefusingStoreShowsWhyAndTheSecondTryKeepsTheAnswers)
{
    AssignmentDraft draft = newSheetDraft({"2026/Lofoten/A1.jpg", "2026/Lofoten/A2.jpg"});
    // Project, platform and caption have no step in the sheet. They are set to see that they pass
    // from the draft to the stored assignment untouched.
    draft.projectID = QUuid::createUuid();
    draft.platform = kelvast::tasks::Platform::instagram;
    draft.caption = QStringLiteral("Blaue Stunde");
    auto sheet = open(draft);
    toSummary(*sheet);
    services->real->store().refuses = true;
    // Called directly and not through finish(), because the busy state in between is part of the
    // test. It is read before any event runs, so create() has to set it before it returns.
    sheet->create();
    EXPECT_TRUE(sheet->isBusy());
    EXPECT_TRUE(sheet->stepper()->isBusySpinnerShown());
    EXPECT_TRUE(waitFor([&sheet] { return !sheet->isBusy(); }));
    ASSERT_TRUE(sheet->problem());
    EXPECT_EQ(*sheet->problem(), QStringLiteral("Nicht angelegt: ") + kelvast::PosixError(EACCES).message());
    EXPECT_EQ(sheet->stepper()->problemLabel()->text(), *sheet->problem());
    EXPECT_TRUE(sheet->isVisible());
    // The answers are still there after the failure, and no half-made assignment is left in the
    // service's list.
    EXPECT_EQ(sheet->format(), AssignmentFormat::carousel);
    EXPECT_TRUE(service().entries().isEmpty());
    settledGrab(sheet.get(), QStringLiteral("new-assignment-refused"));

    services->real->store().refuses = false;
    // The second try goes through the button, as a user would do it. Nothing is entered again, so
    // what gets stored is what the sheet kept.
    sheet->stepper()->trailingButton()->click();
    EXPECT_TRUE(waitFor([&sheet] { return !sheet->isVisible(); }));
    ASSERT_EQ(service().entries().size(), 1);
    const Assignment& stored = service().entries().first().assignment;
    EXPECT_EQ(stored.format, AssignmentFormat::carousel);
    EXPECT_EQ(stored.material, draft.material);
    EXPECT_EQ(stored.projectID, draft.projectID);
    EXPECT_EQ(stored.platform, kelvast::tasks::Platform::instagram);
    EXPECT_EQ(stored.caption, QStringLiteral("Blaue Stunde"));
    EXPECT_EQ(stored.due, suggested(AssignmentFormat::carousel));
    // Success also asks the window state to select the new assignment. There is no main window
    // here, so the request is all there is to see.
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(stored.id));
}

TEST_F(NewAssignmentSheetTest, SuccessFromTheViewerClosesItAndOpensTheAssignment)
{
    // A viewer is already open, as when the draft is made from there. The cover set below is what
    // makes the sheet close it.
    model->windowState().setViewer(ViewerState{{MediaItem{QStringLiteral("2026/Lofoten/V1.mp4"), {}}}, 0});
    AssignmentDraft draft = newSheetDraft({"2026/Lofoten/V1.mp4"});
    draft.adventureID = QStringLiteral("2026/Lofoten");
    draft.cover = kelvast::tasks::BriefingCover{newSheetPath(QStringLiteral("2026/Lofoten/V1.mp4")), 2.5};
    auto sheet = open(draft);
    EXPECT_EQ(sheet->format(), AssignmentFormat::reel);
    toSummary(*sheet);
    finish(*sheet);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(model->windowState().viewer(), std::nullopt);
    ASSERT_EQ(service().entries().size(), 1);
    const Assignment& stored = service().entries().first().assignment;
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(stored.id));
    ASSERT_TRUE(stored.briefing.cover);
    EXPECT_EQ(stored.briefing.cover->seconds, 2.5);
    // The record lies in the personal store's folder.
    const QStringList files = QDir(services->real->root()).entryList({QStringLiteral("*.json")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The record's file is named after the id without braces. Both sides are put into lower case,
    // so the case of the UUID does not matter.
    EXPECT_EQ(files.first().toLower(), stored.id.toString(QUuid::WithoutBraces).toLower() + QStringLiteral(".json"));

    // Without a cover or crop the viewer stays open.
    model->windowState().setViewer(ViewerState{{MediaItem{QStringLiteral("2026/Lofoten/A1.jpg"), {}}}, 0});
    auto plain = open(newSheetDraft({"2026/Lofoten/A1.jpg"}));
    // Finishes from the first step without visiting the summary: once the answers are there,
    // create() does not depend on the position.
    finish(*plain);
    EXPECT_TRUE(model->windowState().viewer());
}

TEST_F(NewAssignmentSheetTest, AClosedSheetIgnoresTheLateAnswer)
{
    auto sheet = open(newSheetDraft({"2026/Lofoten/A1.jpg"}));
    sheet->create();
    // Destroys the sheet while its write is still under way. The write belongs to the service and
    // must still end with one stored entry.
    sheet.reset();
    EXPECT_TRUE(waitFor([this] { return service().entries().size() == 1; }));
    // The entry may appear before the answer meant for the sheet is delivered. The extra 50 ms
    // with a running event loop give a late callback the chance to do harm.
    QTest::qWait(50);
    EXPECT_EQ(model->windowState().requestedSelection(), std::nullopt) << "nothing ran on the sheet that was gone";
}

// ---- pictures -----------------------------------------------------------------------

TEST_F(NewAssignmentSheetTest, FormatPreviewsDrawTheirTiles)
{
    using Tile = FormatPreview::Tile;
    // tiles() gives pure geometry and needs no widget. The second argument is the height, and the
    // previews below are 100 high as well, so its frames can be used as positions in them.
    const QList<Tile> carousel = FormatPreview::tiles(AssignmentFormat::carousel, 100);
    ASSERT_EQ(carousel.size(), 3);
    EXPECT_DOUBLE_EQ(carousel.at(0).scale, 0.84);
    EXPECT_DOUBLE_EQ(carousel.at(1).scale, 0.92);
    EXPECT_DOUBLE_EQ(carousel.at(2).scale, 1.0);
    EXPECT_EQ((QList<double>{carousel.at(0).opacity, carousel.at(1).opacity, carousel.at(2).opacity}),
              (QList<double>{0.55, 0.55, 1.0}));
    // For QRectF, right() is left plus width. Tiles 46 wide that overlap by 24 therefore start 46
    // - 24 = 22 apart.
    EXPECT_DOUBLE_EQ(carousel.at(1).frame.left(), carousel.at(0).frame.right() - 24) << "the tiles overlap";
    EXPECT_EQ(carousel.at(0).frame.size(), QSizeF(46, 58));
    const QList<Tile> stock = FormatPreview::tiles(AssignmentFormat::stock, 100);
    EXPECT_EQ((QList<double>{stock.at(0).rotation, stock.at(1).rotation, stock.at(2).rotation}),
              (QList<double>{-6, 0, 6}));
    EXPECT_DOUBLE_EQ(stock.at(1).frame.left(), stock.at(0).frame.right() - 20);
    EXPECT_TRUE(FormatPreview::tiles(AssignmentFormat::reel, 100).first().playBadge);
    EXPECT_TRUE(FormatPreview::tiles(AssignmentFormat::youtube, 100).first().playBadge);
    EXPECT_FALSE(FormatPreview::tiles(AssignmentFormat::story, 100).first().playBadge);
    // A podcast has no picture to show, so callers must not take a first tile for granted.
    EXPECT_TRUE(FormatPreview::tiles(AssignmentFormat::podcast, 100).isEmpty());
    EXPECT_EQ(FormatPreview::symbol(AssignmentFormat::delivery), QStringLiteral("shippingbox"));

    // Without a URL: a grey tile with a white edge.
    FormatPreview photo(AssignmentFormat::photo, std::nullopt);
    photo.resize(120, 100);
    EXPECT_TRUE(isHiddenFromAccessibility(&photo));
    EXPECT_TRUE(photo.testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage empty = saveGrab(&photo, QStringLiteral("format-preview-photo-empty"));
    const QRectF tile = FormatPreview::tiles(AssignmentFormat::photo, 100).first().frame;
    // Frames are in logical units, the grab in device pixels. At a ratio of 2, the point (30, 50)
    // is read at pixel (60, 100).
    const qreal dpr = empty.devicePixelRatio();
    const auto pixel = [dpr, &empty](QPointF at) { return empty.pixelColor((at * dpr).toPoint()); };
    EXPECT_TRUE(nearColour(pixel(tile.center()), Palette::rule()));
    EXPECT_TRUE(nearColour(pixel(QPointF(tile.center().x(), tile.top() + 1)), Palette::paper()));

    FormatPreview stack(AssignmentFormat::carousel, std::nullopt);
    stack.resize(120, 100);
    saveGrab(&stack, QStringLiteral("format-preview-carousel"));

    // With the library's picture in every tile.
    FormatPreview filled(AssignmentFormat::stock, library + QStringLiteral("/2026/Lofoten/A1.jpg"));
    filled.resize(160, 100);
    filled.show();
    // The picture is loaded after the widget is shown, so a grab taken at once could still show
    // the grey tile.
    ASSERT_TRUE(waitFor([&filled] { return filled.image().has_value(); }));
    const QImage picture = saveGrab(&filled, QStringLiteral("format-preview-stock-filled"));
    // The middle tile of the stack has rotation 0, so its centre can be read off the frame
    // directly. The tolerance of 20 allows for losses from the JPEG file and from scaling.
    const QRectF middle = FormatPreview::tiles(AssignmentFormat::stock, 100).at(1).frame;
    EXPECT_TRUE(nearColour(picture.pixelColor((middle.center() * picture.devicePixelRatio()).toPoint()),
                           QColor(40, 90, 160), 20));
}

TEST_F(NewAssignmentSheetTest, TheFormatCardsShareOnePreviewImageAndAStripShowsPlaceholdersOutsideTheLibrary)
{
    // No draft material, no choice tier fits for stock: the adventure's
    // picks for a photo are the rated ones, so without ratings the first
    // choice of the photo tiers is used, else the cover.
    AssignmentDraft draft = newSheetDraft();
    draft.adventureID = QStringLiteral("2026/Lofoten");
    auto sheet = open(draft);
    const std::optional<QString> image = sheet->previewImage();
    // Which of the photos is taken is left open; the next check asks only that it lies in the
    // adventure's folder.
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->startsWith(library + QStringLiteral("/2026/Lofoten/")));
    for (ChoiceCard* card : sheet->formatCards()) {
        auto* preview = card->findChild<FormatPreview*>();
        ASSERT_NE(preview, nullptr);
        // All cards compare with the one image of the sheet, so no card picks a picture of its
        // own.
        EXPECT_EQ(preview->url(), image);
    }
    settledGrab(sheet.get(), QStringLiteral("new-assignment-format"));

    // The draft's first recording is the picture.
    auto chosen = open(newSheetDraft({"2026/Lofoten/A2.jpg", "2026/Lofoten/A1.jpg"}));
    // A2 is listed before A1, so this shows that the order of the draft decides and not the order
    // of the names.
    EXPECT_EQ(chosen->previewImage(), library + QStringLiteral("/2026/Lofoten/A2.jpg"));

    // Without a library folder: no picture at all.
    services->library->setFolder(std::nullopt);
    EXPECT_EQ(open(draft)->previewImage(), std::nullopt);

    // A strip path leaving the library shows the placeholder.
    services->library->setFolder(library);
    // The second name holds the control character U+0001. RelativePath::make() accepts it, but the
    // strip resolves no file for it and keeps an empty entry. The entry stays in the list, so
    // files and paths still match by index.
    MaterialStrip strip(&model->library(),
                        {newSheetPath(QStringLiteral("2026/Lofoten/A1.jpg")),
                         *RelativePath::make(QStringLiteral("2026/Lofoten/\x01.jpg"))});
    strip.resize(200, 96);
    strip.show();
    KELVAST_WAIT_EQ(strip.files().size(), 2);
    EXPECT_TRUE(strip.files().at(0));
    EXPECT_FALSE(strip.files().at(1));
    saveGrab(&strip, QStringLiteral("material-strip-placeholder"));
}

// ---- the window ------------------------------------------------------------------------

TEST_F(NewAssignmentSheetTest, TheWindowPresentsTheSheetForADraftAndClearsItOnClose)
{
    // Here the window presents the sheet on its own. The test only sets a draft on the service and
    // watches what the window does. The window is local, so it is gone before the model is
    // destroyed.
    MainWindow window(model.get());
    window.show();
    QCoreApplication::processEvents();
    AssignmentDraft draft = newSheetDraft({"2026/Lofoten/A1.jpg"});
    service().setDraft(draft);
    ASSERT_TRUE(waitFor([&window] { return window.sheets()->current() != nullptr; }));
    // The window's current sheet can be of another kind, so the cast is checked before anything is
    // read from it. The window owns the sheet; the test merely borrows the pointer.
    auto* sheet = qobject_cast<NewAssignmentSheet*>(window.sheets()->current());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->draft().id, draft.id);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->format(), AssignmentFormat::photo);
    sheet->stepper()->leadingButton()->click(); // "Abbrechen"
    // Closing must clear the draft as well. It is also what ends the first round before the next
    // draft is set.
    EXPECT_TRUE(waitFor([this] { return !service().draft().has_value(); }));
    EXPECT_TRUE(service().entries().isEmpty());

    // Creating through the window ends on the new assignment.
    service().setDraft(newSheetDraft({"2026/Lofoten/A2.jpg"}));
    ASSERT_TRUE(
        waitFor([&window] { return qobject_cast<NewAssignmentSheet*>(window.sheets()->current()) != nullptr; }));
    // Fetched again, because the pointer from the first round belongs to the cancelled sheet.
    sheet = qobject_cast<NewAssignmentSheet*>(window.sheets()->current());
    toSummary(*sheet);
    sheet->create();
    // Waits on the service and not through finish(), which would keep asking the sheet whether it
    // is busy while the window may already have removed it.
    ASSERT_TRUE(waitFor([this] { return service().entries().size() == 1; }));
    EXPECT_TRUE(waitFor([this] { return !service().draft().has_value(); }));
    const SidebarSelection opened = SidebarSelection::assignment(service().entries().first().id());
    // With a main window the request is carried out: the new assignment becomes the current
    // selection and not just the requested one.
    EXPECT_TRUE(waitFor([this, opened] { return model->windowState().currentSelection() == opened; }));
}

} // namespace quorvel::testing
