// The sheet that makes a new collection and the editor of a rule-based one,
// over a central model with real collection and folder stores in the run's
// support folder and a library store whose adventures the tests set: the
// kicker, the trail of each path, the suggested names, the summary's live
// count, what finishing stores and where the window goes; the editor's
// saving on every change, its removal and its "Fertig"; and which of them
// the main window shows for each collection request.

#include "Quorvel/CollectionCreate/ChipRow.h"
#include "Quorvel/CollectionCreate/CollectionEditor.h"
#include "Quorvel/CollectionCreate/CollectionRecipeEditor.h"
#include "Quorvel/CollectionCreate/NewCollectionSheet.h"
#include "Quorvel/CollectionCreate/RecipeBuilder.h"
#include "Quorvel/Components/TrailView.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/tests/HostileLibraryTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/TextFitTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/WaitAsserts.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QUndoStack>

namespace quorvel::testing {

namespace detail_collectioncreatetest {

using kelvast::CollectionRecipe;
using kelvast::CollectionRule;
using kelvast::RuleGroup;
using kelvast::SmartCollection;

// Brings the store's setters into reach of the tests, which play the library's scanner themselves.
// The two overrides do nothing, so no rescan can replace the files and adventures a test has set.
class CreateLibrary : public GroupLibrary {
public:
    using GroupLibrary::GroupLibrary;
    using LibraryStore::setFiles;
    using LibraryStore::setGeneration;
    using LibraryStore::setState;
    void refresh() override {}
    void recheckAccess() override {}
};

// Gives the model a CreateLibrary instead of the usual store and remembers it in createLibrary.
// The pointer does not own the library and is valid as long as the model that received it.
class CreateServices : public SidebarServices {
public:
    explicit CreateServices(const QString& arrangementFile)
        : SidebarServices(arrangementFile), m_arrangement(arrangementFile)
    {}
    CreateLibrary* createLibrary = nullptr;
    // Called while the AppModel is built, since SetUp uses createLibrary right afterwards.
    // Ownership goes to the caller; the base class's `library` and createLibrary point to the same
    // object.
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_arrangement;
        // An empty scan in place of a listing keeps the library off the disk. The files of these
        // tests are entries in lists and exist nowhere.
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<CreateLibrary>(environment);
        library = made.get();
        createLibrary = made.get();
        return made;
    }

private:
    QString m_arrangement;
};

// Paths are relative to the library folder, and the first two parts name the adventure's folder.
// The counts further down rest on these four: three photos, one video, and three of the four files
// in "2026/Alpen".
const QString createPhotoA = QStringLiteral("2026/Alpen/a.jpg");
const QString createPhotoB = QStringLiteral("2026/Alpen/b.jpg");
const QString createVideo = QStringLiteral("2026/Alpen/c.mov");
const QString createRome = QStringLiteral("2025/Rom/r.jpg");

/// Every text the widget's labels show, in the order of the widget tree.
QStringList createLabelTexts(const QWidget* widget)
{
    QStringList texts;
    // A null widget gives an empty list. A test that looks for a text in a missing card then fails
    // at its check instead of crashing here.
    if (widget)
        for (const QString& text : shownTexts(widget))
            if (!text.isEmpty())
                texts << text;
    return texts;
}

// The titles of the marks followed by the summit, which the trail keeps apart. By hand that is
// Art, Name and then Fertig, although the trail has two marks.
QStringList createMarks(const kelvast::StepTrail& trail)
{
    QStringList marks;
    for (const kelvast::Trail::Mark& mark : trail.trail().marks)
        marks << mark.title;
    return marks << trail.summit;
}

// A failed ASSERT leaves this helper but not the test that called it, so the checks after the call
// still run. Events are processed at the end so that queued reactions to the tap have happened
// when it returns.
void createTap(ChipRow* row, const QString& title)
{
    ASSERT_NE(row, nullptr);
    QuickChip* chip = row->chip(title);
    ASSERT_NE(chip, nullptr) << title.toStdString();
    chip->click();
    QCoreApplication::processEvents();
}

/// The height a shown widget needs at the width it has.
int createNeededHeight(const QWidget* widget)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(widget->width()) : widget->sizeHint().height();
}

/// What is cut or overlapping in the further filters as shown: each of the
/// `groups` (by caption, top to bottom) shown, its caption and chip row each
/// at least as high as they need at their width, the caption above the row,
/// every chip whole inside its row at its own height, each group below the
/// one before. Empty when everything is whole.
QStringList createPanelFaults(const RecipeBuilder* builder, const QStringList& groups)
{
    QStringList faults;
    const QWidget* panel = builder->moreFilters();
    if (!panel->isVisible())
        return {QStringLiteral("panel hidden")};
    // -1 lets the first group begin at 0. QRect's bottom is the last row inside, so a group at 0
    // with a height of 40 ends at 39 and the next one may start at 40, but not at 39.
    int above = -1;
    for (const QString& caption : groups) {
        const auto* group = panel->findChild<QWidget*>(QStringLiteral("group:") + caption);
        if (!group || !group->isVisible() || group->height() <= 0) {
            faults.append(caption + QStringLiteral(": not shown"));
            continue;
        }
        const QRect place(group->mapTo(panel, QPoint(0, 0)), group->size());
        if (place.top() <= above)
            faults.append(caption + QStringLiteral(": overlaps the group above"));
        above = place.bottom();
        // The caption and the chip row are direct children. A deeper search would also measure the
        // chips here, which sit side by side and would be reported as overlapping.
        const QList<QWidget*> parts = group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // Starts anew in each group, because y() of a part counts from the top of its own group.
        int partAbove = -1;
        for (const QWidget* part : parts) {
            if (!part->isVisible())
                continue;
            const QString name = caption + QStringLiteral(" ") + QString::fromLatin1(part->metaObject()->className());
            if (part->height() < createNeededHeight(part))
                faults.append(name + QStringLiteral(": ") + QString::number(part->height())
                              + QStringLiteral(" high of ") + QString::number(createNeededHeight(part)));
            if (part->y() <= partAbove)
                faults.append(name + QStringLiteral(": overlaps the line above"));
            partAbove = part->geometry().bottom();
            if (!group->rect().contains(part->geometry()))
                faults.append(name + QStringLiteral(": outside its group"));
            for (const QuickChip* chip : part->findChildren<QuickChip*>()) {
                if (!chip->isVisible())
                    continue;
                // mapTo brings the chip into the row's coordinates however deep it is nested, so
                // it can be compared with the row's own rectangle.
                const QRect chipPlace(chip->mapTo(part, QPoint(0, 0)), chip->size());
                if (chip->height() < chip->sizeHint().height() || !part->rect().contains(chipPlace))
                    faults.append(name + QStringLiteral(" chip ") + chip->text() + QStringLiteral(": cut"));
            }
        }
    }
    return faults;
}

} // namespace detail_collectioncreatetest

using namespace detail_collectioncreatetest;

