#include "KelvastWidgets/WidgetHost.h"
#include "KelvastWidgets/WidgetGallery.h"
#include "KelvastWidgets/WidgetInstance.h"
#include "KelvastWidgets/WidgetLinks.h"
#include "KelvastWidgets/WidgetPlacement.h"
#include "KelvastWidgets/WidgetWindow.h"
#include "KelvastWidgets/tests/WidgetsTestSupport.h"
#include "testsupport/TestDesktop.h"
#include "testsupport/TestHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "testsupport/TestPaths.h"
#include <gtest/gtest.h>

namespace kelvast {

using namespace widgetstest;

namespace detail_widgethosttest {

struct HostLaunch {
    QString program;
    QStringList arguments;
};

// A private runtime folder, as the session's is.
QString hostRuntimeFolder(const QTemporaryDir& folder)
{
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder.path();
}

WidgetHost::Setup hostSetup(const QTemporaryDir& config, const QTemporaryDir& data)
{
    return {GlanceStore{data.filePath(QStringLiteral("Brevlin")), QStringLiteral("glance.json")},
            config.filePath(QStringLiteral("Brevlin/widgets.json")),
            config.filePath(QStringLiteral("autostart/kelvast-widgets.desktop")),
            QStringLiteral("/opt/quorvel/kelvast-widgets"), berlin()};
}

} // namespace detail_widgethosttest

using namespace detail_widgethosttest;

TEST(WidgetLinks, OpensWithTheProgramTheDesktopNamesForTheLinks)
{
    // A desktop of its own where the registered Quorvel takes "brevlin:".
    testing::TestDesktop desktop;
    ASSERT_TRUE(desktop.isValid());
    desktop.installProgram(QStringLiteral("quorvel"), {QStringLiteral("x-scheme-handler/brevlin")});
    QList<HostLaunch> launches;
    WidgetLinks links;
    links.setLauncher([&](const QString& program, const QStringList& arguments) {
        launches.append({program, arguments});
        return true;
    });
    links.setProgramFolder(QString());
    EXPECT_EQ(links.open(glanceLink::url(GlanceLink::importing)), QString());
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].program, desktop.root() + QStringLiteral("/bin/quorvel"));
    EXPECT_EQ(launches[0].arguments, QStringList{QStringLiteral("brevlin://import")});
}

TEST(WidgetLinks, WithoutAProgramForTheLinksStartsTheQuorvelBesideIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(testing::writeFile(folder.filePath(QStringLiteral("quorvel")), "#!/bin/sh\n", true));
    QList<HostLaunch> launches;
    WidgetLinks links;
    links.setLauncher([&](const QString& program, const QStringList& arguments) {
        launches.append({program, arguments});
        return true;
    });
    // Nothing on this desktop takes "brevlin:" links.
    testing::TestDesktop desktop;
    ASSERT_TRUE(desktop.isValid());
    links.setProgramFolder(folder.path());
    EXPECT_EQ(links.open(glanceLink::url(GlanceLink::release)), QString());
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].program, folder.filePath(QStringLiteral("quorvel")));
    EXPECT_EQ(launches[0].arguments, QStringList{QStringLiteral("brevlin://freigabe")});

    // Neither: a German reason, nothing started.
    links.setProgramFolder(folder.filePath(QStringLiteral("nirgends")));
    EXPECT_FALSE(links.open(glanceLink::url(GlanceLink::release)).isEmpty());
    EXPECT_EQ(launches.size(), 1);
}

TEST(WidgetPlacement, RoundTripsAndReadsTolerantly)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Brevlin/widgets.json"));
    const QList<PlacedWidget> widgets{{GlanceWidgetKind::backup, WidgetFamily::medium, 40, -20},
                                      {GlanceWidgetKind::release, WidgetFamily::small, 1800, 900}};
    ASSERT_EQ(WidgetPlacement::save(widgets, file), QString());
    EXPECT_EQ(WidgetPlacement::load(file), widgets);
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);

    EXPECT_TRUE(WidgetPlacement::decode("nicht json").isEmpty());
    EXPECT_TRUE(WidgetPlacement::load(folder.filePath(QStringLiteral("fehlt.json"))).isEmpty());
    const QList<PlacedWidget> read = WidgetPlacement::decode(R"({"widgets":[
        {"kind":"kelvast.unknown","family":"small","x":1,"y":2},
        {"kind":"kelvast.release","family":"large","x":5},
        {"kind":"kelvast.assignments","family":"large","x":1.5,"y":99999999999}]})");
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0], (PlacedWidget{GlanceWidgetKind::release, WidgetFamily::small, 5, 0}));
    EXPECT_EQ(read[1].family, WidgetFamily::large);
    EXPECT_EQ(read[1].x, 0);
    EXPECT_EQ(read[1].y, 1'000'000);
}

