#pragma once

// Finds the new versions of an assignment's result in a listing of its
// folder of edited files, with the version number each name carries or the
// next free one.

#include "tasks/AssignmentStep.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::tasks::VersionDetection {

/// The version mark of a file name, without its last extension: a "v" or "V"
/// at the start or after " ", "_", "." or "-", one to three ASCII digits, then
/// the end or one of those separators ("Reise_v2.jpg" → 2). Only the first
/// mark counts; absent without one.
std::optional<qint64> number(const QString& name);

/// The listed files that are new edited media for an assignment with the
/// `existing` versions, in file browser order, each made a version detected
/// at `at`. A file keeps the number of its name unless there is none, it is
/// 0 or already used; then it gets the largest used number plus 1.
QList<AssignmentVersion> newVersions(const QStringList& names, const QList<AssignmentVersion>& existing,
                                     const QDateTime& at);

} // namespace kelvast::tasks::VersionDetection