// Builds an AppModel over a library that is ready and holds two adventures, with empty folder and
// collection stores. The sheets under test take pointers into this model, so they have to be gone
// before TearDown; being locals of the tests, they are.
class CollectionCreateTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<CreateServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        // The stores' files lie in the support folder of the whole run.
        for (const kelvast::LogicalFolder& left : QList<kelvast::LogicalFolder>(model->folders().list().folders))
            model->folders().delete_(left.id);
        // The loop runs over a copy, since each removal changes the stored list itself.
        for (const SmartCollection& left : QList<SmartCollection>(model->collections().list().collections))
            model->collections().remove(left.id);
        CreateLibrary& library = *services->createLibrary;
        library.setFolder(tempPath(QStringLiteral("Bibliothek")));
        QList<kelvast::LibraryFile> files;
        for (const QString& path : {createPhotoA, createPhotoB, createVideo, createRome})
            files << sidebarFile(path);
        library.setFiles(files);
        kelvast::Trip alpen = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                                        {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, {QStringLiteral("c.mov")});
        // Each photo gets plain facts and the video its kind. None has a rating, so the default
        // recipe with its four stars finds nothing, while a recipe for any stars finds photos and
        // video apart.
        for (const kelvast::LibraryFile& photo : alpen.photos)
            alpen.facts.insert(photo.path, kelvast::MediaFacts{});
        kelvast::MediaFacts video;
        video.kind = kelvast::MediaKind::video;
        alpen.facts.insert(alpen.videos.first().path, video);
        kelvast::Trip rom = adventure(QStringLiteral("2025/Rom"), QStringLiteral("Rom"), {QStringLiteral("r.jpg")});
        rom.facts.insert(rom.photos.first().path, kelvast::MediaFacts{});
        // The order matters to later tests, which take Alpen as trips().first() and Rom as
        // trips().at(1).
        library.setTrips({alpen, rom});
        library.setGeneration(1);
        // Set after files and adventures, so that whoever reacts to the state finds both in place.
        library.setState(LibraryStore::State::ready);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The model was built on the services' raw pointer and has to go before them.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // Makes the sheet as the window would and shows it, with events processed so that the first
    // step stands. `adding` are the files to collect; without them the sheet opens with no path
    // chosen.
    std::unique_ptr<NewCollectionSheet> sheet(const QStringList& adding = {})
    {
        auto made = std::make_unique<NewCollectionSheet>(model->libraryPagesFaces(), &model->collectionFacts(),
                                                         &model->folders(), &model->library(), adding);
        made->show();
        QCoreApplication::processEvents();
        return made;
    }
    /// A stored smart collection of the recipe.
    SmartCollection stored(const QString& name, const CollectionRecipe& recipe)
    {
        // The new id is what the tests follow through later changes. The returned copy keeps the
        // opening state for comparison.
        const SmartCollection made{QUuid::createUuid(), name, recipe.groups()};
        model->collections().upsert(made);
        return made;
    }
    std::optional<SmartCollection> storedNow(const QUuid& id) const
    {
        // The pointer leads into the store's list. A copy is handed out, so that the result stays
        // good when the next edit changes that list.
        if (const SmartCollection* found = model->collections().list().collection(id))
            return *found;
        return std::nullopt;
    }
    // The default recipe asks for at least four stars, which no file here has. Without that
    // condition the counts are more than zero and the groups still form a recipe.
    static CollectionRecipe anyStars()
    {
        CollectionRecipe recipe = NewCollectionSheet::defaultRecipe();
        recipe.stars = CollectionRecipe::Stars::any;
        return recipe;
    }

    // Declared before the model, so members are destroyed in the right order even if TearDown did
    // not run.
    std::unique_ptr<CreateServices> services;
    std::unique_ptr<AppModel> model;
};

// ---- the new collection sheet --------------------------------------------------------

TEST_F(CollectionCreateTest, TheKickerCountsTheFilesInGermanDigits)
{
    // None, one and many are worded differently: no files leave out the "mit" part, one is written
    // as a word, and from a thousand on a dot groups the digits, so 1234 reads 1.234.
    const struct {
        qsizetype files;
        const char* kicker;
    } cases[]{{0, "Neue Sammlung"},
              {1, "Neue Sammlung mit einer Datei"},
              {2, "Neue Sammlung mit 2 Dateien"},
              {1234, "Neue Sammlung mit 1.234 Dateien"}};
    for (const auto& each : cases)
        EXPECT_EQ(NewCollectionSheet::kicker(each.files), QString::fromUtf8(each.kicker)) << each.files;
    const auto shown = sheet({createPhotoA, createPhotoB});
    EXPECT_TRUE(createLabelTexts(shown->stepper()).contains(QStringLiteral("Neue Sammlung mit 2 Dateien")));
    EXPECT_EQ(shown->size(), QSize(NewCollectionSheet::sheetWidth, NewCollectionSheet::sheetHeight));
}

TEST_F(CollectionCreateTest, OneFileIsCollectedByHandIntoTheNewCollectionWithoutNavigating)
{
    QUndoStack undo;
    model->setUndoManager(&undo);
    const auto shown = sheet({createPhotoA});
    EXPECT_TRUE(createLabelTexts(shown->stepper()).contains(QStringLiteral("Neue Sammlung mit einer Datei")));
    // rule() is an optional. Files handed in preset it to false, by hand, which is not the same as
    // the empty value of a sheet that still waits for a choice.
    EXPECT_EQ(shown->rule(), false);
    ASSERT_TRUE(shown->manualCard());
    EXPECT_TRUE(shown->manualCard()->isSelected());
    EXPECT_FALSE(shown->ruleCard()->isSelected());
    EXPECT_EQ(shown->trail().position, 0);
    EXPECT_EQ(createMarks(shown->trail()),
              (QStringList{QStringLiteral("Art"), QStringLiteral("Name"), QStringLiteral("Fertig")}));
    ASSERT_NE(shown->stepper()->trailingButton(), nullptr);
    EXPECT_TRUE(shown->stepper()->trailingButton()->isEnabled()) << "\"Weiter\" at once";
    // The name is answered with its suggestion, but the trail ticks only
    // what the user has passed: on "Art" nothing is done yet.
    const auto drawn = [&shown] {
        // Reads the marks from the trail view on screen, not from the sheet's own trail. "Fertig"
        // is no mark, so two states are expected on this path.
        QList<kelvast::Trail::MarkState> states;
        for (const kelvast::Trail::Mark& mark : shown->stepper()->trailView()->trail().marks)
            states << mark.state;
        return states;
    };
    using MarkState = kelvast::Trail::MarkState;
    EXPECT_EQ(drawn(), (QList<MarkState>{MarkState::open, MarkState::open}));
    EXPECT_EQ(shown->stepper()->trailView()->nextStation(), 0);

    // One step forward marks "Art" as done and leaves "Name" open, although its suggestion would
    // already do as an answer.
    shown->stepper()->trailingButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(drawn(), (QList<MarkState>{MarkState::done, MarkState::open}));
    ASSERT_TRUE(shown->nameField());
    // The suggestion stands as placeholder and the field itself is empty. Moving on without typing
    // makes it the name of the collection.
    EXPECT_EQ(shown->nameField()->field()->placeholderText(), QStringLiteral("Alpen Auswahl"));
    shown->advanceFromName();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown->trail().isSummary());
    EXPECT_EQ(drawn(), (QList<MarkState>{MarkState::done, MarkState::done}));
    ASSERT_TRUE(shown->summaryCard());
    const QStringList summary = createLabelTexts(shown->summaryCard());
    EXPECT_TRUE(summary.contains(QStringLiteral("Alpen Auswahl"))) << summary.join(" / ").toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Von Hand")));
    EXPECT_TRUE(summary.contains(QStringLiteral("Jetzt darin")));
    EXPECT_TRUE(summary.contains(QStringLiteral("1 Aufnahme")));

    // On the summary the same button finishes: it creates the folder, puts the file in as a
    // reference and accepts the dialog.
    shown->stepper()->trailingButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->result(), QDialog::Accepted);
    ASSERT_EQ(model->folders().list().folders.size(), 1);
    const kelvast::LogicalFolder made = model->folders().list().folders.first();
    EXPECT_EQ(made.name, QStringLiteral("Alpen Auswahl"));
    ASSERT_EQ(made.items.size(), 1);
    EXPECT_EQ(made.items.first().string(), createPhotoA);
    EXPECT_EQ(toastLine(*model), QStringLiteral("folder.badge.plus | 1 Verweis in „Alpen Auswahl“ | undo"));
    // The new folder and its first file go back together in one undo step.
    EXPECT_EQ(undo.count(), 1);
    EXPECT_FALSE(model->windowState().requestedSelection()) << "the window stays where the files were chosen";
    EXPECT_TRUE(model->collections().list().collections.isEmpty());
}

