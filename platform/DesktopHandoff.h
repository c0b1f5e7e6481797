#pragma once

// What the program hands to the desktop, and what a Linux session may not
// have to take it: a browser for a sign-in, a file manager, a sound output,
// a Secret Service. Every part that hands something off says in the same
// German words what is missing, at once, instead of waiting or doing
// nothing: the sentences are made here and nowhere else.
//
// `open` is the one way an address or a folder goes to another program:
// it looks up the program the desktop's rules give the address's type
// (`MimeApps`) and starts that program with it (`DesktopApps`). Only a
// program that started counts as opened, so a desktop with no handler for
// the address says so instead of doing nothing; `openOrTell` also tells the
// user, with the way on (the folder's or the file's path, the address to
// copy).

#include "platform/DesktopApps.h"

#include <QString>
#include <QStringList>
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
    webPage, // no browser opened a web page
    address, // no program opened an address of another kind
    file, // no program opened a file
    programStart, // a program could not be started
    program, // a program is not installed here
};

/// The sentence for what is missing. `detail`: for `fileManager` the folder
/// that could not be shown, for `file` the file, for `programStart` and
/// `program` the program's name. For `webPage` and `address` the sentence
/// says to copy the address, which the application shows beside it.
QString sentence(Missing what, const QString& detail = {});

/// The keychain's status in words, never as its number: 0 gives an empty
/// text, the missing Secret Service gives `sentence(Missing::secretService)`.
QString keychainProblem(std::int32_t status);

/// Whether `open` counts an address as taken.
using Done = std::function<void(bool opened)>;
/// Hands `url` (an address, or a local file or folder) to the program the
/// desktop's rules give its type; `done` runs once, on the calling (GUI)
/// thread, as soon as it is known whether such a program started with it,
/// never inside this call and not after `context` is gone. The lookup runs
/// off the GUI thread.
void open(const QUrl& url, QObject* context, Done done);

/// What is missing when nothing took `url`: `fileManager` for a folder,
/// `file` for another local file, `webPage` for an http(s) address,
/// `address` for any other; and the way on that goes with it (the path,
/// the address).
Missing missingFor(const QUrl& url);
QString wayOnFor(const QUrl& url);
/// `open`, and when nothing took the address, `report` of what is missing
/// and the way on. `done` (optional) runs as for `open`; an absent
/// `context` is the application object.
void openOrTell(const QUrl& url, QObject* context = nullptr, Done done = {});

/// Starts a program with files (`DesktopApps::shared().open`); when it does
/// not start, `report(Missing::programStart, app.name)`. True when it
/// started.
bool start(const DesktopApp& app, const QStringList& files);

/// How addresses are opened (default: the handler's program as above;
/// tests: a fake).
using Opener = std::function<void(const QUrl& url, QObject* context, Done done)>;
/// Gives the opener it replaces; an empty one restores the default.
Opener setOpener(Opener opener);

/// Tells the user what is missing; the application installs one that shows
/// the sentence at once, with `detail` as the way on where it belongs
/// beside the sentence (the address to copy). Default: the log. Call on
/// the GUI thread.
using Reporter = std::function<void(Missing what, const QString& sentence, const QString& detail)>;
/// Gives the reporter it replaces.
Reporter setReporter(Reporter reporter);
void report(Missing what, const QString& detail = {});

} // namespace kelvast::platform::DesktopHandoff
