// The rule rows and the collection editor over a central model with a real
// collection store in the run's support folder and a library whose
// adventures the tests set: what each control of a row writes, the capture
// days on Berlin's calendar across its clock changes, the lines the editor
// adds, removes and stores, its live count and summary, the pixel sizes it
// asks for, and which sheet the main window shows for each edit request.

#include "Quorvel/CollectionCreate/CollectionEditor.h"
#include "Quorvel/CollectionCreate/CollectionRecipeEditor.h"
#include "Quorvel/CollectionCreate/RuleRow.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <atomic>

namespace quorvel::testing {

namespace detail_collectioneditortest {

using kelvast::CollectionRecipe;
using kelvast::CollectionRule;
using kelvast::RatingCondition;
using kelvast::RuleGroup;
using kelvast::SmartCollection;
using EditorField = kelvast::CollectionRule::Field;

// Makes three LibraryStore setters callable from the tests and turns both refreshing calls into
// nothing. The files, trips, generation and state a test sets therefore stay until the test itself
// sets others.
class EditorLibrary : public GroupLibrary {
public:
    using GroupLibrary::GroupLibrary;
    using LibraryStore::setFiles;
    using LibraryStore::setGeneration;
    using LibraryStore::setState;
    // The model may ask for a refresh whenever it likes. Doing nothing here keeps such a request
    // from replacing the trips a test has just handed over.
    void refresh() override {}
    void recheckAccess() override {}
};

// The services the model builds its stores from. The library is a test one that never scans, and
// the collection store is the real class with its measuring replaced by a counter and one fixed
// size. The counter is held by reference, so it has to outlive this object and the stores made
// here.
class EditorServices : public SidebarServices {
public:
    EditorServices(const QString& arrangementFile, std::atomic<int>& measured)
        : SidebarServices(arrangementFile), m_arrangement(arrangementFile), m_measured(measured)
    {}
    // Borrowed pointer into the store that makeLibraryStore gives away. It is null until that call
    // and must not be used once the owner of the store is gone.
    EditorLibrary* editorLibrary = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_arrangement;
        // An empty scan for whatever folder is asked for, so no files on disk are needed. The
        // tests put in their adventures with setTrips instead.
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<EditorLibrary>(environment);
        // Both pointers are taken before the return moves ownership to the caller. Afterwards they
        // are the way for a test to reach the library living inside the model.
        library = made.get();
        editorLibrary = made.get();
        return made;
    }
    std::unique_ptr<CollectionStore> makeCollections() override
    {
        CollectionStore::Environment environment = CollectionStore::Environment::standard();
        // The lambda below captures the counter's address and not this object, so a measurement
        // depends on nothing here but the counter still existing.
        std::atomic<int>* measured = &m_measured;
        // Reports the library as present for any folder, so the answer does not hang on what the
        // test machine has on disk.
        environment.libraryPresent = [](const QString&, const std::optional<QString>&) { return true; };
        environment.measure = [measured](const QString&) {
            ++*measured;
            // Taller than wide for every file, which makes each measured recording portrait. The
            // orientation test relies on this when it expects all four recordings to match.
            return kelvast::PixelSizeReader::Measurement{kelvast::PixelSize{4000, 6000}, true};
        };
        return std::make_unique<CollectionStore>(environment);
    }

private:
    QString m_arrangement;
    std::atomic<int>& m_measured;
};

// Three recordings lie in one adventure and one in the other. The paths repeat the folders and
// file names of the trips that SetUp builds, and the counts in the editor tests rest on this split
// of 3 and 1.
const QString editorPhotoA = QStringLiteral("2026/Alpen/a.jpg");
const QString editorPhotoB = QStringLiteral("2026/Alpen/b.jpg");
const QString editorVideo = QStringLiteral("2026/Alpen/c.mov");
const QString editorRome = QStringLiteral("2025/Rom/r.jpg");

// The calendar behind every expected time in these tests. The result of create is dereferenced
// directly, so the machine has to know the zone Europe/Berlin.
kelvast::Calendar editorBerlin()
{
    return *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
}

// A wall clock time in Berlin as a moment. editorAt(2024, 10, 27) is local midnight, still in
// summer time, while editorAt(2024, 10, 27, 23, 59, 59) already lies in winter time, so the offset
// follows from the date and hour given.
QDateTime editorAt(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return *editorBerlin().date(y, m, d, h, min, s);
}

/// A row on its own, writing into `rule`.
struct LoneRow {
    // What an owner of the row would hold. The callback overwrites it with each change the row
    // reports, and the tests compare it with the rule they expect.
    CollectionRule rule;
    int writes = 0;
    // Declared last, so it is destroyed first, while the rule its callback writes to still exists.
    std::unique_ptr<RuleRow> row;