TEST_F(CollectionCreateTest, OnlyTheFirstFileNamesTheAdventureOfTheSuggestion)
{
    // The adventure is looked up for the first path alone. It has to lie inside the adventure's
    // folder: "2026/Alpenland/x.jpg" starts with the same letters but is in another folder, and
    // the folder's own path is not a file in it. Where no adventure is found the plain "Neue
    // Sammlung" stands.
    const struct {
        const char* what;
        QStringList adding;
        const char* suggestion;
    } cases[]{
        {"first path inside an adventure", {createPhotoA, createRome}, "Alpen Auswahl"},
        {"first path in another adventure", {createRome, createPhotoA}, "Rom Auswahl"},
        {"first path outside every adventure, later ones inside",
         {QStringLiteral("lose/x.jpg"), createPhotoA},
         "Neue Sammlung"},
        {"a folder that only begins like the adventure's", {QStringLiteral("2026/Alpenland/x.jpg")}, "Neue Sammlung"},
        {"the adventure's folder itself", {QStringLiteral("2026/Alpen")}, "Neue Sammlung"},
        {"no files", {}, "Neue Sammlung"},
    };
    for (const auto& each : cases) {
        NewCollectionSheet made(model->libraryPagesFaces(), &model->collectionFacts(), &model->folders(),
                                &model->library(), each.adding);
        EXPECT_EQ(made.suggestedName(), QString::fromUtf8(each.suggestion)) << each.what;
    }
    // The adventure holding a path, in the library's order.
    ASSERT_TRUE(model->trip(createPhotoB));
    EXPECT_EQ(model->trip(createPhotoB)->title, QStringLiteral("Alpen"));
    EXPECT_FALSE(model->trip(QStringLiteral("2026/Alpenland/x.jpg")));
    EXPECT_FALSE(model->trip(QString()));

    // On the rule path the recipe proposes the name, also with files given.
    NewCollectionSheet byRule(model->libraryPagesFaces(), &model->collectionFacts(), &model->folders(),
                              &model->library(), {createPhotoA});
    // By rule the name comes from the recipe's conditions, so the adventure of the given file no
    // longer plays a part.
    byRule.choose(true);
    EXPECT_EQ(byRule.suggestedName(), byRule.recipe().suggestedName(model->adventureTitles()));
    EXPECT_NE(byRule.suggestedName(), QStringLiteral("Alpen Auswahl"));
}

TEST_F(CollectionCreateTest, WithoutFilesAndNameTheManualCollectionIsNamedAndOpened)
{
    const auto shown = sheet();
    EXPECT_TRUE(createLabelTexts(shown->stepper()).contains(QStringLiteral("Neue Sammlung")));
    // Nothing is chosen yet, so the optional is empty. The trail shows the longer rule path until
    // then, with "Regel" between "Art" and "Name".
    EXPECT_FALSE(shown->rule());
    EXPECT_EQ(createMarks(shown->trail()),
              (QStringList{QStringLiteral("Art"), QStringLiteral("Regel"), QStringLiteral("Name"),
                           QStringLiteral("Fertig")}));
    EXPECT_FALSE(shown->trail().canAdvance()) << "nothing passes \"Art\" before a choice";
    // On the first question no mark is drawn as done, "Name" neither.
    for (const kelvast::Trail::Mark& mark : shown->trail().trail().marks)
        EXPECT_EQ(mark.state, kelvast::Trail::MarkState::open) << mark.title.toStdString();
    EXPECT_EQ(shown->stepper()->trailView()->trail(), shown->trail().trail());
    EXPECT_FALSE(shown->manualCard()->isSelected());
    EXPECT_FALSE(shown->ruleCard()->isSelected());

    shown->manualCard()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->rule(), false);
    EXPECT_TRUE(shown->manualCard()->isSelected()) << "the card stays and shows the choice";
    EXPECT_EQ(shown->trail().position, 0) << "choosing does not advance";
    EXPECT_EQ(createMarks(shown->trail()),
              (QStringList{QStringLiteral("Art"), QStringLiteral("Name"), QStringLiteral("Fertig")}));
    EXPECT_TRUE(shown->trail().answered.contains(QStringLiteral("name"))) << "the suggested name will do";
    // Stations count from 0. By hand the summary is number 2, on the rule path it is number 3, so
    // the same jump means different steps on the two paths.
    shown->stepper()->jump(2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown->summaryCard());
    const QStringList summary = createLabelTexts(shown->summaryCard());
    EXPECT_TRUE(summary.contains(QStringLiteral("Neue Sammlung")));
    EXPECT_TRUE(summary.contains(QStringLiteral("0 Aufnahmen")));
    shown->create();
    ASSERT_EQ(model->folders().list().folders.size(), 1);
    const kelvast::LogicalFolder made = model->folders().list().folders.first();
    EXPECT_EQ(made.name, QStringLiteral("Neue Sammlung"));
    EXPECT_TRUE(made.items.isEmpty());
    EXPECT_FALSE(made.adventureID);
    // Without files the window goes to the new, empty collection. With files, as in the test above
    // with one photo, it stays where they were picked.
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::logicalFolder(made.id));
    EXPECT_EQ(shown->result(), QDialog::Accepted);
}

