// The Unsplash views over a model with a library in a temporary folder, a
// temporary defaults store and the in-memory keychain: the settings rows
// (connecting a name, the connected row with its menu and questions, the
// access key field), the photo's and the adventure's lines, the sidebar
// row's help, the text fields and the mark menu entries.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/UnsplashAdvancedSection.h"
#include "Quorvel/SettingsView/UnsplashConnectRow.h"
#include "Quorvel/SettingsView/UnsplashSection.h"
#include "Quorvel/Sidebar/SidebarModel.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashViews/UnsplashLines.h"
#include "Quorvel/UnsplashViews/UnsplashMarkMenuItems.h"
#include "Quorvel/UnsplashViews/UnsplashTextFields.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/WorkSetup.h"
#include "platform/Keychain.h"
#include "testsupport/CaughtOpens.h"
#include "testsupport/WaitAsserts.h"
#include "unsplash/UnsplashPortfolio.h"
#include "unsplash/UnsplashSnapshot.h"

#include <QCoroTask>
#include <QDir>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <tuple>

namespace quorvel::testing {

namespace detail_unsplashviewstest {

using kelvast::RelativePath;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashPortfolioEntry;
using kelvast::unsplash::UnsplashPortfolioState;

// One fixed moment for the service's clock, the snapshot and the marks, so no expectation depends
// on the day the tests run.
const QDateTime unsplashViewsNow = QDateTime(QDate{2026, 11, 20}, QTime(12, 0), QTimeZone::utc());

// For literals known to be valid relative paths: the result of make() is taken without a check.
RelativePath unsplashViewsPath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

// A library whose folder the test sets directly. Refreshing and rechecking access do nothing, so
// the model's calls to them start no scan of the folder.
class UnsplashViewsLibrary : public LibraryStore {
public:
    using LibraryStore::setFolder;
    void refresh() override {}
    void recheckAccess() override {}
};

// What the model builds its monitor and library from. The folder has to be set before the model is
// made, because makeLibraryStore() reads it at the moment it is called.
class UnsplashViewsServices : public AppServices {
public:
    QString libraryFolder;
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        // Held by its own type first, since setFolder() is called through the using declaration of
        // this class; the return turns it into the base pointer.
        auto made = std::make_unique<UnsplashViewsLibrary>();
        made->setFolder(libraryFolder);
        return made;
    }
};

/// A service of the settings tests: the reading of the numbers counted, the
/// sign-in's token settable, sign-out counted.
class UnsplashViewsService : public UnsplashService {
public:
    using UnsplashService::setToken;
    using UnsplashService::UnsplashService;

    // The count goes up and the coroutine ends at once, so a test can ask whether a reading was
    // started without any request going out.
    QCoro::Task<> sync() override
    {
        ++syncs;
        co_return;
    }
    int syncs = 0;
};

/// Records the addresses the desktop was asked to open.
class UnsplashViewsOpenedPages : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // A class with Q_OBJECT in a .cpp file needs the generated .moc included at the end of that
    // file.
    void open(const QUrl& url) { urls.append(url); }
};

