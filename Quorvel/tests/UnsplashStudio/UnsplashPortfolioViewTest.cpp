// The portfolio page of the Unsplash studio over a library of generated
// JPEGs, inside a scroll area as the studio shows it: the empty state, the
// trail of the four stages, the candidates' header and cards with their
// checklist and text (stored after a pause, on hide and when it differs),
// the prepared, submitted and online rows with their buttons, and the
// confirmation before a text goes to Unsplash. Grabs are saved as PNG.

#include "Quorvel/tests/UnsplashSyncTestSupport.h"

#include "Quorvel/AppBoot/PlaceLabel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/AutoSave.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/SettingsView/SettingsView.h"
#include "Quorvel/SettingsView/UnsplashAdvancedSection.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashStudio/UnsplashCandidateList.h"
#include "Quorvel/UnsplashStudio/UnsplashCandidateRow.h"
#include "Quorvel/UnsplashStudio/UnsplashPortfolioLists.h"
#include "Quorvel/UnsplashStudio/UnsplashPortfolioTrail.h"
#include "Quorvel/UnsplashStudio/UnsplashPortfolioView.h"
#include "Quorvel/UnsplashViews/UnsplashMarkMenuItems.h"
#include "Quorvel/UnsplashViews/UnsplashTextFields.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/WaitAsserts.h"
#include "unsplash/UnsplashPortfolio.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QThreadPool>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testing {

namespace detail_unsplashportfolioviewtest {

using namespace detail_unsplashsynctest;
using kelvast::RelativePath;
using kelvast::unsplash::UnsplashPhotoMetadata;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashPortfolioEntry;
using kelvast::unsplash::UnsplashPortfolioState;
using kelvast::unsplash::UnsplashScope;
using kelvast::unsplash::UnsplashToken;

/// A service whose portfolio and token the test sets, and which records the
/// texts it was asked to send instead of sending them.
class PortfolioPageService : public UnsplashService {
public:
    using UnsplashService::setPortfolio;
    using UnsplashService::setToken;
    using UnsplashService::UnsplashService;

    // Nothing in the body awaits, and a QCoro task starts running when it is called, so the path
    // is already in sent when the call returns. The co_return is what makes this a coroutine and
    // hands the caller a finished task.
    QCoro::Task<> sendText(RelativePath path) override
    {
        sent.append(path);
        co_return;
    }
    // Paths in the order of the calls, with repeats kept, so comparing with a one-element list
    // also proves that a text was sent only once.
    QList<RelativePath> sent;
};

// The state is written straight into a fresh entry, so no step of the service runs on the way
// there. Whatever else goes with a state, such as preparedFile, submittedAt or photoID, stays as
// fresh left it until the test sets it.
UnsplashPortfolioEntry portfolioPageEntry(const char* path, UnsplashPortfolioState state)
{
    UnsplashPortfolioEntry entry = UnsplashPortfolioEntry::fresh(unsplashSyncPath(path), unsplashSyncNow.addDays(-3));
    entry.state = state;
    return entry;
}

UnsplashPortfolio portfolioPageOf(const QList<UnsplashPortfolioEntry>& entries)
{
    // Entries go in one at a time in the order given, and tests that address rows by index count
    // on that order: given one, two and three, row 2 is the third photo.
    UnsplashPortfolio portfolio;
    for (const UnsplashPortfolioEntry& entry : entries)
        portfolio.update(entry);
    return portfolio;
}

} // namespace detail_unsplashportfolioviewtest

using namespace detail_unsplashsynctest;
using namespace detail_unsplashportfolioviewtest;

// Fixture that runs the real page against a PortfolioPageService. A test first calls
// makePageService, then usually sets a portfolio or marks photos, then calls showPage, which hands
// the current service to the view. After that it acts on widgets and reads the result back from
// the service.
class UnsplashPortfolioViewTest : public UnsplashSyncTestBase {
protected:
    void TearDown() override
    {
        // The view was given pointers to the service and the model's studio, and it stores waiting
        // text while it is being destroyed. It therefore has to go before the base class takes
        // down what it points to.
        area.reset();
        UnsplashSyncTestBase::TearDown();
    }

    // Replaces the fixture's service with the recording one and attaches it to the model. Call it
    // before showPage, because the view is built with whatever page points to at that moment.
    PortfolioPageService& makePageService()
    {
        UnsplashService::Environment environment;
        environment.keychainScope = kelvast::KeychainScope::release;
        environment.http = std::make_shared<kelvast::URLSessionHTTPClient>(session);
        // The clock is read anew on each call, so a time the service stamps can be compared with
        // the fixture's clock, as the prepared rows' test does with submittedAt.
        environment.now = [this] { return clock; };
        // Work handed to this hook is dropped and never runs, so nothing the service postpones
        // through it can change a portfolio in the middle of a test.
        environment.later = [](int, QObject*, std::function<void()>) {};
        // Stands in for the folder dialog: both texts are recorded as one string joined by " | ",
        // and the answer is the fixture's chosenFolder, without waiting for a user.
        environment.chooseFolder = [this](const QString& message, const QString& prompt) {
            asked.append(message + QStringLiteral(" | ") + prompt);
            return chosenFolder;
        };
        environment.reveal = [](const QString&) {};
        // The previous service is destroyed before the new one is constructed, so the two never
        // exist side by side.
        service.reset();
        auto made = std::make_unique<PortfolioPageService>(environment);
        // The plain pointer is taken before the move and keeps the derived type, which the tests
        // need for sent, setPortfolio and setToken. Ownership lies with service.
        page = made.get();
        service = std::move(made);
        service->attach(model.get());
        return *page;
    }