    // Unless a test passes another moment, "now" is 10:00 on 27 October 2024, the day clocks go
    // back. The callback captures this, so a LoneRow has to stay where it was constructed.
    LoneRow(CollectionRule start, RuleRow::Choices choices = {}, QDateTime now = editorAt(2024, 10, 27, 10))
        : rule(std::move(start))
    {
        // The callback reaches the row through the member, which is set once make_unique has
        // returned. It can therefore serve reports that come after construction.
        row = std::make_unique<RuleRow>(
            rule, false, std::move(choices),
            [this](const CollectionRule& changed) {
                rule = changed;
                ++writes;
                // Handing the changed rule back plays the part of an owner that updates its rows.
                // Checks that read the pickers after a choice look at a row that has been given
                // its new rule.
                row->setRule(changed);
            },
            nullptr, nullptr);
        // A fixed clock and a fixed calendar keep the expected days independent of the date and
        // time zone of the machine running the tests.
        row->setClock([now] { return now; }, editorBerlin());
    }
};

QStringList editorBoxTitles(const QComboBox* box)
{
    QStringList titles;
    for (int i = 0; i < box->count(); ++i)
        titles << box->itemText(i);
    return titles;
}

/// The editor's count line once the count of its latest draft has arrived.
QString editorCountLine(const CollectionEditor& editor)
{
    // Counting finishes later than the edit that caused it, so reading the line at once could
    // return an older number. A wait that fails is recorded as a failure, yet the line is still
    // returned and compared, which shows what the editor had at that point.
    EXPECT_TRUE(kelvast::testing::waitFor([&] { return !editor.isCounting(); }));
    return editor.countLine();
}

/// A row's picker texts once the editor's lists of the latest facts are in.
QStringList editorRowTitles(const CollectionEditor& editor, const RulePosition& position)
{
    // The lists for the pickers are gathered apart from the count, with a flag of their own, so
    // waiting for the count would not be enough here.
    EXPECT_TRUE(kelvast::testing::waitFor([&] { return !editor.isGathering(); }));
    RuleRow* row = editor.row(position);
    // A position without a row gives an empty list, so the caller's comparison fails instead of
    // the test crashing on a null pointer.
    return row ? row->valueTitles() : QStringList();
}

// The stored file as raw bytes, for checking that nothing was written. A file that cannot be
// opened gives the same empty result as an empty one, so a test comparing before and after must
// first make sure that "before" is not empty.
QByteArray editorFileBytes()
{
    QFile file(CollectionStore::file());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace detail_collectioneditortest

using namespace detail_collectioneditortest;

// ---- rule rows --------------------------------------------------------------------

TEST(RuleRowTest, ChoosingAFieldKeepsTheSameOneAndStartsOthersAtTheirRule)
{
    const kelvast::Calendar calendar = editorBerlin();
    const CollectionRule three = CollectionRule::rating(RatingCondition::exactly(3));
    // The day clocks go back in Berlin: 25 hours, the last second 23:59:59.
    const QDateTime now = editorAt(2024, 10, 27, 10, 15);
    // Three outcomes are possible. The field the rule already has returns it unchanged, the
    // capture date gets a window ending today, and the others start from defaultRule. For the
    // window, 27 October less 30 calendar days is 27 September at midnight, and the end is today's
    // last second.
    for (EditorField field : CollectionRule::allFields) {
        const CollectionRule made = RuleRow::fieldRule(field, three, now, calendar);
        if (field == EditorField::rating)
            EXPECT_EQ(made, three) << "the same field keeps the value";
        else if (field == EditorField::captured)
            EXPECT_EQ(made, CollectionRule::captured(editorAt(2024, 9, 27), editorAt(2024, 10, 27, 23, 59, 59)));
        else
            EXPECT_EQ(made, kelvast::defaultRule(field)) << kelvast::toString(field).toStdString();
    }
    // Thirty calendar days back from the day after clocks went forward:
    // local midnight, not 30 × 24 hours.
    const CollectionRule spring = RuleRow::fieldRule(EditorField::captured, three, editorAt(2024, 4, 1, 8), calendar);
    // 1 April less 30 days is 2 March. Counting 30 × 24 hours back from midnight on 1 April would
    // land on 1 March at 23:00, because 31 March had just 23 hours.
    EXPECT_EQ(spring, CollectionRule::captured(editorAt(2024, 3, 2), editorAt(2024, 4, 1, 23, 59, 59)));

    LoneRow shown(three);
    EXPECT_EQ(editorBoxTitles(shown.row->fieldPicker()).size(), 15);
    EXPECT_EQ(shown.row->fieldPicker()->currentText(), QStringLiteral("Sterne"));
    // Emits the signal Qt sends when a user picks an entry. Entry 0 is the field the rule already
    // has, so picking it again must not reset the three stars.
    shown.row->fieldPicker()->activated(0);
    EXPECT_EQ(shown.rule, three);
    // Looks the entry up by its title, so this step does not depend on where the field stands in
    // the list.
    shown.row->fieldPicker()->activated(shown.row->fieldPicker()->findText(QStringLiteral("Länge")));
    EXPECT_EQ(shown.rule, CollectionRule::duration(std::nullopt, 60.0));
    EXPECT_EQ(shown.row->valuePicker()->accessibleName(), QStringLiteral("Länge"));
    EXPECT_EQ(shown.row->valueSelection(), QStringLiteral("bis 1:00"));
    // The first rule of a line has no leading word. The row learns from outside whether it is an
    // alternative, and the word follows when that changes.
    EXPECT_EQ(shown.row->leadingWord()->text(), QString());
    shown.row->setAlternative(true);
    EXPECT_EQ(shown.row->leadingWord()->text(), QStringLiteral("oder"));
    EXPECT_EQ(shown.row->alternativeButton()->toolTip(),
              QStringLiteral("Alternative in dieser Zeile: Eine der Regeln reicht."));
    EXPECT_EQ(shown.row->removeButton()->toolTip(), QStringLiteral("Regel entfernen"));
}

// Changing the mode keeps the count the rule carries: "mindestens 2" turned into "genau" gives
// exactly 2. A rule without a count, such as "unbewertet" or "Ausschuss", gets 4 when a counting
// mode is chosen, and the modes that need no count drop it.
TEST(RuleRowTest, TheRatingPickersKeepTheRememberedCount)
{
    using Mode = RatingCondition::Mode;
    const struct {
        const char* what;
        RatingCondition start;
        Mode mode;
        RatingCondition result;
    } cases[]{
        {"unbewertet to genau", RatingCondition::unrated(), Mode::exactly, RatingCondition::exactly(4)},
        {"mindestens 2 to genau", RatingCondition::atLeast(2), Mode::exactly, RatingCondition::exactly(2)},
        {"Ausschuss to mindestens", RatingCondition::rejected(), Mode::atLeast, RatingCondition::atLeast(4)},
        {"genau 5 to kein Ausschuss", RatingCondition::exactly(5), Mode::notRejected, RatingCondition::notRejected()},
    };
    for (const auto& each : cases) {
        LoneRow shown(CollectionRule::rating(each.start));
        shown.row->chooseRatingMode(each.mode);
        EXPECT_EQ(shown.rule, CollectionRule::rating(each.result)) << each.what;
        const bool counted = each.mode == Mode::atLeast || each.mode == Mode::exactly;
        ASSERT_NE(shown.row->starsPicker(), nullptr);
        // The row is never shown here, so isVisible would be false for the stars in every case.
        // isVisibleTo asks whether they would appear if the row did, which is what the mode
        // decides.
        EXPECT_EQ(shown.row->starsPicker()->isVisibleTo(shown.row.get()), counted) << each.what;
    }
    LoneRow stars(CollectionRule::rating(RatingCondition::exactly(2)));
    EXPECT_EQ(editorBoxTitles(stars.row->valuePicker()),
              (QStringList{"mindestens", "genau", "Ausschuss", "kein Ausschuss", "unbewertet"}));
    EXPECT_EQ(stars.row->valueSelection(), QStringLiteral("genau"));
    EXPECT_EQ(stars.row->starsPicker()->currentText(), QStringLiteral("★★"));
    // The entries start at one star for index 0, so index 4 means five stars.
    stars.row->starsPicker()->activated(4);
    EXPECT_EQ(stars.rule, CollectionRule::rating(RatingCondition::exactly(5)));
    // A stored count outside 1 to 5 selects no count.
    LoneRow six(CollectionRule::rating(RatingCondition::atLeast(6)));
    EXPECT_EQ(six.row->starsPicker()->currentIndex(), -1);
    EXPECT_EQ(six.row->valueSelection(), QStringLiteral("mindestens"));
}

// A length is selected when both bounds match it. A range from 15 to 60 seconds shares its upper
// bound with "bis 1:00" but also has a lower one, so nothing is selected rather than a title that
// would misstate the rule.
TEST(RuleRowTest, OnlyAnExactLengthIsSelected)
{
    const struct {
        std::optional<double> min;
        std::optional<double> max;
        std::optional<CollectionRecipe::Length> length;
        const char* shown;
    } cases[]{
        {std::nullopt, 15.0, CollectionRecipe::Length::upToStory, "bis 0:15"},
        {std::nullopt, 60.0, CollectionRecipe::Length::upToMinute, "bis 1:00"},
        {60.0, std::nullopt, CollectionRecipe::Length::overMinute, "über 1:00"},
        {15.0, 60.0, std::nullopt, ""},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(RuleRow::lengthSelection({each.min, each.max}), each.length) << each.shown;
        LoneRow shown(CollectionRule::duration(each.min, each.max));
        EXPECT_EQ(shown.row->valueSelection(), QString::fromUtf8(each.shown));
    }
    LoneRow other(CollectionRule::duration(15.0, 60.0));
    // Choosing a length replaces both bounds. The range of 15 to 60 becomes "from 60" with no
    // upper end, and nothing of the old range is left over.
    other.row->chooseValue(QStringLiteral("über 1:00"));
    EXPECT_EQ(other.rule, CollectionRule::duration(60.0, std::nullopt));
}

TEST(RuleRowTest, StageAndCameraListsKeepAVanishedValue)
{
    // The lists arrive unsorted, with a repeated stage and an empty camera. Repeats and empty
    // texts disappear. Stages sort without regard to case and by the value of their numbers, so
    // "etappe 2" comes before "Etappe 10". A selected value the library no longer has is sorted in
    // among the rest, so the rule stays readable.
    RuleRow::Choices choices;
    choices.stages = {QStringLiteral("Etappe 10"), QStringLiteral("etappe 2"), QStringLiteral("Etappe 10"),
                      QStringLiteral("Bergfahrt")};
    // Cameras sort by plain character codes, unlike the stages: a capital Z has code 90 and a
    // small a has 97, so a name starting with the small letter ends up last.
    choices.cameras = {QStringLiteral("a7 IV"), QStringLiteral("EOS R5"), QStringLiteral("Zeiss"), QString()};
    const QString choose = QStringLiteral("Wählen …");
    const struct {
        const char* what;
        CollectionRule rule;
        QStringList titles;
        QString selected;
    } cases[]{
        {"stage in the library",
         CollectionRule::stage(QStringLiteral("etappe 2")),
         {choose, "Bergfahrt", "etappe 2", "Etappe 10"},
         QStringLiteral("etappe 2")},
        {"stage gone",
         CollectionRule::stage(QStringLiteral("Abstieg")),
         {choose, "Abstieg", "Bergfahrt", "etappe 2", "Etappe 10"},
         QStringLiteral("Abstieg")},
        {"no stage", CollectionRule::stage(QString()), {choose, "Bergfahrt", "etappe 2", "Etappe 10"}, choose},
        // Code point order: capitals before small letters.
        {"camera gone",
         CollectionRule::camera(QStringLiteral("Leica Q3")),
         {choose, "EOS R5", "Leica Q3", "Zeiss", "a7 IV"},
         QStringLiteral("Leica Q3")},
        {"empty camera", CollectionRule::camera(QString()), {choose, "EOS R5", "Zeiss", "a7 IV"}, choose},
    };
    for (const auto& each : cases) {
        LoneRow shown(each.rule, choices);
        EXPECT_EQ(shown.row->valueTitles(), each.titles) << each.what;
        EXPECT_EQ(shown.row->valueSelection(), each.selected) << each.what;
    }
    LoneRow camera(CollectionRule::camera(QStringLiteral("Zeiss")), choices);
    camera.row->chooseValue(choose);
    EXPECT_EQ(camera.rule, CollectionRule::camera(QString())) << "\"Wählen …\" stores the empty text";
}

// A title carries the year if the trip has one, while the rule stores the folder: "2026/Alpen" is
// shown as "Alpen · 2026".
TEST(RuleRowTest, AdventuresShowTheirYearAndAVanishedFolderSelectsNothing)
{
    kelvast::Trip alps = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"));
    alps.year = 2026;
    const kelvast::Trip home = adventure(QStringLiteral("Zuhause"), QStringLiteral("Zuhause"));
    const RuleRow::Choices choices = RuleRow::Choices::of({alps, home});
    LoneRow shown(CollectionRule::adventure(QStringLiteral("2026/Alpen")), choices);
    EXPECT_EQ(shown.row->valueTitles(), (QStringList{"Wählen …", "Alpen · 2026", "Zuhause"}));
    EXPECT_EQ(shown.row->valueSelection(), QStringLiteral("Alpen · 2026"));
    shown.row->chooseValue(QStringLiteral("Zuhause"));
    EXPECT_EQ(shown.rule, CollectionRule::adventure(QStringLiteral("Zuhause")));
    // Unlike a vanished stage or camera, a vanished folder is not added to the list. The picker
    // stands at index -1, and the rule keeps its folder until something else is chosen.
    LoneRow gone(CollectionRule::adventure(QStringLiteral("2019/Weg")), choices);
    EXPECT_EQ(gone.row->valueSelection(), QString());
    EXPECT_EQ(gone.row->valuePicker()->currentIndex(), -1);
}

TEST(RuleRowTest, CaptureDaysAreWholeDaysOfTheCalendar)
{
    // "bis" on the 25-hour day clocks go back: 23:59:59 local, not 22:59:59.
    LoneRow autumn(CollectionRule::captured(editorAt(2024, 10, 1), std::nullopt));
    // A chosen day becomes a moment: "bis" takes the last second of that day and "von" its
    // midnight, so the range includes both days whole.
    autumn.row->chooseToDay(QDate(2024, 10, 27));
    EXPECT_EQ(autumn.rule, CollectionRule::captured(editorAt(2024, 10, 1), editorAt(2024, 10, 27, 23, 59, 59)));
    // Checks the expected value itself. From midnight to 23:59:59 on this day are 89,999 seconds,
    // one less than 25 hours, so the helper did pick the later offset.
    EXPECT_EQ(editorAt(2024, 10, 27).secsTo(editorAt(2024, 10, 27, 23, 59, 59)), 25 * 3600 - 1);

    // "von" and "bis" on the 23-hour day clocks go forward.
    LoneRow spring(CollectionRule::captured(std::nullopt, editorAt(2024, 4, 10, 23, 59, 59)));
    spring.row->chooseFromDay(QDate(2024, 3, 31));
    EXPECT_EQ(spring.rule, CollectionRule::captured(editorAt(2024, 3, 31), editorAt(2024, 4, 10, 23, 59, 59)));
    spring.row->chooseToDay(QDate(2024, 3, 31));
    const auto bounds = std::get<CollectionRule::Bounds>(spring.rule.value);
    EXPECT_EQ(*bounds.to, editorAt(2024, 3, 31, 23, 59, 59));
    // The same span on the short day is 82,799 seconds, one less than 23 hours.
    EXPECT_EQ(bounds.from->secsTo(*bounds.to), 23 * 3600 - 1);

    // A range without a start shows today and stays without one.
    LoneRow open(CollectionRule::captured(std::nullopt, std::nullopt));
    // An open end has no day of its own, so the picker shows the date of the row's clock, which
    // LoneRow sets to 27 October 2024. Showing it must not write it: after "bis" is chosen below,
    // the start is still missing from the rule.
    EXPECT_EQ(open.row->fromPicker()->date(), QDate(2024, 10, 27));
    EXPECT_EQ(open.row->toPicker()->date(), QDate(2024, 10, 27));
    EXPECT_EQ(open.row->fromPicker()->accessibleName(), QStringLiteral("von"));
    open.row->chooseToDay(QDate(2024, 11, 3));
    EXPECT_EQ(open.rule, CollectionRule::captured(std::nullopt, editorAt(2024, 11, 3, 23, 59, 59)));
    EXPECT_EQ(open.row->fromPicker()->date(), QDate(2024, 10, 27));
    EXPECT_EQ(open.row->toPicker()->date(), QDate(2024, 11, 3));
    // The shown day is the one of the calendar, not of UTC.
    LoneRow late(CollectionRule::captured(editorAt(2024, 7, 2, 0, 30), std::nullopt));
    // Half past midnight on 2 July in Berlin is 22:30 UTC on 1 July, so a picker working in UTC
    // would be a day early.
    EXPECT_EQ(late.row->fromPicker()->date(), QDate(2024, 7, 2));
}

TEST(RuleRowTest, YesNoAndPlainPickersStoreTheirValues)
{
    // Each case begins with a value other than the chosen one, so a picker that wrote nothing
    // would fail the comparison.
    const struct {
        CollectionRule start;
        QStringList titles;
        QString chosen;
        CollectionRule result;
    } cases[]{
        {CollectionRule::posted(false), {"gepostet", "noch nie gepostet"}, "gepostet", CollectionRule::posted(true)},
        {CollectionRule::singleCopy(true),
         {"nur einmal", "mindestens zweimal"},
         "mindestens zweimal",
         CollectionRule::singleCopy(false)},
        {CollectionRule::inOneDrive(false),
         {"in OneDrive", "fehlt in OneDrive"},
         "in OneDrive",
         CollectionRule::inOneDrive(true)},
        {CollectionRule::kind(kelvast::MediaChoice::video),
         {"Foto", "Video"},
         "Foto",
         CollectionRule::kind(kelvast::MediaChoice::photo)},
        {CollectionRule::orientation(kelvast::PixelSize::Orientation::portrait),
         {"Hochformat", "Querformat", "Quadrat"},
         "Quadrat",
         CollectionRule::orientation(kelvast::PixelSize::Orientation::square)},
        {CollectionRule::fileType(kelvast::FileType::raw),
         {"RAW", "JPEG", "Video"},
         "JPEG",
         CollectionRule::fileType(kelvast::FileType::jpeg)},
    };
    for (const auto& each : cases) {
        LoneRow shown(each.start);
        EXPECT_EQ(shown.row->valueTitles(), each.titles);
        shown.row->chooseValue(each.chosen);
        EXPECT_EQ(shown.rule, each.result) << each.chosen.toStdString();
        EXPECT_EQ(shown.row->valueSelection(), each.chosen);
    }
    LoneRow device(CollectionRule::device(kelvast::Device::sony));
    // Fixes the number of devices and one place in their order, so an added or moved device shows
    // up here.
    EXPECT_EQ(device.row->valueTitles().size(), 18);
    EXPECT_EQ(device.row->valueTitles().at(5), QStringLiteral("OM System"));
    EXPECT_EQ(device.row->valuePicker()->accessibleName(), QStringLiteral("Kamera"));
    LoneRow flag(CollectionRule::edited(false));
    EXPECT_EQ(flag.row->valuePicker()->accessibleName(), QString());
}

// ---- the editor ---------------------------------------------------------------------

class CollectionEditorTest : public AppCoreTest {
protected:
    // The order matters. The model is built from the services, the library pointer is used once
    // the model exists, and the state turns to ready when files, trips and generation are in
    // place.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<EditorServices>(tempPath(QStringLiteral("support/arrangement.json")), measured);
        model = std::make_unique<AppModel>(services.get());
        // The store's file lies in the support folder of the whole run.
        for (const SmartCollection& left : QList<SmartCollection>(model->collections().list().collections))
            model->collections().remove(left.id);
        EditorLibrary& library = *services->editorLibrary;
        library.setFolder(tempPath(QStringLiteral("Bibliothek")));
        QList<kelvast::LibraryFile> files;
        for (const QString& path : {editorPhotoA, editorPhotoB, editorVideo, editorRome})
            files << sidebarFile(path);
        library.setFiles(files);
        // The data behind the expected counts. The two photos share the stage "Gipfel" and a
        // camera, the video has neither, and the photo from Rom has bare facts. So "Gipfel"
        // matches 2, video 1, this adventure 3 and no rule at all 4.
        kelvast::Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                                        {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, {QStringLiteral("c.mov")});
        alpen.year = 2026;
        for (const kelvast::LibraryFile& photo : alpen.photos) {
            kelvast::MediaFacts facts;
            facts.stage = QStringLiteral("Gipfel");
            facts.camera = QStringLiteral("EOS R5");
            alpen.facts.insert(photo.path, facts);
        }
        kelvast::MediaFacts video;
        video.kind = kelvast::MediaKind::video;
        alpen.facts.insert(alpen.videos.first().path, video);
        kelvast::Trip rom = adventure(QStringLiteral("2025/Rom"), QStringLiteral("Rom"), {QStringLiteral("r.jpg")});
        // Default facts, so the photo is a known recording without stage or camera.
        rom.facts.insert(rom.photos.first().path, kelvast::MediaFacts{});
        library.setTrips({alpen, rom});
        library.setGeneration(1);
        library.setState(LibraryStore::State::ready);
        // Lets updates queued by the setters arrive now, so a test does not start with them still
        // waiting.
        QCoreApplication::processEvents();
    }
    // The loop walks a copy of the list because remove changes the one in the store. The model
    // goes before the services, since it was built with a plain pointer to them.
    void TearDown() override
    {
        // Later tests read the same support folder: end without these collections.
        for (const SmartCollection& left : QList<SmartCollection>(model->collections().list().collections))
            model->collections().remove(left.id);
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // Puts a collection with a fresh id into the store and returns it, so a test can find it again
    // by id and compare it with what is stored later.
    SmartCollection stored(const QString& name, const QList<RuleGroup>& groups)
    {
        const SmartCollection made{QUuid::createUuid(), name, groups};
        model->collections().upsert(made);
        return made;
    }
    // Returns a copy, so the result does not change with the store afterwards. Nothing is returned
    // for an id the store does not have.
    std::optional<SmartCollection> storedNow(const QUuid& id) const
    {
        if (const SmartCollection* found = model->collections().list().collection(id))
            return *found;
        return std::nullopt;
    }
    // Opens the editor as a window of its own, without the main window. It uses the model's window
    // state and facts by pointer, so it has to be gone before TearDown resets the model.
    std::unique_ptr<CollectionEditor> editor(const SmartCollection& draft)
    {
        auto made = std::make_unique<CollectionEditor>(&model->windowState(), &model->collectionFacts(), draft);
        made->show();
        QCoreApplication::processEvents();
        return made;
    }
    // Three lines with 3, 1 and 1 rules, so five rows. Within a line one matching rule is enough,
    // and all lines must match. With SetUp's library the first line matches the two photos by
    // their camera, the second the three recordings from Alpen and the third all four, which
    // leaves 2.
    static QList<RuleGroup> threeLines()
    {
        return {RuleGroup({CollectionRule::posted(true), CollectionRule::edited(true),
                           CollectionRule::camera(QStringLiteral("EOS R5"))}),
                RuleGroup({CollectionRule::adventure(QStringLiteral("2026/Alpen"))}),
                RuleGroup({CollectionRule::rating(RatingCondition::unrated())})};
    }

    // Counts measured files. It stands before the services and the model, so it is destroyed after
    // both and the reference held in the services stays valid.
    std::atomic<int> measured{0};
    std::unique_ptr<EditorServices> services;
    std::unique_ptr<AppModel> model;
};

TEST_F(CollectionEditorTest, NamesAreTrimmedOfBlanksOrBecomeSammlung)
{
    const struct {
        const char* typed;
        const char* stored;
    } cases[]{
        {"", "Sammlung"}, {"   \t ", "Sammlung"}, {"  Nachtclips ", "Nachtclips"}, {"Zwei\nZeilen ", "Zwei\nZeilen"}};
    // Every case saves to this one id, so each pass overwrites the name left by the pass before,
    // while each editor still opens with "Alt".
    const SmartCollection original = stored(QStringLiteral("Alt"), threeLines());
    for (const auto& each : cases) {
        auto shown = editor(original);
        EXPECT_EQ(shown->nameField()->placeholderText(), QStringLiteral("z. B. Beste Nachtclips"));
        const QString typed = QString::fromUtf8(each.typed);
        if (typed.contains(QLatin1Char('\n')) || typed.contains(QLatin1Char('\t'))) {
            // Keys would leave the field or be refused; the draft can hold them.
            shown->setName(typed);
        } else {
            // Clears the field by keyboard, so the name passes through the same path as a user's
            // typing.
            QTest::keyClick(shown->nameField(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(shown->nameField(), Qt::Key_Backspace);
            QTest::keyClicks(shown->nameField(), typed);
            // The draft keeps the blanks as typed. They are trimmed when saving, so a space typed
            // between two words is not swallowed on the way.
            EXPECT_EQ(shown->draft().name, typed);
        }
        shown->saveButton()->click();
        EXPECT_EQ(storedNow(original.id)->name, QString::fromUtf8(each.stored)) << each.typed;
        EXPECT_EQ(shown->result(), QDialog::Accepted);
    }
}

TEST_F(CollectionEditorTest, SavingDropsEmptyAdventureAndStageRulesAndTheirLines)
{
    const SmartCollection original = stored(QStringLiteral("Alt"), threeLines());
    // The copy keeps the id, so saving replaces the stored collection instead of adding a second
    // one.
    SmartCollection draft = original;
    draft.groups = {RuleGroup({CollectionRule::adventure(QString()), CollectionRule::stage(QStringLiteral("Gipfel"))}),
                    RuleGroup({CollectionRule::stage(QString()), CollectionRule::adventure(QString())}),
                    RuleGroup({CollectionRule::camera(QString())})};
    // The collection also carries a count of skipped rules. Saving resets it to 0 along with
    // dropping the empty rules.
    draft.groups[0].skippedRules = 2;
    auto shown = editor(draft);
    shown->saveButton()->click();
    const std::optional<SmartCollection> saved = storedNow(original.id);
    ASSERT_TRUE(saved);
    // The first line loses its empty adventure and keeps the stage, the second is left with
    // nothing and goes, and the third stays because an empty camera is stored as it is. Three
    // lines become two.
    EXPECT_EQ(saved->groups,
              (QList<RuleGroup>{RuleGroup({CollectionRule::stage(QStringLiteral("Gipfel"))}),
                                RuleGroup({CollectionRule::camera(QString())})}));
    EXPECT_EQ(saved->skippedRules(), 0);
    // Saving also asks the window to select the collection it stored.
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::collection(original.id));
    // What was written is what the file holds.
    EXPECT_TRUE(editorFileBytes().contains("\"stage\""));
}

TEST_F(CollectionEditorTest, LinesAreAddedAndRemovedInPlace)
{
    const SmartCollection original = stored(QStringLiteral("Alt"), threeLines());
    auto shown = editor(original);
    // rows() is one flat list over all lines. Index 1 is the second rule of the first line and so
    // reads "oder", while index 3 begins the second line and has no word.
    ASSERT_EQ(shown->rows().size(), 5);
    EXPECT_EQ(shown->rows().at(1)->leadingWord()->text(), QStringLiteral("oder"));
    EXPECT_EQ(shown->rows().at(3)->leadingWord()->text(), QString());

    // "oder" on the first of three puts the new rule second.
    shown->rows().at(0)->alternativeButton()->click();
    const CollectionRule video = CollectionRule::kind(kelvast::MediaChoice::video);
    EXPECT_EQ(shown->draft().groups.at(0).anyOf,
              (QList<CollectionRule>{CollectionRule::posted(true), video, CollectionRule::edited(true),
                                     CollectionRule::camera(QStringLiteral("EOS R5"))}));
    // The draft above changed at once, but the rows follow later, so they have to be waited for
    // before one is used.
    ASSERT_TRUE(waitFor([&] { return shown->rows().size() == 6; }));
    EXPECT_EQ(shown->row({0, 1})->fieldPicker()->currentText(), QStringLiteral("Foto oder Video"));
    EXPECT_EQ(shown->row({0, 1})->valueSelection(), QStringLiteral("Video"));

    // Removing the only rule of a line removes the line; the later lines move up.
    shown->row({1, 0})->removeButton()->click();
    // Stops the test if the count is off, because reading group 1 below needs two groups.
    ASSERT_EQ(shown->draft().groups.size(), 2);
    EXPECT_EQ(shown->draft().groups.at(1).anyOf,
              QList<CollectionRule>{CollectionRule::rating(RatingCondition::unrated())});
    // Places the draft does not have change nothing.
    const SmartCollection before = shown->draft();
    shown->removeRule(5, 0);
    shown->removeRule(0, 9);
    shown->addAlternative(-1, 0);
    shown->addAlternative(1, 1);
    EXPECT_EQ(shown->draft(), before);

    // Every line removed: stored with no lines, counting every recording.
    while (!shown->draft().groups.isEmpty())
        shown->removeRule(0, 0);
    // The loop above took five removals: four rules emptied the first line, then the remaining
    // line moved up and lost its one rule.
    ASSERT_TRUE(waitFor([&] { return shown->rows().isEmpty(); }));
    EXPECT_EQ(shown->summary(), QStringLiteral("alle Aufnahmen"));
    EXPECT_EQ(editorCountLine(*shown), QStringLiteral("Passt auf 4 Aufnahmen"));
    EXPECT_TRUE(shown->addRowButton()->isVisible());
    // A collection without lines may be saved and matches everything. Lines are dropped for being
    // empty of rules, but nothing forces a first line to exist.
    shown->save();
    ASSERT_TRUE(storedNow(original.id));
    EXPECT_TRUE(storedNow(original.id)->groups.isEmpty());

    // "Zeile hinzufügen" adds a line of videos.
    auto again = editor(*storedNow(original.id));
    again->addRowButton()->click();
    EXPECT_EQ(again->draft().groups, QList<RuleGroup>{RuleGroup({video})});
    EXPECT_EQ(editorCountLine(*again), QStringLiteral("Passt auf 1 Aufnahme"));
    EXPECT_EQ(again->summary(), QStringLiteral("Video"));
}

TEST_F(CollectionEditorTest, TheCountFollowsTheDraftAndTheLibrary)
{
    const struct {
        qsizetype count;
        const char* text;
    } cases[]{{0, "Passt auf 0 Aufnahmen"}, {1, "Passt auf 1 Aufnahme"}, {1234, "Passt auf 1.234 Aufnahmen"}};
    // One recording takes the singular, and thousands are grouped with a point in the German way,
    // whatever the language of the machine.
    for (const auto& each : cases)
        EXPECT_EQ(CollectionEditor::countText(each.count), QString::fromUtf8(each.text));

    const SmartCollection original =
        stored(QStringLiteral("Gipfel"), {RuleGroup({CollectionRule::stage(QStringLiteral("Gipfel"))})});
    auto shown = editor(original);
    EXPECT_EQ(editorCountLine(*shown), QStringLiteral("Passt auf 2 Aufnahmen"));
    EXPECT_EQ(shown->summary(), QStringLiteral("Gipfel"));
    EXPECT_EQ(editorRowTitles(*shown, {0, 0}), (QStringList{"Wählen …", "Gipfel"}));
    // A row's change reaches the count at once.
    shown->row({0, 0})->selectField(EditorField::posted);
    EXPECT_EQ(editorCountLine(*shown), QStringLiteral("Passt auf 4 Aufnahmen"));
    EXPECT_EQ(shown->summary(), QStringLiteral("nicht gepostet"));
    shown->row({0, 0})->chooseValue(QStringLiteral("gepostet"));
    EXPECT_EQ(editorCountLine(*shown), QStringLiteral("Passt auf 0 Aufnahmen"));
    shown->row({0, 0})->selectField(EditorField::adventure);
    shown->row({0, 0})->chooseValue(QStringLiteral("Rom"));
    EXPECT_EQ(editorCountLine(*shown), QStringLiteral("Passt auf 1 Aufnahme"));
    // Quick edits: the count that stays is the one of the last draft.
    for (int i = 0; i < 6; ++i)
        shown->row({0, 0})->chooseValue(i % 2 == 0 ? QStringLiteral("Alpen · 2026") : QStringLiteral("Rom"));
    // The loop ends on "Rom", so the last choice here means 3 recordings. A late result of one of
    // the earlier drafts would show 1 instead, and the next choice checks the same the other way
    // round.
    shown->row({0, 0})->chooseValue(QStringLiteral("Alpen · 2026"));
    EXPECT_EQ(editorCountLine(*shown), QStringLiteral("Passt auf 3 Aufnahmen"));
    shown->row({0, 0})->chooseValue(QStringLiteral("Rom"));
    EXPECT_EQ(editorCountLine(*shown), QStringLiteral("Passt auf 1 Aufnahme"));
    // A change of the library behind the facts is counted without a touch.
    EditorLibrary& library = *services->editorLibrary;
    kelvast::Trip rom = adventure(QStringLiteral("2025/Rom"), QStringLiteral("Rom"),
                                  {QStringLiteral("r.jpg"), QStringLiteral("s.jpg")});
    for (const kelvast::LibraryFile& photo : rom.photos)
        rom.facts.insert(photo.path, kelvast::MediaFacts{});
    // Replaces all trips: Alpen disappears and Rom now has two photos. The draft still asks for
    // Rom, so its count goes from 1 to 2 without an edit.
    library.setTrips({rom});
    // Waits for the text itself and not for the end of counting. Right after setTrips the editor
    // may not have started a new count, and that check would pass with the old number.
    ASSERT_TRUE(waitFor([&] { return shown->countLine() == QStringLiteral("Passt auf 2 Aufnahmen"); }));
    EXPECT_EQ(editorRowTitles(*shown, {0, 0}), (QStringList{"Wählen …", "Rom"}));
    EXPECT_TRUE(storedNow(original.id)->groups == original.groups) << "edits stay in the draft";
}

TEST_F(CollectionEditorTest, EscapeLeavesTheFileAsItWas)
{
    const SmartCollection original = stored(QStringLiteral("Alt"), threeLines());
    const QByteArray before = editorFileBytes();
    // An unreadable file also gives empty bytes, and two empty results would be equal. Without
    // this line the comparisons below could pass without a file.
    ASSERT_FALSE(before.isEmpty());
    auto shown = editor(original);
    // A new line, a changed field and a longer name are all pending when Escape is pressed, so any
    // of them reaching the store early would change the bytes.
    shown->addRow();
    shown->row({0, 0})->selectField(EditorField::orientation);
    QTest::keyClicks(shown->nameField(), QStringLiteral(" neu"));
    // Sent to the dialog itself, where Escape rejects it just as the cancel button does further
    // down.
    QTest::keyClick(shown.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !shown->isVisible(); }));
    EXPECT_EQ(shown->result(), QDialog::Rejected);
    EXPECT_EQ(editorFileBytes(), before);
    EXPECT_EQ(storedNow(original.id), original);

    auto cancelled = editor(original);
    cancelled->removeRule(0, 0);
    cancelled->cancelButton()->click();
    EXPECT_EQ(editorFileBytes(), before);
}

TEST_F(CollectionEditorTest, SavingAfterARemovalElsewhereAddsItAgainAndRemovingShowsToday)
{
    const SmartCollection original = stored(QStringLiteral("Alt"), threeLines());
    auto shown = editor(original);
    model->collections().remove(original.id);
    ASSERT_FALSE(storedNow(original.id));
    // Return in the name field saves like the button. The id is gone from the store by now, so
    // saving has to add the collection again rather than fail for want of something to replace.
    QTest::keyClick(shown->nameField(), Qt::Key_Return);
    ASSERT_TRUE(storedNow(original.id));
    EXPECT_EQ(storedNow(original.id)->name, QStringLiteral("Alt"));
    EXPECT_EQ(shown->result(), QDialog::Accepted);

    auto removing = editor(*storedNow(original.id));
    ASSERT_NE(removing->removeButton(), nullptr);
    EXPECT_TRUE(removing->removeButton()->isDestructive());
    // Removing also closes the sheet as accepted, so the result alone does not tell a removal from
    // a save. The difference lies in the store and in the selection, which goes to today because
    // the collection can no longer be shown.
    removing->removeButton()->click();
    EXPECT_FALSE(storedNow(original.id));
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::today());
    EXPECT_EQ(removing->result(), QDialog::Accepted);

