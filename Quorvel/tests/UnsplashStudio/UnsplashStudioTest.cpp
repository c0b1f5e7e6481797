// The Unsplash studio over a model with a library in a temporary folder, a
// temporary defaults store and the in-memory keychain: the header's lines
// and buttons, the footer's message, the tabs and their pages, the ways to
// close it, the licence notice over it and the main window presenting it.

#include "Quorvel/UnsplashStudio/UnsplashStudio.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashStudio/UnsplashCollectionsView.h"
#include "Quorvel/UnsplashStudio/UnsplashLicenseSheet.h"
#include "Quorvel/UnsplashStudio/UnsplashPhotosView.h"
#include "Quorvel/UnsplashStudio/UnsplashPortfolioView.h"
#include "Quorvel/UnsplashStudio/UnsplashProfileView.h"
#include "Quorvel/UnsplashStudio/UnsplashStudioHeader.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "testsupport/CaughtOpens.h"
#include "testsupport/WaitAsserts.h"
#include "unsplash/UnsplashSnapshot.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel::testing {

namespace detail_unsplashstudiotest {

using kelvast::RelativePath;
using kelvast::unsplash::UnsplashProfile;
using kelvast::unsplash::UnsplashProfileStatistics;
using kelvast::unsplash::UnsplashScope;
using kelvast::unsplash::UnsplashToken;

// The one moment used by the service's clock, the snapshots and the token, so that no text depends
// on the day the tests run.
const QDateTime unsplashStudioNow = QDateTime(QDate{2026, 12, 1}, QTime(9, 0), QTimeZone::utc());

// A library store whose folder the test can set from outside. Both refreshes do nothing, so the
// store stays as it was set up.
class UnsplashStudioLibrary : public LibraryStore {
public:
    using LibraryStore::setFolder;
    void refresh() override {}
    void recheckAccess() override {}
};

// Hands the AppModel its parts. The model asks for them through the base class, so whatever a part
// needs has to be in place before the model is built.
class UnsplashStudioServices : public AppServices {
public:
    // Read when makeLibraryStore() runs, not before. SetUp() therefore fills it ahead of creating
    // the model.
    QString libraryFolder;
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<UnsplashStudioLibrary>();
        // Called while the pointer still has the derived type, which is where setFolder() is made
        // public.
        made->setFolder(libraryFolder);
        return made;
    }
};

/// A service whose state the test sets; sync and preparation are recorded.
class UnsplashStudioService : public UnsplashService {
public:
    using UnsplashService::setAccountMessage;
    using UnsplashService::setProfile;
    using UnsplashService::setProgress;
    using UnsplashService::setSigningIn;
    using UnsplashService::setSnapshot;
    using UnsplashService::setSyncing;
    using UnsplashService::setToken;
    using UnsplashService::UnsplashService;

    // Counts the call and ends. A QCoro task starts at once and this one never suspends, so the
    // count has already risen when a caller that does not await it goes on.
    QCoro::Task<> sync() override
    {
        ++syncs;
        co_return;
    }
    // Takes the list by value: a coroutine keeps its own copy of such a parameter, so the caller's
    // list may go.
    QCoro::Task<> prepare(QList<RelativePath> paths) override
    {
        // Recorded ahead of the licence check, so calls that only end in a request count too. Two
        // calls without a confirmed licence give two entries.
        prepared.append(paths);
        // The real preparation asks again while the licence is not confirmed.
        if (!portfolio().licenseConfirmed())
            setLicenseRequest(paths);
        co_return;
    }
    int syncs = 0;
    QList<QList<RelativePath>> prepared;
};

/// Records the addresses the desktop was asked to open.
class UnsplashStudioOpenedPages : public QObject {
    Q_OBJECT
public:
    // In the order of opening, so a test can tell one click from two.
    QList<QUrl> urls;
public slots:
    // Being a slot of a Q_OBJECT class in a .cpp file, it needs the .moc include at the file's
    // end.
    void open(const QUrl& url) { urls.append(url); }
};