    /// The page in a scroll area as the studio holds it, on screen.
    UnsplashPortfolioView* showPage(QSize size = QSize(960, 680))
    {
        // Assigning a new area destroys the previous one together with its view, so a test may
        // call showPage several times, as the loop over the empty page's sentences does.
        area = std::make_unique<QScrollArea>();
        area->setWidgetResizable(true);
        // With both bars hidden the viewport keeps the full width given in size, so layouts and
        // grabs do not depend on whether the content overflows. The bar objects still exist, and a
        // test can scroll by setting their value.
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setFrameShape(QFrame::NoFrame);
        view = new UnsplashPortfolioView(&model->unsplashStudio(), page, area.get());
        // The scroll area takes ownership of the view, so resetting area deletes the page too.
        // With a resizable widget the view follows the width of the area, which is how the narrow
        // layout is reached later.
        area->setWidget(view);
        area->resize(size);
        area->show();
        return view;
    }

    /// Library photos of the given sizes, listed in the store.
    void addPhotos(const std::vector<std::pair<const char*, QSize>>& photos)
    {
        // Starts from the files already in the library, so photos added earlier stay in the list
        // that is handed back to fill.
        QList<LibraryFile> files = services.library->files();
        // Counted up before each use, so the pictures are generated from different seeds: 301 for
        // the first photo of a call, 302 for the second.
        unsigned seed = 300;
        for (const auto& [path, size] : photos)
            files.append(addPhoto(path, unsplashSyncPicture(size.width(), size.height(), ++seed)));
        services.library->fill(files, {});
    }
    // Answers the questions through the service instead of through a card, so it also works before
    // the page is shown. It does not make a photo ready by itself, since a size that is too small
    // or unknown still holds it back.
    void confirmAll(const char* path)
    {
        for (const auto& question : page->checklist(unsplashSyncPath(path)).questions())
            page->setCheck(question.id, true, unsplashSyncPath(path));
    }
    // Null while the list has no card for the path. Tests use that both to wait for a card to be
    // built and to see that one has gone, and look the card up again instead of keeping a pointer
    // across changes.
    UnsplashCandidateRow* cardOf(const char* path) const { return view->candidates()->card(unsplashSyncPath(path)); }
    QString detailOf(SectionHeader* header) const { return header->detailLabel()->text(); }
    // Asks the service and not the page, so it shows what has been stored, not what stands in a
    // field. It is empty once the photo has left the portfolio.
    std::optional<UnsplashPortfolioEntry> entryOf(const char* path) const
    {
        return page->portfolio().entry(unsplashSyncPath(path));
    }
    // The button is addressed by the rectangle the list reports for it, so the click goes to the
    // viewport at the centre of that rectangle. The row is the position in the list's rowsModel.
    void clickRowButton(UnsplashPortfolioRowList* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonRect(row).center());
    }

    // Not owned: it points into service and changes with each makePageService.
    PortfolioPageService* page = nullptr;
    std::unique_ptr<QScrollArea> area;
    // Owned by area, so it must not be used after area.reset(); the typing test asks only the
    // service from then on.
    UnsplashPortfolioView* view = nullptr;
};

// The trail and the groups give way to the empty state; they do not stand below it with zero
// counts.
TEST_F(UnsplashPortfolioViewTest, AnEmptyPortfolioShowsOnlyTheEmptyState)
{
    makePageService();
    showPage();
    KELVAST_WAIT_TRUE(view->emptyState()->isVisible());
    EXPECT_EQ(view->emptyState()->titleLabel()->text(), QStringLiteral("Noch nichts für Unsplash markiert."));
    EXPECT_FALSE(view->trail()->isVisible());
    EXPECT_FALSE(view->candidatesGroup()->isVisible());
    EXPECT_FALSE(view->onlineGroup()->isVisible());
    saveGrab(area.get(), QStringLiteral("UnsplashPortfolioEmpty"), QSize(960, 680));
}