    // A new collection's sheet: its own title and button, nothing to remove.
    CollectionEditor fresh(&model->windowState(), &model->collectionFacts(),
                           SmartCollection{QUuid::createUuid(), QString(), {}}, true);
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Eigene Sammlung"));
    EXPECT_EQ(fresh.saveButton()->text(), QStringLiteral("Anlegen"));
    // The pointer is null for a new collection, so code that uses the button has to check it
    // first.
    EXPECT_EQ(fresh.removeButton(), nullptr);
}

TEST_F(CollectionEditorTest, OrientationRulesReadPixelSizesOnce)
{
    // The signal comes once when a read starts and once when it ends, so one whole read adds 2 to
    // the spy.
    QSignalSpy reading(&model->collections(), &CollectionStore::isReadingSizesChanged);
    // Opening with an orientation rule starts one forced read.
    // Not stored: no stored collection needs sizes, the read is the editor's.
    const SmartCollection upright{
        QUuid::createUuid(),
        QStringLiteral("Hoch"),
        {RuleGroup({CollectionRule::orientation(kelvast::PixelSize::Orientation::portrait)})}};
    auto shown = editor(upright);
    ASSERT_TRUE(waitFor([&] { return reading.count() == 2; }));
    // Four recordings and four measurements: each file was read once in this pass.
    EXPECT_EQ(measured.load(), 4) << "the photos and the video";
    // The sizes arrive: the upright recordings count now.
    ASSERT_TRUE(waitFor([&] { return shown->countLine() == QStringLiteral("Passt auf 4 Aufnahmen"); }));
    shown->reject();

    // Adding the first orientation rule starts one; removing the last starts none.
    services->editorLibrary->setGeneration(2);
    QCoreApplication::processEvents();
    const int before = int(reading.count());
    auto other = editor(stored(QStringLiteral("Video"), {RuleGroup({CollectionRule::posted(false)})}));
    EXPECT_EQ(reading.count(), before) << "no orientation rule, no read";
    other->addRow();
    // The added line starts as a video rule, which needs no sizes. Turning it into an orientation
    // rule is what starts the read.
    other->row({1, 0})->selectField(EditorField::orientation);
    ASSERT_TRUE(waitFor([&] { return reading.count() == before + 2; }));
    other->removeRule(1, 0);
    other->addRow();
    // That nothing happens cannot be waited for as a condition, so the event loop runs for 30
    // milliseconds to give an unwanted read the chance to show itself.
    QTest::qWait(30);
    EXPECT_EQ(reading.count(), before + 2);
}

