#pragma once

// Reels are posted by hand in Edits: when a planned reel is due, which video
// it posts, the notice that tells the user and marking it as posted.

#include "tasks/Assignment.h"
#include "tasks/PostPage.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvast::tasks::ReelPlan {

/// "Bereit für Edits".
QString readyWord();

/// A reel for Instagram with at least one post page.
bool isPlannedReel(const Assignment& assignment);
/// A planned reel, neither deleted, archived nor posted, whose post time is
/// set and not later than `now`.
bool isDue(const Assignment& assignment, const QDateTime& now);
/// The first item of the first post page.
std::optional<ExportRef> video(const Assignment& assignment);

struct Notice {
    QString title;
    QString body;

    bool operator==(const Notice&) const = default;
};

/// "Reel „<title>“ ist bereit." and "Song wählen und posten.".
Notice notice(const Assignment& assignment);

/// Moves the reel on to `readyToPost` (logging "Stand: Fertig") and then to
/// `posted` at `at` (logging "Stand: Gepostet"); a posted reel stays as it is.
void markPosted(Assignment& assignment, const QString& by, const QDateTime& at);

} // namespace kelvast::tasks::ReelPlan