// Three places have to agree on whether marking is offered: the sentence on the empty page, the
// connect row in the advanced settings and the photos' menu. Each case checks all three against
// the same flag, so a change to the rule in one place alone fails here.
TEST_F(UnsplashPortfolioViewTest, TheEmptyPageNamesTheWayTheMenusOffer)
{
    using Kind = kelvast::WorkSetup::Kind;
    // Both sentences end in the same text and differ only in how the user gets to the menu item.
    const QString rest = QStringLiteral(
        "Quorvel prüft Auflösung und Format, du hakst Personen, Marken und Lizenz ab, dann liegt eine Kopie bereit.");
    const QString whereItStands =
        QStringLiteral("Am Bild unter „Hinzufügen zu …“, an einer Auswahl im Raster im Kontextmenü: „Für Unsplash“. ")
        + rest;
    const QString howItComes =
        QStringLiteral("Trag in den Einstellungen unter Erweitert › Unsplash deinen Benutzernamen ein, dann steht am "
                       "Bild unter „Hinzufügen zu …“ und im Kontextmenü des Rasters „Für Unsplash“. ")
        + rest;
    // The pane it names is the settings' own, and its row is there for this user.
    EXPECT_EQ(SettingsView::title(SettingsView::Pane::advanced), QStringLiteral("Erweitert"));
    // A username or stock work is enough on its own. Only the first case has neither, and there
    // the page has to explain how the menu item comes about.
    const struct {
        const char* name;
        QString username;
        std::set<Kind> kinds;
        bool offered;
    } cases[]{
        {"neither Unsplash in use nor stock work", QString(), {Kind::socialMedia}, false},
        {"a username", QStringLiteral("mara"), {Kind::socialMedia}, true},
        {"stock work", QString(), {Kind::stock}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelvast::WorkSetup setup;
        setup.kinds = c.kinds;
        // Set before the service and the page are made, so the page is built with this case's
        // kinds of work.
        model->setWorkSetup(setup);
        makePageService();
        page->setUsername(c.username);
        // The photos' menus ask the model's own service.
        model->unsplash().setUsername(c.username);
        showPage();
        KELVAST_WAIT_TRUE(view->emptyState()->isVisible());
        // The sentence is waited for, not read at once, because visibility of the empty state
        // alone does not show that its text is already the one for this case.
        KELVAST_WAIT_EQ(view->emptyState()->detailText()->text(), c.offered ? whereItStands : howItComes);
        // Where the sentence sends the user, the username row is.
        const UnsplashAdvancedSection advanced(&model->workingMode(), model->setupFaces().account, &model->unsplash());
        // The connect row exists exactly when the menus do not offer the item: the page sends the
        // user to the settings in that case alone.
        EXPECT_EQ(advanced.connectRow() != nullptr, !c.offered);
        // What the sentence says is what a photo's menu has.
        QMenu menu;
        UnsplashMarkMenuItems::add(menu, &model->unsplash(), model->workSetup(), {QStringLiteral("A/eins.jpg")});
        // The menu is filled but never opened; looking for the item's text among its actions is
        // enough.
        const bool offers = std::any_of(menu.actions().cbegin(), menu.actions().cend(),
                                        [](const QAction* a) { return a->text() == QStringLiteral("Für Unsplash"); });
        EXPECT_EQ(offers, c.offered);
    }
    // Setting the username while the page shows brings the sentence along.
    model->setWorkSetup(kelvast::WorkSetup());
    // The work setup is back at its default and the new page starts with the long way through the
    // settings, so the username set below is the only cause of the change of sentence.
    makePageService();
    showPage();
    KELVAST_WAIT_EQ(view->emptyState()->detailText()->text(), howItComes);
    page->setUsername(QStringLiteral("mara"));
    KELVAST_WAIT_EQ(view->emptyState()->detailText()->text(), whereItStands);
}

// With one entry in the portfolio, the step of its state reads one and is current, and the other
// three read zero. For a submitted entry that is 0 Kandidaten, 0 bereitgestellt, 1 eingereicht, 0
// davon online, with the third step current.
TEST_F(UnsplashPortfolioViewTest, TheTrailHighlightsTheOnlyStageAndCountsTheOthersAsZero)
{
    // Index i in both arrays belongs to the step at position i, so the order of the labels is part
    // of what is checked. Only the candidates change their word with the number: one is
    // "Kandidat", zero takes the plural.
    const std::array<const char*, 4> labels{"1 Kandidat", "1 bereitgestellt", "1 eingereicht", "1 davon online"};
    const std::array<const char*, 4> zero{"0 Kandidaten", "0 bereitgestellt", "0 eingereicht", "0 davon online"};
    for (const UnsplashPortfolioState state : kelvast::unsplash::unsplashPortfolioState::allCases) {
        UnsplashPortfolioEntry entry = portfolioPageEntry("A/a.jpg", state);
        entry.photoID = QStringLiteral("p1");
        const QList<UnsplashPortfolioTrail::Step> steps = UnsplashPortfolioTrail::steps(portfolioPageOf({entry}));
        // An assertion and not an expectation, since the loop below indexes four steps.
        ASSERT_EQ(steps.size(), 4);
        for (qsizetype i = 0; i < 4; ++i) {
            const bool current = steps[i].state == state;
            EXPECT_EQ(steps[i].current, current) << i;
            EXPECT_EQ(steps[i].label, QString::fromUtf8(current ? labels[i] : zero[i])) << i;
        }
    }
    // Large counts are grouped the German way, with a point for the thousands.
    EXPECT_EQ(UnsplashPortfolioTrail::label(UnsplashPortfolioState::candidate, 1234),
              QStringLiteral("1.234 Kandidaten"));
    // Without entries no step is highlighted, not even the first.
    const QList<UnsplashPortfolioTrail::Step> none = UnsplashPortfolioTrail::steps({});
    EXPECT_TRUE(std::none_of(none.begin(), none.end(), [](const auto& step) { return step.current; }));

    // On the page: one line, the separators with two spaces on each side.
    makePageService();
    page->setPortfolio(portfolioPageOf({portfolioPageEntry("A/a.jpg", UnsplashPortfolioState::submitted)}));
    showPage();
    KELVAST_WAIT_TRUE(view->trail()->isVisible());
    // The accessible name joins the four labels into one string, so it checks the counts, their
    // order and the separators together.
    EXPECT_EQ(view->trail()->accessibleName(),
              QStringLiteral("0 Kandidaten  ›  0 bereitgestellt  ›  1 eingereicht  ›  0 davon online"));
    ASSERT_EQ(UnsplashPortfolioTrail::steps(page->portfolio())[2].current, true);
    EXPECT_FALSE(view->candidatesGroup()->isVisible());
    EXPECT_TRUE(view->submittedGroup()->isVisible());
}

// Follows one photo from unticked to ready and checks that the header, the button and the card's
// mark move together, then that all three photos change the wording.
TEST_F(UnsplashPortfolioViewTest, TheCandidatesHeaderCountsCheckedPhotosAndPreparesTheReadyOnes)
{
    addPhotos(
        {{"A/eins.jpg", QSize(2600, 2000)}, {"A/zwei.jpg", QSize(2600, 2000)}, {"A/drei.jpg", QSize(2600, 2000)}});
    makePageService();
    page->mark({QStringLiteral("A/eins.jpg"), QStringLiteral("A/zwei.jpg"), QStringLiteral("A/drei.jpg")});
    // Marking starts reading the photos' sizes. Waiting until that has ended keeps a late verdict
    // from changing the counts while they are being compared.
    KELVAST_WAIT_TRUE(page->measuring().isEmpty());
    // Cards are built only as they come into view, so the page is made tall enough for all three.
    showPage(QSize(960, 1400));
    KELVAST_WAIT_EQ(view->candidates()->cards().size(), 3);

    EXPECT_EQ(detailOf(view->candidatesHeader()), QStringLiteral("0 von 3 geprüft"));
    // Zero takes the plural here as well, and the button is disabled because there would be
    // nothing to hand over.
    EXPECT_EQ(view->prepareButton()->text(), QStringLiteral("0 Fotos bereitstellen …"));
    EXPECT_FALSE(view->prepareButton()->isEnabled());
    EXPECT_EQ(view->prepareButton()->toolTip(),
              QStringLiteral("Geprüfte Kopien in einen Ordner, den du wählst, danach öffnet unsplash.example zum "
                             "Einreichen"));

    // Ticking the questions on the card of one photo.
    UnsplashCandidateRow* eins = cardOf("A/eins.jpg");
    ASSERT_TRUE(eins);
    EXPECT_FALSE(eins->readyMark()->isVisible());
    // The answers are given through the visible boxes, which covers the way from the card to the
    // service; confirmAll further down takes the other direction.
    for (const auto& question : eins->checklist().questions()) {
        QCheckBox* box = eins->checkBox(question.id);
        ASSERT_TRUE(box) << question.id.toStdString();
        // Each tick may refresh the card, so the next box is clicked only once it is shown and
        // enabled; a click on a disabled box would do nothing.
        KELVAST_WAIT_TRUE(box->isEnabled() && box->isVisible());
        box->click();
    }
    KELVAST_WAIT_EQ(detailOf(view->candidatesHeader()), QStringLiteral("1 von 3 geprüft"));
    EXPECT_EQ(view->prepareButton()->text(), QStringLiteral("1 Foto bereitstellen …"));
    EXPECT_TRUE(view->prepareButton()->isEnabled());
    // The card is looked up again, not taken from eins, so the check holds for the card the list
    // shows now.
    KELVAST_WAIT_TRUE(cardOf("A/eins.jpg")->readyMark()->isVisible());
    EXPECT_FALSE(cardOf("A/zwei.jpg")->readyMark()->isVisible());
    saveGrab(area.get(), QStringLiteral("UnsplashPortfolioCandidates"), QSize(960, 1400));

    // The button hands over exactly the ready paths (the licence comes first).
    view->prepareButton()->click();
    KELVAST_WAIT_TRUE(page->licenseRequest().has_value());
    EXPECT_EQ(*page->licenseRequest(), QList<RelativePath>{unsplashSyncPath("A/eins.jpg")});

    // These answers reach the service without touching a card, so the header has to follow the
    // service's changes and not only clicks on its own boxes.
    confirmAll("A/zwei.jpg");
    confirmAll("A/drei.jpg");
    // Once the last photo is ready the wording changes from "n von 3 geprüft" to "Alle geprüft".
    KELVAST_WAIT_EQ(detailOf(view->candidatesHeader()), QStringLiteral("Alle geprüft"));
    EXPECT_EQ(view->prepareButton()->text(), QStringLiteral("3 Fotos bereitstellen …"));
}

// Answering the questions is not enough: a photo counts as checked only when its size passes too.
// One photo is too small, one has no file to measure, and a third shows what the card looks like
// during the reading.
TEST_F(UnsplashPortfolioViewTest, ABlockedOrPendingChecklistIsNeverCheckedAndShowsItsMark)
{
    addPhotos({{"A/klein.jpg", QSize(400, 300)}, {"A/gross.jpg", QSize(2600, 2000)}});
    makePageService();
    // "weg.jpg" has no file: its size stays unknown.
    page->mark({QStringLiteral("A/klein.jpg"), QStringLiteral("A/weg.jpg")});
    KELVAST_WAIT_TRUE(page->measuring().isEmpty());
    // Both photos have every question confirmed, so the count of 0 von 2 further down can only
    // come from the size.
    confirmAll("A/klein.jpg");
    confirmAll("A/weg.jpg");
    showPage(QSize(960, 1400));
    KELVAST_WAIT_EQ(view->candidates()->cards().size(), 2);
    KELVAST_WAIT_EQ(detailOf(view->candidatesHeader()), QStringLiteral("0 von 2 geprüft"));
    // Built, a card whose size is unknown has it read again; until that read
    // ends the card may still show the mark it was built with.
    KELVAST_WAIT_TRUE(page->measuring().isEmpty());

    // The marks tell a refusal from a missing answer: the small photo gets the cross, the one that
    // could not be measured gets the clock.
    const struct {
        const char* path;
        const char* mark;
    } cases[] = {{"A/klein.jpg", "xmark.circle.fill"}, {"A/weg.jpg", "clock"}};
    for (const auto& c : cases) {
        UnsplashCandidateRow* card = cardOf(c.path);
        ASSERT_TRUE(card) << c.path;
        EXPECT_FALSE(card->readyMark()->isVisible()) << c.path;
        // Shown, the card had the size read once more; it stays unknown for the missing file.
        KELVAST_WAIT_EQ(card->markOf(QStringLiteral("size")), QString::fromUtf8(c.mark));
    }

    // While its size is being read the pending point turns; then it shows its verdict.
    // The raster engine paints on the shared pool too: no painting while it is held.
    area->setUpdatesEnabled(false);
    // While the shared pool is held the size cannot be read to the end, which keeps the short
    // "progress" state in place long enough to be checked.
    HeldPool busy;
    ASSERT_TRUE(busy.isHolding());
    page->mark({QStringLiteral("A/gross.jpg")});
    // The new card has to be built although painting is switched off, so its appearance is waited
    // for before its mark is read.
    KELVAST_WAIT_TRUE(cardOf("A/gross.jpg") != nullptr);
    KELVAST_WAIT_EQ(cardOf("A/gross.jpg")->markOf(QStringLiteral("size")), QStringLiteral("progress"));
    // Nobody is reading this photo's size at the moment, so it keeps the clock. Turning is for a
    // running read, not for each unknown size.
    EXPECT_EQ(cardOf("A/weg.jpg")->markOf(QStringLiteral("size")), QStringLiteral("clock"));
    // The pool is given back before painting is switched on again; the other way round a paint
    // could wait for threads that are still held.
    busy.release();
    area->setUpdatesEnabled(true);
    KELVAST_WAIT_TRUE(page->measuring().isEmpty());
    // Only the end of the turning is checked here, not which mark follows.
    KELVAST_WAIT_TRUE(cardOf("A/gross.jpg")->markOf(QStringLiteral("size")) != QStringLiteral("progress"));
}

// Showing a card compares the stored text with what its fields would give back and stores only a
// difference. The first entry survives the round trip unchanged; the second has a title, for which
// the card has no field of its own, so it has to be rewritten.
TEST_F(UnsplashPortfolioViewTest, ACardStoresOnShowOnlyWhatDiffersAndMovesATitleIntoTheDescription)
{
    UnsplashPortfolioEntry same = portfolioPageEntry("A/gleich.jpg", UnsplashPortfolioState::candidate);
    same.metadata.description = QStringLiteral("Nebel am Grat");
    same.metadata.locationName = QStringLiteral("Zugspitze");
    same.metadata.tags = {QStringLiteral("berg"), QStringLiteral("nebel")};
    UnsplashPortfolioEntry titled = portfolioPageEntry("A/titel.jpg", UnsplashPortfolioState::candidate);
    titled.metadata.title = QStringLiteral("Gipfel");
    titled.metadata.description = QStringLiteral("Morgens");
    makePageService();
    page->setPortfolio(portfolioPageOf({same, titled}));
    // Created after setPortfolio, so it counts only what the cards cause.
    QSignalSpy changes(page, &UnsplashService::portfolioChanged);
    showPage(QSize(960, 1400));
    KELVAST_WAIT_EQ(view->candidates()->cards().size(), 2);
    // One change for two cards: the entry with the title is stored, the other is not.
    KELVAST_WAIT_EQ(changes.count(), 1);

    EXPECT_EQ(entryOf("A/gleich.jpg")->metadata, same.metadata);
    UnsplashPhotoMetadata moved;
    // The title becomes the first line of the description and the title itself ends up empty, so
    // "Gipfel" and "Morgens" are kept without any text being lost.
    moved.description = QStringLiteral("Gipfel\nMorgens");
    EXPECT_EQ(entryOf("A/titel.jpg")->metadata, moved);
    // Tags are shown as one line joined by a comma and a space, and reading that line back must
    // give the same list, otherwise showing the card would already count as a change.
    EXPECT_EQ(cardOf("A/gleich.jpg")->textFields()->tags(), QStringLiteral("berg, nebel"));
    EXPECT_EQ(cardOf("A/gleich.jpg")->textFields()->place(), QStringLiteral("Zugspitze"));
    // Gives a second store that might still be queued the chance to run before the count is
    // compared again.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1);
}

// Checks the cleaning first on the function alone, then through the real field with its delayed
// store.
TEST_F(UnsplashPortfolioViewTest, TheTagsFieldStoresOnlyCleanedWords)
{
    // Pieces left empty after trimming are dropped, so only commas and spaces give no tags at all.
    // In the last case "#Berg" loses its hash and its capital and then equals the second "berg",
    // which is dropped, leaving berg and nebel.
    const struct {
        const char* typed;
        QStringList tags;
    } cases[] = {{" , berg , ,", {QStringLiteral("berg")}},
                 {" , ,, ", {}},
                 {"#Berg, berg,Nebel ", {QStringLiteral("berg"), QStringLiteral("nebel")}}};
    for (const auto& c : cases) {
        const UnsplashPhotoMetadata made =
            UnsplashCandidateRow::rebuilt(QString(), QString(), QString::fromUtf8(c.typed));
        EXPECT_EQ(made.tags, c.tags) << c.typed;
        // An empty place is stored as no place, not as an empty string. Otherwise an untouched
        // card would differ from its entry and be stored on show.
        EXPECT_FALSE(made.locationName.has_value());
        EXPECT_TRUE(made.title.isEmpty());
    }

    makePageService();
    page->setPortfolio(portfolioPageOf({portfolioPageEntry("A/a.jpg", UnsplashPortfolioState::candidate)}));
    showPage();
    KELVAST_WAIT_TRUE(cardOf("A/a.jpg") != nullptr);
    QLineEdit* tags = cardOf("A/a.jpg")->textFields()->tagsField();
    tags->setFocus();
    QTest::keyClicks(tags, QStringLiteral(" , berg , ,"));
    // The store comes only after the pause, so the result is waited for.
    KELVAST_WAIT_EQ(entryOf("A/a.jpg")->metadata.tags, QStringList{QStringLiteral("berg")});
}

// Covers the three moments at which typed text is stored: after the pause, when the page is hidden
// and when it is destroyed. Each may cause only one change, however many keys were pressed.
TEST_F(UnsplashPortfolioViewTest, QuickTypingStoresOnceAfterThePauseAndOnceWhenTheTabChanges)
{
    makePageService();
    page->setPortfolio(portfolioPageOf({portfolioPageEntry("A/a.jpg", UnsplashPortfolioState::candidate)}));
    showPage();
    KELVAST_WAIT_TRUE(cardOf("A/a.jpg") != nullptr);
    // Created once the card is there, so anything the building of the page stored is not counted.
    QSignalSpy changes(page, &UnsplashService::portfolioChanged);
    QPlainTextEdit* description = cardOf("A/a.jpg")->textFields()->descriptionField();
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("Nebel ueber dem Tal"));
    QTest::keyClicks(description, QStringLiteral("!!"));
    // 21 keys have been pressed by now and nothing is stored yet; the text is only waiting in the
    // card's autoSave.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(cardOf("A/a.jpg")->autoSave()->isPending());
    // Both runs of typing end up in one store, which shows that further keys extend the wait
    // instead of adding stores of their own.
    KELVAST_WAIT_EQ(changes.count(), 1);
    EXPECT_EQ(entryOf("A/a.jpg")->metadata.description, QStringLiteral("Nebel ueber dem Tal!!"));
    EXPECT_FALSE(cardOf("A/a.jpg")->autoSave()->isPending());

    // Leaving the tab hides the page: what was typed is stored at once.
    QTest::keyClicks(description, QStringLiteral(" am Morgen"));
    EXPECT_EQ(changes.count(), 1);
    // No waiting between this and the checks: the text has to be stored within the hide itself,
    // because the page may be gone before a timer would fire.
    area->hide();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(entryOf("A/a.jpg")->metadata.description, QStringLiteral("Nebel ueber dem Tal!! am Morgen"));

    // And when the page goes (the studio builds a new one for the tab).
    area->show();
    KELVAST_WAIT_TRUE(cardOf("A/a.jpg") != nullptr && cardOf("A/a.jpg")->isVisible());
    // Showing the page again is not part of the claim, so the count is taken afresh and the last
    // step is compared with it.
    const int before = int(changes.count());
    // The same field is used as before the hide, so the card has to survive being hidden and
    // shown. The cursor goes to the end so that the full stop lands behind the text.
    description->moveCursor(QTextCursor::End);
    QTest::keyClicks(description, QStringLiteral("."));
    // Deletes the page while the full stop is still waiting. From here view, description and the
    // card are gone, and only the service and the spy may be asked.
    area.reset();
    EXPECT_EQ(changes.count(), before + 1);
    EXPECT_EQ(entryOf("A/a.jpg")->metadata.description, QStringLiteral("Nebel ueber dem Tal!! am Morgen."));
}

