/*
 * Checks how change files pass from a phone to a computer through a folder inside the library:
 * writing, reading, checking signatures and removing. The fixture gives each test its own
 * temporary library; phoneWrites goes through writeInbox, put and putSized place raw files
 * directly, and inboxEntries reads the folder back. Two tests compare the reader with slower
 * reference versions kept here: walkOneByOne for order and limits of the walk, entryThroughTrees
 * for decoding one file. A file can give no entry, an entry with the trusted flag unset, or one
 * with it set, and the expectations rest on that three-way split.
 */
#include "tasks/WorkbenchInbox.h"

#include "TasksTestSupport.h"

#include "files/InboxNames.h"
#include "files/SafeReader.h"

#include "core/QuickXorHash.h"
#include "core/Unicode.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace kelvast::tasks::detail_workbench_inbox_test {

using namespace WorkbenchExchange;
using testing::utc;
using testing::uuid;

// The literal must be a code that fromCode accepts, because the result is dereferenced without a
// check. It runs during static initialisation for the two constants below, before a test could
// report a failure.
PairingKey key(const char* code)
{
    return *PairingKey::fromCode(QString::fromLatin1(code));
}

// Plays the computer's own code: phoneWrites signs with it by default and the reading side is
// given it. otherKey stands for a different pairing, so its signatures are well formed but do not
// match.
const PairingKey macKey = key("ABCD-EFGH-JKMN-PQRS");
const PairingKey otherKey = key("0123-4567-89AB-CDEF");

// The assignment is the same in each change built here, so two of them differ only by id and time.
InboxChange accept(const char* id, const QDateTime& at)
{
    return InboxChange{uuid(id), at, Change{Change::Accept{uuid("AAAAAAAA-0000-0000-0000-000000000001")}}};
}

// The default content of a written file. The page change carries an umlaut, typographic quotes and
// a slash, so comparing it after a round trip also covers text beyond ASCII. The ids differ in
// their first group, which lets the signature test alter the first change and recognise it
// afterwards.
const QList<InboxChange> someChanges = {
    accept("11111111-1111-1111-1111-111111111111", utc(2026, 3, 1, 9)),
    InboxChange{uuid("22222222-2222-2222-2222-222222222222"), utc(2026, 3, 1, 10),
                Change{Change::Page{uuid("AAAAAAAA-0000-0000-0000-000000000001"),
                                    uuid("BBBBBBBB-0000-0000-0000-000000000002"), PageKind::notes,
                                    QStringLiteral("Notizen"), QStringLiteral("Licht „früh“ / Nebel"), std::nullopt}}},
};

/// A library folder with its inbox, and the phone's side that writes into it.
struct WorkbenchInbox : ::testing::Test {
    // Removed with its contents when the fixture object is destroyed. GoogleTest builds a new
    // fixture for each test, so no files carry over from one test to the next.
    QTemporaryDir dir;
    QString library;
    QString inbox;

    // Creates only the library, not the inbox inside it. Tests about a missing inbox folder depend
    // on that; the helpers that write files create the folder on demand.
    void SetUp() override
    {
        library = dir.filePath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library));
        inbox = library + QLatin1Char('/') + QString::fromLatin1(inboxFolder);
    }
    QString path(const QString& name) const { return inbox + QLatin1Char('/') + name; }
    // Writes the bytes as they are, past writeInbox and its name check, so a test can place broken
    // content or names of its own choosing. An ASSERT in here leaves only this helper; the calling
    // test is marked as failed but runs on.
    void put(const QString& name, const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(inbox));
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Gives an empty array when the file cannot be opened, so a missing file looks the same as an
    // empty one. Callers use it right after a write, where the file is expected to exist.
    QByteArray contents(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    /// A sparse file that reports `size` bytes without filling the disk.
    void putSized(const QString& name, qint64 size) const
    {
        ASSERT_TRUE(QDir().mkpath(inbox));
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Growing a new file with resize leaves a hole instead of written data on file systems
        // that support it. This makes thousands of files just over the size limit affordable.
        ASSERT_TRUE(f.resize(size));
    }
    /// The phone writes a signed file.
    QString phoneWrites(const QString& name, const QList<InboxChange>& changes = someChanges,
                        const PairingKey& code = macKey, const std::optional<QString>& device = std::nullopt) const
    {
        return writeInbox(changes, name, device, code, library);
    }
    QStringList names(const QList<InboxEntry>& entries) const
    {
        QStringList result;
        for (const InboxEntry& e : entries)
            result.push_back(e.name);
        return result;
    }
};

/// The JSON of a file with one member replaced.
QByteArray withMember(const QByteArray& bytes, const char* key, const Json& value)
{
    Json json = Json::parse(bytes.toStdString());
    // Index access adds the member when it is absent, so the helper also serves to put in unknown
    // keys or a change list beside the payload. The signature covers only the decoded payload
    // bytes, so parsing and dumping the surrounding object does not invalidate it.
    json[key] = value;
    return QByteArray::fromStdString(json.dump(2));
}

/// The JSON of a file without one member.
QByteArray withoutMember(const QByteArray& bytes, const char* key)
{
    Json json = Json::parse(bytes.toStdString());
    // Erasing a key that is absent does nothing, so the result is then just the reformatted input.
    json.erase(key);
    return QByteArray::fromStdString(json.dump(2));
}

std::string base64(const QByteArray& bytes)
{
    return bytes.toBase64().toStdString();
}