TEST_F(CollectionCreateTest, TheDefaultRecipeIsStoredAsEveryKindWithAtLeastFourStars)
{
    const auto shown = sheet();
    shown->ruleCard()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->rule(), true);
    EXPECT_EQ(shown->recipe(), NewCollectionSheet::defaultRecipe());
    // Jumps over "Regel" and "Name", since the default recipe and the suggested name answer both.
    shown->stepper()->jump(3);
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown->summaryCard());
    const QStringList summary = createLabelTexts(shown->summaryCard());
    EXPECT_TRUE(summary.contains(shown->recipe().sentence(model->adventureTitles())))
        << summary.join(" / ").toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("0 Aufnahmen"))) << "nothing is rated yet";
    shown->create();

    ASSERT_EQ(model->collections().list().collections.size(), 1);
    const SmartCollection made = model->collections().list().collections.first();
    // "Every kind" sets no condition and so leaves no rule behind. One group with the star rule is
    // all that is stored.
    const QList<RuleGroup> expected{RuleGroup({CollectionRule::rating(kelvast::RatingCondition::atLeast(4))})};
    EXPECT_EQ(made.groups, expected);
    EXPECT_EQ(made.name, NewCollectionSheet::defaultRecipe().suggestedName(model->adventureTitles()));
    EXPECT_FALSE(made.id.isNull());
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::collection(made.id));
    EXPECT_TRUE(model->folders().list().folders.isEmpty());
    // It is in the stored list, not only in memory.
    const kelvast::SmartCollectionList reread =
        kelvast::SmartCollectionList::load(QFileInfo(CollectionStore::file()).path(), QDateTime::currentDateTimeUtc());
    ASSERT_EQ(reread.collections.size(), 1);
    // Equal as a whole, so id, name and groups all survived the way through the file.
    EXPECT_EQ(reread.collections.first(), made);
}

TEST_F(CollectionCreateTest, TheRecipeBuilderCountsAndTheSummaryFollowsTheLibrary)
{
    const auto shown = sheet();
    shown->choose(true);
    shown->stepper()->advance();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown->builder());
    EXPECT_FALSE(shown->builder()->showsMore());
    // Taking away the star condition is needed for a count above zero, as no file of the fixture
    // is rated.
    createTap(shown->builder()->starChips(), QStringLiteral("beliebig bewertet"));
    EXPECT_EQ(shown->recipe().stars, CollectionRecipe::Stars::any);
    createTap(shown->builder()->whatChips(), QStringLiteral("Fotos"));
    shown->stepper()->jump(3);
    QCoreApplication::processEvents();
    // a.jpg, b.jpg and r.jpg; the video is left out by "Fotos".
    EXPECT_EQ(shown->count(), 3) << "the three photos";
    EXPECT_TRUE(createLabelTexts(shown->summaryCard()).contains(QStringLiteral("3 Aufnahmen")));

    // A new photo in the library is counted once the library told it.
    kelvast::Trip alpen = model->library().trips().first();
    // A copy of the adventure is extended and handed back. The photo goes into the adventure, its
    // facts and the list of files, so the library stays consistent in all three.
    alpen.photos.append(sidebarFile(QStringLiteral("2026/Alpen/d.jpg")));
    alpen.facts.insert(alpen.photos.last().path, kelvast::MediaFacts{});
    QList<kelvast::LibraryFile> files = model->library().files();
    files.append(alpen.photos.last());
    services->createLibrary->setFiles(files);
    services->createLibrary->setTrips({alpen, model->library().trips().at(1)});
    services->createLibrary->setGeneration(2);
    // The summary is not told by the test. It has to notice the library's change itself and count
    // again, which takes a few turns of the event loop.
    ASSERT_TRUE(
        waitFor([&] { return createLabelTexts(shown->summaryCard()).contains(QStringLiteral("4 Aufnahmen")); }));
    shown->create();
    ASSERT_EQ(model->collections().list().collections.size(), 1);
    // Counted once more by the stored collection itself over the model's context, so the sheet's
    // number and the collection's content are shown to agree.
    EXPECT_EQ(model->collections().list().collections.first().count(model->collectionContext()), 4);
}

TEST_F(CollectionCreateTest, OnThePoolTheSummaryCountsOnceTheRecipeIsEvaluated)
{
    // Every count on the pool, as for a large library.
    model->collectionFacts().setInlineRecordings(0);
    const auto shown = sheet();
    shown->choose(true);
    CollectionRecipe photos = NewCollectionSheet::defaultRecipe();
    photos.stars = CollectionRecipe::Stars::any;
    photos.what = {CollectionRecipe::What::photos};
    shown->setRecipe(photos);
    shown->stepper()->jump(3);
    // On the pool the card can appear before its number, so both are waited for.
    ASSERT_TRUE(waitFor([&] { return shown->summaryCard() && !shown->isCounting(); }));
    EXPECT_EQ(shown->shownCount(), 3);
    EXPECT_TRUE(createLabelTexts(shown->summaryCard()).contains(QStringLiteral("3 Aufnahmen")));

    // Another recipe: no count of the old one while the new is made.
    CollectionRecipe videos = photos;
    videos.what = {CollectionRecipe::What::videos};
    shown->setRecipe(videos);
    // No events ran since setRecipe, so a result from the pool cannot have arrived yet. The old 3
    // has to be gone at once, because it belongs to another recipe.
    EXPECT_TRUE(shown->isCounting());
    EXPECT_EQ(shown->shownCount(), std::nullopt);
    // The loop looks for "Aufnahme", which is part of "1 Aufnahme" as well as of "3 Aufnahmen", so
    // a leftover number would show in either form.
    ASSERT_TRUE(shown->summaryCard());
    for (const QString& text : createLabelTexts(shown->summaryCard()))
        EXPECT_FALSE(text.contains(QStringLiteral("Aufnahme"))) << text.toStdString();
    ASSERT_TRUE(waitFor([&] { return !shown->isCounting(); }));
    // c.mov is the one video, and the line takes the singular.
    EXPECT_EQ(shown->shownCount(), 1);
    EXPECT_TRUE(createLabelTexts(shown->summaryCard()).contains(QStringLiteral("1 Aufnahme")));
}

TEST_F(CollectionCreateTest, ACountOfALibraryThatChangedMeanwhileIsDropped)
{
    model->collectionFacts().setInlineRecordings(0);
    const auto shown = sheet();
    shown->choose(true);
    CollectionRecipe photos = NewCollectionSheet::defaultRecipe();
    photos.stars = CollectionRecipe::Stars::any;
    photos.what = {CollectionRecipe::What::photos};
    shown->setRecipe(photos);
    shown->stepper()->jump(3);
    ASSERT_TRUE(waitFor([&] { return shown->summaryCard() && !shown->isCounting(); }));
    ASSERT_EQ(shown->shownCount(), 3);

    // Notes the number shown at each counted signal, with -1 for a signal that comes without one.
    // A wrong number shown for a moment would be missed by looking at the end alone.
    QList<int> counts;
    QObject::connect(shown.get(), &NewCollectionSheet::counted, shown.get(),
                     [&] { counts.append(shown->shownCount().value_or(-1)); });
    // The same recipe again still starts a new count, and this is the one that will be out of
    // date.
    shown->setRecipe(photos);
    // The count of the library as it was is done; it waits in the event
    // queue when a photo turns up.
    ASSERT_TRUE(kelvast::testing::waitForPools(kelvast::testing::defaultWaitMs));
    kelvast::Trip alpen = model->library().trips().first();
    alpen.photos.append(sidebarFile(QStringLiteral("2026/Alpen/d.jpg")));
    alpen.facts.insert(alpen.photos.last().path, kelvast::MediaFacts{});
    QList<kelvast::LibraryFile> files = model->library().files();
    files.append(alpen.photos.last());
    // The library changes before the event loop runs again. The finished count of 3 is delivered
    // afterwards and has to be recognised as one of the earlier library; if it were accepted, the
    // list would read 3, 4.
    services->createLibrary->setFiles(files);
    services->createLibrary->setTrips({alpen, model->library().trips().at(1)});

    ASSERT_TRUE(waitFor([&] { return !shown->isCounting() && shown->shownCount() == 4; }));
    EXPECT_EQ(counts, QList<int>{4}) << "never the count of the library before the change";
    EXPECT_TRUE(createLabelTexts(shown->summaryCard()).contains(QStringLiteral("4 Aufnahmen")));
}

