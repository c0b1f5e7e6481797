#include "sync/NightPass.h"

#include "core/KelvastError.h"

#include <gtest/gtest.h>

using namespace kelvast;

namespace kelvast::nightpasstest {

QDateTime passAt(qint64 secondsAfterStart)
{
    return QDateTime::fromSecsSinceEpoch(1767225600 + secondsAfterStart, Qt::UTC);
}

RelativePath passPath(const QString& text)
{
    return *RelativePath::make(text);
}

Transfer passUpload(const QString& name, qint64 size)
{
    Transfer transfer;
    transfer.from = Side::local;
    transfer.source = passPath(name);
    transfer.destination = passPath(name);
    transfer.fingerprint = Fingerprint(size, QStringLiteral("%1").arg(size, 40, 10, QLatin1Char('0')));
    return transfer;
}

/// Pass 2 of a run that had 7 files and 7000 bytes in the log as it began,
/// given the uploads a (100 bytes), b (200), c (300) and d (400); c goes
/// under a conflict name.
NightPass passTwo()
{
    NightPass pass;
    pass.runStarted = passAt(0);
    pass.number = 2;
    pass.uploadedFiles = 7;
    pass.uploadedBytes = 7000;
    Transfer c = passUpload(QStringLiteral("2026/Alpen/c.jpg"), 300);
    c.destination = passPath(QStringLiteral("2026/Alpen/c (00000000).jpg"));
    c.reason = Transfer::Reason::conflict;
    pass.uploads = ListingPlan::of(SyncPlan{{passUpload(QStringLiteral("2026/Alpen/a.jpg"), 100),
                                             passUpload(QStringLiteral("2026/Alpen/b.jpg"), 200), c,
                                             passUpload(QStringLiteral("2026/Alpen/d.jpg"), 400)}});
    return pass;
}

} // namespace kelvast::nightpasstest

TEST(NightPassTest, TheUploadsArrivedAreThoseAtTheirDestinationWithTheirContent)
{
    using namespace kelvast::nightpasstest;
    const NightPass pass = passTwo();
    Listing remote;
    remote.insert(passPath(QStringLiteral("2026/Alpen/a.jpg")), passUpload(QStringLiteral("a"), 100).fingerprint);
    // Another content at b's place: b has not arrived.
    remote.insert(passPath(QStringLiteral("2026/Alpen/b.jpg")), passUpload(QStringLiteral("b"), 201).fingerprint);
    // c lies under its conflict name, d nowhere; the older file stays out.
    remote.insert(passPath(QStringLiteral("2026/Alpen/c (00000000).jpg")),
                  passUpload(QStringLiteral("c"), 300).fingerprint);
    remote.insert(passPath(QStringLiteral("2025/alt.jpg")), passUpload(QStringLiteral("alt"), 400).fingerprint);
    EXPECT_EQ(pass.arrivedIn(remote), (NightPass::Arrived{2, 400}));
    EXPECT_EQ(pass.arrivedIn({}), (NightPass::Arrived{0, 0}));
}

TEST(NightPassTest, TheRestoredLogLacksOnlyWhatArrivedAndWasNotCounted)
{
    using namespace kelvast::nightpasstest;
    const NightPass pass = passTwo();
    const auto restored = [](qint64 files, qint64 bytes) {
        NightLog log(passAt(0), 20, 20000);
        log.uploadedFiles = files;
        log.uploadedBytes = bytes;
        return log;
    };
    NightLog finished = restored(7, 7000);
    finished.finish(NightLog::Outcome::stopped(), passAt(100));
    NightLog otherRun = restored(7, 7000);
    otherRun.started = passAt(1);

    struct Case {
        const char* name;
        NightLog log;
        NightPass::Arrived arrived;
        NightPass::Arrived missing;
    } cases[]{
        {"killed before any credit was stored", restored(7, 7000), {3, 600}, {3, 600}},
        {"two of three credited before the kill", restored(9, 7300), {3, 600}, {1, 300}},
        {"every arrival credited", restored(10, 7600), {3, 600}, {0, 0}},
        {"nothing arrived", restored(7, 7000), {0, 0}, {0, 0}},
        // The stored log is older than the pass's start: what the log lost of
        // the earlier passes comes back with the record's figures.
        {"the log's last change before the pass was lost", restored(6, 6000), {1, 100}, {2, 1100}},
        // A credited file gone from OneDrive since: the log keeps its count.
        {"a credited upload removed from OneDrive since", restored(10, 7600), {2, 300}, {0, 0}},
        {"a log of another run", otherRun, {3, 600}, {0, 0}},
        {"a finished run", finished, {3, 600}, {0, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(pass.missingFrom(row.log, row.arrived), row.missing);
    }
}

TEST(NightPassTest, TheStoredFormReadsBackAndDamageIsADecodingError)
{
    using namespace kelvast::nightpasstest;
    const NightPass pass = passTwo();
    const QByteArray bytes = pass.encoded();
    const NightPass read = NightPass::decoded(bytes);
    EXPECT_EQ(read.runStarted, pass.runStarted);
    EXPECT_EQ(read.number, 2);
    EXPECT_EQ(read.uploadedFiles, 7);
    EXPECT_EQ(read.uploadedBytes, 7000);
    ASSERT_EQ(read.uploads.size(), 4);
    for (qsizetype i = 0; i < read.uploads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.uploads.from(i), Side::local);
        EXPECT_EQ(read.uploads.destination(i), pass.uploads.destination(i));
        EXPECT_EQ(read.uploads.fingerprint(i), pass.uploads.fingerprint(i));
    }
    // What the record is read for gives the same.
    Listing remote;
    for (qsizetype i = 0; i < pass.uploads.size(); i += 2)
        remote.insert(pass.uploads.destination(i), pass.uploads.fingerprint(i));
    EXPECT_EQ(read.arrivedIn(remote), pass.arrivedIn(remote));

    // Downloads are no uploads of the pass.
    Transfer back = passUpload(QStringLiteral("2026/Alpen/zurück.jpg"), 50);
    back.from = Side::remote;
    NightPass mixed = pass;
    mixed.uploads = ListingPlan::of(SyncPlan{{passUpload(QStringLiteral("2026/Alpen/a.jpg"), 100), back}});
    EXPECT_EQ(NightPass::decoded(mixed.encoded()).uploads.size(), 1);

    for (const QByteArray& damaged :
         {QByteArray(), QByteArray("[]"), bytes.left(bytes.size() / 2), QByteArray(bytes).replace("\"pass\"", "\"x\""),
          QByteArray(bytes).replace("2026/Alpen/a.jpg", "../a.jpg"),
          QByteArray(bytes).replace("\"size\":100", "\"size\":\"100\"")}) {
        SCOPED_TRACE(damaged.toStdString());
        EXPECT_THROW(NightPass::decoded(damaged), DecodingError);
    }
}