TEST(WidgetHost, TheAutostartEntryComesWithTheFirstWidgetAndGoesWithTheLast)
{
    QTemporaryDir config;
    QTemporaryDir data;
    const WidgetHost::Setup setup = hostSetup(config, data);
    QList<PlacedWidget> placed;
    {
        WidgetHost host(setup);
        host.start();
        // Nothing placed: the gallery opens, no entry.
        ASSERT_NE(host.gallery(), nullptr);
        EXPECT_TRUE(host.gallery()->isVisible());
        EXPECT_FALSE(QFile::exists(setup.autostartFile));

        host.gallery()->addButton(GlanceWidgetKind::backup)->click();
        ASSERT_EQ(host.windows().size(), 1);
        ASSERT_TRUE(QFile::exists(setup.autostartFile));
        QFile entry(setup.autostartFile);
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        EXPECT_TRUE(text.contains("Exec=/opt/quorvel/kelvast-widgets --background\n")) << text.constData();
        EXPECT_TRUE(text.contains("Name=Quorvel Widgets\n"));

        WidgetWindow* trail = host.add(GlanceWidgetKind::assignments, WidgetFamily::large);
        trail->move(333, 222);
        host.save();
        placed = host.placement();
        EXPECT_EQ(WidgetPlacement::load(setup.placementFile), placed);

        host.remove(host.windows().first());
        EXPECT_TRUE(QFile::exists(setup.autostartFile));
        host.remove(host.windows().first());
        EXPECT_TRUE(host.windows().isEmpty());
        EXPECT_FALSE(QFile::exists(setup.autostartFile));
        EXPECT_TRUE(WidgetPlacement::load(setup.placementFile).isEmpty());

        ASSERT_EQ(WidgetPlacement::save(placed, setup.placementFile), QString());
    }
    // A new start puts the widgets back where they were.
    WidgetHost again(setup);
    again.start();
    EXPECT_EQ(again.placement(), placed);
    EXPECT_EQ(again.windows().last()->pos(), QPoint(333, 222));
    EXPECT_TRUE(again.gallery() == nullptr);
    EXPECT_TRUE(QFile::exists(setup.autostartFile));
}

TEST(WidgetInstance, ASecondStartOpensTheGalleryOfTheFirstAndExits)
{
    QTemporaryDir runtime;
    QTemporaryDir config;
    WidgetInstance first(hostRuntimeFolder(runtime));
    ASSERT_EQ(first.claim(), WidgetInstance::Claim::first);
    WidgetInstance second(runtime.path());
    EXPECT_EQ(second.claim(), WidgetInstance::Claim::running);
    QSignalSpy gallery(&first, &WidgetInstance::galleryRequested);

    const auto start = [&](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(kelvast::testing::buildPath(KELVAST_WIDGETS_PROGRAM), arguments);
        EXPECT_TRUE(process.waitForStarted());
        // The event loop answers the second start while it waits.
        EXPECT_TRUE(testing::waitFor([&] { return process.state() == QProcess::NotRunning; }, 20'000));
        return process.exitCode();
    };

    EXPECT_EQ(start({QStringLiteral("--background")}), 0);
    EXPECT_EQ(gallery.size(), 0);
    EXPECT_EQ(start({}), 0);
    EXPECT_EQ(gallery.size(), 1);
    // Neither start wrote anything.
    EXPECT_TRUE(QDir(config.path()).isEmpty());
}

TEST(WidgetInstance, AnUnknownRequestIsRefused)
{
    QTemporaryDir runtime;
    WidgetInstance first(hostRuntimeFolder(runtime));
    ASSERT_EQ(first.claim(), WidgetInstance::Claim::first);
    QSignalSpy gallery(&first, &WidgetInstance::galleryRequested);
    QLocalSocket socket;
    socket.connectToServer(first.socketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write("{\"kind\":\"open\"}\n");
    ASSERT_TRUE(testing::waitFor([&] { return socket.canReadLine(); }));
    EXPECT_TRUE(socket.readLine().contains("\"ok\":false"));
    EXPECT_EQ(gallery.size(), 0);

    // A runtime folder open to others gives no channel at all.
    QTemporaryDir open;
    QFile::setPermissions(open.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    WidgetInstance shared(open.path());
    EXPECT_EQ(shared.claim(), WidgetInstance::Claim::alone);
}

} // namespace kelvast