TEST_F(CollectionCreateTest, BlankNamesGiveTheSuggestionAndBlanksAroundANameGoOnBothPaths)
{
    // Blanks are spaces and tabs. They are cut at both ends and kept inside, and a name of nothing
    // but blanks counts as none. Both paths are covered because one stores a folder and the other
    // a smart collection.
    const struct {
        const char* what;
        bool rule;
        QString typed;
        QString stored; ///< empty: the suggestion
    } cases[]{
        {"spaces only, by hand", false, QStringLiteral("   "), {}},
        {"spaces and tabs, by rule", true, QStringLiteral(" \t \t"), {}},
        {"blanks around, by hand", false, QStringLiteral("  Gipfel\t "), QStringLiteral("Gipfel")},
        {"blanks around, by rule", true, QStringLiteral("\t Gipfel Sterne  "), QStringLiteral("Gipfel Sterne")},
        {"blanks inside stay", false, QStringLiteral("Gipfel  und\tTal"), QStringLiteral("Gipfel  und\tTal")},
    };
    for (const auto& each : cases) {
        for (const kelvast::LogicalFolder& left : QList<kelvast::LogicalFolder>(model->folders().list().folders))
            model->folders().delete_(left.id);
        // Both stores are emptied for each row, so the first entry found below is the one this row
        // created.
        for (const SmartCollection& left : QList<SmartCollection>(model->collections().list().collections))
            model->collections().remove(left.id);
        NewCollectionSheet made(model->libraryPagesFaces(), &model->collectionFacts(), &model->folders(),
                                &model->library());
        made.choose(each.rule);
        made.setName(each.typed);
        const QString suggestion = made.suggestedName();
        made.create();
        // value(0) gives an empty entry if nothing was stored, so the comparison fails with the
        // row's text instead of reading past the end.
        const QString name = each.rule ? model->collections().list().collections.value(0).name
                                       : model->folders().list().folders.value(0).name;
        EXPECT_EQ(name, each.stored.isEmpty() ? suggestion : each.stored) << each.what;
        // Trimming happens on the way into the store. The sheet goes on holding the text as typed.
        EXPECT_EQ(made.name(), each.typed) << each.what;
    }
}

TEST_F(CollectionCreateTest, CancellingAfterChoosingAndEditingStoresNothing)
{
    const auto shown = sheet();
    shown->ruleCard()->click();
    shown->stepper()->advance();
    QCoreApplication::processEvents();
    createTap(shown->builder()->starChips(), QStringLiteral("mit 5 Sternen"));
    shown->stepper()->advance();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown->nameField());
    QTest::keyClicks(shown->nameField()->field(), QStringLiteral("Beste"));
    EXPECT_EQ(shown->name(), QStringLiteral("Beste"));
    // "Abbrechen" is offered on the first step.
    shown->stepper()->jump(0);
    QCoreApplication::processEvents();
    // Found by its object name, as the stepper is searched for a button it may show on some steps
    // and not on others.
    auto* cancel = shown->stepper()->findChild<SecondaryButton*>(QStringLiteral("cancel"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    cancel->click();
    QCoreApplication::processEvents();
    // Recipe and name lived in the sheet up to here. The stores and the window's selection are
    // first touched by create(), so dropping the sheet leaves no trace.
    EXPECT_EQ(shown->result(), QDialog::Rejected);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_TRUE(model->collections().list().collections.isEmpty());
    EXPECT_TRUE(model->folders().list().folders.isEmpty());
    EXPECT_FALSE(model->windowState().requestedSelection());
}

TEST_F(CollectionCreateTest, SwitchingThePathKeepsThePositionAndTheEditedRecipe)
{
    const auto shown = sheet();
    shown->choose(true);
    shown->stepper()->advance();
    QCoreApplication::processEvents();
    createTap(shown->builder()->starChips(), QStringLiteral("ab 3 Sternen"));
    const CollectionRecipe edited = shown->recipe();
    // The tap must really have changed the recipe, or the later comparisons with `edited` would
    // also hold for a sheet that fell back to the default.
    ASSERT_NE(edited, NewCollectionSheet::defaultRecipe());
    shown->stepper()->jump(0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown->manualCard());
    shown->manualCard()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->trail().position, 0);
    EXPECT_EQ(createMarks(shown->trail()),
              (QStringList{QStringLiteral("Art"), QStringLiteral("Name"), QStringLiteral("Fertig")}));
    EXPECT_EQ(shown->recipe(), edited) << "kept, only not used by hand";
    shown->ruleCard()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(createMarks(shown->trail()),
              (QStringList{QStringLiteral("Art"), QStringLiteral("Regel"), QStringLiteral("Name"),
                           QStringLiteral("Fertig")}));
    shown->stepper()->advance();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown->builder());
    // The builder shown again starts from the sheet's recipe, which outlived the change of path,
    // and not from the default.
    EXPECT_EQ(shown->builder()->recipe(), edited);
    EXPECT_TRUE(shown->builder()->starChips()->chip(QStringLiteral("ab 3 Sternen"))->isSelected());

    // From the rule path's name step the manual trail has one step fewer:
    // the position stops at its summary.
    shown->stepper()->advance();
    QCoreApplication::processEvents();
    // On the rule path station 2 is "Name". By hand there are three stations, 0 to 2, so the same
    // number now means the summary.
    ASSERT_EQ(shown->trail().position, 2);
    shown->choose(false);
    EXPECT_EQ(shown->trail().position, 2);
    EXPECT_TRUE(shown->trail().isSummary());
}

