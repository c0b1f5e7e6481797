// Shared main() of the GoogleTest executables: a Qt application object
// exists for the whole run, so event loops, timers and QSignalSpy work.
// The keychain is one in memory, neither the browser nor the desktop's
// handler opens anything, and udisks is not asked for a disk's UUID (a test
// that wants it puts a fake one on a bus of its own): no test ever reaches
// the desktop's.
#include "core/RunDetached.h"
#include "platform/DesktopHandoff.h"
#include "platform/Keychain.h"
#include "platform/UdisksBlocks.h"
#include "platform/WebAuthSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

#include <memory>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    kelvast::platform::Keychain::setShared(std::make_shared<kelvast::platform::InMemorySecretStore>());
    kelvast::platform::WebAuthSession::setBrowser([](const QString&) { return false; });
    kelvast::platform::setDefaultUdisksBus(kelvast::platform::UdisksBus::nowhere());
    kelvast::platform::DesktopHandoff::setOpener(
        [](const QUrl&, QObject*, const kelvast::platform::DesktopHandoff::Done& done) { done(false); });
    QApplication app(argc, argv);
    kelvast::reserveSharedPool();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
