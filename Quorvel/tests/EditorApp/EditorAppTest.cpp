#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "platform/DefaultsKeys.h"
#include "platform/DesktopApps.h"
#include "platform/DesktopEntry.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <vector>

namespace quorvel::testing {

namespace detail_editorapptest {

struct Launch {
    QString program;
    QStringList arguments;
};

} // namespace detail_editorapptest

class EditorAppTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        environment.set("XDG_DATA_HOME", tempPath(QStringLiteral("data-home")).toUtf8());
        environment.set("XDG_DATA_DIRS", tempPath(QStringLiteral("data-system")).toUtf8());
        kelvast::platform::DesktopApps::shared().refresh();
        kelvast::platform::DesktopApps::shared().setLauncher(
            [this](const QString& program, const QStringList& arguments, const QString&) {
                launches.push_back({program, arguments});
                return true;
            });
    }
    void TearDown() override
    {
        kelvast::platform::DesktopApps::shared().setLauncher({});
        kelvast::platform::DesktopApps::shared().refresh();
        AppCoreTest::TearDown();
    }

    /// Installs DaVinci Resolve the way Blackmagic's installer does, with a
    /// program that writes its arguments (each ended by a NUL) into a file
    /// beside itself.
    QString installResolve(bool refresh = true)
    {
        const QString program = tempPath(QStringLiteral("Blackmagic Design/bin/resolve"));
        EXPECT_TRUE(kelvast::testing::writeFile(program,
                                                "#!/bin/sh\n"
                                                "out=\"$(dirname \"$0\")/arguments\"\n"
                                                "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp\"\n"
                                                "mv \"$out.tmp\" \"$out\"\n",
                                                true));
        const QString entry =
            QStringLiteral("[Desktop Entry]\nVersion=1.0\nType=Application\nName=DaVinci Resolve\n"
                           "Icon=DV_Resolve\nExec=%1\nTerminal=false\nMimeType=application/x-resolveproj;\n"
                           "Categories=AudioVideo;\n")
                .arg(kelvast::platform::DesktopEntry::execValue({program}, {QStringLiteral("%u")}));
        EXPECT_TRUE(kelvast::testing::writeFile(
            tempPath(QStringLiteral("data-system/applications/com.blackmagicdesign.resolve.desktop")), entry.toUtf8()));
        if (refresh)
            kelvast::platform::DesktopApps::shared().refresh();
        return program;
    }

    kelvast::testing::ScopedEnvironment environment;
    std::vector<detail_editorapptest::Launch> launches;
};

TEST_F(EditorAppTest, TheProgramTable)
{
    struct Row {
        EditorApp app;
        const char* raw;
        const char* label;
        const char* bundle;
        QStringList desktopIds;
    };
    const std::vector<Row> rows = {
        {EditorApp::lightroomClassic, "lightroomClassic", "Lightroom Classic", "com.adobe.LightroomClassicCC7", {}},
        {EditorApp::lightroom, "lightroom", "Lightroom", "com.adobe.lightroomCC", {}},
        {EditorApp::davinci,
         "davinci",
         "DaVinci Resolve",
         "com.blackmagic-design.DaVinciResolve",
         {QStringLiteral("com.blackmagicdesign.resolve.desktop")}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(toString(row.app), QString::fromLatin1(row.raw));
        EXPECT_EQ(editorAppFromString(QString::fromLatin1(row.raw)), row.app);
        EXPECT_EQ(label(row.app), QString::fromLatin1(row.label));
        EXPECT_EQ(bundleIdentifier(row.app), QString::fromLatin1(row.bundle));
        EXPECT_EQ(desktopIds(row.app), row.desktopIds);
    }
    EXPECT_FALSE(editorAppFromString(QStringLiteral("Lightroom")));
    EXPECT_FALSE(editorAppFromString(QString()));
    EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(photoEditorKey()));
    EXPECT_EQ(notInstalledSentence(EditorApp::lightroomClassic),
              QStringLiteral("Lightroom Classic ist auf diesem Rechner nicht installiert."));
}

