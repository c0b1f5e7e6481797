/*
 * Tests how a computer takes over changes that a phone left as files in a shared library, and how
 * it remembers which ones it has finished. Entries read from the inbox and a receipt of done and
 * waiting ids go into plan, which sorts the changes into those to apply, those expired and a count
 * of untrusted ones. The outcome is recorded in the receipt, which is sealed with the pairing key
 * and written back. A done map kept outside the library is merged in at each run, so a lost or
 * replaced receipt file does not bring finished changes back. Time is passed in throughout, which
 * lets the tests stand exactly on the age limits.
 */
#include "tasks/WorkbenchReceipt.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <random>

namespace kelvast::tasks::detail_workbench_receipt_test {

using namespace WorkbenchExchange;
using testing::utc;

// The result of fromCode is dereferenced without a check, so the literal must be a code it
// accepts.
PairingKey key(const char* code)
{
    return *PairingKey::fromCode(QString::fromLatin1(code));
}

// macKey seals what the tests treat as trusted. earlierKey stands for any other code, whose seals
// must not be accepted.
const PairingKey macKey = key("ABCD-EFGH-JKMN-PQRS");
const PairingKey earlierKey = key("0123-4567-89AB-CDEF");

// A fixed whole second. Receipts cut fractions off, so a time with milliseconds would not compare
// equal after record.
const QDateTime now = utc(2026, 6, 1, 12);

/// The change id number `n` ("0000000n-0000-…").
QUuid id(int n)
{
    // The number is padded to eight decimal digits, so id(12) starts with "00000012". The order of
    // the id texts is then the order of the numbers.
    return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 10, QLatin1Char('0')));
}

// The form in which ids serve as keys in the done and waiting maps. Another spelling of the same
// id is not found there.
QString text(int n)
{
    return json::uuidText(id(n));
}

InboxChange change(int n, const QDateTime& at = now.addSecs(-3600))
{
    // The accepted id is 900 + n, apart from the change ids in use, so mixing the two up would
    // show in a comparison.
    return InboxChange{id(n), at, Change{Change::Accept{id(900 + n)}}};
}

InboxEntry entry(const char* name, bool trusted, QList<InboxChange> changes, const char* device = "Studio")
{
    InboxEntry e;
    e.name = QString::fromLatin1(name);
    // The entry id differs from the name. Legacy sets hold this id, such as "a#0000", while the
    // cursor remembers plain names.
    e.id = e.name + QStringLiteral("#0000");
    e.device = QString::fromLatin1(device);
    e.changes = std::move(changes);
    e.trusted = trusted;
    return e;
}

// Fills the maps directly and so bypasses the rules of record. Cases can start from states with
// any dates, and expected results do not depend on the method under test.
Receipt receiptWith(const DoneMap& done, const DoneMap& waiting = {})
{
    Receipt r;
    r.done = done;
    r.waiting = waiting;
    return r;
}

QList<QUuid> ids(const QList<InboxChange>& changes)
{
    QList<QUuid> result;
    for (const InboxChange& c : changes)
        result.push_back(c.id);
    return result;
}

