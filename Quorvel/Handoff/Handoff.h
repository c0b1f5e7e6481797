#pragma once

// Gives the files of an assignment to the program they are edited in and
// answers every attempt with one German sentence that the caller shows as
// it is; nothing here throws to its caller, and no file is copied, moved or
// renamed: the programs get the files where they lie.
//
// On this computer: Lightroom Classic and Lightroom have no Linux version,
// so a hand-off of photos answers that the program is not installed here;
// videos go to DaVinci Resolve when it is installed. Edits has no Linux
// version either: the automation bridge never reaches it and no Edits
// application is found, so its hand-off shows the files in the file manager
// and says so.
//
// Call on the GUI thread; the waits (the bridge's import, the status change,
// the file manager) continue there without blocking it.

#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/Handoff/HandoffModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "platform/FileReveal.h"
#include "tasks/AssignmentFormat.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

/// The files to hand off for the assignment, as absolute paths: its exports
/// inside the export folder that exist, in order; when none of them exists
/// (or no export folder is set), its material inside the library folder
/// without testing for existence; empty without a library folder.
QStringList materialFiles(const AssignmentEntry& entry, HandoffModel& model);

/// The program the items go to: the photo program when one item is no
/// video, DaVinci Resolve when all are; for no items DaVinci Resolve for a
/// reel and the photo program otherwise.
EditorApp handoffEditor(const QList<MediaItem>& items, kelvast::tasks::AssignmentFormat format);

/// Opens the items in the photo or video program with one start and moves
/// an idea or planned assignment to in progress; the sentence for the user
/// ("Eine Datei in DaVinci Resolve geöffnet.", or why nothing was opened).
QFuture<QString> openInEditor(const AssignmentEntry& entry, const QList<MediaItem>& items, HandoffModel& model);

/// Where Edits is installed. Edits is an application bundle of the other
/// platform only ("Edits.app" in "/Applications" or in the home folder's
/// "Applications"); no such bundle can run here, so there is none.
std::optional<QString> editsAppURL();

/// Shows files selected in the file manager; the future finishes once they
/// are shown (or could not be).
using FileRevealer = std::function<QFuture<kelvast::platform::FileReveal::Route>(const QStringList& paths)>;

/// Gives the files (absolute paths) to Edits: first through the bridge's
/// import with the title and note (the bridge's sentence when it took them,
/// with no file manager and no clipboard change); otherwise the files are
/// shown in the file manager ("Edits ist nicht installiert. Die Dateien
/// liegen im Dateimanager bereit."). The caption never goes to the
/// automation. An empty revealer shows the files through `FileReveal`.
QFuture<QString> handOffToEdits(EditsBridge& bridge, const QStringList& files, const QString& title,
                                const std::optional<QString>& caption, const std::optional<QString>& note = {},
                                FileRevealer reveal = {});

/// The export recognition under the hand-off's name: the model's one
/// implementation (`HandoffModel::recognizeExports`).
void recognizeExports(HandoffModel& model);

} // namespace quorvel