// Storing a text for a path that is no longer in the portfolio would bring the entry back.
// Removing therefore has to discard the waiting text, unlike hiding or destroying the page, which
// store it.
TEST_F(UnsplashPortfolioViewTest, RemovingACandidateDropsItsWaitingTextInsteadOfMarkingItAgain)
{
    makePageService();
    page->setPortfolio(portfolioPageOf({portfolioPageEntry("A/a.jpg", UnsplashPortfolioState::candidate),
                                        portfolioPageEntry("A/b.jpg", UnsplashPortfolioState::candidate)}));
    showPage(QSize(960, 1400));
    KELVAST_WAIT_EQ(view->candidates()->cards().size(), 2);
    // Leaves a store waiting in the card when the remove button is clicked.
    QTest::keyClicks(cardOf("A/a.jpg")->textFields()->placeField(), QStringLiteral("Tal"));
    cardOf("A/a.jpg")->removeButton()->click();
    EXPECT_FALSE(entryOf("A/a.jpg"));
    KELVAST_WAIT_EQ(view->candidates()->count(), 1);
    // The card has to be gone as well, since its end is another moment at which waiting text could
    // be stored.
    KELVAST_WAIT_TRUE(cardOf("A/a.jpg") == nullptr);
    // Lets events still queued run, so a store arriving late would show up as the removed entry in
    // the checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(entryOf("A/a.jpg"));
    EXPECT_EQ(page->portfolio().entries.size(), 1);
}