TEST_F(WorkbenchInbox, WhatThePhoneWritesTheComputerReadsWithTheSameID)
{
    const QString id = phoneWrites(QStringLiteral("iphone-Lena-20260301T093000Z.json"), someChanges, macKey,
                                   QStringLiteral("Lenas iPhone"));
    const QList<InboxEntry> entries = inboxEntries(library, macKey);
    ASSERT_EQ(entries.size(), 1);
    const InboxEntry& e = entries.front();
    EXPECT_EQ(e.id, id);
    EXPECT_EQ(e.name, QStringLiteral("iphone-Lena-20260301T093000Z.json"));
    // The id is the file name, a '#' and the hash of the whole file, not only of the payload. Any
    // change to the bytes therefore gives a new id even under the same name.
    EXPECT_EQ(e.id, e.name + QLatin1Char('#') + QuickXorHash::hash(contents(e.name)).hex());
    EXPECT_EQ(e.device, QStringLiteral("Lenas iPhone"));
    EXPECT_EQ(e.changes, someChanges);
    EXPECT_TRUE(e.trusted);

    // The file form: version 2, payload and signature, no "changes"; the
    // signature is the HMAC of exactly the payload bytes.
    const Json json = Json::parse(contents(e.name).toStdString());
    EXPECT_EQ(json.at("version"), 2);
    EXPECT_FALSE(json.contains("changes"));
    const QByteArray payload = QByteArray::fromBase64(QByteArray::fromStdString(json.at("payload")));
    EXPECT_TRUE(Json::parse(payload.toStdString()).is_array());
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(json.at("signature"))),
              macKey.payloadSignature(payload));
    // Base64 text may contain '/', which some JSON writers escape as "\/". The raw file is
    // searched because a parser would turn both spellings into the same string and hide the
    // difference.
    EXPECT_FALSE(contents(e.name).contains("\\/"));

    // Rewriting the file under the same name makes another entry.
    const QString again = phoneWrites(e.name, {someChanges.front()});
    EXPECT_NE(again, id);
    EXPECT_EQ(inboxEntries(library, macKey).front().id, again);
}

