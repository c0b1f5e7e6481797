/*
 * A fixed table holds each program's stored name, shown label and ids, and the lookups below read
 * from it. The settings functions turn the stored text into a program and back, and the current
 * choice is then settled by asking which programs are installed. Starting a program goes through
 * one shared preparation step, which finds the desktop entry and reduces the addresses to local
 * paths. Only then do the two opening functions differ: one returns success, the other leaves
 * reporting to the hand-off.
 */
#include "Quorvel/EditorApp/EditorApp.h"

#include "core/PlatformWords.h"
#include "platform/Defaults.h"
#include "platform/DefaultsChanges.h"
#include "platform/DefaultsKeys.h"
#include "platform/DesktopApps.h"
#include "platform/DesktopHandoff.h"

#include <optional>
#include <utility>

namespace quorvel {

namespace detail_editorapp {

// Same text as photoEditorKey(); a changed key has to change in both places.
const kelvast::platform::DefaultsKeys::Registration registration({QStringLiteral("photoEditor")});

struct Program {
    EditorApp app;
    QString rawValue;
    QString label;
    QString bundleIdentifier;
    /// Desktop ids on Linux. Lightroom Classic and Lightroom have no Linux
    /// version; Blackmagic's installer of DaVinci Resolve (and of Resolve
    /// Studio) puts com.blackmagicdesign.resolve.desktop into
    /// /usr/share/applications.
    QStringList desktopIds;
};

const std::array<Program, 3>& programs()
{
    // Rows stand in the order of the enum, because program() uses the enum's number as the index:
    // davinci is 2 and so reads the third row. A new case needs its row at the same position.
    static const std::array<Program, 3> table{{
        {EditorApp::lightroomClassic,
         QStringLiteral("lightroomClassic"),
         QStringLiteral("Lightroom Classic"),
         QStringLiteral("com.adobe.LightroomClassicCC7"),
         {}},
        {EditorApp::lightroom,
         QStringLiteral("lightroom"),
         QStringLiteral("Lightroom"),
         QStringLiteral("com.adobe.lightroomCC"),
         {}},
        {EditorApp::davinci,
         QStringLiteral("davinci"),
         QStringLiteral("DaVinci Resolve"),
         QStringLiteral("com.blackmagic-design.DaVinciResolve"),
         {QStringLiteral("com.blackmagicdesign.resolve.desktop")}},
    }};
    return table;
}

const Program& program(EditorApp app)
{
    // A number outside the table makes at() throw std::out_of_range instead of reading past the
    // end.
    return programs().at(size_t(app));
}

std::optional<kelvast::platform::DesktopApp> installedApp(EditorApp app)
{
    auto& apps = kelvast::platform::DesktopApps::shared();
    // The first id that is found wins. An empty list skips the loop, so both Lightroom programs
    // come out as not installed without any lookup. The list belongs to the static table, so the
    // reference stays valid throughout.
    for (const QString& id : program(app).desktopIds) {
        if (std::optional<kelvast::platform::DesktopApp> found = apps.find(id))
            return found;
    }
    return std::nullopt;
}

} // namespace detail_editorapp

QString toString(EditorApp app)
{
    return detail_editorapp::program(app).rawValue;
}

std::optional<EditorApp> editorAppFromString(const QString& text)
{
    for (const detail_editorapp::Program& entry : detail_editorapp::programs()) {
        if (text == entry.rawValue)
            return entry.app;
    }
    return std::nullopt;
}

QString label(EditorApp app)
{
    return detail_editorapp::program(app).label;
}

QString bundleIdentifier(EditorApp app)
{
    return detail_editorapp::program(app).bundleIdentifier;
}

QStringList desktopIds(EditorApp app)
{
    return detail_editorapp::program(app).desktopIds;
}

QString photoEditorKey()
{
    return QStringLiteral("photoEditor");
}

EditorApp storedPhotoEditor(const kelvast::platform::Defaults& defaults)
{
    // Missing text becomes the empty text, which matches no row, so it takes the same fallback as
    // an unknown name.
    return editorAppFromString(defaults.string(photoEditorKey()).value_or(QString()))
        .value_or(EditorApp::lightroomClassic);
}

EditorApp storedPhotoEditor()
{
    return storedPhotoEditor(kelvast::platform::Defaults::standard());
}

void setPhotoEditor(EditorApp app)
{
    kelvast::platform::Defaults::standard().setString(photoEditorKey(), toString(app));
}

QMetaObject::Connection connectPhotoEditorChanges(QObject* context, std::function<void()> changed)
{
    return kelvast::platform::connectKeyChanges(context, {photoEditorKey()}, std::move(changed));
}

EditorApp currentEditorApp(EditorApp stored, const std::function<bool(EditorApp)>& installed)
{
    // The stored choice is asked first, so an installed DaVinci Resolve is kept when it was
    // stored, though it is not among the fallbacks. With lightroom stored and only Lightroom
    // Classic installed, the answer is Lightroom Classic.
    if (installed(stored))
        return stored;
    if (installed(EditorApp::lightroomClassic))
        return EditorApp::lightroomClassic;
    if (installed(EditorApp::lightroom))
        return EditorApp::lightroom;
    // The caller gets the user's own choice back and can name that program as missing.
    return stored;
}

EditorApp currentEditorApp()
{
    return currentEditorApp(storedPhotoEditor(), [](EditorApp app) { return isInstalled(app); });
}

bool isInstalled(EditorApp app)
{
    return detail_editorapp::installedApp(app).has_value();
}

namespace detail_editorapp {

/// The installed program and the local files of `urls`; none when there is
/// nothing to start.
std::optional<std::pair<kelvast::platform::DesktopApp, QStringList>> launch(EditorApp app, const QList<QUrl>& urls)
{
    const std::optional<kelvast::platform::DesktopApp> installed = installedApp(app);
    if (!installed || urls.isEmpty())
        return std::nullopt;
    QStringList files;
    for (const QUrl& url : urls) {
        // Other addresses are dropped one by one: two local files and one web address still start
        // the program with the two files.
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    if (files.isEmpty())
        return std::nullopt;
    return std::pair{*installed, files};
}

} // namespace detail_editorapp

bool open(EditorApp app, const QList<QUrl>& urls)
{
    // The local variable hides the function of the same name, hence the qualified call. The second
    // operand runs only when there is something to start.
    const auto launch = detail_editorapp::launch(app, urls);
    return launch && kelvast::platform::DesktopApps::shared().open(launch->first, launch->second);
}

void openOrTell(EditorApp app, const QList<QUrl>& urls)
{
    // Without an installed program or a local file this ends silently; callers that want to tell
    // the user about a missing program ask isInstalled() and use notInstalledSentence().
    if (const auto launch = detail_editorapp::launch(app, urls))
        kelvast::platform::DesktopHandoff::start(launch->first, launch->second);
}

QString notInstalledSentence(EditorApp app)
{
    return label(app) + QStringLiteral(" ist auf ") + kelvast::PlatformWords::word(QStringLiteral("diesem Mac"))
        + QStringLiteral(" nicht installiert.");
}

} // namespace quorvel