TEST_F(EditorAppTest, TheStoredChoiceAndThePhotoProgram)
{
    using E = EditorApp;
    // What is stored under "photoEditor" and what it counts as.
    defaults().remove(photoEditorKey());
    EXPECT_EQ(storedPhotoEditor(defaults()), E::lightroomClassic);
    for (const auto& [text, app] : std::vector<std::pair<QString, E>>{{"lightroom", E::lightroom},
                                                                      {"lightroomClassic", E::lightroomClassic},
                                                                      {"davinci", E::davinci},
                                                                      {"Lightroom", E::lightroomClassic},
                                                                      {"capture one", E::lightroomClassic},
                                                                      {"", E::lightroomClassic}}) {
        defaults().setString(photoEditorKey(), text);
        EXPECT_EQ(storedPhotoEditor(defaults()), app) << text.toStdString();
    }
    defaults().setInteger(photoEditorKey(), 1);
    EXPECT_EQ(storedPhotoEditor(defaults()), E::lightroomClassic);

    struct Case {
        E stored;
        QList<E> installed;
        E current;
    };
    const std::vector<Case> cases = {
        {E::lightroomClassic, {E::lightroomClassic}, E::lightroomClassic},
        {E::lightroom, {E::lightroomClassic}, E::lightroomClassic},
        {E::lightroomClassic, {E::lightroom}, E::lightroom},
        {E::lightroom, {E::lightroom, E::lightroomClassic}, E::lightroom},
        {E::lightroom, {}, E::lightroom},
        {E::lightroomClassic, {E::davinci}, E::lightroomClassic},
        {E::davinci, {E::lightroom}, E::lightroom},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(currentEditorApp(c.stored, [&](E app) { return c.installed.contains(app); }), c.current)
            << toString(c.stored).toStdString();
    }

    // On this computer neither Lightroom has a Linux version: the stored
    // choice stands, though it is not installed.
    installResolve();
    defaults().setString(photoEditorKey(), QStringLiteral("lightroom"));
    EXPECT_EQ(currentEditorApp(), E::lightroom);
    EXPECT_FALSE(isInstalled(E::lightroom));
}

TEST_F(EditorAppTest, OpenHandsAllFilesToAnInstalledProgramInOneStart)
{
    const QList<QUrl> urls = {QUrl::fromLocalFile(QStringLiteral("/media/SSD/Tag 1/A001.mov")),
                              QUrl::fromLocalFile(QStringLiteral("/media/SSD/Tag 1/B002.mov"))};
    // Nothing installed: nothing starts.
    for (const EditorApp app : allEditorApps) {
        EXPECT_FALSE(isInstalled(app));
        open(app, urls);
    }
    EXPECT_TRUE(launches.empty());

    const QString program = installResolve();
    EXPECT_TRUE(isInstalled(EditorApp::davinci));
    EXPECT_FALSE(isInstalled(EditorApp::lightroomClassic));
    open(EditorApp::davinci, {});
    open(EditorApp::davinci, {QUrl(QStringLiteral("https://example.org/a.mov"))});
    open(EditorApp::lightroomClassic, urls);
    EXPECT_TRUE(launches.empty());
    open(EditorApp::davinci, urls);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, program);
    EXPECT_EQ(launches[0].arguments, (QStringList{urls[0].toLocalFile(), urls[1].toLocalFile()}));
}

TEST_F(EditorAppTest, AProgramInstalledMeanwhileIsFoundWhenTheAppBecomesActive)
{
    EXPECT_FALSE(isInstalled(EditorApp::davinci));
    installResolve(false);
    EXPECT_FALSE(isInstalled(EditorApp::davinci));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(isInstalled(EditorApp::davinci));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(isInstalled(EditorApp::davinci));
}

TEST_F(EditorAppTest, NamesReachTheProgramUnchanged)
{
    const QString program = installResolve();
    kelvast::platform::DesktopApps::shared().setLauncher({});
    const QStringList names = {QStringLiteral("/media/SSD/Tag 1/Clip mit Leerzeichen.mov"),
                               QStringLiteral("/media/SSD/\"Zitat\" 'einfach'.mov"),
                               QStringLiteral("/media/SSD/$(id) `id` $HOME; rm -rf x &.mov"),
                               QStringLiteral("/media/SSD/-rf"), QStringLiteral("/media/SSD/100% \\ Ü.mov")};
    QList<QUrl> urls;
    for (const QString& name : names)
        urls.append(QUrl::fromLocalFile(name));
    open(EditorApp::davinci, urls);
    const QString recorded = QFileInfo(program).absolutePath() + QStringLiteral("/arguments");
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(recorded); }));
    QFile file(recorded);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.endsWith('\0'));
    bytes.chop(1);
    QStringList arguments;
    for (const QByteArray& argument : bytes.split('\0'))
        arguments.append(QString::fromUtf8(argument));
    EXPECT_EQ(arguments, names);
}

} // namespace quorvel::testing