TEST_F(WorkbenchInbox, TrustsOnlyFilesSignedWithThisComputersCode)
{
    phoneWrites(QStringLiteral("source.json"));
    const QByteArray signedBytes = contents(QStringLiteral("source.json"));
    phoneWrites(QStringLiteral("other.json"), {someChanges.front()});
    const QByteArray otherBytes = contents(QStringLiteral("other.json"));
    // Both files are needed only for their bytes. They must go before the loop, which expects at
    // most one entry in the inbox for each case.
    QFile::remove(path(QStringLiteral("source.json")));
    QFile::remove(path(QStringLiteral("other.json")));

    const Json source = Json::parse(signedBytes.toStdString());
    const QByteArray payload = QByteArray::fromBase64(QByteArray::fromStdString(source.at("payload")));
    const QByteArray signature = QByteArray::fromBase64(QByteArray::fromStdString(source.at("signature")));
    QByteArray tampered = payload;
    // Alters one digit inside the id of the first change and keeps the length, so the payload
    // remains valid JSON with valid changes. Only the signature check can tell it from the
    // original.
    tampered.replace("11111111-1111", "11111111-1112");
    // A genuine signature made with the right code, but over a payload with one change instead of
    // two. It shows that the signature is tied to the content and not just to the code.
    const Json otherSignature = Json::parse(otherBytes.toStdString()).at("signature");
    const Json unsignedChanges = Json::parse(payload.toStdString());

    // "untrusted" means that an entry is still returned, with its changes, but its flag is false.
    // "none" means that the file gives no entry at all.
    enum class Expect { trusted, untrusted, none };
    struct Case {
        const char* what;
        // Called twice per case, once to write the file and once to compute the expected id, so it
        // must give the same bytes each time.
        std::function<QByteArray()> bytes;
        bool withKey;
        Expect expect;
    };
    // The dividing line is whether the file can be read, not whether its signature is right. An
    // empty signature or one of 31 bytes is still valid Base64 and merely fails to match, so the
    // entry stays with its flag unset; text that is no Base64, a missing member or an unsupported
    // version drops the file. Version 1 carries no signature, so even with a key its entry is
    // untrusted.
    const std::vector<Case> cases = {
        {"signed with this code", [&] { return signedBytes; }, true, Expect::trusted},
        {"read without a key", [&] { return signedBytes; }, false, Expect::untrusted},
        {"signed with another code",
         [&] { return withMember(signedBytes, "signature", Json(base64(otherKey.payloadSignature(payload)))); }, true,
         Expect::untrusted},
        {"one payload byte changed after signing",
         [&] { return withMember(signedBytes, "payload", Json(base64(tampered))); }, true, Expect::untrusted},
        {"signature of another file", [&] { return withMember(signedBytes, "signature", otherSignature); }, true,
         Expect::untrusted},
        {"signature cut by a byte",
         [&] { return withMember(signedBytes, "signature", Json(base64(signature.left(31)))); }, true,
         Expect::untrusted},
        {"empty signature", [&] { return withMember(signedBytes, "signature", Json("")); }, true, Expect::untrusted},
        {"no signature", [&] { return withoutMember(signedBytes, "signature"); }, true, Expect::none},
        {"no payload", [&] { return withoutMember(signedBytes, "payload"); }, true, Expect::none},
        {"payload no list of changes",
         [&] {
             // Signed correctly with the computer's code on purpose, so the file can only be
             // dropped for the shape of its payload. The next case does the same with a payload
             // that is no JSON.
             const QByteArray object = R"({"id": 1})";
             return withMember(withMember(signedBytes, "payload", Json(base64(object))), "signature",
                               Json(base64(macKey.payloadSignature(object))));
         },
         true, Expect::none},
        {"payload no JSON",
         [&] {
             return withMember(withMember(signedBytes, "payload", Json(base64("nope"))), "signature",
                               Json(base64(macKey.payloadSignature("nope"))));
         },
         true, Expect::none},
        {"signature no Base64", [&] { return withMember(signedBytes, "signature", Json("§§§§")); }, true, Expect::none},
        {"device of the wrong type", [&] { return withMember(signedBytes, "device", Json(7)); }, true, Expect::none},
        {"changes beside the payload, well formed", [&] { return withMember(signedBytes, "changes", Json::array()); },
         true, Expect::trusted},
        {"changes beside the payload, malformed", [&] { return withMember(signedBytes, "changes", Json("x")); }, true,
         Expect::none},
        {"unknown key", [&] { return withMember(signedBytes, "zukunft", Json(true)); }, true, Expect::trusted},
        {"version 1 with changes, key given",
         [&] {
             const Json v1 = {{"version", 1}, {"changes", unsignedChanges}};
             return QByteArray::fromStdString(v1.dump());
         },
         true, Expect::untrusted},
        {"version 1 without changes",
         [&] { return withoutMember(withMember(signedBytes, "version", Json(1)), "changes"); }, true, Expect::none},
        {"version 3", [&] { return withMember(signedBytes, "version", Json(3)); }, true, Expect::none},
        {"version as text", [&] { return withMember(signedBytes, "version", Json("2")); }, true, Expect::none},
        {"no version", [&] { return withoutMember(signedBytes, "version"); }, true, Expect::none},
        {"not JSON", [] { return QByteArray("{\"version\": 2,"); }, true, Expect::none},
        {"empty file", [] { return QByteArray(); }, true, Expect::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same name serves all cases, so each put overwrites the previous file. The expected
        // device "Studio" is the part before the last dash, since the source file was written
        // without a device.
        const QString name = QStringLiteral("Studio-20260301T093000Z.json");
        put(name, c.bytes());
        const QList<InboxEntry> entries = inboxEntries(library, c.withKey ? std::optional(macKey) : std::nullopt);
        if (c.expect == Expect::none) {
            EXPECT_TRUE(entries.isEmpty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.front().trusted, c.expect == Expect::trusted);
        EXPECT_EQ(entries.front().id, name + QLatin1Char('#') + QuickXorHash::hash(c.bytes()).hex());
        EXPECT_EQ(entries.front().device, QStringLiteral("Studio"));
        // Picks out the tampered case by the word "changed" in its label; the other labels contain
        // "changes" at most. Renaming a label can thus alter what is expected here. For the
        // tampered file the altered id must show up in the entry, which proves that an unsigned
        // reading still reports what the file really says.
        if (std::string_view(c.what).find("changed") == std::string_view::npos)
            EXPECT_EQ(entries.front().changes, someChanges);
        else
            EXPECT_EQ(entries.front().changes.front().id, uuid("11111111-1112-1111-1111-111111111111"));
    }
}

TEST_F(WorkbenchInbox, ReadsOnlyJsonNamesWithThePhonesOwnFirst)
{
    EXPECT_TRUE(inboxEntries(library, macKey).isEmpty()) << "no inbox folder";
    put(QStringLiteral("notes.txt"), "Notiz");
    phoneWrites(QStringLiteral("Atelier-a.json"));
    // The writer refuses names that start with a dot, so a valid file is written first and then
    // renamed. Its content would give an entry, which leaves the name as the only reason for
    // skipping it.
    QFile::rename(path(QStringLiteral("Atelier-a.json")), path(QStringLiteral(".hidden.json")));
    EXPECT_TRUE(inboxEntries(library, macKey).isEmpty()) << "only a text file and a hidden file";

    // Written in an order that is not the expected one, so the result cannot come from the order
    // of creation.
    for (const char* name : {"Zeta.json", "iPhone-a.json", "Atelier-a.json", "iphone-b.json", "iphone-a.json"})
        phoneWrites(QString::fromLatin1(name));
    // Names starting with exactly "iphone-" lead, and within both groups the order is by character
    // code, capitals before small letters. "iPhone-a.json" does not match the prefix because of
    // its capital P and sorts last, since 'i' comes after 'A' and 'Z'.
    EXPECT_EQ(names(inboxEntries(library, macKey)),
              QStringList({"iphone-a.json", "iphone-b.json", "Atelier-a.json", "Zeta.json", "iPhone-a.json"}));
}

TEST_F(WorkbenchInbox, TakesTheFirstTwoHundredOfEachKind)
{
    // The phone's files, copied under many names (an atomic write with its
    // flushes per file would only slow the test down).
    phoneWrites(QStringLiteral("signed.json"), {someChanges.front()});
    const QByteArray signedBytes = contents(QStringLiteral("signed.json"));
    phoneWrites(QStringLiteral("foreign.json"), {someChanges.front()}, otherKey);
    const QByteArray foreignBytes = contents(QStringLiteral("foreign.json"));
    // Clears the two source files, which would otherwise count as entries. put creates the folder
    // again.
    ASSERT_TRUE(QDir(inbox).removeRecursively());

    // 250 signed files: the first 200 in name order, then the walk ends.
    QStringList signedNames;
    for (int i = 0; i < 250; ++i) {
        // Padding to three digits makes the name order equal the counting order, so the first 200
        // expected names are simply the first 200 created.
        const QString name = QStringLiteral("a-%1.json").arg(i, 3, 10, QLatin1Char('0'));
        put(name, signedBytes);
        signedNames.push_back(name);
    }
    EXPECT_EQ(names(inboxEntries(library, macKey)), signedNames.mid(0, 200));

    // Read without a key they are all untrusted: again the first 200.
    EXPECT_EQ(names(inboxEntries(library, std::nullopt)), signedNames.mid(0, 200));

    // 300 files of another code before a signed one: 200 of them kept, the
    // walk goes on and still finds the signed file.
    for (const QString& name : std::as_const(signedNames))
        QFile::remove(path(name));
    QStringList foreign;
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("b-%1.json").arg(i, 3, 10, QLatin1Char('0'));
        put(name, foreignBytes);
        foreign.push_back(name);
    }
    put(QStringLiteral("c-signed.json"), signedBytes);
    const QList<InboxEntry> entries = inboxEntries(library, macKey);
    // 200 untrusted entries plus the signed one. The limit on untrusted entries only stops further
    // ones from being kept; if it ended the walk, a crowd of foreign files sorted earlier would
    // hide the computer's own file.
    ASSERT_EQ(entries.size(), 201);
    EXPECT_EQ(names(entries.mid(0, 200)), foreign.mid(0, 200));
    EXPECT_EQ(entries.back().name, QStringLiteral("c-signed.json"));
    EXPECT_TRUE(entries.back().trusted);
    // Pins the constant because the counts 200, 250 and 300 above are written out and only fit
    // this limit.
    EXPECT_EQ(maxInboxFiles, 200);
}

/// The walk over the inbox one name after the other, as its rules read.
QList<InboxEntry> walkOneByOne(const QString& library, const std::optional<PairingKey>& key)
{
    QList<InboxEntry> result;
    SafeReader folder(library, QString::fromLatin1(inboxFolder));
    QStringList names = InboxNames::readable(folder.names());
    // The partition has to be stable so that both groups keep the order in which readable returned
    // the names.
    std::stable_partition(names.begin(), names.end(),
                          [](const QString& n) { return n.startsWith(QLatin1String("iphone-")); });
    // The four counters grow at different points: examined for each name, read only when the bytes
    // were obtained, trusted and untrusted only when there is an entry. A file that is refused
    // therefore counts towards the first limit but not the second.
    qsizetype examined = 0, read = 0, trusted = 0, untrusted = 0;
    for (const QString& name : std::as_const(names)) {
        // Checked before a name is touched, so reaching a limit exactly still keeps the file that
        // reached it and stops at the next one. The number of untrusted entries is deliberately
        // not among the conditions.
        if (read >= maxInboxScan || trusted >= maxInboxFiles || examined >= maxInboxExamined)
            break;
        ++examined;
        QByteArray bytes;
        try {
            bytes = folder.read(name, maxInboxBytes);
        } catch (const std::exception&) {
            continue;
        }
        // Counted before decoding, so a file that turns out to give no entry still uses up one of
        // the permitted reads.
        ++read;
        const std::optional<InboxEntry> entry = inboxEntry(name, bytes, key);
        if (!entry)
            continue;
        if (entry->trusted) {
            ++trusted;
            result.push_back(*entry);
        } else if (untrusted < maxInboxFiles) {
            // Beyond the limit an untrusted entry is dropped silently and the loop goes on looking
            // for trusted ones.
            ++untrusted;
            result.push_back(*entry);
        }
    }
    return result;
}

TEST_F(WorkbenchInbox, ReadsAFolderOfManyFilesAsTheWalkOneByOne)
{
    // Trusted, foreign and unsigned files, files without an entry and
    // files that are refused, mixed across both name groups: the entries,
    // their order and where the walk stops are those of the walk one name
    // after the other, with the limit on trusted entries reached first,
    // then with the one on untrusted entries reached too.
    const QList<InboxChange> changes = {someChanges.front()};
    phoneWrites(QStringLiteral("signed.json"), changes);
    phoneWrites(QStringLiteral("foreign.json"), changes, otherKey);
    const QByteArray signedBytes = contents(QStringLiteral("signed.json"));
    const QByteArray foreignBytes = contents(QStringLiteral("foreign.json"));
    ASSERT_TRUE(QDir(inbox).removeRecursively());
    // Fills the inbox with a fixed mixture: every signedEvery-th index gives a signed file, the
    // others rotate by i % 7 through seven kinds. No randomness is involved, so a failure can be
    // repeated.
    const auto fill = [&](int count, int signedEvery) {
        for (int i = 0; i < count; ++i) {
            // 7919 is prime and divides neither 900 nor 2400, so i * 7919 % count hits each number
            // below count once and no name repeats. It also scatters the kinds over the name
            // order: with a count of 900, i = 1 becomes 719 and gives "Atelier-0719.json".
            const QString name = QStringLiteral("%1-%2.json")
                                     .arg(i % 3 == 0 ? QStringLiteral("iphone") : QStringLiteral("Atelier"))
                                     .arg(i * 7919 % count, 4, 10, QLatin1Char('0'));
            const int kind = i % signedEvery == 0 ? 0 : i % 7 + 1;
            switch (kind) {
            // The blanks are inserted after the version, outside the signed payload, so the
            // signature still holds. The replacement relies on the writer's spelling with one
            // space after the colon; with another spelling it would change nothing.
            case 0:
                // Each signed file its own bytes, so its own id.
                put(name, QByteArray(signedBytes).replace("\"version\": 2", "\"version\": 2" + QByteArray(i % 9, ' ')));
                break;
            case 1:
                put(name, foreignBytes);
                break;
            case 2:
                put(name, R"({"changes": [], "version": 1})");
                break;
            case 3:
                put(name, R"({"version": 3})");
                break;
            case 4:
                putSized(name, maxInboxBytes + 1);
                break;
            case 5:
                // Needs an existing inbox folder. Index 0 is always a signed file, and its put has
                // created the folder by then.
                ASSERT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0);
                break;
            case 6:
                ASSERT_TRUE(QDir().mkpath(path(name)));
                break;
            default:
                put(name, "{\"version\": ");
            }
        }
    };
    // Every third of 900 files is signed, which makes 300 and so exceeds the limit of 200 trusted
    // entries.
    fill(900, 3);
    const QList<InboxEntry> oneByOne = walkOneByOne(library, macKey);
    // Makes sure that the mixture really reaches the limit. Otherwise the comparison below could
    // pass without having covered the early end of the walk.
    ASSERT_EQ(std::count_if(oneByOne.cbegin(), oneByOne.cend(), [](const InboxEntry& e) { return e.trusted; }),
              maxInboxFiles);
    EXPECT_EQ(inboxEntries(library, macKey), oneByOne);
    EXPECT_EQ(inboxEntries(library, std::nullopt), walkOneByOne(library, std::nullopt));

    ASSERT_TRUE(QDir(inbox).removeRecursively());
    // Signed are the indexes 0, 23 and so on up to 2392, which makes 105 files. That is below 200,
    // so the trusted limit does not end this walk, while foreign and version 1 files far exceed
    // the places for untrusted entries.
    fill(2400, 23);
    const QList<InboxEntry> sparse = walkOneByOne(library, macKey);
    ASSERT_EQ(std::count_if(sparse.cbegin(), sparse.cend(), [](const InboxEntry& e) { return !e.trusted; }),
              maxInboxFiles);
    EXPECT_EQ(inboxEntries(library, macKey), sparse);
}