// The menu's entries in order, with a dash for each separator, so a comparison with a list also
// pins where separators are and that there are none too many.
QStringList unsplashViewsTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// The first button whose text is exactly the given one, null when there is none. The text is
// compared as it stands, so an "&" for a shortcut would count as a difference.
QAbstractButton* unsplashViewsButton(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace detail_unsplashviewstest

using namespace detail_unsplashviewstest;

// A model over a temporary library for each test. Settings tests put a counting service beside it
// with makeService(); the tests of lines and menu use the model's own service, filled by
// giveModelUnsplash(). The two services are different objects, so what is set on one is not to be
// looked for on the other.
class UnsplashViewsTest : public KeychainAppTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the temporary path and the defaults used below belong to
        // it.
        KeychainAppTest::SetUp();
        library = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library));
        defaults().setString(QStringLiteral("unsplashWebBase"), QStringLiteral("https://unsplash.example"));
        // Before the model, which gets its library from these services.
        services.libraryFolder = library;
        model = std::make_unique<AppModel>(&services);
    }
    void TearDown() override
    {
        // The reverse of the way up: the service holds the model it was attached to, so it goes
        // first, and both are gone before the base takes its setup down.
        service.reset();
        model.reset();
        KeychainAppTest::TearDown();
    }

    // Makes the counting service and attaches it to the model. The reference is good until
    // TearDown() or another call, which replaces the service.
    UnsplashViewsService& makeService()
    {
        UnsplashService::Environment environment;
        environment.keychainScope = kelvast::KeychainScope::release;
        environment.now = [] { return unsplashViewsNow; };
        // Takes work to be done later and drops it, so nothing the service puts off through this
        // hook runs in the middle of a test.
        environment.later = [](int, QObject*, std::function<void()>) {};
        service = std::make_unique<UnsplashViewsService>(environment);
        service->attach(model.get());
        return *service;
    }

    // Switches stock work on or off and leaves the other kinds as they are: the setup is copied,
    // changed in one place and handed back whole. Calling it twice with the same value changes
    // nothing.
    void setStock(bool stock)
    {
        kelvast::WorkSetup setup = model->workSetup();
        if (stock)
            setup.kinds.insert(kelvast::WorkSetup::Kind::stock);
        else
            setup.kinds.erase(kelvast::WorkSetup::Kind::stock);
        model->setWorkSetup(setup);
    }

    /// The model's own service with a name, a snapshot of `matches` and a
    /// portfolio of `entries`, both read from their files.
    void giveModelUnsplash(const QList<kelvast::unsplash::UnsplashMatch>& matches,
                           const QList<UnsplashPortfolioEntry>& entries)
    {
        // The model's own service, not the one from makeService().
        UnsplashService& unsplash = model->unsplash();
        // The files are written here behind the service's back: its own
        // writes, one after the other on its writer, end first, or one still
        // on its way would replace what is written here.
        unsplash.savePortfolio().waitForFinished();
        unsplash.setUsername(QStringLiteral("alex"));
        // Made for the same name as was set just above, so snapshot and service speak of one
        // account.
        UnsplashSnapshot snapshot(QStringLiteral("alex"), unsplashViewsNow);
        for (const kelvast::unsplash::UnsplashMatch& match : matches) {
            kelvast::unsplash::UnsplashPhoto photo;
            photo.id = match.photoID;
            photo.pageURL = QUrl(QStringLiteral("https://unsplash.example/photos/") + match.photoID);
            photo.thumbURL = QUrl(QStringLiteral("https://images.unsplash.example/") + match.photoID);
            photo.fullURL = photo.thumbURL;
            photo.downloadLocation = QUrl(QStringLiteral("https://api.unsplash.example/photos/") + match.photoID);
            snapshot.photos.append(photo);
        }
        snapshot.matches = matches;
        // The address is optional and is dereferenced next. A failed ASSERT leaves this helper but
        // not the test that called it.
        ASSERT_TRUE(unsplash.snapshotURL());
        snapshot.save(*unsplash.snapshotURL());
        unsplash.loadSnapshot();
        ASSERT_TRUE(unsplash.snapshot());
        // Starts empty, so a second call in the same test replaces the marks of the first instead
        // of adding to them.
        UnsplashPortfolio portfolio;
        for (const UnsplashPortfolioEntry& entry : entries)
            portfolio.update(entry);
        ASSERT_TRUE(unsplash.portfolioURL());
        portfolio.save(*unsplash.portfolioURL());
        unsplash.loadPortfolio();
        // The same number read back shows that no entry was lost or merged on its way through the
        // file.
        ASSERT_EQ(unsplash.portfolio().entries.size(), entries.size());
    }

    // A match as the snapshot stores it; without a value for views the number stays unknown, which
    // is not the same as 0.
    static kelvast::unsplash::UnsplashMatch matchOf(const char* path, const char* id, std::optional<qint64> views,
                                                    kelvast::unsplash::UnsplashMatch::Confidence confidence)
    {
        kelvast::unsplash::UnsplashMatch match;
        match.path = unsplashViewsPath(path);
        match.photoID = QString::fromUtf8(id);
        match.views = views;
        match.confidence = confidence;
        return match;
    }

    static UnsplashPortfolioEntry entryOf(const char* path, UnsplashPortfolioState state)
    {
        UnsplashPortfolioEntry entry;
        entry.path = unsplashViewsPath(path);
        entry.state = state;
        // Two days before the fixed now, that is 18 November 2026, so the mark lies in the past
        // for the service's clock too.
        entry.markedAt = unsplashViewsNow.addDays(-2);
        return entry;
    }

    // Declared before the model, which was given its address: members are destroyed in reverse
    // order, so the services are still there when the model goes.
    UnsplashViewsServices services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UnsplashViewsService> service;
    QString library;
};