// Goes through the prepared stage twice: with one photo, where only the row's button is offered,
// and with three, where one is submitted by its row and the rest together.
TEST_F(UnsplashPortfolioViewTest, PreparedRowsNameTheirCopyAndAreMarkedSubmittedOneByOneOrAllAtOnce)
{
    const QString folder = tempPath(QStringLiteral("Einreichen"));
    UnsplashPortfolioEntry one = portfolioPageEntry("A/eins.jpg", UnsplashPortfolioState::prepared);
    one.preparedFile = folder + QStringLiteral("/eins.jpg");
    makePageService();
    page->setPortfolio(portfolioPageOf({one}));
    showPage();
    KELVAST_WAIT_TRUE(view->preparedGroup()->isVisible());
    EXPECT_TRUE(view->siteButton()->isVisible());
    EXPECT_EQ(view->siteButton()->text(), QStringLiteral("unsplash.example öffnen"));
    // With a single photo the row's own button does the same, so the button for all stays hidden
    // until there are more.
    EXPECT_FALSE(view->allSubmittedButton()->isVisible());
    ASSERT_EQ(view->preparedList()->rowsModel()->rows().size(), 1);
    const UnsplashPortfolioRow row = view->preparedList()->rowsModel()->rows()[0];
    EXPECT_EQ(row.title, QStringLiteral("eins.jpg"));
    // The detail names the folder of the copy and not the file, in the short form placeLabel gives
    // for a folder.
    EXPECT_EQ(row.detail, QStringLiteral("Kopie: ") + placeLabel(folder));
    EXPECT_EQ(row.buttonText, QStringLiteral("Eingereicht"));
    EXPECT_EQ(row.buttonHelp, QStringLiteral("Bei unsplash.example hochgeladen"));

    // Has a text but no preparedFile, so the row shows both a title too long for one line and a
    // detail without the part about the copy.
    UnsplashPortfolioEntry two = portfolioPageEntry("A/zwei.jpg", UnsplashPortfolioState::prepared);
    two.metadata.description = QStringLiteral("Ein sehr langer Text über den Morgen am Grat, der nie in eine Zeile "
                                              "passt, so lang ist er, und er geht noch weiter und weiter");
    UnsplashPortfolioEntry three = portfolioPageEntry("A/drei.jpg", UnsplashPortfolioState::prepared);
    page->setPortfolio(portfolioPageOf({one, two, three}));
    KELVAST_WAIT_TRUE(view->allSubmittedButton()->isVisible());
    ASSERT_EQ(view->preparedList()->rowsModel()->rows().size(), 3);
    // A photo text is the title; the file name then leads the detail line.
    EXPECT_EQ(view->preparedList()->rowsModel()->rows()[1].detail, QStringLiteral("zwei.jpg"));
    // The list grows to its rows once its layout has run.
    KELVAST_WAIT_EQ(view->preparedList()->height(), 3 * 74 - 10);
    saveGrab(area.get(), QStringLiteral("UnsplashPortfolioPrepared"), QSize(960, 680));

    // The row's own button: that photo alone.
    clickRowButton(view->preparedList(), 2);
    // Row 2 is the photo added last. The others must stay prepared, which shows that the click is
    // matched to its own row.
    KELVAST_WAIT_EQ(entryOf("A/drei.jpg")->state, UnsplashPortfolioState::submitted);
    EXPECT_EQ(entryOf("A/eins.jpg")->state, UnsplashPortfolioState::prepared);
    EXPECT_EQ(*entryOf("A/drei.jpg")->submittedAt, clock);

    view->allSubmittedButton()->click();
    // Read directly after the click, so all remaining photos have to be marked within it. The page
    // may follow later, which is why only the group is waited for.
    EXPECT_EQ(entryOf("A/eins.jpg")->state, UnsplashPortfolioState::submitted);
    EXPECT_EQ(entryOf("A/zwei.jpg")->state, UnsplashPortfolioState::submitted);
    KELVAST_WAIT_TRUE(!view->preparedGroup()->isVisible());
    EXPECT_TRUE(view->submittedGroup()->isVisible());
}

