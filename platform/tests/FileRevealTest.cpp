#include "platform/FileReveal.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

using kelvast::platform::FileReveal;

namespace detail_filerevealtest {

const QString managerName = QStringLiteral("org.freedesktop.FileManager1");
const QString managerPath = QStringLiteral("/org/freedesktop/FileManager1");

// The file manager's interface as Nautilus and Dolphin offer it; records
// what it was asked to show and answers, refuses or stays silent.
class FakeFileManager : public QDBusVirtualObject {
public:
    enum class Answer { reply, error, silence };
    Answer answer = Answer::reply;
    QList<QStringList> shown;
    QStringList startupIds;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != managerName || message.member() != QLatin1String("ShowItems"))
            return false;
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() != 2)
            return false;
        shown.append(arguments.at(0).toStringList());
        startupIds.append(arguments.at(1).toString());
        if (answer == Answer::reply)
            connection.send(message.createReply());
        else if (answer == Answer::error)
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                     QStringLiteral("refused")));
        return true;
    }
};

} // namespace detail_filerevealtest

class FileRevealTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileReveal::setFolderOpener([this](const QUrl& folder) {
            opened.append(folder);
            return true;
        });
    }
    void TearDown() override { FileReveal::setFolderOpener({}); }

    FileReveal::Route show(const QStringList& paths, const QDBusConnection& bus)
    {
        QFuture<FileReveal::Route> future = FileReveal::showItems(paths, bus);
        EXPECT_TRUE(kelvast::testing::waitFor([&] { return future.isFinished(); }));
        return future.isFinished() ? future.result() : FileReveal::Route::nothing;
    }

    const QStringList files = {QStringLiteral("/media/SSD/Tag 1/A 001.jpg"),
                               QStringLiteral("/media/SSD/Tag 1/#2 100%.mov"), QStringLiteral("/media/SSD/Tag 2/B.jpg"),
                               QStringLiteral("/media/SSD/Tag 1/C.jpg")};
    const QList<QUrl> folders = {QUrl::fromLocalFile(QStringLiteral("/media/SSD/Tag 1")),
                                 QUrl::fromLocalFile(QStringLiteral("/media/SSD/Tag 2"))};
    QList<QUrl> opened;
};

TEST_F(FileRevealTest, TheFileManagerShowsTheFilesSelected)
{
    using detail_filerevealtest::FakeFileManager;
    kelvast::testing::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection service = bus.connect(QStringLiteral("filemanager"));
    FakeFileManager manager;
    ASSERT_TRUE(service.registerVirtualObject(detail_filerevealtest::managerPath, &manager));
    ASSERT_TRUE(service.registerService(detail_filerevealtest::managerName));
    QDBusConnection client = bus.connect(QStringLiteral("app"));

    EXPECT_EQ(show(files, client), FileReveal::Route::fileManager);
    ASSERT_EQ(manager.shown.size(), 1);
    EXPECT_EQ(manager.shown[0],
              (QStringList{"file:///media/SSD/Tag%201/A%20001.jpg", "file:///media/SSD/Tag%201/%232%20100%25.mov",
                           "file:///media/SSD/Tag%202/B.jpg", "file:///media/SSD/Tag%201/C.jpg"}));
    EXPECT_EQ(manager.startupIds, QStringList{QString()});
    EXPECT_TRUE(opened.isEmpty());

    // A file manager that refuses, or does not answer within a second, is
    // replaced by opening the folders.
    manager.answer = FakeFileManager::Answer::error;
    EXPECT_EQ(show(files, client), FileReveal::Route::folders);
    EXPECT_EQ(opened, folders);
    opened.clear();
    manager.answer = FakeFileManager::Answer::silence;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(show(files, client), FileReveal::Route::folders);
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(opened, folders);
    service.unregisterObject(detail_filerevealtest::managerPath);
}

TEST_F(FileRevealTest, WithoutAFileManagerEachFolderOpensOnce)
{
    kelvast::testing::PrivateBus bus;
    if (bus.isRunning()) {
        // The service is neither registered nor can it be started.
        EXPECT_EQ(show(files, bus.connect(QStringLiteral("app"))), FileReveal::Route::folders);
        EXPECT_EQ(opened, folders);
        opened.clear();
    }
    // No session bus at all.
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus"));
    EXPECT_EQ(show(files, none), FileReveal::Route::folders);
    EXPECT_EQ(opened, folders);
    QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
    opened.clear();
    EXPECT_EQ(show({}, none), FileReveal::Route::nothing);
    EXPECT_TRUE(opened.isEmpty());
}
