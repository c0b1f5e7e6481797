#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/KelvastApp/HandoffNotices.h"
#include "Quorvel/MediaViewer/PlayerView.h"
#include "Quorvel/PhonePairing/PhonePairingSheet.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "platform/Clipboard.h"
#include "platform/DesktopHandoff.h"
#include "platform/FileReveal.h"
#include "platform/Keychain.h"
#include "platform/WebAuthSession.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TestPaths.h"
#include "testsupport/WaitAsserts.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <optional>

namespace quorvel::testing {

using namespace kelvast::platform;

// A desktop on which nothing takes what the program hands over: the
// xdg-open on the path answers as the real one does when no program is
// registered, no file manager is on the bus, no audio server runs and no
// Secret Service keeps secrets. Each hand-off says what is missing, in the
// application's own words, at once.
class HandoffFailuresTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        ASSERT_TRUE(m_bin.isValid());
        QFile opener(m_bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        opener.close();
        ASSERT_TRUE(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_environment.set("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
        // The real openers, not the fakes the test program starts with.
        m_browser = WebAuthSession::setBrowser({});
        m_opener = DesktopHandoff::setOpener({});
        FileReveal::setFolderOpener({});
        m_reporter = DesktopHandoff::setReporter({});
        m_failureHandler = WebAuthSession::setBrowserFailureHandler({});
        m_soundProbe = setSoundOutputProbe([] { return false; });
        HandoffNotices::install();
    }
    void TearDown() override
    {
        if (QDialog* window = HandoffNotices::signInAddressWindow())
            delete window;
        setSoundOutputProbe(m_soundProbe);
        WebAuthSession::setBrowserFailureHandler(m_failureHandler);
        DesktopHandoff::setReporter(m_reporter);
        DesktopHandoff::setOpener(m_opener);
        WebAuthSession::setBrowser(m_browser);
        AppCoreTest::TearDown();
    }

    static QPushButton* button(QWidget* window, const QString& text)
    {
        for (QPushButton* each : window->findChildren<QPushButton*>())
            if (each->text() == text)
                return each;
        return nullptr;
    }

private:
    QTemporaryDir m_bin;
    kelvast::testing::ScopedEnvironment m_environment;
    WebAuthSession::Browser m_browser;
    DesktopHandoff::Opener m_opener;
    DesktopHandoff::Reporter m_reporter;
    WebAuthSession::BrowserFailureHandler m_failureHandler;
    std::function<bool()> m_soundProbe;
};

TEST_F(HandoffFailuresTest, EachHandOffSaysWhatIsMissing)
{
    AppModel model;
    using Missing = DesktopHandoff::Missing;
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
        const QString sentence = DesktopHandoff::sentence(c.missing, c.detail);
        EXPECT_FALSE(sentence.isEmpty());
        switch (c.missing) {
        case Missing::browser: {
            // The sign-in keeps waiting; its address can be copied, and
            // "Abbrechen" ends it.
            const QString url = QStringLiteral("https://login.example.com/authorize?state=s-1&client_id=q");
            std::optional<WebAuthSession::Outcome> outcome;
            WebAuthSession session(url, QStringLiteral("brevlin"), QStringLiteral("s-1"),
                                   [&outcome](const WebAuthSession::Outcome& o) { outcome = o; });
            EXPECT_TRUE(session.start());
            KELVAST_WAIT_TRUE(HandoffNotices::signInAddressWindow()
                              && HandoffNotices::signInAddressWindow()->isVisible());
            QDialog* window = HandoffNotices::signInAddressWindow();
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
            KELVAST_WAIT_TRUE(outcome.has_value());
            EXPECT_EQ(outcome->error, WebAuthSession::Error::canceledLogin);
            EXPECT_FALSE(outcome->callbackURL);
            KELVAST_WAIT_TRUE(!HandoffNotices::signInAddressWindow());
            break;
        }
        case Missing::fileManager: {
            kelvast::testing::PrivateBus bus;
            if (!bus.isRunning()) {
                ADD_FAILURE() << "no dbus-daemon for the file manager's bus";
                break;
            }
            QFuture<FileReveal::Route> shown =
                FileReveal::showItems({c.detail + QStringLiteral("/A 001.jpg"), c.detail + QStringLiteral("/B.jpg")},
                                      bus.connect(QStringLiteral("app")));
            KELVAST_WAIT_TRUE(shown.isFinished());
            EXPECT_EQ(shown.result(), FileReveal::Route::nothing);
            KELVAST_WAIT_TRUE(model.windowState().toast().has_value());
            EXPECT_EQ(model.windowState().toast()->text, sentence);
            break;
        }
        case Missing::audioOutput: {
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
            KELVAST_WAIT_TRUE(view.soundNote()->isVisible());
            EXPECT_EQ(view.soundNote()->text(), sentence);
            break;
        }
        case Missing::secretService:
            EXPECT_EQ(DesktopHandoff::keychainProblem(KeychainStatus::noBackend), sentence);
            EXPECT_TRUE(PhonePairingSheet::keychainProblem(KeychainStatus::noBackend).startsWith(sentence));
            EXPECT_TRUE(sentence.startsWith(QStringLiteral("Kein Schlüsselbund-Dienst erreichbar")));
            break;
        }
    }
}

} // namespace quorvel::testing
