#pragma once

// What the program hands to the desktop, and what a Linux session may not
// have to take it: a browser for a sign-in, a file manager, a sound output,
// a Secret Service. Every part that hands something off says in the same
// German words what is missing, at once, instead of waiting or doing
// nothing: the sentences are made here and nowhere else.
//
// `open` asks the desktop's handler (xdg-open) and watches whether it took
// the address: xdg-open ends with an error status when no program is
// registered, and some handlers keep xdg-open running for as long as the
// program they started, so one still running after a moment counts as taken.

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

class QObject;

namespace kelvast::platform::DesktopHandoff {

enum class Missing {
    browser, // no browser opened a sign-in's address
    fileManager, // no file manager showed the files or their folder
    audioOutput, // no audio server: a video plays without sound
    secretService, // no Secret Service keeps the secrets
};

/// The sentence for what is missing. `detail`: for `fileManager` the folder
/// that could not be shown.
QString sentence(Missing what, const QString& detail = {});

/// The keychain's status in words, never as its number: 0 gives an empty
/// text, the missing Secret Service gives `sentence(Missing::secretService)`.
QString keychainProblem(std::int32_t status);

/// Whether `open` counts an address as taken.
using Done = std::function<void(bool opened)>;
/// Hands `url` to the desktop's handler; `done` runs once, on the calling
/// (GUI) thread, as soon as it is known whether a handler took it, never
/// inside this call and not after `context` is gone.
void open(const QUrl& url, QObject* context, Done done);

/// How addresses are opened (default: xdg-open as above; tests: a fake).
using Opener = std::function<void(const QUrl& url, QObject* context, Done done)>;
/// Gives the opener it replaces; an empty one restores the default.
Opener setOpener(Opener opener);

/// The moment after which an xdg-open still running counts as taken.
inline constexpr int handlerGraceMs = 3000;

/// Tells the user what is missing; the application installs one that shows
/// the sentence at once (default: the log). Call on the GUI thread.
using Reporter = std::function<void(Missing what, const QString& sentence)>;
/// Gives the reporter it replaces.
Reporter setReporter(Reporter reporter);
void report(Missing what, const QString& detail = {});

} // namespace kelvast::platform::DesktopHandoff