TEST_F(CollectionCreateTest, TheNameStepOffersTheSuggestionUntilANameIsTypedAndReturnMovesOn)
{
    const auto shown = sheet({createRome});
    // No card has to be chosen first, since the file handed in has already set the path by hand.
    shown->stepper()->advance();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown->nameField());
    EXPECT_EQ(shown->nameField()->field()->font().pixelSize(), 32);
    EXPECT_LE(shown->nameField()->maximumWidth(), 560);
    ASSERT_TRUE(shown->suggestionChips());
    ASSERT_EQ(shown->suggestionChips()->chips().size(), 1);
    EXPECT_EQ(shown->suggestionChips()->chips().first()->text(), QStringLiteral("Rom Auswahl"));
    EXPECT_FALSE(shown->suggestionChips()->chips().first()->isSelected());
    // A single letter is enough to take the chips away. The field and the suggestion never stand
    // side by side once something is typed.
    QTest::keyClicks(shown->nameField()->field(), QStringLiteral("R"));
    EXPECT_FALSE(shown->suggestionChips()) << "hidden while a name is typed";
    // With the field empty again the suggestion returns, so the chips depend on the text and not
    // on whether the user has ever typed.
    QTest::keyClick(shown->nameField()->field(), Qt::Key_Backspace);
    ASSERT_TRUE(shown->suggestionChips());
    // The chip writes its text into the name as if it were typed, and that makes the row itself
    // disappear.
    shown->suggestionChips()->chips().first()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->name(), QStringLiteral("Rom Auswahl"));
    EXPECT_EQ(shown->nameField()->text(), QStringLiteral("Rom Auswahl"));
    EXPECT_FALSE(shown->suggestionChips());
    // Return in the field moves on once, to the summary.
    QTest::keyClick(shown->nameField()->field(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown->trail().isSummary());
    EXPECT_EQ(shown->trail().position, 2);
}

// A name longer than the card is set in three lines in the summary, the
// last cut with "…", and nothing of the sheet is cut without it.
TEST_F(CollectionCreateTest, ALongNameFillsThreeLinesOfTheSummaryCutWithAnEllipsis)
{
    const auto shown = sheet({createRome});
    shown->stepper()->advance();
    ASSERT_TRUE(shown->nameField());
    const QString name = QStringLiteral("Beste 🏆 ") + hostile::longWord(QStringLiteral("Sammlung"));
    shown->setName(name);
    shown->advanceFromName();
    ASSERT_TRUE(shown->trail().isSummary());
    // The line with the number may still change the card while the count runs, so the lines are
    // measured afterwards.
    KELVAST_WAIT_TRUE(shown->summaryCard() && !shown->isCounting());
    // A fatal failure inside the helper would end just the helper. The wrapper makes it end this
    // test too.
    ASSERT_NO_FATAL_FAILURE(expectSetInLinesCut(shown->summaryCard(), name, 3, shown.get()));
}

TEST_F(CollectionCreateTest, GrabsOfEachStepAndTheSummary)
{
    const auto shown = sheet();
    // Each new step fades in; the grab waits until it stands.
    const auto settled = [&shown] { QTest::qWait(shown->stepper()->lastTransitionMs() + 80); };
    saveGrab(shown.get(), QStringLiteral("NewCollectionSheet-mode"));
    shown->ruleCard()->click();
    shown->stepper()->advance();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown->builder());
    settled();
    saveGrab(shown.get(), QStringLiteral("NewCollectionSheet-rule"));
    shown->stepper()->advance();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown->nameField());
    settled();
    saveGrab(shown.get(), QStringLiteral("NewCollectionSheet-name"));
    shown->stepper()->advance();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown->summaryCard());
    settled();
    const QImage summary = saveGrab(shown.get(), QStringLiteral("NewCollectionSheet-summary"));
    // The image is in device pixels: on a screen with a ratio of 2 it is twice as wide and high as
    // the sheet.
    EXPECT_EQ(summary.size(),
              QSize(NewCollectionSheet::sheetWidth, NewCollectionSheet::sheetHeight) * summary.devicePixelRatio());
}

// ---- the recipe editor --------------------------------------------------------------

TEST_F(CollectionCreateTest, GroupsThatAreNoRecipeGiveNoEditor)
{
    // A recipe keeps the rules of one field together in one group. The first case mixes two fields
    // in a group, the second spreads one field over two groups, so neither can be shown as a
    // recipe without changing its meaning.
    const struct {
        const char* what;
        QList<RuleGroup> groups;
    } cases[]{
        {"two fields in one group",
         {RuleGroup({CollectionRule::posted(true), CollectionRule::adventure(QStringLiteral("2026/Alpen"))})}},
        {"one field in two groups",
         {RuleGroup({CollectionRule::posted(true)}), RuleGroup({CollectionRule::posted(false)})}},
    };
    // make() answers with null for such groups, and its caller has to check for that before
    // showing anything.
    for (const auto& each : cases) {
        const SmartCollection collection{QUuid::createUuid(), QStringLiteral("Alt"), each.groups};
        EXPECT_EQ(CollectionRecipeEditor::make(model->libraryPagesFaces(), &model->collectionFacts(), &model->library(),
                                               collection),
                  nullptr)
            << each.what;
    }
    const SmartCollection fits{QUuid::createUuid(), QStringLiteral("Gut"), anyStars().groups()};
    std::unique_ptr<CollectionRecipeEditor> editor(
        CollectionRecipeEditor::make(model->libraryPagesFaces(), &model->collectionFacts(), &model->library(), fits));
    ASSERT_TRUE(editor);
    // The editor was handed groups, not a recipe. Equality shows that reading them back gives the
    // recipe they came from.
    EXPECT_EQ(editor->recipe(), anyStars());
    EXPECT_EQ(editor->name(), QStringLiteral("Gut"));
    EXPECT_FALSE(editor->isRemoving());
    EXPECT_TRUE(model->collections().list().collections.isEmpty()) << "opening writes nothing";
}

TEST_F(CollectionCreateTest, TheEditorStoresTheTrimmedNameAndKeepsWhatWasTyped)
{
    const SmartCollection original = stored(QStringLiteral("Gipfel"), anyStars());
    std::unique_ptr<CollectionRecipeEditor> editor(CollectionRecipeEditor::make(
        model->libraryPagesFaces(), &model->collectionFacts(), &model->library(), original));
    ASSERT_TRUE(editor);
    editor->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->size(), QSize(CollectionRecipeEditor::sheetWidth, CollectionRecipeEditor::sheetHeight));
    EXPECT_TRUE(createLabelTexts(editor.get()).contains(QStringLiteral("Sammlung")));
    EXPECT_EQ(editor->nameField()->field()->font().pixelSize(), 34);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Gipfel"));
    EXPECT_EQ(editor->nameField()->field()->placeholderText(), anyStars().suggestedName(model->adventureTitles()));

    QLineEdit* field = editor->nameField()->field();
    field->selectAll();
    // The name is stored with each key, trimmed, while the field is left alone. Were the trimmed
    // text written back, the blank after "Gipfel" would vanish before the next letter and the
    // result would be "GipfelNeu".
    QTest::keyClicks(field, QStringLiteral("  Gipfel Neu "));
    EXPECT_EQ(field->text(), QStringLiteral("  Gipfel Neu "));
    ASSERT_TRUE(storedNow(original.id));
    EXPECT_EQ(storedNow(original.id)->name, QStringLiteral("Gipfel Neu"));
    EXPECT_EQ(storedNow(original.id)->groups, anyStars().groups());
    EXPECT_EQ(model->collections().list().collections.size(), 1) << "the same collection, replaced";

    // A recipe change with the name untouched stores the typed name, trimmed.
    createTap(editor->builder()->whatChips(), QStringLiteral("Videos"));
    // The expected recipe is the opening one with nothing but the kind changed, so a tap that
    // disturbed another condition would be noticed.
    CollectionRecipe videos = anyStars();
    videos.what = {CollectionRecipe::What::videos};
    EXPECT_EQ(editor->recipe(), videos);
    EXPECT_EQ(storedNow(original.id)->name, QStringLiteral("Gipfel Neu"));
    EXPECT_EQ(storedNow(original.id)->groups, videos.groups());
    EXPECT_EQ(field->text(), QStringLiteral("  Gipfel Neu "));
    saveGrab(editor.get(), QStringLiteral("CollectionRecipeEditor"));
}

