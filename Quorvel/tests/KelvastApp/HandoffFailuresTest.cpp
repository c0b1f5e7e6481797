/*
 * Sends the application's hand-offs to other programs into an empty test desktop and checks what
 * the user is then told. The fixture swaps process-wide handlers (browser, opener, reporter,
 * failure handler, sound probe) before each test and puts the saved ones back afterwards, so a
 * test that sets another global has to undo it too. A failed hand-off surfaces as a toast in the
 * AppModel's window state, as a window of HandoffNotices or as a note in the player view, and the
 * expected text comes from DesktopHandoff::sentence for the same missing thing. The last test
 * registers programs, repeats some of the calls and expects silence.
 */
#include "KelvastCloud/CloudTargetsService.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/KelvastApp/HandoffNotices.h"
#include "Quorvel/MediaViewer/PlayerView.h"
#include "Quorvel/OrganizePage/OrganizeItemRow.h"
#include "Quorvel/PhonePairing/PhonePairingSheet.h"
#include "Quorvel/SettingsChrome/LoginItemToggle.h"
#include "Quorvel/SetupSteps/EditsConnectSheet.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "platform/Clipboard.h"
#include "platform/DesktopApps.h"
#include "platform/DesktopHandoff.h"
#include "platform/FileReveal.h"
#include "platform/Keychain.h"
#include "platform/WebAuthSession.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TestDesktop.h"
#include "testsupport/TestPaths.h"
#include "testsupport/WaitAsserts.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel::testing {

using namespace kelvast::platform;

// A desktop on which nothing takes what the program hands over: no program
// is registered for any address or type (an empty "mimeapps.list", no
// desktop entries), no file manager is on the bus, no audio server runs and
// no Secret Service keeps secrets. Each hand-off says what is missing, in
// the application's own words, at once, with the way on.
class HandoffFailuresTest : public AppCoreTest {
protected:
    // The base set-up runs first and the base tear-down last, so the swaps below nest inside the
    // base fixture. Setters whose result is kept return the handler that was in place.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        ASSERT_TRUE(desktop.isValid());
        // The real openers, not the fakes the test program starts with.
        m_browser = WebAuthSession::setBrowser({});
        m_opener = DesktopHandoff::setOpener({});
        FileReveal::setFolderOpener({});
        m_reporter = DesktopHandoff::setReporter({});
        m_failureHandler = WebAuthSession::setBrowserFailureHandler({});
        // Answers "no sound output" whatever the machine running the test has, so the audio case
        // does not depend on its hardware.
        m_soundProbe = setSoundOutputProbe([] { return false; });
        // Has to come after the reporter and the failure handler were emptied; the other way
        // round, the emptying could wipe out what is installed here.
        HandoffNotices::install();
    }
    void TearDown() override
    {
        // Catches windows left open by a test that stopped midway; otherwise the pointer is null
        // here. Deleting takes effect at once, while closing could need another turn of the event
        // loop.
        if (QDialog* window = HandoffNotices::signInAddressWindow())
            delete window;
        if (QDialog* window = HandoffNotices::addressWindow())
            delete window;
        // Cleared after each test, not at the end of the one that sets it: a fatal assertion there
        // would return early and leave its refusing launcher to the tests that follow.
        kelvast::platform::DesktopApps::shared().setLauncher({});
        setSoundOutputProbe(m_soundProbe);
        WebAuthSession::setBrowserFailureHandler(m_failureHandler);
        DesktopHandoff::setReporter(m_reporter);
        DesktopHandoff::setOpener(m_opener);
        WebAuthSession::setBrowser(m_browser);
        AppCoreTest::TearDown();
    }

    // Compares the exact button text and returns the first match, or null if there is none.
    // Callers assert on the result before they click.
    static QPushButton* button(QWidget* window, const QString& text)
    {
        for (QPushButton* each : window->findChildren<QPushButton*>())
            if (each->text() == text)
                return each;
        return nullptr;
    }

    /// Waits for the address window and checks its sentence and address,
    /// and that "Adresse kopieren" copies the address.
    static void expectAddressWindow(const QString& sentence, const QString& address)
    {
        // The window may come up after the opening call has returned, so both its existence and
        // its visibility are polled. The assertions below leave only this helper when they fail;
        // the calling loop goes on with its next row.
        KELVAST_WAIT_TRUE(HandoffNotices::addressWindow() && HandoffNotices::addressWindow()->isVisible());
        QDialog* window = HandoffNotices::addressWindow();
        auto* text = window->findChild<QLabel*>(QStringLiteral("OpenAddressSentence"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), sentence);
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("OpenAddressField"));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), address);
        EXPECT_FALSE(saveGrab(window, QStringLiteral("handoff-address-window")).isNull());
        QPushButton* copy = button(window, QStringLiteral("Adresse kopieren"));
        ASSERT_TRUE(copy);
        copy->click();
        // Read straight after the click without waiting, so copying has to be done by the time
        // click() returns.
        EXPECT_EQ(Clipboard::text(), address);
        QPushButton* close = button(window, QStringLiteral("Schließen"));
        ASSERT_TRUE(close);
        close->click();
        // Waiting until the window is gone keeps cases apart. With the old window still up, the
        // wait at the top of the next call would succeed at once and compare the previous address.
        KELVAST_WAIT_TRUE(!HandoffNotices::addressWindow());
    }

    // A member, so it is built before SetUp and destroyed after TearDown; the handlers are
    // restored while it still exists.
    kelvast::testing::TestDesktop desktop;