// The detail line holds what the title does not already say: with a text as title it starts with
// the file name, with the file name as title it does not repeat it.
TEST_F(UnsplashPortfolioViewTest, SubmittedRowsSayTheDay)
{
    UnsplashPortfolioEntry dated = portfolioPageEntry("A/eins.jpg", UnsplashPortfolioState::submitted);
    // Noon in the system's own time zone, so the date shown is 3 October wherever the test runs.
    dated.submittedAt = QDateTime(QDate(2026, 10, 3), QTime(12, 0), QTimeZone::systemTimeZone());
    dated.metadata.description = QStringLiteral("Grat");
    // No submittedAt and no text: the file name is already the title and there is no day to name,
    // so the detail is empty.
    UnsplashPortfolioEntry undated = portfolioPageEntry("A/zwei.jpg", UnsplashPortfolioState::submitted);
    makePageService();
    page->setPortfolio(portfolioPageOf({dated, undated}));
    showPage();
    KELVAST_WAIT_EQ(view->submittedList()->rowsModel()->rows().size(), 2);
    const auto rows = view->submittedList()->rowsModel()->rows();
    EXPECT_EQ(rows[0].title, QStringLiteral("Grat"));
    EXPECT_EQ(rows[0].detail, QStringLiteral("eins.jpg · Eingereicht am 3. Oktober"));
    EXPECT_EQ(rows[1].title, QStringLiteral("zwei.jpg"));
    EXPECT_TRUE(rows[1].detail.isEmpty());
    EXPECT_EQ(rows[0].button, UnsplashPortfolioRow::Button::none);
}