TEST_F(WorkbenchInbox, StopsAfterTwoThousandFilesReadButNotForSkippedOnes)
{
    // Files that give no entry still count as read; oversized ones do not.
    const QByteArray noEntry = R"({"version": 3})";
    for (int i = 0; i < 1999; ++i)
        put(QStringLiteral("a-%1.json").arg(i, 4, 10, QLatin1Char('0')), noEntry);
    // Sorts between the "a-" files and "c-last.json". If it counted as read, it would be the
    // 2,000th and the signed file after it would no longer be reached.
    putSized(QStringLiteral("b-big.json"), maxInboxBytes + 1);
    phoneWrites(QStringLiteral("c-last.json"));
    EXPECT_EQ(names(inboxEntries(library, macKey)), QStringList{QStringLiteral("c-last.json")})
        << "1,999 read and one skipped before the signed file";

    // One more readable file before "c-last.json" brings the count to 2,000, and the walk stops
    // just ahead of it.
    put(QStringLiteral("b-read.json"), noEntry);
    EXPECT_TRUE(inboxEntries(library, macKey).isEmpty()) << "2,000 read before the signed file";
    EXPECT_EQ(maxInboxScan, 2000);
}

TEST_F(WorkbenchInbox, ReadsAFileOfExactlyTheCap)
{
    phoneWrites(QStringLiteral("a.json"));
    const QByteArray bytes = contents(QStringLiteral("a.json"));
    // JSON allows blanks after the object, and they lie outside the signed payload. Both files are
    // thus valid and differ only in size: 1,000,000 bytes is accepted, 1,000,001 is not.
    put(QStringLiteral("exact.json"), bytes + QByteArray(maxInboxBytes - bytes.size(), ' '));
    put(QStringLiteral("over.json"), bytes + QByteArray(maxInboxBytes - bytes.size() + 1, ' '));
    // The unpadded source would be a valid entry itself and has to go before the comparison.
    QFile::remove(path(QStringLiteral("a.json")));
    EXPECT_EQ(names(inboxEntries(library, macKey)), QStringList{QStringLiteral("exact.json")});
    EXPECT_EQ(maxInboxBytes, 1'000'000);
}