TEST(WorkbenchReceipt, RecordKeepsGivesUpAndPrunesAtTheExactBoundaries)
{
    // 8,640,000 seconds are 100 days. A done id is kept longer than maxAge, so by the time it is
    // pruned, a change made before it was recorded is too old for plan to apply.
    const qint64 horizon = maxAge + receiptGrace;
    EXPECT_EQ(horizon, 8'640'000);
    struct Case {
        const char* what;
        Receipt before;
        QList<QUuid> applied;
        QList<QUuid> waiting;
        Receipt after;
    };
    // The two limits fall on opposite sides. A wait of exactly maxWait continues, and one second
    // more moves the id to done, dated now. An entry aged exactly horizon is pruned, and one
    // second less keeps it. Being done outranks waiting: an id passed in both lists ends up done
    // only, and one already done keeps its old date when asked to wait.
    const std::vector<Case> cases = {
        {"new waiting change waits since now", {}, {}, {id(1)}, receiptWith({}, {{text(1), now}})},
        {"waited exactly the limit: keeps its first date",
         receiptWith({}, {{text(1), now.addSecs(-maxWait)}}),
         {},
         {id(1)},
         receiptWith({}, {{text(1), now.addSecs(-maxWait)}})},
        {"waited a second more: given up",
         receiptWith({}, {{text(1), now.addSecs(-maxWait - 1)}}),
         {},
         {id(1)},
         receiptWith({{text(1), now}})},
        {"applied replaces an earlier date and ends waiting",
         receiptWith({{text(1), now.addSecs(-60)}}, {{text(2), now.addSecs(-60)}}),
         {id(1), id(2)},
         {},
         receiptWith({{text(1), now}, {text(2), now}})},
        {"done stays done when asked to wait",
         receiptWith({{text(1), now.addSecs(-60)}}),
         {},
         {id(1)},
         receiptWith({{text(1), now.addSecs(-60)}})},
        {"in both lists: done only", {}, {id(1)}, {id(1)}, receiptWith({{text(1), now}})},
        {"pruned at exactly the horizon, kept a second before",
         receiptWith({{text(1), now.addSecs(-horizon)}, {text(2), now.addSecs(-horizon + 1)}},
                     {{text(3), now.addSecs(-horizon)}, {text(4), now.addSecs(-horizon + 1)}}),
         {},
         {},
         receiptWith({{text(2), now.addSecs(-horizon + 1)}}, {{text(4), now.addSecs(-horizon + 1)}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Receipt r = c.before;
        r.record(c.applied, c.waiting, now);
        EXPECT_EQ(r, c.after);
        // Whatever the case, no id may stand in both maps after record.
        for (auto it = r.done.cbegin(); it != r.done.cend(); ++it)
            EXPECT_FALSE(r.waiting.contains(it.key()));
    }

    // A fraction of a second is cut off, as the file would carry it.
    Receipt r;
    r.record({id(1)}, {}, now.addMSecs(750));
    EXPECT_EQ(r.done.value(text(1)), now);
    EXPECT_TRUE(r.isDone(id(1)));
    EXPECT_FALSE(r.isDone(id(2)));
}

TEST(WorkbenchReceipt, MergingKeepsTheEarlierDateAndEndsWaiting)
{
    const Receipt r = receiptWith({{text(1), now.addSecs(-100)}}, {{text(2), now.addSecs(-50)}});
    // Id 1 is done on both sides and keeps the older date, 100 seconds back, whereas record would
    // replace it. Id 2 was waiting here and done in the argument, so it moves to done with the
    // argument's date.
    const Receipt merged = r.merging({{text(1), now}, {text(2), now.addSecs(-10)}});
    EXPECT_EQ(merged, receiptWith({{text(1), now.addSecs(-100)}, {text(2), now.addSecs(-10)}}));
    EXPECT_EQ(merged.version, 1);
}

// Each test gets its own fixture object and with it a new temporary folder, which QTemporaryDir
// removes at the end. The tests therefore cannot see each other's receipts.
struct WorkbenchReceiptFile : ::testing::Test {
    QTemporaryDir dir;
    QString library;
    QString file;

    void SetUp() override
    {
        library = dir.filePath(QStringLiteral("Bibliothek"));
        // Only the library folder itself is made here. The first write of a receipt has to cope
        // with whatever folders below it are absent.
        ASSERT_TRUE(QDir().mkpath(library));
        file = library + QLatin1Char('/') + QString::fromLatin1(receiptPath);
    }
    // Puts raw bytes in the receipt's place without sealing them, for damaged or foreign files. A
    // failed ASSERT leaves only this function, not the calling test, though the test is still
    // marked as failed.
    void put(const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray contents() const
    {
        QFile f(file);
        // A file that cannot be opened gives empty bytes, so absent and empty look alike to the
        // caller.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(WorkbenchReceiptFile, WritesASealedFileThatReadsBack)
{
    writeReceipt(Receipt(), macKey, library);
    const Json sealed = Json::parse(contents().toStdString());
    EXPECT_EQ(sealed.size(), 3u);
    // The sealed file has version 2, while the receipt inside has version 1. They are separate
    // numbers, and the reader checks both.
    EXPECT_EQ(sealed.at("version"), 2);
    const QByteArray payload = QByteArray::fromBase64(QByteArray::fromStdString(sealed.at("payload")));
    EXPECT_EQ(Json::parse(payload.toStdString()), Json::parse(R"({"done": {}, "version": 1, "waiting": {}})"));
    // The signature covers the decoded payload bytes, not their Base64 text, and the tag goes into
    // it, so a signature made without the tag does not fit.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(sealed.at("signature"))),
              macKey.taggedSignature(QStringLiteral("kelvast.quittung"), payload));

    Receipt r;
    r.record({id(2), id(1)}, {id(3)}, now);
    writeReceipt(r, macKey, library);
    EXPECT_EQ(readReceipt(library, macKey), r);
    // Base64 contains no quotation marks, so the quoted key could appear only if the receipt were
    // written in the open.
    EXPECT_TRUE(contents().contains("\"done\"") == false) << "the receipt lies inside the seal";
}

TEST_F(WorkbenchReceiptFile, ReadsOnlyAReceiptSealedWithThisCode)
{
    Receipt r;
    r.record({id(1)}, {id(2)}, now);
    const QByteArray payload = r.encode();
    const QString tag = QString::fromLatin1(PairingKey::receiptTag);
    // Builds a sealed file from any parts, fitting or not. The cases use it to break a single part
    // while the others remain valid.
    const auto sealed = [&](qint64 version, const QByteArray& p, const QByteArray& signature) {
        SealedReceipt s;
        s.version = version;
        s.payload = p;
        s.signature = signature;
        return s.encode();
    };
    const auto sealedWith = [&](const PairingKey& k, const QByteArray& p) {
        return sealed(2, p, k.taggedSignature(tag, p));
    };
    const QByteArray valid = sealedWith(macKey, payload);
    // Spaces after the object are legal JSON whitespace, so the padded file still holds the same
    // valid receipt and its size alone decides.
    const auto padded = [&](qint64 size) { return valid + QByteArray(size - valid.size(), ' '); };
    // replace works in place, so it runs on a copy and payload keeps its bytes for the other
    // cases.
    const QByteArray otherVersion = QByteArray(payload).replace("\"version\": 1", "\"version\": 2");
    // If encode spelled the version differently, the replacement would find nothing and the cases
    // built on it would hold a valid receipt. The assertion stops the test before that.
    ASSERT_NE(otherVersion, payload);

    struct Case {
        const char* what;
        QByteArray bytes;
        bool withKey;
        bool present;
    };
    // Each rejection has its own reason. "receipt version 2" carries a fitting signature, so only
    // the inner version can refuse it, while "payload changed after sealing" has the signature of
    // the old bytes. The sizes meet at the limit: 20,000,000 bytes are read, one more is not.
    const std::vector<Case> cases = {
        {"sealed with this code", valid, true, true},
        {"exactly 20,000,000 bytes", padded(20'000'000), true, true},
        {"no key", valid, false, false},
        {"sealed with another code", sealedWith(earlierKey, payload), true, false},
        {"sealed version 1", sealed(1, payload, macKey.taggedSignature(tag, payload)), true, false},
        {"plain receipt object", payload, true, false},
        {"20,000,001 bytes", padded(20'000'001), true, false},
        {"signature without the tag", sealed(2, payload, macKey.payloadSignature(payload)), true, false},
        {"payload changed after sealing", sealed(2, otherVersion, macKey.taggedSignature(tag, payload)), true, false},
        {"receipt version 2", sealedWith(macKey, otherVersion), true, false},
        {"receipt without waiting", sealedWith(macKey, R"({"done": {}, "version": 1})"), true, false},
        {"payload no JSON", sealedWith(macKey, "quittung"), true, false},
        {"damaged file", valid.left(valid.size() / 2), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.bytes);
        // The key is optional. Without one there is nothing to check the seal against, so even a
        // valid file gives no receipt.
        const auto read = readReceipt(library, c.withKey ? std::optional(macKey) : std::nullopt);
        EXPECT_EQ(read.has_value(), c.present);
        if (read) {
            EXPECT_EQ(*read, r);
        }
        // Reading must not repair or delete a file it refuses, so the bytes are compared after
        // each case.
        EXPECT_EQ(contents(), c.bytes) << "never touched";
    }
    QFile::remove(file);
    EXPECT_FALSE(readReceipt(library, macKey));
}

TEST_F(WorkbenchReceiptFile, RunReceiptStartsFromTheComputersOwnDoneMap)
{
    const DoneMap local = {{text(1), now.addSecs(-10)}};
    // No receipt file exists yet, so the result consists of the local done map alone.
    EXPECT_EQ(macReceipt(library, macKey, local), receiptWith(local));

    Receipt onDisk;
    // The file says that id 1 is still waiting, but the local map has it as done. The merged
    // result therefore has both ids done, each with its own date, and nothing waiting.
    onDisk.record({id(2)}, {id(1)}, now.addSecs(-100));
    writeReceipt(onDisk, macKey, library);
    EXPECT_EQ(macReceipt(library, macKey, local),
              receiptWith({{text(1), now.addSecs(-10)}, {text(2), now.addSecs(-100)}}));
}

TEST(WorkbenchPlan, DecidesEachChangeAsTheRulesSay)
{
    // The same time as the default of change, so change(1) and change(1, t) are equal.
    const QDateTime t = now.addSecs(-3600);
    struct Case {
        const char* what;
        QList<InboxEntry> entries;
        Receipt receipt;
        // Ids of entries whose changes are to be expired and not applied, unless they are done
        // already.
        QSet<QString> legacy;
        // When set, waiting changes are planned again. Otherwise they stay out of the plan until
        // they have waited longer than maxWait and expire.
        bool retryWaiting;
        QList<InboxChange> changes;
        QList<QUuid> expired;
        // Number of untrusted changes per device name. Repeats in several files count each time.
        QMap<QString, qint64> untrusted;
    };
    // Copies of one id carry different times, so the expected change also shows which file it came
    // from. Change 1 in the legacy case lies in the trusted, non-legacy file b as well and still
    // expires. Kai's count is 2 + 1 = 3 because change 1 is counted in both files. In the sorting
    // case change 7 comes first, being a second older, and 3 precedes 12 because "00000003" is
    // less than "00000012".
    const std::vector<Case> cases = {
        {"plain changes in time order",
         {entry("a", true, {change(1, t), change(2, t.addSecs(-5))})},
         {},
         {},
         false,
         {change(2, t.addSecs(-5)), change(1, t)},
         {},
         {}},
        {"done id neither applied nor expired nor counted",
         {entry("a", true, {change(1)}), entry("u", false, {change(1)})},
         receiptWith({{text(1), now}}),
         {},
         true,
         {},
         {},
         {}},
        {"same id in two trusted files: from the first",
         {entry("a", true, {change(1, t)}), entry("b", true, {change(1, t.addSecs(-9))})},
         {},
         {},
         false,
         {change(1, t)},
         {},
         {}},
        {"same id untrusted and trusted: trusted wins, not counted",
         {entry("u", false, {change(1, t.addSecs(-9))}), entry("a", true, {change(1, t)})},
         {},
         {},
         false,
         {change(1, t)},
         {},
         {}},
        {"made exactly 90 days ago: applied",
         {entry("a", true, {change(1, now.addSecs(-maxAge))})},
         {},
         {},
         false,
         {change(1, now.addSecs(-maxAge))},
         {},
         {}},
        {"made 91 days ago: expired",
         {entry("a", true, {change(1, now.addDays(-91))})},
         {},
         {},
         false,
         {},
         {id(1)},
         {}},
        {"91 days old and waiting, retried: still expired",
         {entry("a", true, {change(1, now.addDays(-91))})},
         receiptWith({}, {{text(1), now.addDays(-1)}}),
         {},
         true,
         {},
         {id(1)},
         {}},
        {"waiting, retried",
         {entry("a", true, {change(1)})},
         receiptWith({}, {{text(1), now.addDays(-40)}}),
         {},
         true,
         {change(1)},
         {},
         {}},
        {"waiting exactly 30 days, not retried: keeps waiting",
         {entry("a", true, {change(1)})},
         receiptWith({}, {{text(1), now.addSecs(-maxWait)}}),
         {},
         false,
         {},
         {},
         {}},
        {"waiting longer than 30 days, not retried: expired",
         {entry("a", true, {change(1)})},
         receiptWith({}, {{text(1), now.addSecs(-maxWait - 1)}}),
         {},
         false,
         {},
         {id(1)},
         {}},
        {"legacy entries expire what is not done, trusted or not",
         {entry("a", true, {change(1), change(2)}), entry("u", false, {change(3)}), entry("b", true, {change(1)})},
         receiptWith({{text(2), now}}),
         {QStringLiteral("a#0000"), QStringLiteral("u#0000")},
         false,
         {},
         {id(1), id(3)},
         {}},
        {"untrusted changes counted per device, each file",
         {entry("u1", false, {change(1), change(2)}, "Kai"), entry("u2", false, {change(1)}, "Kai"),
          entry("u3", false, {change(3)}, "Lena")},
         {},
         {},
         false,
         {},
         {},
         {{QStringLiteral("Kai"), 3}, {QStringLiteral("Lena"), 1}}},
        {"equal times by id text",
         {entry("a", true, {change(12, t), change(3, t), change(7, t.addSecs(-1))})},
         {},
         {},
         false,
         {change(7, t.addSecs(-1)), change(3, t), change(12, t)},
         {},
         {}},
        {"untrusted file before a trusted one of the same id does not hide it",
         {entry("u", false, {change(4)}), entry("a", true, {change(5)}), entry("b", true, {change(4)})},
         {},
         {},
         false,
         {change(4), change(5)},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Plan p = plan(c.entries, c.receipt, c.legacy, now, c.retryWaiting);
        // Comparing the ids first gives a short message when the selection or order is wrong. The
        // full comparison after it also catches the wrong copy of a change.
        EXPECT_EQ(ids(p.changes), ids(c.changes));
        EXPECT_EQ(p.changes, c.changes);
        EXPECT_EQ(p.expired, c.expired);
        EXPECT_EQ(p.untrusted, c.untrusted);
    }
}

TEST(WorkbenchPlan, CursorRetriesWaitingChangesOnlyWhenSomethingChanged)
{
    // Change 1 is the only trusted change and it is waiting, so a plan contains something exactly
    // when the cursor asked for a retry.
    const Receipt waiting = receiptWith({}, {{text(1), now.addDays(-1)}});
    const QList<InboxEntry> one = {entry("a", true, {change(1)}), entry("u", false, {change(2)})};
    // The added file b is empty. A retry can then come only from the changed set of trusted files,
    // not from new content.
    const QList<InboxEntry> two = {entry("a", true, {change(1)}), entry("b", true, {})};
    const QSet<QUuid> known = {id(100)};
    // Each call also moves the cursor on, as it remembers the trusted files and known ids it was
    // given. The checks below depend on their order.
    const auto retried = [&](InboxCursor& cursor, const QList<InboxEntry>& entries, const QSet<QUuid>& k) {
        return !cursor.plan(entries, waiting, k, {}, now).changes.isEmpty();
    };

    InboxCursor cursor;
    EXPECT_TRUE(retried(cursor, one, known)) << "first planning";
    EXPECT_FALSE(retried(cursor, one, known)) << "nothing changed";
    EXPECT_FALSE(retried(cursor, {entry("a", true, {change(1)})}, known)) << "an untrusted file went";
    EXPECT_TRUE(retried(cursor, two, known)) << "a trusted file came";
    EXPECT_FALSE(retried(cursor, two, known));
    EXPECT_TRUE(retried(cursor, one, known)) << "a trusted file went";
    EXPECT_TRUE(retried(cursor, one, {id(100), id(101)})) << "known ids changed";
    // Applying changes can itself add known ids. settle stores the larger set, so the next
    // planning does not take it for news and retry for nothing.
    cursor.settle({id(100), id(101), id(102)});
    EXPECT_FALSE(retried(cursor, one, {id(100), id(101), id(102)})) << "settled on what applying added";
    // A smaller set counts as a change too, as the remembered one has id 102 in addition.
    EXPECT_TRUE(retried(cursor, one, {id(100), id(101)}));

    InboxCursor fresh;
    // A cursor that has not planned yet has nothing to settle. If it stored the ids here, the
    // first planning could miss its retry.
    fresh.settle(known);
    EXPECT_EQ(fresh, InboxCursor()) << "settling a new cursor changes nothing";
    EXPECT_TRUE(retried(fresh, one, known));
    ASSERT_TRUE(fresh.last);
    // Only the trusted file is remembered, by name. This is why the untrusted file could vanish
    // above without causing a retry.
    EXPECT_EQ(fresh.last->files, QSet<QString>{QStringLiteral("a")});
    EXPECT_EQ(fresh.last->known, known);
}

TEST(WorkbenchPlan, ConfirmsDoneIdsOfEveryEntryInOrder)
{
    // Trust plays no part in confirming. Ids come in the order of files and of changes within
    // them, and change 1 appears twice because both files hold it. Change 2 is not done, and id 9
    // is done but in no file, so neither is listed.
    const QList<InboxEntry> entries = {entry("u", false, {change(3), change(1)}),
                                       entry("a", true, {change(2), change(1)})};
    EXPECT_EQ(confirmed(entries, receiptWith({{text(1), now}, {text(3), now}, {text(9), now}})),
              QStringList({text(3), text(1), text(1)}));
    EXPECT_TRUE(confirmed(entries, Receipt()).isEmpty());
}

TEST(WorkbenchPlan, HoldsItsPromisesForAnyEntriesAndReceipt)
{
    // The seed is fixed, so a failing round can be run again with the same data.
    std::mt19937 random(20260601);
    // Gives 0 to n - 1, so n must be above zero.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 400; ++round) {
        QList<InboxEntry> entries;
        const int files = pick(6);
        for (int f = 0; f < files; ++f) {
            QList<InboxChange> changes;
            const int count = pick(6);
            // Only twelve ids are in use, so the same change often turns up in several files or
            // twice in one. Ages run from 0 to 119 days and fall on both sides of the age limit.
            for (int c = 0; c < count; ++c)
                changes.push_back(change(1 + pick(12), now.addDays(-pick(120))));
            const QByteArray name = "f" + QByteArray::number(f);
            entries.push_back(entry(name.constData(), pick(3) != 0, changes, pick(2) ? "Kai" : "Lena"));
        }
        Receipt receipt;
        QSet<QString> legacy;
        for (int n = 1; n <= 12; ++n) {
            // The else keeps an id out of both maps at once, which is how record leaves a receipt.
            // About a quarter of the ids are done and three sixteenths are waiting.
            if (pick(4) == 0)
                receipt.done.insert(text(n), now.addDays(-pick(50)));
            else if (pick(4) == 0)
                receipt.waiting.insert(text(n), now.addDays(-pick(50)));
        }
        for (const InboxEntry& e : entries)
            if (pick(5) == 0)
                legacy.insert(e.id);
        const Plan p = plan(entries, receipt, legacy, now, pick(2) == 0);

        QSet<QUuid> trustedIDs;
        qint64 untrustedPending = 0;
        for (const InboxEntry& e : entries)
            for (const InboxChange& c : e.changes)
                if (e.trusted && !legacy.contains(e.id))
                    trustedIDs.insert(c.id);
        // Counts untrusted changes that are not done, each occurrence by itself, as plan does per
        // file.
        for (const InboxEntry& e : entries)
            if (!e.trusted && !legacy.contains(e.id))
                for (const InboxChange& c : e.changes)
                    untrustedPending += receipt.done.contains(json::uuidText(c.id)) ? 0 : 1;

        QSet<QUuid> planned;
        // Planned changes must be unique, come from a trusted entry that is not legacy, not be
        // done yet and be no older than maxAge, with the limit itself allowed.
        for (const InboxChange& c : p.changes) {
            EXPECT_FALSE(planned.contains(c.id));
            planned.insert(c.id);
            EXPECT_TRUE(trustedIDs.contains(c.id)) << "planned from a trusted, current entry";
            EXPECT_FALSE(receipt.isDone(c.id));
            EXPECT_GE(c.at.toSecsSinceEpoch(), now.toSecsSinceEpoch() - maxAge);
        }
        QSet<QUuid> expired;
        for (const QUuid& e : p.expired) {
            EXPECT_FALSE(expired.contains(e));
            expired.insert(e);
            EXPECT_FALSE(planned.contains(e)) << "at most one of changes and expired";
            EXPECT_FALSE(receipt.isDone(e));
        }
        // Order is by time, then by id text, so the plan does not depend on the order in which
        // files were read.
        EXPECT_TRUE(std::is_sorted(p.changes.begin(), p.changes.end(), [](const auto& a, const auto& b) {
            return a.at != b.at ? a.at < b.at : json::uuidText(a.id) < json::uuidText(b.id);
        }));
        qint64 counted = 0;
        for (const qint64 n : p.untrusted)
            counted += n;
        // An upper bound and not an equality: plan leaves out an untrusted change that a trusted
        // file also brings, while the count above includes it.
        EXPECT_LE(counted, untrustedPending);
    }
}

TEST(WorkbenchPlan, FindsIdsOfAnyDigitsInTheReceiptAndOrdersThemByTheirText)
{
    // Ids of random digits in every place, many at one time: the done and
    // waiting ones are found by their text, the others come in the order of
    // their text as json::uuidText writes it.
    std::mt19937 random(20260602);
    const auto randomID = [&] {
        QByteArray bytes(16, Qt::Uninitialized);
        // About a quarter of the bytes are 0x00 or 0xFF, so the ends of the digit range and runs
        // of equal digits occur often, where a faulty text comparison would show.
        for (char& byte : bytes)
            byte = char(random() % 4 == 0 ? (random() % 2 ? 0x00 : 0xFF) : random());
        return QUuid::fromRfc4122(bytes);
    };
    QList<InboxChange> changes;
    Receipt receipt;
    QList<InboxChange> expected;
    for (int i = 0; i < 600; ++i) {
        // The first change has the null id, which must be treated like any other. Only three times
        // are used, about 200 changes each, so most of the order rests on the id text.
        const InboxChange c{i == 0 ? QUuid() : randomID(), now.addSecs(-3600 - 60 * (i % 3)),
                            Change{Change::Accept{id(1)}}};
        changes.push_back(c);
        const QString text = json::uuidText(c.id);
        // The remainder of i by 5 sets the state: 1 is done, 2 is waiting, 3 is done under
        // lower-case text, and 0 and 4 are in no map. The null id has no letters and would match
        // in lower case as well, but i = 0 keeps it out of group 3.
        if (i % 5 == 1)
            receipt.done.insert(text, now);
        else if (i % 5 == 2)
            receipt.waiting.insert(text, now);
        if (i % 5 == 3)
            receipt.done.insert(text.toLower(), now); // another text: not done
        // Only the 120 changes of group 1 drop out, which leaves 480, with the waiting ones
        // included because the first plan retries them.
        if (i % 5 != 1)
            expected.push_back(c);
    }
    std::stable_sort(expected.begin(), expected.end(), [](const InboxChange& a, const InboxChange& b) {
        return a.at != b.at ? a.at < b.at : json::uuidText(a.id) < json::uuidText(b.id);
    });
    const Plan p = plan({entry("a", true, changes)}, receipt, {}, now, true);
    EXPECT_EQ(p.changes, expected);
    EXPECT_TRUE(p.expired.isEmpty());
    // Without the retry the waiting ones wait.
    const Plan waiting = plan({entry("a", true, changes)}, receipt, {}, now, false);
    // The 120 waiting changes are now held back as well, so 480 - 120 = 360 remain.
    EXPECT_EQ(waiting.changes.size(), expected.size() - 120);
}

/// A library in which the phone left signed inbox files, and the computer's
/// run as the application drives it: read, plan, record, write the receipt.
struct WorkbenchReplay : WorkbenchReceiptFile {
    // Stands for the done map the computer keeps outside the library. It outlives whatever happens
    // to the receipt file.
    DoneMap localDone;

    Plan run(const QDateTime& at, const std::optional<PairingKey>& readWith = macKey)
    {
        const QList<InboxEntry> entries = inboxEntries(library, readWith);
        // The receipt is read with macKey even if the inbox is read with another key or none.
        Receipt receipt = macReceipt(library, macKey, localDone);
        const Plan p = plan(entries, receipt, {}, at, true);
        // A run with nothing to apply or expire writes nothing. Untrusted files alone therefore
        // leave no receipt behind.
        if (!p.changes.isEmpty() || !p.expired.isEmpty()) {
            // Expired changes are recorded as done along with the applied ones, so the next run
            // does not report them again.
            receipt.record(p.expired + ids(p.changes), {}, at);
            writeReceipt(receipt, macKey, library);
            // Taken over after record, so the local map has the new ids and the pruning too.
            localDone = receipt.done;
        }
        return p;
    }
};

TEST_F(WorkbenchReplay, NothingFinishedIsEverAppliedAgain)
{
    writeReceipt(Receipt(), macKey, library);
    // A genuine receipt, sealed with the right key but from before anything was done. Its seal
    // holds when it is copied back later.
    const QByteArray emptyReceipt = contents();
    writeInbox({change(1), change(2)}, QStringLiteral("iphone-a.json"), std::nullopt, macKey, library);
    const QString bytesOfA = library + QStringLiteral("/.kelvast/werkbank-inbox/iphone-a.json");
    QFile source(bytesOfA);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Kept so the same signed bytes can be put back after the receipt has forgotten their ids.
    const QByteArray inboxFile = source.readAll();
    source.close();

    const Plan first = run(now);
    EXPECT_EQ(ids(first.changes), QList<QUuid>({id(1), id(2)}));
    const QByteArray currentReceipt = contents();

    struct Case {
        const char* what;
        std::function<void()> tamper;
    };
    // The older receipt passes the seal check but lacks both ids, and the other cases give no
    // readable receipt. In each case only localDone still knows that the changes were applied.
    const std::vector<Case> cases = {
        {"an older sealed receipt copied back", [&] { put(emptyReceipt); }},
        {"a receipt sealed under an earlier code",
         [&] {
             Receipt old;
             old.record({id(9)}, {}, now);
             writeReceipt(old, earlierKey, library);
         }},
        {"the receipt deleted", [&] { QFile::remove(file); }},
        {"the receipt damaged", [&] { put(currentReceipt.left(40)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.tamper();
        const Plan again = run(now.addSecs(60));
        EXPECT_TRUE(again.changes.isEmpty());
        EXPECT_TRUE(again.expired.isEmpty());
        // The runs above wrote nothing, so restoring the file is enough for each case to start
        // from the same state.
        put(currentReceipt);
    }

    // Much later the done entries are pruned; the phone's file copied back
    // holds changes older than the age limit: only expired.
    const QDateTime later = now.addSecs(maxAge + receiptGrace + 1);
    Receipt pruned = macReceipt(library, macKey, localDone);
    pruned.record({}, {}, later);
    EXPECT_FALSE(pruned.isDone(id(1)));
    writeReceipt(pruned, macKey, library);
    // The local map must be pruned too. Otherwise macReceipt would merge the old ids back in, and
    // the replayed changes would count as done and not as expired.
    localDone = pruned.done;
    QFile::remove(bytesOfA);
    QFile copy(bytesOfA);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(inboxFile);
    copy.close();
    const Plan replayed = run(later);
    EXPECT_TRUE(replayed.changes.isEmpty());
    // Having lost their done entries, the changes are caught by their age and still not applied.
    EXPECT_EQ(replayed.expired, QList<QUuid>({id(1), id(2)}));
}

TEST_F(WorkbenchReplay, AnUnpairedPhoneNeverMarksAnythingDone)
{
    // Another phone's copy of a trusted change, and a change only it has.
    writeInbox({change(3), change(4)}, QStringLiteral("Fremd-a.json"), QStringLiteral("Fremdes iPhone"), earlierKey,
               library);
    // The file was signed with earlierKey but is read with macKey, so both its changes are only
    // counted, under the device name it gives.
    Plan p = run(now);
    EXPECT_TRUE(p.changes.isEmpty());
    EXPECT_TRUE(p.expired.isEmpty());
    EXPECT_EQ(p.untrusted, (QMap<QString, qint64>{{QStringLiteral("Fremdes iPhone"), 2}}));
    EXPECT_FALSE(QFileInfo::exists(file)) << "nothing recorded";

    writeInbox({change(3)}, QStringLiteral("iphone-b.json"), std::nullopt, macKey, library);
    p = run(now.addSecs(60));
    EXPECT_EQ(ids(p.changes), QList<QUuid>{id(3)}) << "the untrusted copy did not count as seen";
    // The count falls from 2 to 1 because change 3 now comes from a trusted file too. Change 4
    // remains untrusted.
    EXPECT_EQ(p.untrusted, (QMap<QString, qint64>{{QStringLiteral("Fremdes iPhone"), 1}}));
    const Receipt receipt = *readReceipt(library, macKey);
    EXPECT_TRUE(receipt.isDone(id(3)));
    EXPECT_FALSE(receipt.isDone(id(4)));
    // An untrusted change is not noted as waiting either, so its time limit does not start.
    EXPECT_FALSE(receipt.waiting.contains(text(4)));
    // Change 3 is listed twice, once for each file that holds it, the untrusted one included.
    // Change 4 is not done and is absent.
    EXPECT_EQ(confirmed(inboxEntries(library, macKey), receipt), QStringList({text(3), text(3)}));
}

} // namespace kelvast::tasks::detail_workbench_receipt_test
