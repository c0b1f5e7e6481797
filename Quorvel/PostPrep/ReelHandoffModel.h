#pragma once

// What the reel sheet asks of a reel beyond its record: the hand-off of its
// text and video to Edits, marking it as posted (one undo step), its text
// on the clipboard, the rule problems of its video and the video's length.
// The central model's reel actions implement it.

#include "core/ModelPointer.h"
#include "tasks/Assignment.h"
#include "tasks/PostPage.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace quorvel {

class ReelHandoffModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* reelHandoffObject() = 0;
    /// Hands the reel's video on to be edited; one German sentence of what happened.
    virtual QFuture<QString> handOffReel(const kelvast::tasks::Assignment& reel) = 0;
    /// Marks the reel as posted now, undoable; true once stored.
    virtual QFuture<bool> markReelVisible(const QUuid& id) = 0;
    /// Puts the reel's post text on the clipboard.
    virtual void copyReelText(const kelvast::tasks::Assignment& reel) = 0;
    /// The rule problems of the reel.
    virtual QStringList reelProblems(const kelvast::tasks::Assignment& reel) const = 0;
    /// The length of the reel's video in seconds; absent when unknown.
    virtual QFuture<std::optional<double>> reelDuration(const kelvast::tasks::ExportRef& video) = 0;

protected:
    ~ReelHandoffModel() = default;
};

/// The reel actions held so that they read null once their object is gone.
using ReelHandoffPointer = kelvast::ModelPointer<ReelHandoffModel, &ReelHandoffModel::reelHandoffObject>;

} // namespace quorvel
