#pragma once

// The lock of a post whose release is under way: while the publishing job
// runs, nothing that the job publishes may change.

#include <QString>

#include <optional>

namespace kelvast::tasks {

class Assignment;

namespace PostLock {

/// "Erst die Freigabe zurücknehmen."
QString message();

/// Absent when the change from the stored `before` to `after` is allowed,
/// else `message()`. With an active release in `before`, the caption, the
/// post time, the post pages, the post options, the title and the deletion
/// mark must stay; the status may change only together with ending the
/// active release. Everything else, the release included, changes freely.
std::optional<QString> violation(const Assignment& before, const Assignment& after);

} // namespace PostLock

} // namespace kelvast::tasks
