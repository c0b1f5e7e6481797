#pragma once

// Reels on the model: the hand-off of a reel's text and video to Edits, the
// same started from a reel reminder, and marking a reel as posted with its
// undo step. Reels are posted by hand in Edits: the hand-off copies the
// post text and gives the video to Edits, the marking records that the reel
// went out. GUI thread; the waits continue on it. The central model builds
// it over the assignments, the export watch and the Edits bridge.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/PostPrep/ReelHandoffModel.h"
#include "platform/FileReveal.h"

#include <QDateTime>
#include <QObject>

#include <functional>

namespace quorvel {

class AppModel;
class AssignmentService;
class EditsBridge;
class ExportWatchStore;

class ReelActions : public QObject, public ReelHandoffModel {
    Q_OBJECT
public:
    /// What the actions read and change, and where their undo steps and
    /// toasts go; each outlives them.
    struct Links {
        AppModel& model;
        AssignmentService& assignments;
        ExportWatchStore& exportWatch;
        EditsBridge& editsBridge;
    };

    /// How reels reach the desktop. Each empty member means the real thing:
    /// the clipboard, the Edits bridge's import, the Edits application
    /// (`editsAppURL`), a start of that application with the files, the file
    /// manager, the video reader (called on a pool thread) and the clock.
    /// Tests put their own in place.
    struct Desk {
        std::function<void(const QString& text)> copyText;
        std::function<QFuture<std::optional<QString>>(const QStringList& files, const QString& title)> importToEdits;
        std::function<std::optional<QString>()> findEdits;
        std::function<bool(const QString& app, const QStringList& files)> openWith;
        std::function<QFuture<kelvast::platform::FileReveal::Route>(const QStringList& paths)> reveal;
        std::function<std::optional<double>(const QString& path)> videoDuration;
        std::function<QDateTime()> now;
    };

    explicit ReelActions(Links links, QObject* parent = nullptr);

    Desk desk;

    QObject* reelHandoffObject() override { return this; }
    /// Copies the reel's post text, then gives its video to Edits: through the
    /// bridge, else by starting the Edits application with it, else by showing
    /// it in the file manager. Answers one German sentence of what happened;
    /// never fails. On this platform Edits does not exist, so the video is
    /// shown in the file manager.
    QFuture<QString> handOffReel(const kelvast::tasks::Assignment& reel) override;
    /// The hand-off of the reel with the id, its sentence as a toast ("film");
    /// silent when the reel is gone.
    QFuture<void> sendReelToEdits(const QUuid& id);
    /// Marks the reel as posted now ("Stand: Fertig" first where needed, then
    /// "Stand: Gepostet"), with one undo step "Als gepostet markieren" and the
    /// toast „title“ ist sichtbar.; true once stored. False, and silent, for an
    /// unknown or already posted reel; a failed update is the service's message
    /// and an error toast.
    QFuture<bool> markReelVisible(const QUuid& id) override;
    /// Writes the status and posting date back (the undo of a marking): no
    /// activity entry, no toast; a failure is the service's message.
    QFuture<bool> undoReelVisible(const QUuid& id, AssignmentStatus status, const std::optional<QDateTime>& postedAt);
    /// Puts the reel's post text on the clipboard.
    void copyReelText(const kelvast::tasks::Assignment& reel) override;
    /// The rule problems of the reel, its video looked for where the export
    /// watch places it.
    QStringList reelProblems(const kelvast::tasks::Assignment& reel) const override;
    /// The length of the video in seconds: the export ledger's for the same
    /// content, else read from the file on a pool thread; absent when unknown.
    QFuture<std::optional<double>> reelDuration(const kelvast::tasks::ExportRef& video) override;

private:
    Links m_links;
};

} // namespace quorvel