// Online photos get a row only while they have a text that was not sent. One entry is waiting, one
// was sent and one has no text, so the header counts 3 while the list has 1 row.
TEST_F(UnsplashPortfolioViewTest, OnlineRowsAreOnlyThePendingTextsElseTheNote)
{
    UnsplashPortfolioEntry pending = portfolioPageEntry("A/offen.jpg", UnsplashPortfolioState::online);
    pending.photoID = QStringLiteral("p1");
    pending.metadata.description = QStringLiteral("Nebel");
    // A copy with the same text, so metadataSentAt is what sets it apart from the waiting one,
    // besides its path and photo ID.
    UnsplashPortfolioEntry sent = pending;
    sent.path = unsplashSyncPath("A/gesendet.jpg");
    sent.photoID = QStringLiteral("p2");
    sent.metadataSentAt = unsplashSyncNow;
    UnsplashPortfolioEntry empty = portfolioPageEntry("A/leer.jpg", UnsplashPortfolioState::online);
    empty.photoID = QStringLiteral("p3");
    makePageService();
    page->setPortfolio(portfolioPageOf({sent, pending, empty}));
    showPage();
    KELVAST_WAIT_TRUE(view->onlineGroup()->isVisible());
    EXPECT_EQ(detailOf(view->onlineHeader()), QStringLiteral("3 Fotos auf deinem Profil"));
    ASSERT_EQ(view->onlineList()->rowsModel()->rows().size(), 1);
    EXPECT_EQ(view->onlineList()->rowsModel()->rows()[0].path, pending.path);
    EXPECT_EQ(view->onlineList()->rowsModel()->rows()[0].detail,
              QStringLiteral("offen.jpg · Beschreibung, Ort und Stichworte liegen bereit"));
    EXPECT_TRUE(view->onlineList()->isVisible());
    EXPECT_FALSE(view->onlineNote()->isVisible());

    // With only the sent photo left nothing is waiting; the header still counts it, and the note
    // takes the place of the list.
    page->setPortfolio(portfolioPageOf({sent}));
    KELVAST_WAIT_EQ(detailOf(view->onlineHeader()), QStringLiteral("1 Foto auf deinem Profil"));
    EXPECT_TRUE(view->onlineList()->rowsModel()->rows().isEmpty());
    EXPECT_FALSE(view->onlineList()->isVisible());
    EXPECT_TRUE(view->onlineNote()->isVisible());
    EXPECT_EQ(view->onlineNote()->text(),
              QStringLiteral("Zahlen und Texte der Online-Fotos stehen unter „Deine Fotos“."));
}