/// The single-shot timers asked for, run when the test says.
struct UnsplashStudioTimers {
    // One timer as it was asked for: the delay is kept for the test to check and is never waited
    // for. The QPointer turns null once the object the timer belongs to is gone.
    struct Pending {
        int ms;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    QList<Pending> pending;
    // The returned function keeps a pointer to this struct, so the struct has to outlive each
    // studio it is given to. In the fixture it is a member, while the studios are locals of the
    // tests.
    UnsplashStudio::Later later()
    {
        return [this](int ms, QObject* context, std::function<void()> run) {
            pending.append({ms, context, std::move(run)});
        };
    }
    void runAll()
    {
        // Takes the list out before running anything. A callback that asks for another timer then
        // adds to the fresh list, which neither disturbs this loop nor runs before the next
        // runAll().
        const QList<Pending> due = std::exchange(pending, {});
        for (const Pending& each : due)
            if (each.context)
                each.run();
    }
};

// Dereferences the result of make() unchecked, so it is meant for literals that are valid relative
// paths, such as "Alpen/a.jpg".
RelativePath unsplashStudioPath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

// std::nullopt gives a snapshot that exists but has no profile numbers, a case the numbers line
// has to tell from having no snapshot.
UnsplashSnapshot unsplashStudioSnapshot(std::optional<UnsplashProfileStatistics> statistics)
{
    UnsplashSnapshot snapshot(QStringLiteral("lena"), unsplashStudioNow);
    snapshot.profile = std::move(statistics);
    return snapshot;
}

// last30 keeps "not known" (std::nullopt) apart from a known 0. The header leaves the part out in
// both cases, and the table below checks each.
UnsplashProfileStatistics unsplashStudioStatistics(qint64 views, qint64 downloads, std::optional<qint64> last30)
{
    UnsplashProfileStatistics statistics;
    statistics.username = QStringLiteral("lena");
    statistics.views = views;
    statistics.downloads = downloads;
    statistics.viewsLast30Days = last30;
    return statistics;
}

// Only the number of photos varies. The name and the user name are the ones the subtitle shows
// once a profile is there.
UnsplashProfile unsplashStudioProfile(qint64 photos)
{
    UnsplashProfile profile;
    profile.id = QStringLiteral("u1");
    profile.username = QStringLiteral("lena");
    profile.name = QStringLiteral("Lena Berg");
    profile.totalPhotos = photos;
    return profile;
}

} // namespace detail_unsplashstudiotest

using namespace detail_unsplashstudiotest;

// Builds a model and an attached service for each test, with the clock, the timers and the opened
// addresses under the test's control. A test gets its window from showStudio() and drives it
// mostly through the service's setters.
class UnsplashStudioTest : public KeychainAppTest {
protected:
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        library = tempPath(QStringLiteral("Bibliothek"));
        // A failed ASSERT in SetUp() also keeps the test body from running, so no test works
        // without its folder.
        ASSERT_TRUE(QDir().mkpath(library));
        // The web address from which the subtitle and the profile link are made; it is stored
        // before the model and the service exist.
        defaults().setString(QStringLiteral("unsplashWebBase"), QStringLiteral("https://unsplash.example"));
        services.libraryFolder = library;
        // The model gets only a pointer to services, which is a member and outlives it.
        model = std::make_unique<AppModel>(&services);
        UnsplashService::Environment environment;
        environment.keychainScope = kelvast::KeychainScope::release;
        environment.now = [] { return unsplashStudioNow; };
        // Drops whatever the service itself wants to do later, so nothing runs behind a test's
        // back. The studio's own timers are recorded separately in timers.
        environment.later = [](int, QObject*, std::function<void()>) {};
        unsplash = std::make_unique<UnsplashStudioService>(environment);
        unsplash->attach(model.get());
        // From here on an address meant for the desktop ends up in opened.urls instead of a
        // browser.
        handedOver.emplace(&opened);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp(): the catching of addresses first, then the
        // service, then the model it is attached to, and the base fixture last.
        handedOver.reset();
        unsplash.reset();
        model.reset();
        KeychainAppTest::TearDown();
    }

    // The caller owns the studio, which holds plain pointers into the model and the service. As a
    // local of the test it is destroyed before TearDown() removes both.
    std::unique_ptr<UnsplashStudio> showStudio()
    {
        auto studio = std::make_unique<UnsplashStudio>(&model->unsplashStudio(), unsplash.get());
        // Set before show(), so that no timer the studio asks for from then on is a real one.
        studio->setLater(timers.later());
        studio->show();
        return studio;
    }

    UnsplashStudioServices services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UnsplashStudioService> unsplash;
    // Declared ahead of handedOver, which was given its address, and so destroyed after it.
    UnsplashStudioOpenedPages opened;
    std::optional<kelvast::testing::CaughtOpens> handedOver;
    UnsplashStudioTimers timers;
    QString library;
};