TEST_F(CollectionEditorTest, GrabOfThreeLines)
{
    const SmartCollection original = stored(QStringLiteral("Beste Nachtclips"), threeLines());
    auto shown = editor(original);
    // The count and the picker lists must both have arrived before the picture is taken, or its
    // content would depend on timing.
    EXPECT_EQ(editorCountLine(*shown), QStringLiteral("Passt auf 2 Aufnahmen"));
    EXPECT_EQ(editorRowTitles(*shown, {1, 0}), (QStringList{"Wählen …", "Alpen · 2026", "Rom"}));
    const QImage picture = saveGrab(shown.get(), QStringLiteral("CollectionEditor-three-lines"));
    // The image is measured in device pixels, so the sheet's size is multiplied by the ratio: at a
    // ratio of 2 the picture has twice the width and height.
    EXPECT_EQ(picture.size(),
              QSize(CollectionEditor::sheetWidth, CollectionEditor::sheetHeight) * picture.devicePixelRatio());
    EXPECT_EQ(shown->rows().size(), 5);
    // Each row sits inside the sheet's width.
    for (const RuleRow* each : shown->rows())
        EXPECT_LE(each->mapTo(shown.get(), QPoint(each->width(), 0)).x(), CollectionEditor::sheetWidth - 24);
}