// Checks the two conditions before a text leaves: a token with the right to write, and a yes in
// the confirmation.
TEST_F(UnsplashPortfolioViewTest, TheSendButtonNeedsTheWriteRightAndAsksFirst)
{
    UnsplashPortfolioEntry pending = portfolioPageEntry("A/offen.jpg", UnsplashPortfolioState::online);
    pending.photoID = QStringLiteral("p1");
    pending.metadata.description = QStringLiteral("Nebel");
    makePageService();
    page->setPortfolio(portfolioPageOf({pending}));
    showPage();
    KELVAST_WAIT_EQ(view->onlineList()->rowsModel()->rows().size(), 1);

    // Fetches the row anew on each call, because its button changes with the token. The list must
    // have a row, which the wait above makes sure of.
    const auto button = [this] { return view->onlineList()->rowsModel()->rows()[0]; };
    // Without a token the help says where to sign in. With a token it is the same whether or not
    // writing is allowed, so between the last two cases only the enabled flag tells them apart.
    const struct {
        std::optional<QList<UnsplashScope>> scopes;
        bool enabled;
        const char* help;
    } cases[] = {
        {std::nullopt, false, "Dafür mit Unsplash anmelden (Einstellungen › Allgemein)"},
        {QList<UnsplashScope>{UnsplashScope::publicData, UnsplashScope::readPhotos}, false, "Fragt vorher nach"},
        {QList<UnsplashScope>{UnsplashScope::publicData, UnsplashScope::writePhotos}, true, "Fragt vorher nach"},
    };
    for (const auto& c : cases) {
        page->setToken(c.scopes ? std::optional(UnsplashToken{QStringLiteral("tok"), *c.scopes, unsplashSyncNow})
                                : std::nullopt);
        // Text and flag are waited for together; otherwise the third case would pass its text
        // check with the row still left from the second.
        KELVAST_WAIT_TRUE(button().buttonHelp == QString::fromUtf8(c.help) && button().buttonEnabled == c.enabled);
        EXPECT_EQ(button().buttonText, QStringLiteral("Text an Unsplash schicken …"));
    }
    saveGrab(area.get(), QStringLiteral("UnsplashPortfolioOnline"), QSize(960, 680));

    // A click asks first; cancelling sends nothing.
    clickRowButton(view->onlineList(), 0);
    // The click returns with the box already open, so asking does not block and the test can press
    // its buttons itself.
    ASSERT_TRUE(view->sendConfirmation());
    ASSERT_TRUE(view->sending());
    EXPECT_EQ(view->sending()->path, pending.path);
    QMessageBox* box = view->sendConfirmation();
    EXPECT_EQ(box->text(), QStringLiteral("Text an Unsplash schicken?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Beschreibung, Ort und Stichworte von „offen.jpg“ ändern sich auf unsplash.example. "
                             "Was dort schon steht, wird ersetzt."));
    box->button(QMessageBox::Cancel)->click();
    // Both the remembered entry and the box are cleared after cancelling, which is what lets the
    // second click below open a new question.
    KELVAST_WAIT_TRUE(!view->sending().has_value());
    EXPECT_FALSE(view->sendConfirmation());
    EXPECT_TRUE(page->sent.isEmpty());

    clickRowButton(view->onlineList(), 0);
    ASSERT_TRUE(view->sendConfirmation());
    // This button has its own text and no standard role to ask for, so it is found by its label.
    // Should the label change, the pointer stays null and the assertion stops the test before the
    // click.
    QPushButton* send = nullptr;
    for (QAbstractButton* candidate : view->sendConfirmation()->buttons())
        if (candidate->text() == QStringLiteral("An Unsplash schicken"))
            send = qobject_cast<QPushButton*>(candidate);
    ASSERT_TRUE(send);
    send->click();
    // The list still being empty after cancelling, one path here means that the confirmed click
    // sent it exactly once.
    KELVAST_WAIT_EQ(page->sent, QList<RelativePath>{pending.path});
    EXPECT_FALSE(view->sending().has_value());
}

// With 40 candidates only the cards near the visible part may exist, while count still covers all
// of them.
TEST_F(UnsplashPortfolioViewTest, CardsAreBuiltAsTheyScrollIntoViewAndStackWhenNarrow)
{
    QList<UnsplashPortfolioEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.append(
            UnsplashPortfolioEntry::fresh(*RelativePath::make(QStringLiteral("A/%1.jpg").arg(i)), unsplashSyncNow));
    makePageService();
    page->setPortfolio(portfolioPageOf(entries));
    showPage();
    KELVAST_WAIT_TRUE(view->candidates()->cards().size() >= 2);
    // Lets building that is still queued finish, so the number taken next is not too low by
    // chance.
    QCoreApplication::processEvents();
    const qsizetype first = view->candidates()->cards().size();
    EXPECT_LT(first, 8);
    EXPECT_EQ(view->candidates()->count(), 40);
    EXPECT_FALSE(view->candidates()->cards().first()->isStacked());

    QScrollBar* bar = area->verticalScrollBar();
    KELVAST_WAIT_TRUE(bar->maximum() > 0);
    // Jumps to the end in one step, so the cards in between never come into view and must not be
    // built: the last card exists, yet fewer than 40 do.
    bar->setValue(bar->maximum());
    KELVAST_WAIT_TRUE(view->candidates()->card(entries.last().path) != nullptr);
    EXPECT_LT(view->candidates()->cards().size(), 40);

    area->resize(600, 680);
    KELVAST_WAIT_TRUE(view->candidates()->card(entries.last().path)->isStacked());
    // Stacked cards have another height, so the range of the scroll bar changes. Delivering the
    // waiting layout requests first makes maximum current, and the grab then shows the true end of
    // the page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    bar->setValue(bar->maximum());
    saveGrab(area.get(), QStringLiteral("UnsplashPortfolioNarrow"), QSize(600, 680));
}

} // namespace quorvel::testing