TEST_F(UnsplashStudioTest, ShowingClearsTheMessagesAndThePortfolioMessageWinsInAtMostTwoLines)
{
    // Both messages are set before there is a studio, so that the checks after showStudio() prove
    // the clearing and not merely an empty start.
    unsplash->setAccountMessage(QStringLiteral("Von vorher."));
    unsplash->mark({QStringLiteral("Alpen/a.jpg")});
    ASSERT_TRUE(unsplash->portfolioMessage());
    auto studio = showStudio();
    EXPECT_FALSE(unsplash->accountMessage());
    EXPECT_FALSE(unsplash->portfolioMessage());
    EXPECT_EQ(studio->messageText()->text(), QString());
    EXPECT_EQ(studio->size(), QSize(960, 680));
    EXPECT_EQ(studio->windowModality(), Qt::WindowModal);

    unsplash->setAccountMessage(QStringLiteral("Profil bei Unsplash geändert."));
    EXPECT_EQ(studio->messageText()->text(), QStringLiteral("Profil bei Unsplash geändert."));
    unsplash->markSubmitted({unsplashStudioPath("Alpen/a.jpg")});
    ASSERT_TRUE(unsplash->portfolioMessage());
    // The account message was set just before, yet the footer now shows the portfolio's.
    EXPECT_EQ(studio->messageText()->text(), *unsplash->portfolioMessage());

    // A long sentence stops at two lines, the second cut.
    unsplash->clearMessages();
    QString longText;
    // Forty times a sentence of 37 characters makes 1480, far more than two lines of this sheet
    // can hold.
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("Unsplash hat sehr lange geantwortet. ");
    // The messages were cleared first, since a portfolio message still standing would be shown in
    // place of this one.
    unsplash->setAccountMessage(longText);
    // The width is right only after the layout has run, and the line break below is computed for
    // exactly that width.
    KELVAST_WAIT_TRUE(studio->messageText()->width() > 100);
    const QStringList lines = studio->messageText()->lines(studio->messageText()->width());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…")));
    saveGrab(studio.get(), QStringLiteral("UnsplashStudio-long-message"));
}

TEST_F(UnsplashStudioTest, TheNumbersLineLeavesOutWhatIsNotKnown)
{
    // An expected std::nullopt means that there is no line at all and that its label is hidden.
    struct Case {
        const char* name;
        std::optional<UnsplashSnapshot> snapshot;
        std::optional<UnsplashProfile> profile;
        std::optional<QString> expected;
    };
    // Views and downloads come from the snapshot, the photos from the profile. Without profile
    // numbers there is no line, even with a profile of 3 photos; without a profile only the photo
    // part goes. The last 30 days appear when above zero, so 0 and "not known" look alike.
    // Thousands get a dot (1234 becomes "1.234"), and only the photos have a singular: "1 Foto",
    // but "1 Aufrufe".
    const QList<Case> cases = {
        {"no snapshot", std::nullopt, unsplashStudioProfile(3), std::nullopt},
        {"no profile numbers", unsplashStudioSnapshot(std::nullopt), unsplashStudioProfile(3), std::nullopt},
        {"no profile", unsplashStudioSnapshot(unsplashStudioStatistics(1234, 56, 7)), std::nullopt,
         QStringLiteral("1.234 Aufrufe · 56 Downloads · in 30 Tagen +7 Aufrufe")},
        {"one photo, no 30 days", unsplashStudioSnapshot(unsplashStudioStatistics(1, 0, std::nullopt)),
         unsplashStudioProfile(1), QStringLiteral("1 Foto · 1 Aufrufe · 0 Downloads")},
        {"30 days zero", unsplashStudioSnapshot(unsplashStudioStatistics(20, 2, 0)), unsplashStudioProfile(1234),
         QStringLiteral("1.234 Fotos · 20 Aufrufe · 2 Downloads")},
        {"no photos", unsplashStudioSnapshot(unsplashStudioStatistics(5, 1, 12000)), unsplashStudioProfile(0),
         QStringLiteral("0 Fotos · 5 Aufrufe · 1 Downloads · in 30 Tagen +12.000 Aufrufe")},
    };
    // One studio goes through all cases, so the label also has to come back after the cases that
    // hide it.
    auto studio = showStudio();
    for (const Case& each : cases) {
        // Both values are set in each round, including to std::nullopt, so nothing is left over
        // from the case before.
        unsplash->setSnapshot(each.snapshot);
        unsplash->setProfile(each.profile);
        // Checks the text computed from the service alone; the two checks after it show that the
        // label on screen follows.
        EXPECT_EQ(UnsplashStudioHeader::numbersLine(*unsplash), each.expected) << each.name;
        EXPECT_EQ(studio->header()->numbersLabel()->isVisibleTo(studio.get()), each.expected.has_value()) << each.name;
        if (each.expected) {
            EXPECT_EQ(studio->header()->numbersLabel()->text(), *each.expected) << each.name;
        }
    }
}

