#pragma once

// The record of the upload pass a night run began last: which run it
// belongs to, the run log's uploaded figures as the pass began, and the
// uploads the pass was given (where each goes and what it holds). The
// night-run service has it on the disk before the pass uploads anything.
// A run cut off mid-pass (the program killed) may have files in OneDrive
// whose arrival never reached the stored log; on the next launch the
// record tells which of the pass's uploads lie in OneDrive, so the
// resumed run credits them, and never one the log has counted already.

#include "sync/NightLog.h"
#include "sync/UnionPlanner.h"

#include <QByteArray>
#include <QDateTime>

namespace kelvast {

struct NightPass {
    /// What lies in OneDrive of the pass's uploads, or what the log lacks of it.
    struct Arrived {
        qint64 files = 0;
        qint64 bytes = 0;
        bool operator==(const Arrived&) const = default;
    };

    /// The `started` of the run's log.
    QDateTime runStarted;
    /// The pass's number in its launch of the run.
    qint64 number = 0;
    /// The log's `uploadedFiles` and `uploadedBytes` as the pass began.
    qint64 uploadedFiles = 0;
    qint64 uploadedBytes = 0;
    /// The uploads the pass was given: the open uploads of the comparison it began after.
    ListingPlan uploads;

    /// The uploads that lie at their destination in `remote` (the
    /// library's OneDrive folder, paths relative to it) with their content.
    Arrived arrivedIn(const Listing& remote) const;
    /// What `restored` (the log as a relaunch read it) lacks of the
    /// pass's `arrived` uploads: the log's figures as the pass began
    /// plus the arrived ones, less what the log counts; nothing where
    /// the log counts as much already, where it is not this record's run,
    /// or where that run has ended. Every upload the log counted is among
    /// the arrived ones, so none is counted twice.
    Arrived missingFrom(const NightLog& restored, const Arrived& arrived) const;

    /// Stored form: compact JSON, an object with "runStarted" (seconds since
    /// 2001), "pass", "uploadedFiles", "uploadedBytes" and "uploads", a list
    /// of objects with "path", "size" and "digest". Decoding throws
    /// DecodingError.
    QByteArray encoded() const;
    static NightPass decoded(const QByteArray& bytes);

    /// The largest stored record read; a larger file is no record.
    static constexpr qint64 maximumFileSize = qint64(256) << 20;
};

} // namespace kelvast