TEST_F(CollectionEditorTest, TheWindowShowsTheRecipeEditorTheRuleEditorOrNothing)
{
    MainWindow window(model.get());
    window.show();
    QCoreApplication::processEvents();
    // Asks anew on each call, because the current sheet changes as requests are opened and closed.
    const auto current = [&window] { return window.sheets()->current(); };

    // The groups come from a recipe, so they have a form the recipe editor can show again.
    // threeLines() below has no such form and opens the rule editor.
    CollectionRecipe recipe;
    recipe.stars = CollectionRecipe::Stars::any;
    const SmartCollection recipeShaped = stored(QStringLiteral("Gipfel"), recipe.groups());
    model->windowState().setCollectionSheet(CollectionSheet::edit(recipeShaped.id));
    ASSERT_TRUE(waitFor([&] { return current() != nullptr; }));
    EXPECT_NE(qobject_cast<CollectionRecipeEditor*>(current()), nullptr);
    current()->reject();
    // Both have to be over, the request in the window state and the sheet on screen, before the
    // next request is made. Otherwise the next wait could be met by the old sheet.
    ASSERT_TRUE(waitFor([&] { return !model->windowState().collectionSheet() && !current(); }));

    const SmartCollection other = stored(QStringLiteral("Alt"), threeLines());
    model->windowState().setCollectionSheet(CollectionSheet::edit(other.id));
    ASSERT_TRUE(waitFor([&] { return current() != nullptr; }));
    // Gives null if another kind of sheet opened, which the next line catches before the pointer
    // is used.
    auto* rules = qobject_cast<CollectionEditor*>(current());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->draft(), other);
    EXPECT_FALSE(rules->isNew());
    EXPECT_EQ(rules->windowModality(), Qt::WindowModal);
    rules->row({2, 0})->chooseRatingMode(RatingCondition::Mode::exactly);
    rules->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return !model->windowState().collectionSheet() && !current(); }));
    // The third line held "unbewertet", which carries no count, so switching it to "genau" gave 4.
    // It was stored under the same id.
    EXPECT_EQ(storedNow(other.id)->groups.at(2).anyOf.first(), CollectionRule::rating(RatingCondition::exactly(4)));
    ASSERT_TRUE(waitFor([&] { return window.rootView()->selection() == SidebarSelection::collection(other.id); }));

    // An id no stored collection has: nothing shows and the request is gone.
    model->windowState().setCollectionSheet(CollectionSheet::edit(QUuid::createUuid()));
    // The request is withdrawn although no sheet ever opened. If it stayed, the state would claim
    // a sheet that nobody can close.
    ASSERT_TRUE(waitFor([&] { return !model->windowState().collectionSheet(); }));
    EXPECT_EQ(current(), nullptr);
    // What waits behind it still opens.
    model->windowState().setCollectionSheet(CollectionSheet::create());
    ASSERT_TRUE(waitFor([&] { return current() != nullptr; }));
    current()->reject();
    ASSERT_TRUE(waitFor([&] { return !model->windowState().collectionSheet() && !current(); }));
}

} // namespace quorvel::testing
