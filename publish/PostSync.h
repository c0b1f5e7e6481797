#pragma once

// Carries what the publishing backend reports about a post job into the
// planned post it belongs to: the assignment's release record and its
// status in the flow. A pure function on values.

#include "publish/PublishRecords.h"

#include "tasks/Assignment.h"

#include <QDateTime>

namespace kelvast::publish::PostSync {

/// Applies one reported job state to the assignment. It is adopted for the
/// release's own job, and for another job of the assignment only while the
/// release may be replaced (none, failed or withdrawn) and the job is
/// active or published. The release then takes the job's id, state, media
/// id, permalink and error (absent ones clear the old), keeping who
/// released it and when (a new release gets nobody and `now`); the status
/// follows the state: failed or withdrawn takes a ready post back to
/// planned, published makes it posted (keeping an earlier posting date),
/// an active job lifts anything before ready to ready. Returns whether the
/// assignment differs afterwards; a status of another assignment changes
/// nothing.
bool apply(const PostJobStatus& status, tasks::Assignment& assignment, const QDateTime& now);

} // namespace kelvast::publish::PostSync