private:
    WebAuthSession::Browser m_browser;
    DesktopHandoff::Opener m_opener;
    DesktopHandoff::Reporter m_reporter;
    WebAuthSession::BrowserFailureHandler m_failureHandler;
    std::function<bool()> m_soundProbe;
};

TEST_F(HandoffFailuresTest, EachHandOffSaysWhatIsMissing)
{
    // Not passed to any call below, yet the file manager case reads its toast from this model, so
    // it has to live through the whole loop.
    AppModel model;
    using Missing = DesktopHandoff::Missing;
    // The detail is the part that varies within a sentence. The same value feeds the hand-off and
    // the expected text, so the two cannot drift apart.
    const struct {
        const char* name;
        Missing missing;
        QString detail;
    } cases[] = {
        {"no browser for a sign-in", Missing::browser, {}},
        {"no file manager", Missing::fileManager, QStringLiteral("/media/SSD/Tag 1")},
        {"no audio server", Missing::audioOutput, {}},
        {"no Secret Service", Missing::secretService, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken from the application's own function, so the cases check which sentence arrives and
        // where, not its wording. Only the Secret Service case pins some of the words.
        const QString sentence = DesktopHandoff::sentence(c.missing, c.detail);
        EXPECT_FALSE(sentence.isEmpty());
        switch (c.missing) {
        case Missing::browser: {
            // The sign-in keeps waiting; its address can be copied, and
            // "Abbrechen" ends it.
            const QString url = QStringLiteral("https://login.example.com/authorize?state=s-1&client_id=q");
            // Declared before the session because the callback writes to it by reference; locals
            // are destroyed in reverse order, so the session goes first.
            std::optional<WebAuthSession::Outcome> outcome;
            WebAuthSession session(url, QStringLiteral("brevlin"), QStringLiteral("s-1"),
                                   [&outcome](const WebAuthSession::Outcome& o) { outcome = o; });
            // start() reports success even without a browser. The failure shows up later, through
            // the window awaited next.
            EXPECT_TRUE(session.start());
            KELVAST_WAIT_TRUE(HandoffNotices::signInAddressWindow()
                              && HandoffNotices::signInAddressWindow()->isVisible());
            QDialog* window = HandoffNotices::signInAddressWindow();
            // Both hold at the same time: a browser that did not open is no end of the sign-in,
            // since the user may paste the address elsewhere.
            EXPECT_TRUE(session.isWaiting());
            EXPECT_TRUE(session.browserFailed());
            auto* text = window->findChild<QLabel*>(QStringLiteral("SignInAddressSentence"));
            ASSERT_TRUE(text);
            EXPECT_EQ(text->text(), sentence);
            auto* field = window->findChild<QLineEdit*>(QStringLiteral("SignInAddressField"));
            ASSERT_TRUE(field);
            EXPECT_EQ(field->text(), url);
            QPushButton* copy = button(window, QStringLiteral("Adresse kopieren"));
            ASSERT_TRUE(copy);
            copy->click();
            EXPECT_EQ(Clipboard::text(), url);
            QPushButton* cancel = button(window, QStringLiteral("Abbrechen"));
            ASSERT_TRUE(cancel);
            cancel->click();
            // Cancelling in the window ends the session with an outcome that carries an error and
            // no callback address. It may arrive through the event loop, hence the wait.
            KELVAST_WAIT_TRUE(outcome.has_value());
            EXPECT_EQ(outcome->error, WebAuthSession::Error::canceledLogin);
            EXPECT_FALSE(outcome->callbackURL);
            KELVAST_WAIT_TRUE(!HandoffNotices::signInAddressWindow());
            break;
        }
        case Missing::fileManager: {
            // A bus of its own, so a file manager running in the tester's session is not reached
            // and cannot answer.
            kelvast::testing::PrivateBus bus;
            // A recorded failure and a break, not a fatal assertion, so the remaining cases still
            // run.
            if (!bus.isRunning()) {
                ADD_FAILURE() << "no dbus-daemon for the file manager's bus";
                break;
            }
            // Two files of one folder, and the sentence names the folder: "/media/SSD/Tag 1/A
            // 001.jpg" and "/media/SSD/Tag 1/B.jpg" are expected to give the text for
            // "/media/SSD/Tag 1".
            QFuture<FileReveal::Route> shown =
                FileReveal::showItems({c.detail + QStringLiteral("/A 001.jpg"), c.detail + QStringLiteral("/B.jpg")},
                                      bus.connect(QStringLiteral("app")));
            // Waiting with the event loop running matters here: result() on an unfinished future
            // would block this thread and the events it may depend on.
            KELVAST_WAIT_TRUE(shown.isFinished());
            EXPECT_EQ(shown.result(), FileReveal::Route::nothing);
            KELVAST_WAIT_TRUE(model.windowState().toast().has_value());
            EXPECT_EQ(model.windowState().toast()->text, sentence);
            break;
        }
        case Missing::audioOutput: {
            // Declared before the view, which is given a bare pointer to it, so the view is
            // destroyed first.
            std::unique_ptr<VideoPlayer> player =
                makeMediaPlayer(kelvast::testing::sourcePath("Quorvel/tests/data/sampler-audio.mp4"));
            if (!player) {
                ADD_FAILURE() << "no multimedia backend";
                break;
            }
            EXPECT_TRUE(player->withoutSound());
            PlayerView view;
            view.resize(480, 320);
            view.setPlayer(player.get());
            view.show();
            // A child widget counts as visible only when its parents are shown, so this needs the
            // show() above.
            KELVAST_WAIT_TRUE(view.soundNote()->isVisible());
            EXPECT_EQ(view.soundNote()->text(), sentence);
            break;
        }
        case Missing::secretService:
            // Nothing is handed over in this case; the status alone is turned into text. The
            // pairing sheet may add words of its own, so only its beginning has to match.
            EXPECT_EQ(DesktopHandoff::keychainProblem(KeychainStatus::noBackend), sentence);
            EXPECT_TRUE(PhonePairingSheet::keychainProblem(KeychainStatus::noBackend).startsWith(sentence));
            EXPECT_TRUE(sentence.startsWith(QStringLiteral("Kein Schlüsselbund-Dienst erreichbar")));
            break;
        // A row with another kind of missing thing ends here and fails, so a new row needs a case
        // of its own.
        default:
            ADD_FAILURE() << "the openers are the next test's";
            break;
        }
    }
}

TEST_F(HandoffFailuresTest, EveryOpenerWithoutAProgramForItsAddressSaysSoWithTheWayOn)
{
    AppModel model;
    using Missing = DesktopHandoff::Missing;
    // The folders are really created, so what is missing is a program for them and not the folder
    // itself.
    const QString organizeFolder = tempPath(QStringLiteral("Ordnen/Tag 1"));
    const QString targetRoot = tempPath(QStringLiteral("Ziel"));
    ASSERT_TRUE(QDir().mkpath(organizeFolder));
    ASSERT_TRUE(QDir().mkpath(targetRoot + QStringLiteral("/Sicherung")));
    std::unique_ptr<kelvast::CloudTargetsService> targets = MakerServices::makeCloudTargets(defaults());
    // DaVinci Resolve is installed, but its program does not start.
    desktop.installProgram(QStringLiteral("com.blackmagicdesign.resolve"), {}, false);
    // The desktop entry exists, but starting it is refused. That separates programStart (found,
    // did not start) from program (not found), which the Edits row covers.
    kelvast::platform::DesktopApps::shared().setLauncher(
        [](const QString&, const QStringList&, const QString&) { return false; });
    // The entry is installed without the ".desktop" suffix and looked up with it. The result is
    // dereferenced directly, so the installation above has to come first.
    const QString resolveName =
        kelvast::platform::DesktopApps::shared().find(QStringLiteral("com.blackmagicdesign.resolve.desktop"))->name;
    const QString clip = tempPath(QStringLiteral("Ordnen/Tag 1/A001.mov"));

    // Each row calls the entry point the application itself uses and names the kind of failure and
    // the detail its sentence has to carry.
    const struct {
        const char* name;
        std::function<void()> open;
        Missing missing;
        QString detail;
    } cases[] = {
        {"a step's folder on the organize page", [&] { OrganizeReveal::openFolder(organizeFolder); },
         Missing::fileManager, organizeFolder},
        {"a folder target's folder",
         [&] {
             // Root and folder name arrive separately, and the message has to name the joined
             // path: the "Ziel" folder plus "/Sicherung".
             targets->open(kelvast::CloudConnection(QStringLiteral("cloud-ordner"), kelvast::CloudProvider::folder,
                                                    kelvast::Realm::personal, {}, {}, QStringLiteral("Sicherung"),
                                                    targetRoot, QStringLiteral("Ziel")));
         },
         Missing::fileManager, targetRoot + QStringLiteral("/Sicherung")},
        {"the autostart folder",
         [&] {
             // The toggle is gone when the lambda returns, but the toast is kept by the model and
             // can be read afterwards. A failed assertion in here leaves only the lambda; the
             // later wait for the toast then fails as well.
             LoginItemToggle toggle;
             auto* settings = toggle.findChild<QAbstractButton*>(QStringLiteral("loginItemSettings"));
             ASSERT_TRUE(settings);
             settings->click();
         },
         Missing::fileManager, desktop.configHome() + QStringLiteral("/autostart")},
        {"a page of the Unsplash site",
         [&] { EXPECT_TRUE(model.unsplash().openWebPage(QUrl(QStringLiteral("https://unsplash.com/@mara")))); },
         Missing::webPage, QStringLiteral("https://unsplash.com/@mara")},
        {"Edits from its connect sheet",
         [&] {
             // Built without a connection model. A click that could not open the program must not
             // be recorded in the sheet's trail as the answer "open".
             EditsConnectSheet sheet(static_cast<EditsConnectionModel*>(nullptr), {});
             ASSERT_TRUE(sheet.openCard());
             sheet.openCard()->click();
             EXPECT_FALSE(sheet.trail().answered.contains(QStringLiteral("open")));
         },
         Missing::program, QStringLiteral("Edits")},
        {"a video in DaVinci Resolve", [&] { openOrTell(EditorApp::davinci, {QUrl::fromLocalFile(clip)}); },
         Missing::programStart, resolveName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sentence = DesktopHandoff::sentence(c.missing, c.detail);
        c.open();
        // An address is still of use without a program, so it gets a window from which it can be
        // copied. Folders and programs get a toast.
        if (c.missing == Missing::webPage || c.missing == Missing::address) {
            expectAddressWindow(sentence, c.detail);
            continue;
        }
        // Waits for this row's text and not for just any toast, because the one from the row
        // before may still be showing. The three folder rows differ only in the path they name.
        KELVAST_WAIT_TRUE(model.windowState().toast() && model.windowState().toast()->text == sentence);
        EXPECT_TRUE(sentence.contains(c.detail)) << sentence.toStdString();
    }
}

TEST_F(HandoffFailuresTest, WithAProgramForTheAddressItOpensAndNothingIsSaid)
{
    AppModel model;
    // Registered before anything is opened. These two types, https addresses and folders, are what
    // the calls below need.
    desktop.installProgram(QStringLiteral("browser"), {QStringLiteral("x-scheme-handler/https")});
    desktop.installProgram(QStringLiteral("files"), {QStringLiteral("inode/directory")});
    const QString folder = tempPath(QStringLiteral("Ordnen/Tag 2"));
    ASSERT_TRUE(QDir().mkpath(folder));

    ASSERT_TRUE(model.unsplash().openWebPage(QUrl(QStringLiteral("https://unsplash.com/@mara"))));
    // The list grows with each start: one entry here, two after the sign-in further down, whose
    // address is then the last one.
    KELVAST_WAIT_EQ(desktop.started(QStringLiteral("browser")),
                    QStringList{QStringLiteral("https://unsplash.com/@mara")});
    OrganizeReveal::openFolder(folder);
    // The folder reaches the program as a plain path, not as a file address.
    KELVAST_WAIT_EQ(desktop.started(QStringLiteral("files")), QStringList{folder});

    // A sign-in goes to the same browser and waits for its callback.
    const QString url = QStringLiteral("https://login.example.com/authorize?state=s-2&client_id=q");
    std::optional<WebAuthSession::Outcome> outcome;
    WebAuthSession session(url, QStringLiteral("brevlin"), QStringLiteral("s-2"),
                           [&outcome](const WebAuthSession::Outcome& o) { outcome = o; });
    EXPECT_TRUE(session.start());
    KELVAST_WAIT_TRUE(desktop.started(QStringLiteral("browser")).size() == 2);
    EXPECT_EQ(desktop.started(QStringLiteral("browser")).last(), url);
    // The counterpart to the first test: here too the session waits, but without a browser
    // failure.
    EXPECT_TRUE(session.isWaiting());
    EXPECT_FALSE(session.browserFailed());
    // Ends the session and waits for its callback while the captured outcome is still in scope.
    session.cancel();
    KELVAST_WAIT_TRUE(outcome.has_value());

    // Each program started after its answer was in: nothing was said.
    EXPECT_FALSE(model.windowState().toast().has_value());
    // Checked last, after the waits above have let the event loop run, so a late notice would have
    // had time to appear.
    EXPECT_FALSE(HandoffNotices::addressWindow());
    EXPECT_FALSE(HandoffNotices::signInAddressWindow());
}

} // namespace quorvel::testing