TEST_F(WorkbenchInbox, ExaminesAtMostTenThousandNames)
{
    // Oversized entries are never read, but each costs an open and a size:
    // after 10,000 examined names the walk ends whatever follows.
    for (int i = 0; i < 9999; ++i)
        putSized(QStringLiteral("a-%1.json").arg(i, 5, 10, QLatin1Char('0')), maxInboxBytes + 1);
    phoneWrites(QStringLiteral("b-signed.json"));
    EXPECT_EQ(inboxEntries(library, macKey).size(), 1) << "the 10,000th name";

    // Adds the 51 numbers from 9999 to 10049. The signed file moves to place 10,051, behind the
    // point where the walk ends.
    for (int i = 9999; i < 10050; ++i)
        putSized(QStringLiteral("a-%1.json").arg(i, 5, 10, QLatin1Char('0')), maxInboxBytes + 1);
    EXPECT_TRUE(inboxEntries(library, macKey).isEmpty()) << "10,050 oversized names before it";
}

// Covers three names that are not regular files: a FIFO without a writer, whose plain opening for
// reading would block; a link to /dev/zero, whose data never ends; and a folder. They sort before
// the signed file, so finding that one shows that the walk got past them.
TEST_F(WorkbenchInbox, SkipsSpecialFilesWithoutWaiting)
{
    ASSERT_TRUE(QDir().mkpath(inbox));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("a-fifo.json"))).constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path(QStringLiteral("a-zero.json"))).constData()), 0);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a-folder.json"))));
    phoneWrites(QStringLiteral("b-signed.json"));
    const auto read = kelvast::testing::readWithoutWaiting({path(QStringLiteral("a-fifo.json"))},
                                                           [&] { return inboxEntries(library, macKey); });
    EXPECT_FALSE(read.blocked) << "the inbox waited on the FIFO";
    EXPECT_EQ(names(read.result), QStringList{QStringLiteral("b-signed.json")});
}

