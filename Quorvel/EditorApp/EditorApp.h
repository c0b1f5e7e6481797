#pragma once

// The outside programs that recordings are handed to: the photo program the
// user chose in the settings (Lightroom Classic by default) and DaVinci
// Resolve for videos. On this computer a program is found by its desktop
// entries; a program that has no Linux version has none and is therefore
// never installed (callers then say so with `notInstalledSentence`).

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>
#include <optional>

class QObject;

namespace kelvast::platform {
class Defaults;
}

namespace quorvel {

enum class EditorApp { lightroomClassic, lightroom, davinci };

inline constexpr std::array<EditorApp, 3> allEditorApps{EditorApp::lightroomClassic, EditorApp::lightroom,
                                                        EditorApp::davinci};

/// Raw value: "lightroomClassic", "lightroom", "davinci".
QString toString(EditorApp app);
/// The case of a raw value (case-sensitive), else absent.
std::optional<EditorApp> editorAppFromString(const QString& text);
/// "Lightroom Classic", "Lightroom", "DaVinci Resolve".
QString label(EditorApp app);
/// The program's identifier on macOS, kept as data (stored and exchanged
/// texts name the programs by it).
QString bundleIdentifier(EditorApp app);
/// The desktop ids under which the program is installed here, in the order
/// they are looked for; empty for a program without a Linux version.
QStringList desktopIds(EditorApp app);

/// The settings key of the chosen photo program: "photoEditor".
QString photoEditorKey();
/// The stored choice; nothing stored or any other text counts as
/// Lightroom Classic.
EditorApp storedPhotoEditor(const kelvast::platform::Defaults& defaults);
/// The choice stored in the standard settings.
EditorApp storedPhotoEditor();
/// Stores the choice under "photoEditor" as its raw value.
void setPhotoEditor(EditorApp app);
/// Calls `changed` on each change of "photoEditor" while `context` lives.
QMetaObject::Connection connectPhotoEditorChanges(QObject* context, std::function<void()> changed);

/// The program for photos given the stored choice and which programs are
/// installed: the choice when installed, else Lightroom Classic, else
/// Lightroom when installed, else the choice even though it is missing.
EditorApp currentEditorApp(EditorApp stored, const std::function<bool(EditorApp)>& installed);
/// The program for photos, from the standard settings and this computer.
EditorApp currentEditorApp();

/// Whether the program is installed on this computer.
bool isInstalled(EditorApp app);
/// Opens all files in the program in one start; true when it started.
/// Does nothing (false) when the program is not installed, when `urls` is
/// empty, or for addresses that are no local files.
bool open(EditorApp app, const QList<QUrl>& urls);
/// `open`, telling the user when the installed program does not start
/// (`DesktopHandoff::start`).
void openOrTell(EditorApp app, const QList<QUrl>& urls);

/// "<label> ist auf diesem Rechner nicht installiert." (the answer of a
/// hand-off to a missing program).
QString notInstalledSentence(EditorApp app);

} // namespace quorvel