TEST_F(UnsplashStudioTest, TheHeaderNamesTheConnectionAndOffersWhatCanBeDone)
{
    auto studio = showStudio();
    UnsplashStudioHeader* header = studio->header();
    // Nobody connected.
    EXPECT_EQ(header->subtitleLabel()->text(), QStringLiteral("Nicht verbunden"));
    // The profile link needs a user name and the sync a key; neither is there yet. isVisibleTo()
    // asks whether the button would show with the studio, whatever the state of the window itself.
    EXPECT_FALSE(header->profileButton()->isVisibleTo(studio.get()));
    EXPECT_FALSE(header->syncButton()->isVisibleTo(studio.get()));
    ASSERT_TRUE(header->signInButton()->isVisibleTo(studio.get()));
    EXPECT_EQ(header->signInButton()->text(), QStringLiteral("Mit Unsplash anmelden …"));
    // The maker account is signed out: no sign-in, and the hint says why.
    EXPECT_FALSE(header->signInButton()->isEnabled());
    EXPECT_EQ(header->signInButton()->toolTip(), unsplash->signInHint(false));
    saveGrab(studio.get(), QStringLiteral("UnsplashStudio-not-connected"));

    // A name and a key: the site's address, the profile link and the sync.
    unsplash->setUsername(QStringLiteral("lena"));
    unsplash->setStoredAccessKey(QStringLiteral("key"));
    EXPECT_EQ(header->subtitleLabel()->text(), QStringLiteral("unsplash.example/@lena"));
    ASSERT_TRUE(header->profileButton()->isVisibleTo(studio.get()));
    EXPECT_EQ(header->profileButton()->accessibleName(), QStringLiteral("Bei Unsplash ansehen"));
    // The buttons show icons only, so a symbol name unknown to the set would leave nothing to see.
    for (const ToolbarIconButton* button : {header->profileButton(), header->syncButton()})
        EXPECT_TRUE(Symbols::has(button->symbol())) << button->symbol().toStdString();
    header->profileButton()->click();
    // Asserted, because the next lines read the first entry.
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].host(), QStringLiteral("unsplash.example"));
    EXPECT_EQ(opened.urls[0].path(), QStringLiteral("/@lena"));
    ASSERT_TRUE(header->syncButton()->isVisibleTo(studio.get()));
    EXPECT_EQ(header->syncButton()->accessibleName(), QStringLiteral("Jetzt abgleichen"));
    EXPECT_EQ(header->syncButton()->toolTip(), QStringLiteral("Jetzt abgleichen · ") + unsplash->statusLine());
    header->syncButton()->click();
    // No wait is needed: the click reaches sync() directly, and the count rises within the call.
    EXPECT_EQ(unsplash->syncs, 1);

    // A running sync: "Läuft …", not pressable, its progress in the accent line.
    unsplash->setSyncing(true);
    unsplash->setProgress(QStringLiteral("Fotos werden gelesen …"));
    EXPECT_EQ(header->syncButton()->accessibleName(), QStringLiteral("Läuft …"));
    EXPECT_FALSE(header->syncButton()->isEnabled());
    EXPECT_TRUE(header->progressLabel()->isVisibleTo(studio.get()));
    EXPECT_EQ(header->progressLabel()->text(), QStringLiteral("Fotos werden gelesen …"));
    // Set while the sync is still running; the sign-in button has to follow its own state
    // regardless.
    unsplash->setSigningIn(true);
    EXPECT_EQ(header->signInButton()->text(), QStringLiteral("Warte auf Unsplash …"));
    saveGrab(studio.get(), QStringLiteral("UnsplashStudio-syncing"));

    // Signed in with a profile: its name first, no sign-in button.
    unsplash->setSyncing(false);
    unsplash->setSigningIn(false);
    unsplash->setProgress(std::nullopt);
    unsplash->setProfile(unsplashStudioProfile(12));
    // Access to public data alone is enough to count as signed in here, so the sign-in button
    // goes.
    unsplash->setToken(UnsplashToken{QStringLiteral("t"), {UnsplashScope::publicData}, unsplashStudioNow});
    EXPECT_EQ(header->subtitleLabel()->text(), QStringLiteral("Lena Berg · unsplash.example/@lena"));
    EXPECT_FALSE(header->signInButton()->isVisibleTo(studio.get()));
    EXPECT_TRUE(header->syncButton()->isEnabled());
    EXPECT_FALSE(header->progressLabel()->isVisibleTo(studio.get()));
}