TEST_F(CollectionCreateTest, AnEmptiedNameStoresTheSuggestionOfEachLaterRecipe)
{
    const SmartCollection original = stored(QStringLiteral("Gipfel"), anyStars());
    std::unique_ptr<CollectionRecipeEditor> editor(CollectionRecipeEditor::make(
        model->libraryPagesFaces(), &model->collectionFacts(), &model->library(), original));
    editor->show();
    QCoreApplication::processEvents();
    QLineEdit* field = editor->nameField()->field();
    field->selectAll();
    // An empty field does not mean an empty name: the store gets the recipe's suggestion at once,
    // and the field stays open for typing.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(field->text().isEmpty()) << "the field stays empty";
    const QString first = anyStars().suggestedName(model->adventureTitles());
    EXPECT_EQ(storedNow(original.id)->name, first);

    createTap(editor->builder()->starChips(), QStringLiteral("mit 5 Sternen"));
    CollectionRecipe five = anyStars();
    five.stars = CollectionRecipe::Stars::five;
    const QString second = five.suggestedName(model->adventureTitles());
    // If both recipes suggested the same name, the next check could not tell a followed suggestion
    // from one frozen at the first change.
    ASSERT_NE(second, first);
    EXPECT_EQ(storedNow(original.id)->name, second);
    // Placeholder and stored name come from the same suggestion, so the user reads in the empty
    // field what is stored.
    EXPECT_EQ(field->placeholderText(), second);
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(CollectionCreateTest, TheEditorShowsEveryFurtherFilterWholeUnderALongSentence)
{
    // Filters of the panel, so the editor opens with it, and a sentence long
    // enough to wrap were it measured narrower than it is shown.
    CollectionRecipe recipe = anyStars();
    recipe.orientations = {kelvast::PixelSize::Orientation::landscape};
    recipe.devices = {kelvast::Device::canon};
    recipe.length = CollectionRecipe::Length::overMinute;
    recipe.singleCopy = false;
    const SmartCollection original = stored(QStringLiteral("Gipfel"), recipe);
    std::unique_ptr<CollectionRecipeEditor> editor(CollectionRecipeEditor::make(
        model->libraryPagesFaces(), &model->collectionFacts(), &model->library(), original));
    ASSERT_TRUE(editor);
    editor->show();
    RecipeBuilder* builder = editor->builder();
    KELVAST_WAIT_TRUE(builder->moreFilters()->isVisible());

    // The captions in the order they stand from top to bottom. createPanelFaults compares each
    // group with the one before, so another order here would be reported as overlapping.
    const QStringList groups{"Aufnahmedatum", "Format", "Kamera", "Videolänge", "Gesichert"};
    // The faults are joined to one text and compared with an empty one, so a failure prints what
    // is cut and by how much. The layout needs some turns to settle, hence the wait.
    KELVAST_WAIT_EQ(createPanelFaults(builder, groups).join(QStringLiteral("; ")).toStdString(), std::string());
    // The sentence has the lines it needs at its width, no more and no fewer.
    const ClampedText* sentence = builder->sentenceText();
    KELVAST_WAIT_EQ(sentence->height(), sentence->heightForWidth(sentence->width()));
    // The rows above the panel are checked against the same measure. They may be higher than
    // needed but not lower, since a lower row would cut its last line of chips.
    for (ChipRow* row : {builder->whatChips(), builder->starChips(), builder->originChips(), builder->extraChips()})
        KELVAST_WAIT_TRUE(row->height() >= createNeededHeight(row)) << row->objectName().toStdString();

    // The picture once the panel has faded in.
    const auto* fade = qobject_cast<const FadeShiftEffect*>(builder->moreFilters()->graphicsEffect());
    ASSERT_TRUE(fade);
    KELVAST_WAIT_TRUE(fade->opacity() >= 1);
    if (auto* scroll = editor->findChild<QScrollArea*>()) {
        scroll->ensureWidgetVisible(builder->moreFilters(), 0, 0);
        // A panel higher than the view can never be seen whole, so the smaller of both heights is
        // asked for, with one pixel to spare. In a view 500 high, 499 rows of a panel of 600 are
        // enough.
        KELVAST_WAIT_TRUE(builder->moreFilters()->visibleRegion().boundingRect().height()
                          >= std::min(builder->moreFilters()->height(), scroll->viewport()->height() - 1));
    }
    saveGrab(editor.get(), QStringLiteral("CollectionRecipeEditor-moreFilters"));
}

TEST_F(CollectionCreateTest, TheRemovalAsksWithTheOpeningNameAndLeavesForToday)
{
    const SmartCollection original = stored(QStringLiteral("Gipfel"), anyStars());
    std::unique_ptr<CollectionRecipeEditor> editor(CollectionRecipeEditor::make(
        model->libraryPagesFaces(), &model->collectionFacts(), &model->library(), original));
    editor->show();
    QCoreApplication::processEvents();
    // The typed text is added at the end of the name and stored at once, so the stored name and
    // the name at opening now differ.
    QTest::keyClicks(editor->nameField()->field(), QStringLiteral(" und Tal"));
    EXPECT_EQ(storedNow(original.id)->name, QStringLiteral("Gipfel und Tal"));
    EXPECT_TRUE(editor->removeButton()->isDestructive());
    EXPECT_EQ(editor->removeButton()->text(), QStringLiteral("Sammlung entfernen …"));

    // Cancelling only closes the question.
    editor->removeButton()->click();
    // click() returns while the question is still open. It does not block, which is what lets the
    // test press its buttons.
    ASSERT_TRUE(editor->removalBox());
    // Asked for is "Gipfel", the name the collection had when the editor opened, and not the one
    // just stored.
    EXPECT_EQ(editor->removalBox()->text(), QStringLiteral("„Gipfel“ entfernen?"));
    EXPECT_EQ(editor->removalBox()->informativeText(),
              QStringLiteral("Nur die Regel verschwindet. Keine Aufnahme wird angefasst."));
    EXPECT_EQ(editor->removalBox()->buttonRole(editor->confirmButton()), QMessageBox::DestructiveRole);
    EXPECT_EQ(editor->confirmButton()->text(), QStringLiteral("Sammlung entfernen"));
    // Rejecting ends the removal and nothing else: the rule stays stored and the editor open, so
    // the button can be pressed a second time below.
    editor->removalBox()->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->isRemoving());
    EXPECT_TRUE(storedNow(original.id));
    EXPECT_TRUE(editor->isVisible());

    editor->removeButton()->click();
    ASSERT_TRUE(editor->removalBox());
    editor->confirmButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(storedNow(original.id));
    // The collection may be the one on screen, so the window is asked to move to a page that still
    // exists.
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::today());
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(CollectionCreateTest, DoneWritesNothingMore)
{
    const SmartCollection original = stored(QStringLiteral("Gipfel"), anyStars());
    std::unique_ptr<CollectionRecipeEditor> editor(CollectionRecipeEditor::make(
        model->libraryPagesFaces(), &model->collectionFacts(), &model->library(), original));
    editor->show();
    QCoreApplication::processEvents();
    // This key already writes the file. What follows has to find the editor with nothing left to
    // save.
    QTest::keyClicks(editor->nameField()->field(), QStringLiteral("!"));
    QFile file(CollectionStore::file());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // A QFileInfo keeps what it has read, so the check at the end makes a new one instead of
    // asking this one again.
    const QDateTime modified = QFileInfo(file).lastModified();
    // Three traces of a write are watched: the signal, the bytes and the time of the file. The
    // bytes alone would not show a second write of the same list.
    QSignalSpy writes(&model->collections(), &CollectionStore::listChanged);
    // Return is the default action.
    QTest::keyClick(editor.get(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(writes.count(), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QFileInfo(file).lastModified(), modified);
    EXPECT_EQ(storedNow(original.id)->name, QStringLiteral("Gipfel!"));
}

// ---- what the main window shows -----------------------------------------------------

TEST_F(CollectionCreateTest, TheWindowShowsTheSheetForEachRequestAndTheRuleEditorForOtherRules)
{
    MainWindow window(model.get());
    window.show();
    QCoreApplication::processEvents();
    // Asked anew at each use, because the sheet on show changes with every request and a kept
    // pointer would go stale.
    const auto current = [&window] { return window.sheets()->current(); };

    // Tests ask through the window's state, the way the rest of the program does, and the window
    // answers by opening the matching sheet.
    model->windowState().setCollectionSheet(CollectionSheet{CollectionSheet::Case::create, {}, {}});
    ASSERT_TRUE(waitFor([&] { return current() != nullptr; }));
    auto* created = qobject_cast<NewCollectionSheet*>(current());
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->adding().isEmpty());
    EXPECT_EQ(created->windowModality(), Qt::WindowModal);
    created->reject();
    // Closing the sheet also takes the request back. Both are waited for, so that the next request
    // does not meet the sheet of the one before.
    ASSERT_TRUE(waitFor([&] { return !model->windowState().collectionSheet() && !current(); }));

    model->windowState().setCollectionSheet(
        CollectionSheet{CollectionSheet::Case::newManual, {}, {createPhotoA, createVideo}});
    ASSERT_TRUE(waitFor([&] { return current() != nullptr; }));
    auto* manual = qobject_cast<NewCollectionSheet*>(current());
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->adding(), (QStringList{createPhotoA, createVideo}));
    // The files preset the path by hand here as well, so create() can follow without a choice.
    EXPECT_EQ(manual->rule(), false);
    manual->create();
    ASSERT_TRUE(waitFor([&] { return !model->windowState().collectionSheet() && !current(); }));
    ASSERT_EQ(model->folders().list().folders.size(), 1);
    EXPECT_EQ(model->folders().list().folders.first().items.size(), 2);

    // A collection of a recipe's shape gets the recipe editor.
    const SmartCollection recipeShaped = stored(QStringLiteral("Gipfel"), anyStars());
    // An edit request carries the collection's id as text, not the collection, so the window looks
    // up the stored state when it opens the editor.
    model->windowState().setCollectionSheet(
        CollectionSheet{CollectionSheet::Case::edit, recipeShaped.id.toString(QUuid::WithoutBraces), {}});
    ASSERT_TRUE(waitFor([&] { return current() != nullptr; }));
    auto* editor = qobject_cast<CollectionRecipeEditor*>(current());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->collection(), recipeShaped);
    // The done button closes the editor, and the window clears its request just as after a
    // rejected sheet.
    editor->doneButton()->click();
    ASSERT_TRUE(waitFor([&] { return !model->windowState().collectionSheet() && !current(); }));

    // One a recipe cannot express gets the rule editor; an unknown one nothing.
    const SmartCollection other{QUuid::createUuid(),
                                QStringLiteral("Alt"),
                                {RuleGroup({CollectionRule::posted(true), CollectionRule::edited(true)})}};
    // "Posted" and "edited" share one group, a shape for which CollectionRecipeEditor::make gives
    // null. The window then falls back to the editor for plain rules.
    model->collections().upsert(other);
    model->windowState().setCollectionSheet(
        CollectionSheet{CollectionSheet::Case::edit, other.id.toString(QUuid::WithoutBraces), {}});
    ASSERT_TRUE(waitFor([&] { return current() != nullptr; }));
    auto* rules = qobject_cast<CollectionEditor*>(current());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->windowTitle(), QStringLiteral("Regeln bearbeiten"));
    rules->reject();
    ASSERT_TRUE(waitFor([&] { return !model->windowState().collectionSheet() && !current(); }));
    EXPECT_EQ(storedNow(other.id), other) << "cancelling writes nothing";
    model->windowState().setCollectionSheet(
        CollectionSheet{CollectionSheet::Case::edit, QUuid::createUuid().toString(), {}});
    // The fresh id belongs to no stored collection. The request still has to be cleared, or it
    // would stay set with no sheet that could ever end it.
    ASSERT_TRUE(waitFor([&] { return !model->windowState().collectionSheet(); }));
    EXPECT_EQ(current(), nullptr);
}

