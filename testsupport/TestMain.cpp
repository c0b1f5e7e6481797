// Shared main() of the GoogleTest executables: a Qt application object
// exists for the whole run, so event loops, timers and QSignalSpy work.
// The keychain is one in memory, neither the browser nor the desktop's
// handler opens anything, and udisks is not asked for a disk's UUID (a test
// that wants it puts a fake one on a bus of its own): no test ever reaches
// the desktop's.
//
// Run as root (as CI runs), a test program first goes into a mount
// namespace of its own, private in both directions: the tmpfs and disk
// images its tests mount are seen by no other test program running beside
// it (whose models follow their mount table and would read their library
// again at every change), nor by the computer, and they go with the program
// however it ends. The computer's mounts made meanwhile stay outside too.
// A normal user's test program cannot mount outside a namespace of its own
// (those tests run again in one or skip), so it has no mounts to keep in.
#include "core/RunDetached.h"
#include "platform/DesktopHandoff.h"
#include "platform/Keychain.h"
#include "platform/UdisksBlocks.h"
#include "platform/WebAuthSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

/// Before any thread is started: unshare() refuses a new mount namespace to
/// a process whose threads share its file-system context.
void keepMountsToThisProgram()
{
    if (::geteuid() != 0)
        return;
    if (::unshare(CLONE_NEWNS) != 0) {
        std::fprintf(stderr, "note: no mount namespace of its own (%s): mounts are shared with other programs\n",
                     std::strerror(errno));
        return;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        std::fprintf(stderr, "note: the mount namespace could not be made private (%s)\n", std::strerror(errno));
}

} // namespace

int main(int argc, char** argv)
{
    keepMountsToThisProgram();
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