// ---- settings ---------------------------------------------------------------------

TEST_F(UnsplashViewsTest, ConnectingANameInTheAdvancedPaneCleansItAndMovesTheRowToTheGeneralPane)
{
    UnsplashViewsService& unsplash = makeService();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // Both panes get the same service and the same account, as they have to for a name connected
    // in one to show up in the other. The window owns them, hence the plain new.
    auto* general = new UnsplashSection(&model->workingMode(), model->setupFaces().account, &unsplash, &window);
    auto* advanced =
        new UnsplashAdvancedSection(&model->workingMode(), model->setupFaces().account, &unsplash, &window);
    column->addWidget(general);
    column->addWidget(advanced);
    window.show();

    // Neither stock work nor a name: only the advanced pane offers it.
    EXPECT_TRUE(general->isHidden());
    // ASSERT rather than EXPECT, because both are dereferenced in the lines that follow.
    ASSERT_TRUE(advanced->connectRow());
    ASSERT_TRUE(advanced->keyField());
    EXPECT_EQ(advanced->keyField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(advanced->keyField()->accessibleName(), QStringLiteral("Access Key"));

    UnsplashConnectRow* row = advanced->connectRow();
    row->connectButton()->click();
    ASSERT_TRUE(row->connecting());
    // The host comes from the stored web address, shown without its scheme.
    EXPECT_EQ(row->nameField()->placeholderText(), QStringLiteral("wie in unsplash.example/@name"));
    EXPECT_FALSE(row->confirmButton()->isEnabled());
    saveGrab(row->popover(), QStringLiteral("UnsplashConnectPopover"));

    // Only "@" and spaces: nothing is stored, the popover stays.
    QTest::keyClicks(row->nameField(), QStringLiteral("@ "));
    EXPECT_FALSE(row->confirmButton()->isEnabled());
    // Called directly, since the button is disabled: the refusal of an empty name has to sit in
    // connectName() itself and not just in the button.
    row->connectName();
    EXPECT_TRUE(row->connecting());
    EXPECT_TRUE(unsplash.username().isEmpty());

    row->nameField()->clear();
    // Every "@" goes and the outer spaces are trimmed, while the inner space stays: " @a@b c "
    // becomes "ab c".
    QTest::keyClicks(row->nameField(), QStringLiteral(" @a@b c "));
    EXPECT_TRUE(row->confirmButton()->isEnabled());
    // Return in the field has to do the same as the confirm button, which the next test uses.
    QTest::keyClick(row->nameField(), Qt::Key_Return);
    EXPECT_EQ(unsplash.username(), QStringLiteral("ab c"));
    // Without a key or a sign-in the numbers cannot be read yet.
    EXPECT_EQ(unsplash.syncs, 0);

    EXPECT_FALSE(general->isHidden());
    ASSERT_TRUE(general->connectedRow());
    EXPECT_EQ(general->connectedRow()->detailLines().size(), 1);
    EXPECT_EQ(UnsplashSection::connectedDetail(unsplash),
              QStringLiteral("@ab c · Access Key fehlt, steht unter Erweitert"));
    // The row to connect is gone from here now that there is a name; the key field stays, as the
    // detail line above sends the reader to it.
    EXPECT_FALSE(advanced->connectRow());
    EXPECT_TRUE(advanced->keyField());
    EXPECT_EQ(general->section()->footerLabel()->text(),
              QStringLiteral("Quorvel lädt nichts zu Unsplash hoch und ist nicht mit Unsplash verbunden."));
    saveGrab(&window, QStringLiteral("UnsplashSettingsConnected"), QSize(640, 320));
}

TEST_F(UnsplashViewsTest, AConnectionThatCanReadStartsTheReadingAndTheDraftStartsEmptyEachTime)
{
    UnsplashViewsService& unsplash = makeService();
    // With a stored key the numbers can be read. That is the difference from the test before,
    // where connecting a name left the count at 0.
    unsplash.setStoredAccessKey(QStringLiteral("schluessel"));
    // Stock work is enough to show the general section, even without a name; it then offers the
    // row to connect.
    setStock(true);
    UnsplashSection general(&model->workingMode(), model->setupFaces().account, &unsplash);
    general.show();
    ASSERT_FALSE(general.isHidden());
    ASSERT_TRUE(general.connectRow());

    UnsplashConnectRow* row = general.connectRow();
    row->open();
    QTest::keyClicks(row->nameField(), QStringLiteral("verworfen"));
    // Closes the popover without connecting. Opening it again has to clear both the draft and the
    // field, as either alone could bring the discarded name back.
    row->popover()->finish();
    row->open();
    EXPECT_TRUE(row->draft().isEmpty());
    EXPECT_TRUE(row->nameField()->text().isEmpty());
    QTest::keyClicks(row->nameField(), QStringLiteral("alex"));
    row->confirmButton()->click();
    EXPECT_EQ(unsplash.username(), QStringLiteral("alex"));
    // Exactly one: connecting starts the reading once, and showing the section or opening the
    // popover started none.
    EXPECT_EQ(unsplash.syncs, 1);
    // The second half is asked from the service and not spelled out, so this checks how the line
    // is put together and not the wording of the status.
    EXPECT_EQ(UnsplashSection::connectedDetail(unsplash), QStringLiteral("@alex · ") + unsplash.statusLine());
}

TEST_F(UnsplashViewsTest, TheMoreMenuOffersSignOutOnlyWhenSignedInAndEachQuestionActsOnlyOnItsButton)
{
    UnsplashViewsService& unsplash = makeService();
    unsplash.setUsername(QStringLiteral("alex"));
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* general = new UnsplashSection(&model->workingMode(), model->setupFaces().account, &unsplash, &window);
    column->addWidget(general);
    window.show();
    ASSERT_TRUE(general->moreMenu());
    EXPECT_EQ(general->moreButton()->accessibleName(), QStringLiteral("Mehr zu Unsplash"));
    // Stands in for opening the menu: its entries are brought up to date on this signal, and
    // emitting it avoids a real popup that would wait for input.
    emit general->moreMenu()->aboutToShow();
    EXPECT_EQ(unsplashViewsTexts(*general->moreMenu()), QStringList{QStringLiteral("Trennen …")});

    // Signs in without a browser, through the call the test class makes public. The menu has to be
    // told again that it is about to show before the new entry can be expected.
    unsplash.setToken(kelvast::unsplash::UnsplashToken{QStringLiteral("tok"), {}, unsplashViewsNow});
    emit general->moreMenu()->aboutToShow();
    EXPECT_EQ(unsplashViewsTexts(*general->moreMenu()),
              (QStringList{QStringLiteral("Bei Unsplash abmelden …"), QStringLiteral("Trennen …")}));

    // Sign-out: cancelled first, then confirmed.
    general->askSignOut();
    ASSERT_TRUE(general->question());
    EXPECT_TRUE(general->confirmsSignOut());
    EXPECT_EQ(general->question()->text(), QStringLiteral("Bei Unsplash abmelden?"));
    // Just the end is compared, the part with the host from the stored web address.
    EXPECT_TRUE(general->question()->informativeText().endsWith(
        QStringLiteral("auf unsplash.example unter Account › Applications.")));
    unsplashViewsButton(general->question(), QStringLiteral("Abbrechen"))->click();
    // The question may go away some time after the click has returned, so its end is waited for
    // before anything else is checked.
    KELVAST_WAIT_TRUE(!general->question());
    EXPECT_FALSE(general->confirmsSignOut());
    EXPECT_TRUE(unsplash.isSignedIn());
    general->askSignOut();
    unsplashViewsButton(general->question(), QStringLiteral("Abmelden"))->click();
    // Signing out takes the token and leaves the name, so the account stays connected; taking the
    // name is what disconnecting does further down.
    KELVAST_WAIT_TRUE(!unsplash.isSignedIn());
    EXPECT_EQ(unsplash.username(), QStringLiteral("alex"));

    // Disconnect without stock work: the section goes.
    general->askDisconnect();
    EXPECT_EQ(general->question()->text(), QStringLiteral("Von Unsplash trennen?"));
    unsplashViewsButton(general->question(), QStringLiteral("Abbrechen"))->click();
    KELVAST_WAIT_TRUE(!general->question());
    // Cancelling leaves the name alone. The question is then asked anew, because the first one is
    // gone.
    EXPECT_EQ(unsplash.username(), QStringLiteral("alex"));
    general->askDisconnect();
    unsplashViewsButton(general->question(), QStringLiteral("Trennen"))->click();
    KELVAST_WAIT_TRUE(unsplash.username().isEmpty());
    // Neither a name nor stock work is left, the same condition under which the section was hidden
    // at the start of the first test.
    EXPECT_TRUE(general->isHidden());
}

TEST_F(UnsplashViewsTest, ATypedKeyIsWrittenOnceAfterThePauseAndOnceWhenThePaneCloses)
{
    using Operation = kelvast::platform::InMemorySecretStore::Operation;
    UnsplashViewsService& unsplash = makeService();
    // Held by a pointer, because the test destroys the window while a typed key is still waiting
    // to be written.
    auto window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    auto* advanced =
        new UnsplashAdvancedSection(&model->workingMode(), model->setupFaces().account, &unsplash, window.get());
    column->addWidget(advanced);
    window->show();
    ASSERT_TRUE(advanced->keyField());

    // The store may have been written to before, so the counts below are compared with this start
    // and not with 0.
    const int before = keychain->calls(Operation::write);
    // 40 characters, so 40 key presses that must add up to a single write.
    const QString key = QStringLiteral("0123456789abcdefghij0123456789ABCDEFGHIJ");
    QTest::keyClicks(advanced->keyField(), key);
    // No write per key press.
    EXPECT_EQ(keychain->calls(Operation::write), before);
    // This write comes from the pause after the last key press, so it is waited for; the later two
    // are expected at once.
    KELVAST_WAIT_EQ(keychain->calls(Operation::write), before + 1);
    EXPECT_EQ(unsplash.storedAccessKey(), key);

    QTest::keyClicks(advanced->keyField(), QStringLiteral("K"));
    EXPECT_EQ(keychain->calls(Operation::write), before + 1);
    // Hiding comes before the pause is over and has to write right away: the count is checked with
    // no wait in between.
    window->hide();
    EXPECT_EQ(keychain->calls(Operation::write), before + 2);
    EXPECT_EQ(unsplash.storedAccessKey(), key + QStringLiteral("K"));

    // A key typed just before the pane goes is not lost either.
    window->show();
    QTest::keyClicks(advanced->keyField(), QStringLiteral("L"));
    // Destroys the field with "L" not yet written. The service belongs to the fixture and outlives
    // the window, so it can still take the key; the third write brings the stored value to the 40
    // characters plus "KL".
    window.reset();
    EXPECT_EQ(keychain->calls(Operation::write), before + 3);
    EXPECT_EQ(unsplash.storedAccessKey(), key + QStringLiteral("KL"));
}

// ---- lines ------------------------------------------------------------------------

TEST_F(UnsplashViewsTest, ThePhotosLineShowsTheBadgeWithTheConfidencesHelpAndOpensThePage)
{
    using Confidence = kelvast::unsplash::UnsplashMatch::Confidence;
    // One match of each confidence with different view counts, so a line that mixed up the two
    // photos would show the wrong number or the wrong help.
    giveModelUnsplash({matchOf("2026/Alpen/a.jpg", "p1", 1, Confidence::sure),
                       matchOf("2026/Alpen/b.jpg", "p2", 3, Confidence::likely)},
                      {});
    QWidget host;
    auto* line = new UnsplashLine(&model->unsplash(), &host);
    (new QVBoxLayout(&host))->addWidget(line);
    host.show();
    // Hidden although there are matches: without a path there is no photo to speak of.
    EXPECT_TRUE(line->isHidden());

    line->setPath(QStringLiteral("2026/Alpen/b.jpg"));
    ASSERT_FALSE(line->isHidden());
    EXPECT_EQ(line->button()->text(), QStringLiteral("Auf Unsplash · 3 Aufrufe"));
    EXPECT_EQ(line->button()->accessibleName(), line->button()->text());
    EXPECT_EQ(line->button()->toolTip(), QStringLiteral("Wahrscheinlich dieses Foto. Bei Unsplash ansehen"));
    // The same line is moved to the other photo; the help has to change with it, and the doubt
    // "Wahrscheinlich" goes for a sure match.
    line->setPath(QStringLiteral("2026/Alpen/a.jpg"));
    EXPECT_EQ(line->button()->toolTip(), QStringLiteral("Bei Unsplash ansehen"));
    saveGrab(&host, QStringLiteral("UnsplashLine"), QSize(320, 30));

    UnsplashViewsOpenedPages caught;
    {
        // Lives in this block alone, so the catching ends before the addresses are checked and
        // before the object it reports to is destroyed.
        const kelvast::testing::CaughtOpens handedOver(&caught);
        line->button()->click();
    }
    ASSERT_EQ(caught.urls.size(), 1);
    // Compared from the start, so the address may carry more after the id.
    EXPECT_TRUE(caught.urls.first().toString().startsWith(QStringLiteral("https://unsplash.example/photos/p1")));

    // A photo without a match and a path that leads out of the library: both hide the line again
    // instead of keeping the last text.
    for (const char* none : {"2026/Alpen/x.jpg", "../a.jpg"}) {
        line->setPath(QString::fromUtf8(none));
        EXPECT_TRUE(line->isHidden()) << none;
    }
}

TEST_F(UnsplashViewsTest, TheAdventuresLineTextCountsPhotosViewsAndCandidates)
{
    using Totals = std::optional<std::tuple<qint64, qint64, qint64>>;
    // Of the three totals the first two are photos and views; the third has no place in the text,
    // which is why the 9 and the 2 do not turn up. {3, 12345, 2} with 1 candidate gives "3 Fotos",
    // "12.345 Aufrufe" and "1 Kandidat". The singular is for exactly 1, so 0 reads "0 Aufrufe".
    // Without totals and candidates there is no text at all, which differs from an empty one.
    const struct {
        Totals totals;
        qsizetype candidates;
        std::optional<QString> text;
    } cases[] = {
        {std::nullopt, 0, std::nullopt},
        {std::nullopt, 1, QStringLiteral("1 Kandidat für Unsplash")},
        {std::nullopt, 2, QStringLiteral("2 Kandidaten für Unsplash")},
        {std::tuple<qint64, qint64, qint64>{1, 1, 9}, 0, QStringLiteral("1 Foto auf Unsplash · 1 Aufruf")},
        {std::tuple<qint64, qint64, qint64>{3, 12345, 2}, 1,
         QStringLiteral("3 Fotos auf Unsplash · 12.345 Aufrufe · 1 Kandidat")},
        {std::tuple<qint64, qint64, qint64>{2, 0, 0}, 1234,
         QStringLiteral("2 Fotos auf Unsplash · 0 Aufrufe · 1.234 Kandidaten")},
    };
    for (const auto& example : cases)
        EXPECT_EQ(UnsplashTripLine::text(example.totals, example.candidates), example.text) << example.candidates;
}

TEST_F(UnsplashViewsTest, TheAdventuresLineFollowsSnapshotAndPortfolioAndOpensTheRightTab)
{
    using Confidence = kelvast::unsplash::UnsplashMatch::Confidence;
    // The folder and its three photos are what the line counts within; marks on photos elsewhere
    // must not reach it.
    kelvast::Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    for (const char* path : {"2026/Alpen/a.jpg", "2026/Alpen/b.jpg", "2026/Alpen/c.jpg"})
        trip.photos.append(kelvast::LibraryFile{unsplashViewsPath(path), 10, std::nullopt});

    // Nothing known: no line->
    QWidget host;
    // Made before there is any data, so that the texts below show the line following the service
    // on its own; nobody tells it to update.
    auto* line = new UnsplashTripLine(&model->unsplash(), trip, &host);
    (new QVBoxLayout(&host))->addWidget(line);
    host.show();
    EXPECT_TRUE(line->isHidden());

    // Two candidates, no match: the portfolio tab.
    giveModelUnsplash({},
                      {entryOf("2026/Alpen/a.jpg", UnsplashPortfolioState::candidate),
                       entryOf("2026/Alpen/b.jpg", UnsplashPortfolioState::prepared),
                       entryOf("2026/Andere/z.jpg", UnsplashPortfolioState::candidate)});
    ASSERT_FALSE(line->isHidden());
    // Three marks, but z.jpg lies in another folder, which leaves 2. A prepared photo counts along
    // with a candidate.
    EXPECT_EQ(line->button()->text(), QStringLiteral("2 Kandidaten für Unsplash"));
    EXPECT_EQ(line->button()->toolTip(),
              QStringLiteral("Unsplash öffnen: Portfolio, Zahlen und der Weg nach Instagram"));
    line->button()->click();
    EXPECT_EQ(model->unsplash().studioTab(), UnsplashStudioTab::portfolio);
    EXPECT_TRUE(model->unsplash().showsStudio());
    // Closed again, so the second click below starts from the same state as the first.
    model->unsplash().setShowsStudio(false);

    // The only marked photo is online and matched: numbers, no candidates;
    // the photos tab.
    giveModelUnsplash({matchOf("2026/Alpen/c.jpg", "p3", 1, Confidence::sure)},
                      {entryOf("2026/Alpen/c.jpg", UnsplashPortfolioState::online)});
    // The mark on c.jpg is online and no longer counts as a candidate, so the text ends after the
    // views. The marks of the first call are gone as well, or there would still be 2 candidates.
    EXPECT_EQ(line->button()->text(), QStringLiteral("1 Foto auf Unsplash · 1 Aufruf"));
    line->button()->click();
    EXPECT_EQ(model->unsplash().studioTab(), UnsplashStudioTab::photos);
    saveGrab(&host, QStringLiteral("UnsplashTripLine"), QSize(360, 40));
}

TEST_F(UnsplashViewsTest, TheSidebarRowsHelpNamesTheShortcutAsThisComputerWritesIt)
{
    // The shortcut is converted the same way in the expectation, because the names of the modifier
    // keys depend on the platform and the language.
    EXPECT_EQ(SidebarModel::unsplashHelp(),
              QStringLiteral("Portfolio, deine Fotos mit Zahlen, Sammlungen und Profil (")
                  + QKeySequence(QStringLiteral("Ctrl+Alt+6")).toString(QKeySequence::NativeText) + QLatin1Char(')'));
}

TEST_F(UnsplashViewsTest, TheTextFieldsNameTheirRowsAndTheDescriptionGrowsFromTwoToFourLines)
{
    // Title and description are trimmed each and joined by a line break, with an empty part left
    // out along with its break: " Berg " and "" give "Berg", while "  " and "Nur Beschreibung"
    // give the description alone.
    const struct {
        const char* title;
        const char* description;
        const char* text;
    } cases[] = {{" Berg ", "", "Berg"},
                 {"", "", ""},
                 {"Eiger", "  Nordwand im Nebel \n", "Eiger\nNordwand im Nebel"},
                 {"  ", "Nur Beschreibung", "Nur Beschreibung"}};
    for (const auto& example : cases) {
        kelvast::unsplash::UnsplashPhotoMetadata metadata;
        metadata.title = QString::fromUtf8(example.title);
        metadata.description = QString::fromUtf8(example.description);
        EXPECT_EQ(descriptionText(metadata), QString::fromUtf8(example.text)) << example.title;
    }

    UnsplashTextFields fields;
    fields.resize(420, 200);
    fields.show();
    EXPECT_EQ(fields.descriptionField()->accessibleName(), QStringLiteral("Beschreibung"));
    EXPECT_EQ(fields.descriptionField()->placeholderText(), QStringLiteral("Was ist zu sehen, wo, wann"));
    EXPECT_EQ(fields.placeField()->accessibleName(), QStringLiteral("Ort"));
    EXPECT_EQ(fields.placeField()->placeholderText(), QStringLiteral("z. B. Grindelwald"));
    EXPECT_EQ(fields.tagsField()->accessibleName(), QStringLiteral("Stichworte"));
    EXPECT_EQ(fields.tagsField()->placeholderText(), QStringLiteral("mit Komma getrennt"));

    // Collects what the fields report. Setting a text from the program has to stay silent, or a
    // view that writes back what it hears would answer its own change.
    QStringList heard;
    QObject::connect(&fields, &UnsplashTextFields::descriptionChanged,
                     [&heard](const QString& text) { heard.append(text); });
    // The height of the empty field, the lower bound of two lines.
    const int two = fields.descriptionField()->height();
    fields.setDescription(QStringLiteral("a\nb\nc"));
    EXPECT_TRUE(heard.isEmpty());
    const int three = fields.descriptionField()->height();
    // Seven lines. The four lines set further down give the same height, which shows that the cap
    // lies at four lines.
    fields.setDescription(QStringLiteral("a\nb\nc\nd\ne\nf\ng"));
    const int capped = fields.descriptionField()->height();
    EXPECT_GT(three, two);
    EXPECT_GT(capped, three);
    fields.setDescription(QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(fields.descriptionField()->height(), capped);
    // Typing, unlike setDescription(), is reported. The last report is looked at, as there may be
    // more than one.
    QTest::keyClicks(fields.descriptionField(), QStringLiteral("x"));
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_TRUE(heard.last().contains(QLatin1Char('x')));
    saveGrab(&fields, QStringLiteral("UnsplashTextFields"), QSize(420, 200));
}

// ---- the mark menu ----------------------------------------------------------------

TEST_F(UnsplashViewsTest, TheMarkEntryCountsThePathsAndTogglesTheWholeSelection)
{
    // Builds a new menu for each call and writes its entries as text: " ✓" for one with an icon, "
    // (aus)" for one that cannot be pressed. It also checks that add() returns the number of
    // entries it put in.
    const auto entries = [this](const QStringList& paths) {
        QMenu menu;
        const int added = UnsplashMarkMenuItems::add(menu, &model->unsplash(), model->workSetup(), paths);
        EXPECT_EQ(added, menu.actions().size());
        QStringList shown;
        for (const QAction* action : menu.actions())
            shown.append(action->text() + (action->icon().isNull() ? QString() : QStringLiteral(" ✓"))
                         + (action->isEnabled() ? QString() : QStringLiteral(" (aus)")));
        return shown;
    };
    // Presses the first entry, the one that marks. The ASSERT ends this lambda and not the test,
    // so the checks after a call have to notice when nothing happened.
    const auto trigger = [this](const QStringList& paths) {
        QMenu menu;
        UnsplashMarkMenuItems::add(menu, &model->unsplash(), model->workSetup(), paths);
        ASSERT_FALSE(menu.actions().isEmpty());
        menu.actions().first()->trigger();
    };

    // Not in use and no stock work: nothing; stock work alone is enough.
    EXPECT_TRUE(entries({QStringLiteral("2026/Alpen/a.jpg")}).isEmpty());
    // An empty selection adds nothing either.
    EXPECT_TRUE(entries({}).isEmpty());
    setStock(true);
    // A single photo is named without a number; the count appears from two on.
    EXPECT_EQ(entries({QStringLiteral("2026/Alpen/a.jpg")}), QStringList{QStringLiteral("Für Unsplash")});

    // An invalid path counts but is never marked.
    const QStringList three{QStringLiteral("2026/Alpen/a.jpg"), QStringLiteral("/etc/passwd"),
                            QStringLiteral("2026/Alpen/b.jpg")};
    EXPECT_EQ(entries(three), QStringList{QStringLiteral("3 für Unsplash")});
    trigger(three);
    // Of the three paths two are marked, since "/etc/passwd" is absolute and so no path within the
    // library. The change is waited for, as it need not be done when the press returns.
    KELVAST_WAIT_EQ(model->unsplash().portfolio().entries.size(), 2);
    // No check mark although both valid photos are marked: the invalid path counts as one that is
    // not. The second entry is new, because with marks in the portfolio there is something to
    // open.
    EXPECT_EQ(entries(three), (QStringList{QStringLiteral("3 für Unsplash"), QStringLiteral("Unsplash öffnen …")}));

    // Online plus a candidate: all marked, so the entry takes them out; the
    // online one stays.
    setStock(false);
    // Stock work is off again, so from here on the entries appear because of the name and the
    // marks set by this call.
    giveModelUnsplash({},
                      {entryOf("2026/Alpen/a.jpg", UnsplashPortfolioState::online),
                       entryOf("2026/Alpen/b.jpg", UnsplashPortfolioState::candidate)});
    const QStringList pair{QStringLiteral("2026/Alpen/a.jpg"), QStringLiteral("2026/Alpen/b.jpg")};
    EXPECT_EQ(entries(pair), (QStringList{QStringLiteral("2 für Unsplash ✓"), QStringLiteral("Unsplash öffnen …")}));
    trigger(pair);
    // From two entries to one: the candidate b.jpg is taken out, and a.jpg stays because it is
    // online.
    KELVAST_WAIT_EQ(model->unsplash().portfolio().entries.size(), 1);
    EXPECT_EQ(model->unsplash().portfolio().entries.first().state, UnsplashPortfolioState::online);

    // Wholly online: shown, not pressable.
    EXPECT_EQ(entries({QStringLiteral("2026/Alpen/a.jpg")}),
              (QStringList{QStringLiteral("Liegt auf Unsplash ✓ (aus)"), QStringLiteral("Unsplash öffnen …")}));

    // Built here and not through the trigger above, which presses the first entry; the one that
    // opens the studio is the last.
    QMenu menu;
    UnsplashMarkMenuItems::add(menu, &model->unsplash(), model->workSetup(), {QStringLiteral("2026/Alpen/a.jpg")});
    menu.actions().last()->trigger();
    EXPECT_EQ(model->unsplash().studioTab(), UnsplashStudioTab::portfolio);
    EXPECT_TRUE(model->unsplash().showsStudio());
}

} // namespace quorvel::testing

#include "UnsplashViewsTest.moc"