TEST_F(WorkbenchInbox, InboxFolderThatIsALinkIsNotRead)
{
    const QString elsewhere = dir.filePath(QStringLiteral("anderswo"));
    // Built to match the inbox path below the library, so that the link has a real folder with a
    // readable file behind it.
    ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/werkbank-inbox")));
    ASSERT_TRUE(QDir().mkpath(library + QStringLiteral("/.kelvast")));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/werkbank-inbox"), inbox));
    QFile f(elsewhere + QStringLiteral("/werkbank-inbox/a.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A version 1 file with an empty change list does give an entry when it is read. The empty
    // result below is therefore due to the link and not to the content.
    f.write(R"({"version": 1, "changes": []})");
    f.close();
    EXPECT_TRUE(inboxEntries(library, macKey).isEmpty());
}

/// The entry as the reading through document trees gives it: the file
/// decoded whole, then its payload parsed whole and read change by change.
std::optional<InboxEntry> entryThroughTrees(const QString& name, const QByteArray& bytes, const PairingKey& code)
{
    try {
        InboxFile file = InboxFile::decode(bytes);
        InboxEntry entry;
        if (file.version == inboxVersion) {
            if (!file.payload || !file.signature)
                return std::nullopt;
            // With exceptions switched off, nlohmann's parser returns a discarded value for
            // invalid text. That value is no array, so broken JSON and a wrong top-level type
            // leave through the same check.
            const Json list = Json::parse(file.payload->constBegin(), file.payload->constEnd(), nullptr, false);
            if (!list.is_array())
                return std::nullopt;
            // A change that cannot be read throws, which discards the changes collected so far: a
            // file gives all of its changes or no entry.
            for (const Json& change : list)
                entry.changes.push_back(InboxChange::read(change));
            // Sets a flag and does not reject. A file signed under another code still returns its
            // entry.
            entry.trusted = code.isValidPayloadSignature(*file.signature, *file.payload);
        } else if (file.version == unsignedInboxVersion && file.changes) {
            // The trusted flag keeps its default here, since this form has no signature to check.
            entry.changes = *file.changes;
        } else {
            return std::nullopt;
        }
        entry.name = name;
        entry.id = inboxEntryID(name, bytes);
        entry.device = deviceName(file.device, name);
        return entry;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TEST(WorkbenchInboxReading, ReadsEveryFileAsTheTreeReadingDoes)
{
    const QByteArray id = "\"11111111-1111-1111-1111-111111111111\"";
    const QByteArray at = "\"2026-03-01T09:00:00Z\"";
    const QByteArray accept = "{\"accept\": {\"assignment\": \"AAAAAAAA-0000-0000-0000-000000000001\"}}";
    const QByteArray change = "{\"at\": " + at + ", \"change\": " + accept + ", \"id\": " + id + "}";
    // Adds the quotation marks, so the result can be placed directly as a JSON value.
    const auto b64 = [](const QByteArray& bytes) { return "\"" + bytes.toBase64() + "\""; };
    // A file of the given payload text signed under this computer's code.
    const auto file = [&](const QByteArray& payload, const QByteArray& rest = ", \"version\": 2") {
        return "{\"device\": \"Lenas iPhone\", \"payload\": " + b64(payload)
            + ", \"signature\": " + b64(macKey.payloadSignature(payload)) + rest + "}";
    };
    const QByteArray list = "[" + change + "]";
    const QByteArray signature = b64(macKey.payloadSignature(list));
    // Each round opens a list and an object, which gives 10,000 nested levels. A reader that
    // called itself once per level would need that many stack frames, even for a key it only
    // skips.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "[{\"a\":";
    deep += "1";
    for (int i = 0; i < 5000; ++i)
        deep += "}]";
    InboxFile written;
    written.device = QStringLiteral("Lenas iPhone");
    team::TeamJsonWriter writer = form::writer();
    writer.beginArray();
    for (const InboxChange& c : someChanges)
        writeJson(writer, c);
    writer.endArray();
    written.payload = writer.take();
    // Must follow the assignment of the payload, because it signs exactly the bytes the writer has
    // produced.
    written.signature = macKey.payloadSignature(*written.payload);
    InboxFile legacy;
    legacy.version = unsignedInboxVersion;
    legacy.changes = someChanges;

    struct Case {
        const char* what;
        QByteArray bytes;
        // Says whether there is an entry, not whether it is trusted: the file signed under another
        // code is accepted too. The flag itself is checked by comparing whole entries at the end.
        bool accepted;
    };
    // Several cases repeat a key. As in the document tree, the last value decides: version 3
    // followed by version 2 is accepted, and a right payload followed by a wrong one is refused. A
    // reader that works from front to back must therefore not give up at the first wrong value.
    const std::vector<Case> cases = {
        // The file around the payload.
        {"as written", written.encode(), true},
        {"signed under another code",
         [&] {
             // Works on a copy, since other cases still need the original signature.
             InboxFile f = written;
             f.signature = otherKey.payloadSignature(*f.payload);
             return f.encode();
         }(),
         true},
        {"the earlier unsigned form", legacy.encode(), true},
        {"unknown keys with any value", file(list, ", \"a\": [{\"payload\": 1}], \"version\": 2, \"z\": {}"), true},
        {"deep nesting in an unknown key", file(list, ", \"tief\": " + deep + ", \"version\": 2"), true},
        {"version as an integral float", file(list, ", \"version\": 2.0"), true},
        {"no device", "{\"payload\": " + b64(list) + ", \"signature\": " + signature + ", \"version\": 2}", true},
        {"device null", file(list, ", \"version\": 2, \"device2\": 1").replace("\"Lenas iPhone\"", "null"), true},
        {"device as a number", file(list).replace("\"Lenas iPhone\"", "7"), false},
        {"an escaped device", file(list).replace("\"Lenas iPhone\"", "\"Lena\\u2067s\\tiPhone\""), true},
        {"a signature of the wrong length", "{\"payload\": " + b64(list) + ", \"signature\": \"AAAA\", \"version\": 2}",
         true},
        {"a valid change list beside the payload", file(list, ", \"changes\": " + list + ", \"version\": 2"), true},
        {"a wrong change list beside the payload", file(list, ", \"changes\": 5, \"version\": 2"), false},
        {"a later payload mends a wrong one",
         "{\"payload\": 5, \"payload\": " + b64(list) + ", \"signature\": " + signature + ", \"version\": 2}", true},
        {"a later payload spoils a right one",
         "{\"payload\": " + b64(list) + ", \"signature\": " + signature + ", \"version\": 2, \"payload\": \"x\"}",
         false},
        {"a later version mends a wrong one", file(list, ", \"version\": 3, \"version\": 2"), true},
        {"version 1 without changes", file(list, ", \"version\": 1"), false},
        {"version 3", file(list, ", \"version\": 3"), false},
        {"version as text", file(list, ", \"version\": \"2\""), false},
        {"version null", file(list, ", \"version\": null"), false},
        {"no version", file(list, ""), false},
        {"no payload", "{\"signature\": " + signature + ", \"version\": 2}", false},
        {"payload null", "{\"payload\": null, \"signature\": " + signature + ", \"version\": 2}", false},
        {"no signature", "{\"payload\": " + b64(list) + ", \"version\": 2}", false},
        {"payload as a list", "{\"payload\": [], \"signature\": " + signature + ", \"version\": 2}", false},
        {"payload cut in its Base64", "{\"payload\": \"WwoK\", \"signature\": " + signature + ", \"version\": 2}",
         false},
        {"payload with a blank", "{\"payload\": \"W10=\\n\", \"signature\": " + signature + ", \"version\": 2}", false},
        {"payload without padding", "{\"payload\": \"W10\", \"signature\": " + signature + ", \"version\": 2}", false},
        {"payload with padding inside", "{\"payload\": \"W1==W10=\", \"signature\": " + signature + ", \"version\": 2}",
         false},
        {"payload in URL-safe Base64", "{\"payload\": \"W_0-\", \"signature\": " + signature + ", \"version\": 2}",
         false},
        {"payload beyond ASCII", "{\"payload\": \"W10\xC3\xA4\", \"signature\": " + signature + ", \"version\": 2}",
         false},
        {"signature as text that is no Base64", file(list).replace(signature, "\"*\""), false},
        {"a list", "[]", false},
        {"nothing", "", false},
        {"cut short", file(list).chopped(2), false},
        {"something after the object", file(list) + "x", false},
        {"bytes that are no UTF-8", file(list).replace("Lenas", "Lena\xFF"), false},
        {"a lone surrogate", file(list).replace("Lenas", "\\uDC00"), false},
        // The signed change list.
        {"no changes", file("[]"), true},
        {"changes with unknown keys, escapes and deep nesting",
         file("[{\"at\": " + at
              + ", \"change\": {\"page\": {\"assignment\": \"AAAAAAAA-0000-0000-0000-000000000001\", "
                "\"kind\": \"notes\", \"page\": \"BBBBBBBB-0000-0000-0000-000000000002\", \"text\": "
                "\"\\u00fcber\\n\\\"x\\\"\", "
                "\"title\": \"T\", \"neu\": "
              + deep + "}}, \"id\": " + id + ", \"z\": [1, {}]}]"),
         true},
        {"a status without its earlier state",
         file("[{\"at\": " + at
              + ", \"change\": {\"status\": {\"assignment\": "
                "\"AAAAAAAA-0000-0000-0000-000000000001\", \"from\": null, "
                "\"to\": \"planned\"}}, \"id\": "
              + id + "}]"),
         true},
        {"a checklist line as an integral float",
         file("[{\"at\": " + at
              + ", \"change\": {\"task\": {\"assignment\": \"AAAAAAAA-0000-0000-0000-000000000001\", "
                "\"done\": true, \"item\": \"x\", \"line\": 3.0, \"page\": \"BBBBBBBB-0000-0000-0000-000000000002\"}}, "
                "\"id\": "
              + id + "}]"),
         true},
        {"a checklist line as text",
         file("[{\"at\": " + at
              + ", \"change\": {\"task\": {\"assignment\": \"AAAAAAAA-0000-0000-0000-000000000001\", "
                "\"done\": true, \"item\": \"x\", \"line\": \"3\", \"page\": "
                "\"BBBBBBBB-0000-0000-0000-000000000002\"}}, "
                "\"id\": "
              + id + "}]"),
         false},
        {"a later id mends a wrong one",
         file("[{\"id\": 5, \"at\": " + at + ", \"change\": " + accept + ", \"id\": " + id + "}]"), true},
        {"a later id spoils a right one",
         file("[{\"id\": " + id + ", \"at\": " + at + ", \"change\": " + accept + ", \"id\": \"x\"}]"), false},
        {"two kinds in one change",
         file("[{\"at\": " + at
              + ", \"change\": {\"accept\": {\"assignment\": "
                "\"AAAAAAAA-0000-0000-0000-000000000001\"}, \"rejectDraft\": null}, \"id\": "
              + id + "}]"),
         false},
        {"an unknown status",
         file("[{\"at\": " + at
              + ", \"change\": {\"status\": {\"assignment\": "
                "\"AAAAAAAA-0000-0000-0000-000000000001\", \"to\": \"fertig\"}}, \"id\": "
              + id + "}]"),
         false},
        {"a wrong change after a right one", file("[" + change + ", {\"at\": " + at + ", \"id\": " + id + "}]"), false},
        {"a number for a change", file("[" + change + ", 1]"), false},
        {"a list inside the list", file("[[]]"), false},
        {"an object for the list", file("{}"), false},
        {"text for the list", file("\"[]\""), false},
        {"an empty payload", file(""), false},
        {"a list cut short", file("[" + change), false},
        {"a trailing comma", file("[" + change + ",]"), false},
        {"something after the list", file(list + " []"), false},
        {"a payload that is no UTF-8", file("[\"\xFF\"]"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("iphone-Lena-20260301T093000Z.json");
        const std::optional<InboxEntry> tree = entryThroughTrees(name, c.bytes, macKey);
        // Checks the reference against the table first. Without this, two readers that made the
        // same mistake would simply agree.
        EXPECT_EQ(tree.has_value(), c.accepted);
        // Compares the optionals, so two refusals count as equal, while two entries must match in
        // name, id, device, changes and trusted flag.
        EXPECT_EQ(inboxEntry(name, c.bytes, macKey), tree);
    }
}

TEST(WorkbenchInboxDevice, ComesFromTheFileOrItsNameAndIsMadeSafeToShow)
{
    const QString longName(500, QLatin1Char('x'));
    // Each letter is an 'e' followed by a combining accent: two UTF-16 units but one visible
    // character. Cutting to 64 characters hence leaves 128 units, and a limit counted in units
    // would have kept only 32 letters.
    QString accents;
    for (int i = 0; i < 70; ++i)
        accents += QStringLiteral("e\u0301");
    struct Case {
        const char* what;
        std::optional<QString> device;
        QString file;
        QString expected;
    };
    // Without a device the name is used, without its extension and up to the last dash:
    // "Studio-iPhone-20260301T093000Z.json" gives "Studio-iPhone". Direction marks, control
    // characters and joiners are taken out wherever the text came from, so the emoji joined from
    // two parts falls apart into both.
    const std::vector<Case> cases = {
        {"from the name", std::nullopt, QStringLiteral("Studio-iPhone-20260301T093000Z.json"),
         QStringLiteral("Studio-iPhone")},
        {"name without dash", std::nullopt, QStringLiteral("abc.json"), QStringLiteral("abc")},
        {"from the file", QStringLiteral("Lenas iPhone"), QStringLiteral("x-1.json"), QStringLiteral("Lenas iPhone")},
        {"empty in the file", QString(), QStringLiteral("x-1.json"), QString()},
        {"right-to-left override", QStringLiteral("\u202Egnp.exe\u202C Kai"), QStringLiteral("x-1.json"),
         QStringLiteral("gnp.exe Kai")},
        {"isolates, marks and controls", QStringLiteral("\u2066A\u2069\u200E\u200FB\n\tC\u0007\u200B"),
         QStringLiteral("x-1.json"), QStringLiteral("ABC")},
        {"override in the name", std::nullopt, QStringLiteral("\u202Eevil-20260301T093000Z.json"),
         QStringLiteral("evil")},
        {"500 characters", longName, QStringLiteral("x-1.json"), QString(64, QLatin1Char('x'))},
        {"70 accented letters", accents, QStringLiteral("x-1.json"), accents.left(128)},
        {"joiner inside an emoji dropped", QStringLiteral("Kai 👩‍💻"), QStringLiteral("x-1.json"),
         QStringLiteral("Kai 👩💻")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString device = deviceName(c.device, c.file);
        EXPECT_EQ(device, c.expected);
        // These two conditions hold for every case, whatever the expected text: a bounded number
        // of visible characters, and none that control or reorder the display.
        EXPECT_LE(unicode::graphemeCount(device), maxDeviceCharacters);
        EXPECT_FALSE(unicode::containsControlOrFormat(device));
    }
}

TEST_F(WorkbenchInbox, DeviceOfAFileFromOutsideIsCleanedWhenRead)
{
    // One direction override followed by 500 letters. The expected 64 letters show that the
    // removed character does not take up a place within the limit; otherwise 63 would be left.
    const QString hostile = QStringLiteral("\u202E") + QString(500, QLatin1Char('z'));
    phoneWrites(QStringLiteral("a.json"), someChanges, macKey, hostile);
    phoneWrites(QStringLiteral("b.json"), someChanges, macKey, hostile);
    const QList<InboxEntry> entries = inboxEntries(library, macKey);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].device, QString(64, QLatin1Char('z')));
    EXPECT_EQ(entries[0].device, entries[1].device) << "equal raw names stay equal";
}

TEST_F(WorkbenchInbox, NamesByTheRuleAreWrittenAndGiveTheirDevice)
{
    const QDateTime at = utc(2026, 3, 1, 9, 30);
    struct Case {
        const char* device;
        const char* name;
        const char* entryDevice;
    };
    // Characters such as blanks, brackets, dots and slashes each become a dash, followed by one
    // more dash and the UTC time. "Büro-Handy (2)" has three of them and becomes "Büro-Handy--2-".
    // This cannot be undone, so the device read back from the name keeps the dashes.
    const std::vector<Case> cases = {
        {"Studio iPhone", "Studio-iPhone-20260301T093000Z.json", "Studio-iPhone"},
        {"Büro-Handy (2)", "Büro-Handy--2--20260301T093000Z.json", "Büro-Handy--2-"},
        {"../x", "---x-20260301T093000Z.json", "---x"},
        {"", "-20260301T093000Z.json", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const QString name = InboxNames::fileName(QString::fromUtf8(c.device), at);
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        // Written without a device, so the expected device can only come from the file name.
        const QString id = phoneWrites(name);
        const QList<InboxEntry> entries = inboxEntries(library, macKey);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.front().id, id);
        EXPECT_EQ(entries.front().device, QString::fromUtf8(c.entryDevice));
        // Empties the inbox for the next case, which again expects exactly one entry.
        removeInbox(name, library);
    }
}

TEST_F(WorkbenchInbox, RefusesBadNamesBeforeTouchingTheDisk)
{
    // Covers a name without a stem, separators, a hidden file, a step out of the folder and an
    // extension in capitals, which shows that ".json" is matched with its case.
    for (const char* name : {".json", "a/b.json", ".a.json", "a.JSON", "../a.json", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(phoneWrites(QString::fromLatin1(name)), InvalidName);
        EXPECT_THROW(removeInbox(QString::fromLatin1(name), library), InvalidName);
        // EXPECT_THROW does not hand over the exception, so the call is repeated to look at the
        // name it carries.
        try {
            removeInbox(QString::fromLatin1(name), library);
        } catch (const InvalidName& e) {
            EXPECT_EQ(e.name, QString::fromLatin1(name));
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(name)));
        }
        // Writing would create this folder on the way to the inbox. Its absence shows that the
        // name is checked before anything is created.
        EXPECT_FALSE(QFileInfo::exists(library + QStringLiteral("/.kelvast")));
    }
}

TEST_F(WorkbenchInbox, RemovesOnlyTheNamedFile)
{
    // Removing is meant to end with the file gone, so neither a missing folder nor, further down,
    // a missing file is an error.
    EXPECT_NO_THROW(removeInbox(QStringLiteral("a.json"), library)) << "no inbox folder yet";
    phoneWrites(QStringLiteral("a.json"));
    phoneWrites(QStringLiteral("b.json"));
    EXPECT_NO_THROW(removeInbox(QStringLiteral("missing.json"), library));
    removeInbox(QStringLiteral("a.json"), library);
    EXPECT_EQ(names(inboxEntries(library, macKey)), QStringList{QStringLiteral("b.json")});

    // A link in place of the inbox folder is not followed.
    const QString elsewhere = dir.filePath(QStringLiteral("anderswo"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QFile f(elsewhere + QStringLiteral("/b.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Removes only the inbox folder itself. Its parent ".kelvast" stays, so the link can take the
    // vacated place.
    ASSERT_TRUE(QDir(inbox).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, inbox));
    // Reading a linked inbox quietly gives an empty list, but removing throws. The caller thus
    // learns that nothing was deleted, and the file behind the link has to be there still.
    EXPECT_THROW(removeInbox(QStringLiteral("b.json"), library), SafeReader::Refused);
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/b.json")));
}

} // namespace kelvast::tasks::detail_workbench_inbox_test