TEST_F(CollectionCreateTest, RemovingTheShownCollectionThroughItsRouteSwitchesToToday)
{
    const SmartCollection original = stored(QStringLiteral("Gipfel"), anyStars());
    MainWindow window(model.get());
    window.show();
    QCoreApplication::processEvents();
    RootView* root = window.rootView();
    ASSERT_NE(root, nullptr);
    // The route names the collection by its title. It selects the collection and opens its editor
    // in one go, so the removal below hits the page on show.
    root->applyRoute(QStringLiteral("sammlung-bearbeiten:Gipfel"));
    ASSERT_TRUE(waitFor([&] { return window.sheets()->current() != nullptr; }));
    EXPECT_EQ(root->selection(), SidebarSelection::collection(original.id));
    auto* editor = qobject_cast<CollectionRecipeEditor*>(window.sheets()->current());
    ASSERT_NE(editor, nullptr);
    editor->setName(QStringLiteral("Gipfel und Grat"));
    // The stored name changes while the editor is open. The selection is not affected, because it
    // holds the id.
    EXPECT_EQ(storedNow(original.id)->name, QStringLiteral("Gipfel und Grat"));
    editor->removeButton()->click();
    ASSERT_TRUE(editor->removalBox());
    EXPECT_EQ(editor->removalBox()->text(), QStringLiteral("„Gipfel“ entfernen?"));
    editor->confirmButton()->click();
    // The editor asks for the page through the window's state and the root view follows later,
    // hence the wait. Without that step the window would stay on a collection that is gone.
    ASSERT_TRUE(waitFor([&] { return root->selection() == SidebarSelection::today(); }));
    EXPECT_FALSE(storedNow(original.id));
    ASSERT_TRUE(waitFor([&] { return !model->windowState().collectionSheet() && !window.sheets()->current(); }));
}

} // namespace quorvel::testing