TEST_F(UnsplashStudioTest, EachTabShowsItsPageBuiltAnewAndClosingKeepsTheTab)
{
    auto studio = showStudio();
    EXPECT_EQ(studio->tabs()->labels(),
              (QStringList{QStringLiteral("Portfolio"), QStringLiteral("Deine Fotos"), QStringLiteral("Sammlungen"),
                           QStringLiteral("Profil")}));
    EXPECT_EQ(studio->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(studio->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(qobject_cast<UnsplashPortfolioView*>(studio->page()));
    // Kept as a QPointer to see later that the first page was really destroyed and not just
    // hidden.
    QPointer<QWidget> first = studio->page();

    // Choosing a tab writes the service's tab, and the tab shows its page.
    const auto choose = [&](int index) {
        // Clicks the middle of an option as a user would, so the tab bar's own hit testing takes
        // part.
        QTest::mouseClick(studio->tabs(), Qt::LeftButton, {}, studio->tabs()->optionRect(index).center().toPoint());
    };
    choose(1);
    EXPECT_EQ(unsplash->studioTab(), UnsplashStudioTab::photos);
    EXPECT_TRUE(qobject_cast<UnsplashPhotosView*>(studio->page()));
    // The other direction: the service's tab changes first, and the tab bar and the page follow.
    // The selection counts from zero, so 2 is the third tab.
    unsplash->setStudioTab(UnsplashStudioTab::collections);
    EXPECT_EQ(studio->tabs()->selection(), 2);
    EXPECT_TRUE(qobject_cast<UnsplashCollectionsView*>(studio->page()));
    choose(3);
    EXPECT_TRUE(qobject_cast<UnsplashProfileView*>(studio->page()));
    // Back on the first tab: a new page, the old one is gone.
    choose(0);
    ASSERT_TRUE(qobject_cast<UnsplashPortfolioView*>(studio->page()));
    // The replaced page may still live for a moment after the new one is in place, so its end is
    // waited for.
    KELVAST_WAIT_TRUE(first.isNull());
    // Choosing the current tab again keeps its page.
    QPointer<QWidget> current = studio->page();
    choose(0);
    // The same address means that the page was not built again, and whatever was typed into it
    // would be kept.
    EXPECT_EQ(studio->page(), current.data());

    // Escape closes, and the tab stays for the next opening.
    unsplash->setStudioTab(UnsplashStudioTab::profile);
    // QDialog turns Escape into a rejection, which the result below confirms. The studio is only
    // hidden by it; the test still owns the object.
    QTest::keyClick(studio.get(), Qt::Key_Escape);
    EXPECT_FALSE(studio->isVisible());
    EXPECT_EQ(studio->result(), QDialog::Rejected);
    EXPECT_EQ(unsplash->studioTab(), UnsplashStudioTab::profile);

    // Ctrl+W closes as well; so does "Fertig".
    auto again = showStudio();
    // A new studio starts on the tab the service kept, not on the first one.
    EXPECT_TRUE(qobject_cast<UnsplashProfileView*>(again->page()));
    // Qt fires a shortcut only in the active window, so the window has to be active before Ctrl+W
    // is sent.
    again->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(again.get()));
    QTest::keyClick(again.get(), Qt::Key_W, Qt::ControlModifier);
    KELVAST_WAIT_TRUE(!again->isVisible());
    EXPECT_EQ(unsplash->studioTab(), UnsplashStudioTab::profile);
    auto third = showStudio();
    third->doneButton()->click();
    EXPECT_FALSE(third->isVisible());
}

TEST_F(UnsplashStudioTest, TheTabLineRunsUnderTheWholeSheet)
{
    auto studio = showStudio();
    UnderlineTabs* tabs = studio->tabs();
    // The tabs take the column's width, as the page below them does, and
    // their labels need far less.
    KELVAST_WAIT_EQ(tabs->width(), studio->scrollArea()->width());
    // Makes sure there are more than 100 pixels to the right of the labels; otherwise the first
    // point probed below, 40 pixels past them, would prove little.
    EXPECT_GT(tabs->width(), tabs->sizeHint().width() + 100);
    // What is drawn: the hairline reaches the right end, well past "Profil".
    const QImage picture = studio->grab(QRect(tabs->mapTo(studio.get(), QPoint(0, 0)), tabs->size())).toImage();
    // The picture counts in device pixels, the widget in logical ones, so each coordinate is
    // multiplied by this ratio.
    const double ratio = picture.devicePixelRatio();
    // Half a logical pixel above the lower edge hits the last row at common scales: with a height
    // of 40, row 39 at ratio 1 and row 79 at ratio 2.
    const int y = int((tabs->height() - 0.5) * ratio);
    // One point shortly after the labels and one almost at the right end, so a line that stops
    // early is caught.
    for (const int x : {tabs->sizeHint().width() + 40, tabs->width() - 2}) {
        const QColor seen = picture.pixelColor(int(x * ratio), y);
        EXPECT_NE(seen.rgb(), Palette::paper().rgb()) << "no line at x " << x;
        // The exact colour is left open. The line only has to be darker than the paper, so a
        // change of its shade does not break the test.
        EXPECT_LT(seen.lightness(), Palette::paper().lightness()) << "no line at x " << x;
    }
}

TEST_F(UnsplashStudioTest, TheLicenceNoticeWaitsForItsBoxAndThePreparationGoesOnLater)
{
    auto studio = showStudio();
    const QList<RelativePath> waiting = {unsplashStudioPath("Alpen/a.jpg"), unsplashStudioPath("Alpen/b.jpg")};
    // Not awaited: the recording service runs through at once and leaves the request that the next
    // line checks.
    unsplash->prepare(waiting);
    ASSERT_EQ(unsplash->licenseRequest(), waiting);
    // The sheet may appear a moment after the request, so both its existence and its visibility
    // are waited for, in that order, as the pointer may be null.
    KELVAST_WAIT_TRUE(studio->licenseSheet() && studio->licenseSheet()->isVisible());
    UnsplashLicenseSheet* sheet = studio->licenseSheet();
    EXPECT_EQ(sheet->size(), QSize(520, 400));
    EXPECT_FALSE(sheet->prepareButton()->isEnabled());
    // Return does nothing while the box is not ticked.
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(unsplash->portfolio().licenseConfirmed());
    saveGrab(sheet, QStringLiteral("UnsplashLicenseSheet"));

    // Cancelled: nothing stored, the request is gone, and the next preparation asks again.
    sheet->findChild<QAbstractButton*>(QStringLiteral("unsplashLicenseCancel"))->click();
    EXPECT_FALSE(unsplash->licenseRequest());
    EXPECT_FALSE(unsplash->portfolio().licenseConfirmed());
    // Cancelling must not schedule a preparation, neither now nor for later.
    EXPECT_TRUE(timers.pending.isEmpty());
    unsplash->prepare(waiting);
    KELVAST_WAIT_TRUE(studio->licenseSheet() && studio->licenseSheet()->isVisible());
    sheet = studio->licenseSheet();
    // A tick must be given anew for each notice, so the second one starts with an empty box.
    EXPECT_FALSE(sheet->understoodBox()->isChecked());

    // Ticked and confirmed: the licence is noted, the sheet goes, and the
    // preparation runs 0.3 s later with exactly the waiting photos.
    sheet->understoodBox()->click();
    ASSERT_TRUE(sheet->prepareButton()->isEnabled());
    sheet->prepareButton()->click();
    EXPECT_TRUE(unsplash->portfolio().licenseConfirmed());
    // The request is already gone when the timer is asked for, so the waiting photos have to
    // travel with the timer's callback.
    EXPECT_FALSE(unsplash->licenseRequest());
    KELVAST_WAIT_TRUE(!studio->licenseSheet());
    ASSERT_EQ(timers.pending.size(), 1);
    EXPECT_EQ(timers.pending[0].ms, 300);
    // Still the two calls made by this test; the confirmation adds none until the timer runs.
    EXPECT_EQ(unsplash->prepared.size(), 2);
    // Takes the place of the 300 ms, so the test does not have to sleep.
    timers.runAll();
    ASSERT_EQ(unsplash->prepared.size(), 3);
    EXPECT_EQ(unsplash->prepared.last(), waiting);
    // With the licence confirmed, the recorded preparation sets no new request, and the notice
    // does not come up again.
    EXPECT_FALSE(unsplash->licenseRequest());
}

TEST_F(UnsplashStudioTest, TheMainWindowPresentsTheStudioWhileItIsAskedFor)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    MainWindow window(model.get());
    window.show();
    // Chosen before opening, so the studio has to build its first page from this tab.
    model->unsplash().setStudioTab(UnsplashStudioTab::collections);
    model->unsplash().openStudio();
    KELVAST_WAIT_TRUE(qobject_cast<UnsplashStudio*>(window.sheets()->current()));
    // Borrowed from the window's sheets; after the closing below it is not used any more.
    auto* studio = qobject_cast<UnsplashStudio*>(window.sheets()->current());
    // property() returns an invalid QVariant for a name that was not set, and toBool() makes that
    // false, so the studio need not know the property.
    EXPECT_FALSE(studio->property("placeholder").toBool());
    // The studio's paper stays under the window's light scheme and tint.
    EXPECT_EQ(studio->palette().color(QPalette::Window), Palette::paper());
    EXPECT_EQ(studio->palette().color(QPalette::Highlight), Palette::accent());
    EXPECT_TRUE(qobject_cast<UnsplashCollectionsView*>(studio->page()));
    saveGrab(studio, QStringLiteral("UnsplashStudio-presented"));
    // Closing writes the flag back and keeps the tab.
    studio->doneButton()->click();
    // Two steps are waited for: first the model's flag goes back, then the window has no sheet
    // left.
    KELVAST_WAIT_TRUE(!model->unsplash().showsStudio());
    KELVAST_WAIT_EQ(window.sheets()->current(), nullptr);
    EXPECT_EQ(model->unsplash().studioTab(), UnsplashStudioTab::collections);
    // Cleared from elsewhere (a draft being opened), the studio goes.
    model->unsplash().openStudio();
    // The studio has to be up before the flag is cleared; otherwise the final check for no sheet
    // would also pass if none had ever been shown.
    KELVAST_WAIT_TRUE(qobject_cast<UnsplashStudio*>(window.sheets()->current()));
    model->unsplash().setShowsStudio(false);
    KELVAST_WAIT_EQ(window.sheets()->current(), nullptr);
}

} // namespace quorvel::testing

#include "UnsplashStudioTest.moc"
