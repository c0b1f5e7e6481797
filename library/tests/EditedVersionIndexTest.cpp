#include "library/EditedVersionIndex.h"
#include "library/TripDevices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace kelvast;

static RelativePath editedPath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

static EditSignals editedSignals(const char* name, const char* software, const char* documentID,
                                 const char* derivedFrom)
{
    EditSignals s;
    s.fileName = QString::fromUtf8(name);
    if (software)
        s.software = QString::fromUtf8(software);
    if (documentID)
        s.documentID = QString::fromUtf8(documentID);
    if (derivedFrom)
        s.derivedFrom = QString::fromUtf8(derivedFrom);
    return s;
}

TEST(EditedVersionIndexTest, BuilderPairsAndIndexAnswers)
{
    using Input = EditedVersionBuilder::Input;
    const QList<Input> inputs{
        {editedPath("a/DSC_0001.ARW"), editedSignals("DSC_0001.ARW", "ILCE-7M4 v2.00", "xmp.did:orig", nullptr),
         std::nullopt},
        {editedPath("a/export/z.jpg"), editedSignals("z.jpg", "Adobe Lightroom Classic", "xmp.did:z", "xmp.did:orig"),
         std::nullopt},
        {editedPath("a/export/b.jpg"), editedSignals("b.jpg", "Adobe Lightroom Classic", "xmp.did:b", "xmp.did:orig"),
         std::nullopt},
        {editedPath("a/export/lost.jpg"), editedSignals("lost.jpg", "Adobe Photoshop", "xmp.did:lost", "xmp.did:none"),
         std::nullopt},
        {editedPath("a/notes.jpg"), editedSignals("notes.jpg", nullptr, nullptr, nullptr), std::nullopt},
    };
    const QList<EditedVersion> records = EditedVersionBuilder::records(inputs, {});
    ASSERT_EQ(records.size(), 5);
    EXPECT_FALSE(records[0].isEdited());
    EXPECT_TRUE(records[1].isEdited());
    EXPECT_EQ(records[1].original, editedPath("a/DSC_0001.ARW"));
    EXPECT_TRUE(records[1].confidence);
    EXPECT_FALSE(records[3].original);
    EXPECT_FALSE(records[3].confidence);
    EXPECT_EQ(records[4].verdict.kind, EditVerdict::Kind::unclear);

    const EditedVersionIndex index(records);
    const RelativePath orig = editedPath("a/DSC_0001.ARW");
    EXPECT_EQ(index.originalsWithVersions(), QList<RelativePath>{orig});
    const QList<EditedVersion> versions = index.versions(orig);
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[0].path, editedPath("a/export/b.jpg")); // sorted by path
    EXPECT_EQ(index.family(editedPath("a/export/z.jpg")),
              (QList<RelativePath>{orig, editedPath("a/export/b.jpg"), editedPath("a/export/z.jpg")}));
    EXPECT_EQ(index.family(orig).size(), 3);
    EXPECT_EQ(index.family(editedPath("a/notes.jpg")), QList<RelativePath>{editedPath("a/notes.jpg")});
    EXPECT_EQ(index.family(editedPath("a/export/lost.jpg")), QList<RelativePath>{editedPath("a/export/lost.jpg")});
    EXPECT_EQ(index.family(editedPath("fremd.jpg")), QList<RelativePath>{editedPath("fremd.jpg")});
    EXPECT_EQ(index.original(editedPath("a/export/lost.jpg")), std::nullopt);
    EXPECT_EQ(index.original(editedPath("a/notes.jpg")), editedPath("a/notes.jpg"));
    EXPECT_EQ(index.original(editedPath("fremd.jpg")), std::nullopt);
    EXPECT_EQ(index.unmatched().size(), 1);
    EXPECT_EQ(index.editedPaths().size(), 3);
    EXPECT_TRUE(index.isEdited(editedPath("a/export/lost.jpg")));
    EXPECT_FALSE(index.isEdited(editedPath("fremd.jpg")));
    EXPECT_EQ(index.versions(QList<RelativePath>{orig, editedPath("a/notes.jpg")}).size(), 1);

    // A path listed twice keeps its first record; the list handed over
    // stays as it was.
    QList<EditedVersion> twice = records;
    twice.append(EditedVersion{editedPath("a/export/lost.jpg"), EditVerdict::original(), std::nullopt, std::nullopt});
    const QList<EditedVersion> kept = twice;
    const EditedVersionIndex first(twice);
    EXPECT_EQ(first.record(editedPath("a/export/lost.jpg")), records[3]);
    EXPECT_EQ(first, index);
    EXPECT_EQ(twice, kept);

    EXPECT_EQ(EditedVersionIndex(EditedVersionBuilder::records({}, {})), EditedVersionIndex::empty());
    EXPECT_TRUE(EditedVersionIndex::empty().isEmpty());
    EXPECT_EQ(EditedVersionIndex::versionsLabel(0), QString());
    EXPECT_EQ(EditedVersionIndex::versionsLabel(1), QStringLiteral("1 Fassung"));
    EXPECT_EQ(EditedVersionIndex::versionsLabel(2), QStringLiteral("2 Fassungen"));
    EXPECT_EQ(EditedVersionIndex::versionsLabel(1234), QStringLiteral("1.234 Fassungen"));
    EXPECT_EQ(EditedVersion::fromJson(records[1].toJson()), records[1]);
}

// Plain files (an original or unclear verdict and nothing more) are kept by
// their verdict alone; every answer stays that of the records themselves,
// whatever the mix and order of the list, the first record of a path first.
TEST(EditedVersionIndexTest, PlainFilesAnswerAsTheirWholeRecords)
{
    const auto version = [](const char* path, EditVerdict verdict, const char* original = nullptr,
                            std::optional<MatchConfidence> confidence = std::nullopt) {
        return EditedVersion{editedPath(path), verdict, original ? std::optional(editedPath(original)) : std::nullopt,
                             confidence};
    };
    const EditVerdict lightroom = EditVerdict::edited(EditingTool::lightroomClassic);
    struct Case {
        const char* what;
        QList<EditedVersion> list;
    };
    const std::vector<Case> cases = {
        {"plain files only", {version("a/1.ARW", EditVerdict::original()), version("a/2.ARW", EditVerdict::unclear())}},
        {"an original with its versions",
         {version("a/1.ARW", EditVerdict::original()),
          version("a/x/1.jpg", lightroom, "a/1.ARW", MatchConfidence::certain),
          version("a/x/0.jpg", EditVerdict::edited(), "a/1.ARW", MatchConfidence::likely)}},
        {"a version before its original, one without an original",
         {version("a/x/1.jpg", lightroom, "a/1.ARW"), version("a/1.ARW", EditVerdict::original()),
          version("a/x/lost.jpg", EditVerdict::edited())}},
        {"an original with a confidence of its own",
         {version("a/1.ARW", EditVerdict::original(), nullptr, MatchConfidence::likely)}},
        {"an unclear file that names an original",
         {version("a/2.jpg", EditVerdict::unclear(), "a/1.ARW"), version("a/1.ARW", EditVerdict::original())}},
        {"a plain record first, then an edited one of the same path",
         {version("a/1.jpg", EditVerdict::original()), version("a/1.jpg", lightroom, "a/1.ARW"),
          version("a/1.ARW", EditVerdict::original())}},
        {"an edited record first, then a plain one of the same path",
         {version("a/1.jpg", lightroom, "a/1.ARW"), version("a/1.jpg", EditVerdict::original()),
          version("a/1.ARW", EditVerdict::unclear())}},
        {"the same plain path twice with other verdicts",
         {version("a/1.ARW", EditVerdict::unclear()), version("a/1.ARW", EditVerdict::original())}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What the records alone answer: the first of each path, and the
        // edited versions by their original, sorted.
        QHash<RelativePath, EditedVersion> first;
        QHash<RelativePath, QList<EditedVersion>> byOriginal;
        for (const EditedVersion& v : c.list) {
            if (v.isEdited() && v.original)
                byOriginal[*v.original].push_back(v);
            if (!first.contains(v.path))
                first.insert(v.path, v);
        }
        for (auto& list : byOriginal)
            std::stable_sort(list.begin(), list.end(),
                             [](const EditedVersion& a, const EditedVersion& b) { return a.path < b.path; });
        const EditedVersionIndex index(c.list);
        EXPECT_EQ(index.records(), first);
        EXPECT_EQ(index.byOriginal(), byOriginal);
        EXPECT_EQ(index.isEmpty(), c.list.isEmpty());
        EXPECT_EQ(index, EditedVersionIndex(c.list));
        QList<RelativePath> paths{editedPath("fremd.jpg")};
        for (const EditedVersion& v : c.list)
            paths.append(v.path);
        for (const RelativePath& path : paths) {
            SCOPED_TRACE(path.string().toStdString());
            const std::optional<EditedVersion> record =
                first.contains(path) ? std::optional(first.value(path)) : std::nullopt;
            EXPECT_EQ(index.record(path), record);
            EXPECT_EQ(index.isEdited(path), record && record->isEdited());
            EXPECT_EQ(index.original(path),
                      !record                  ? std::nullopt
                          : record->isEdited() ? record->original
                                               : std::optional(path));
            QList<RelativePath> family{path};
            if (record && !(record->isEdited() && !record->original)) {
                const RelativePath anchor = record->isEdited() ? *record->original : path;
                const QList<EditedVersion> versions = byOriginal.value(anchor);
                if (!(versions.isEmpty() && anchor == path)) {
                    family = {anchor};
                    for (const EditedVersion& v : versions)
                        family.push_back(v.path);
                }
            }
            EXPECT_EQ(index.family(path), family);
        }
        QSet<RelativePath> edited;
        QList<EditedVersion> unmatched;
        for (const EditedVersion& v : first) {
            if (v.isEdited())
                edited.insert(v.path);
            if (v.isEdited() && !v.original)
                unmatched.push_back(v);
        }
        EXPECT_EQ(index.editedPaths(), edited);
        EXPECT_EQ(index.unmatched(), unmatched);
    }
}

TEST(EditedVersionIndexTest, LedgerValidityPruneAndDocument)
{
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1'772'357'400'250, Qt::UTC);
    EditSignals s = editedSignals("a.jpg", "Adobe Photoshop", nullptr, nullptr);
    s.captured = QDateTime::fromSecsSinceEpoch(1'772'000'000, Qt::UTC);
    EditedLedger ledger;
    ledger.set(s, PerceptualHash{42}, editedPath("a.jpg"), 100, modified);
    ledger.set(s, std::nullopt, editedPath("b.jpg"), 7, std::nullopt);
    EXPECT_EQ(ledger.count(), 2);
    EXPECT_TRUE(ledger.entry(editedPath("a.jpg"), 100, modified));
    EXPECT_FALSE(ledger.entry(editedPath("a.jpg"), 101, modified));
    EXPECT_FALSE(ledger.entry(editedPath("a.jpg"), 100, modified.addSecs(1)));
    EXPECT_FALSE(ledger.entry(editedPath("a.jpg"), 100, std::nullopt));
    EXPECT_TRUE(ledger.entry(editedPath("b.jpg"), 7, std::nullopt));
    EXPECT_FALSE(ledger.entry(editedPath("b.jpg"), 7, modified));

    const QByteArray bytes = ledger.encode();
    EXPECT_FALSE(bytes.contains('\n'));
    const Json stored = Json::parse(bytes.toStdString());
    EXPECT_DOUBLE_EQ(stored["entries"]["a.jpg"]["modified"].get<double>(), 1'772'357'400.25);
    EXPECT_DOUBLE_EQ(stored["entries"]["a.jpg"]["signals"]["captured"].get<double>(), 1'772'000'000.0 - 978'307'200.0);
    EXPECT_FALSE(stored["entries"]["b.jpg"].contains("modified"));
    const EditedLedger read = EditedLedger::decode(bytes);
    EXPECT_EQ(read, ledger);
    EXPECT_TRUE(read.entry(editedPath("a.jpg"), 100, modified));

    EXPECT_THROW(EditedLedger::decode("{}"), DecodingError);
    EXPECT_THROW(EditedLedger::decode(R"({"entries":{"a":{"size":1}}})"), DecodingError);
    EXPECT_THROW(EditedLedger::decode(R"({"entries":{"a":{"size":"1","signals":{"fileName":"a","encoders":[]}}}})"),
                 DecodingError);

    ledger.prune({editedPath("b.jpg")});
    EXPECT_EQ(ledger.entries.keys(), QStringList{QStringLiteral("b.jpg")});
    ledger.prune({});
    EXPECT_EQ(ledger.count(), 0);
}

namespace detail_editedledgertest {

/// The ledger read through a whole document tree: the reference the
/// streaming reader must agree with, case by case.
std::optional<EditedLedger> treeDecode(const QByteArray& bytes)
{
    try {
        const Json value = json::parse(bytes);
        const Json& map = json::required(value, "entries");
        if (!map.is_object())
            return std::nullopt;
        EditedLedger ledger;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const Json& e = it.value();
            const Json& size = json::required(e, "size");
            if (!size.is_number_integer()
                || (size.is_number_unsigned() && size.get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
                return std::nullopt;
            EditedLedger::Entry entry;
            entry.size = size.get<qint64>();
            if (const Json* m = json::optionalMember(e, "modified")) {
                if (!m->is_number())
                    return std::nullopt;
                entry.modified = m->get<double>();
            }
            entry.signals_ = json::required(e, "signals").get<EditSignals>();
            if (const Json* h = json::optionalMember(e, "hash"))
                entry.hash = h->get<PerceptualHash>();
            ledger.entries.insert(QString::fromStdString(it.key()), entry);
        }
        return ledger;
    } catch (const DecodingError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<EditedLedger> streamDecode(const QByteArray& bytes)
{
    try {
        return EditedLedger::decode(bytes);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

/// The ledger read in `pieces` runs, or the problem it was refused for.
std::pair<std::optional<EditedLedger>, QString> readInRuns(const QByteArray& bytes, int pieces)
{
    try {
        return {EditedLedger::decode(bytes, pieces), QString()};
    } catch (const DecodingError& error) {
        return {std::nullopt, error.detail()};
    }
}

} // namespace detail_editedledgertest

TEST(EditedVersionIndexTest, LedgerReadingAgreesWithTheDocumentTree)
{
    using namespace detail_editedledgertest;
    const char* const sig = R"("signals":{"fileName":"a.jpg","encoders":[]})";
    const auto with = [sig](const char* body) {
        return QByteArray(R"({"entries":{"a.jpg":{"size":7,)") + sig + body + "}}}";
    };
    const struct {
        const char* name;
        QByteArray document;
        bool readable;
    } cases[] = {
        {"complete",
         R"({"entries":{"x/a.jpg":{"size":20000001,"modified":1772357400.25,"signals":{"fileName":"a.jpg","captured":793692800.5,"software":"Adobe Photoshop","creatorTool":"Lightroom","derivedFrom":"xmp.did:1","documentID":"xmp.did:2","originalDocumentID":"xmp.did:3","originalFileName":"DSC1.ARW","cameraSerial":"4711","encoders":["Lavf","DaVinci"]},"hash":{"bits":18446744073709551615}},"b.mp4":{"size":0,"signals":{"fileName":"b.mp4","encoders":[]}}}})",
         true},
        {"empty ledger", R"({"entries":{}})", true},
        {"unknown keys with any value are passed over",
         R"({"v":[1,{"entries":5}],"entries":{"a":{"x":{"size":"no"},"size":1,"signals":{"fileName":"a","encoders":[],"more":[[{}]]},"hash":{"bits":3,"extra":null}}},"after":{"entries":[]}})",
         true},
        {"null stands for absent optional values",
         R"({"entries":{"a":{"size":1,"modified":null,"hash":null,"signals":{"fileName":"a","captured":null,"software":null,"encoders":[]}}}})",
         true},
        {"the last of equal keys wins",
         R"({"entries":{"a":{"size":1,"size":2,"signals":{"fileName":"x","fileName":"a","encoders":["p"],"encoders":[]},"hash":{"bits":1},"hash":null},"a":{"size":3,"signals":{"fileName":"b","encoders":[]}}}})",
         true},
        {"a later entries replaces an earlier one", R"({"entries":{"a":{"size":1}},"entries":{}})", true},
        {"a later entries after a complete one",
         R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","encoders":[]}}},"entries":{"b":{"size":2,"signals":{"fileName":"b","encoders":[]}}}})",
         true},
        {"texts repeated over entries and fields stay each its own",
         R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","software":"ILCE","creatorTool":"ILCE","cameraSerial":"1","encoders":["Lavf","Lavf","x"]}},"b":{"size":2,"signals":{"fileName":"b","software":"ILCE","cameraSerial":"2","encoders":["x"]}},"c":{"size":3,"signals":{"fileName":"c","software":"","creatorTool":"ILCE v2","cameraSerial":"1","encoders":["","Lavf"]}},"d":{"size":4,"signals":{"fileName":"d","software":"ILCE","creatorTool":null,"encoders":[]}}}})",
         true},
        {"an integer modified date", with(R"(,"modified":1772357400)"), true},
        {"negative size", R"({"entries":{"a":{"size":-4,"signals":{"fileName":"a","encoders":[]}}}})", true},
        {"hash from a signed zero", with(R"(,"hash":{"bits":-0})"), true},
        // Runs of entries are cut at commas between entries, never inside
        // a text, a list or an entry.
        {"commas, brackets and quotes in texts",
         R"({"entries":{"a,{\"}":{"size":1,"signals":{"fileName":"x\\","software":"}},{","encoders":["\",",",","]"]}},"b":{"size":2,"signals":{"fileName":"\\\"","encoders":[]}},"c\\":{"size":3,"signals":{"fileName":"c","encoders":[]}}}})",
         true},
        {"a path in two runs keeps its last entry",
         R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","encoders":[]}},"b":{"size":2,"signals":{"fileName":"b","encoders":[]}},"a":{"size":3,"signals":{"fileName":"a3","encoders":[]}},"c":{"size":4,"signals":{"fileName":"c","encoders":[]}},"a":{"size":5,"signals":{"fileName":"a5","encoders":[]}}}})",
         true},
        {"another key after the entries",
         R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","encoders":[]}},"b":{"size":2,"signals":{"fileName":"b","encoders":[]}}},"x":{"c":1,"d":2,"e":{"f":3,"g":4}}})",
         true},
        {"a second entries after the first",
         R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","encoders":[]}},"b":{"size":2,"signals":{"fileName":"b","encoders":[]}}},"entries":{"c":{"size":3,"signals":{"fileName":"c","encoders":[]}},"d":{"size":4}}})",
         false},
        {"a second entries replacing the first",
         R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","encoders":[]}},"b":{"size":2,"signals":{"fileName":"b","encoders":[]}}},"entries":{"c":{"size":3,"signals":{"fileName":"c","encoders":[]}},"d":{"size":4,"signals":{"fileName":"d","encoders":[]}}}})",
         true},
        {"a broken entry in a later run",
         R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","encoders":[]}},"b":{"size":2,"signals":{"fileName":"b","encoders":[]}},"c":{"size":3,"signals":{"fileName":"c","encoders":[]}},"d":{"size":"4","signals":{"fileName":"d","encoders":[]}}}})",
         false},
        {"an unclosed text in a later run",
         R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","encoders":[]}},"b":{"size":2,"signals":{"fileName":"b","encoders":[]}},"c":{"size":3,"signals":{"fileName":"c,"encoders":[]}}}})",
         false},
        {"an empty run",
         R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","encoders":[]}},,"b":{"size":2,"signals":{"fileName":"b","encoders":[]}}}})",
         false},
        {"not JSON", "{\"entries\":{", false},
        {"trailing text", R"({"entries":{}} x)", false},
        {"root not an object", R"([{"entries":{}}])", false},
        {"no entries", "{}", false},
        {"entries not an object", R"({"entries":[]})", false},
        {"entry not an object", R"({"entries":{"a":[1]}})", false},
        {"entry null", R"({"entries":{"a":null}})", false},
        {"size missing", R"({"entries":{"a":{"signals":{"fileName":"a","encoders":[]}}}})", false},
        {"size as text", R"({"entries":{"a":{"size":"1","signals":{"fileName":"a","encoders":[]}}}})", false},
        {"size fractional", R"({"entries":{"a":{"size":1.5,"signals":{"fileName":"a","encoders":[]}}}})", false},
        {"size beyond 63 bits",
         R"({"entries":{"a":{"size":9223372036854775808,"signals":{"fileName":"a","encoders":[]}}}})", false},
        {"size as object", R"({"entries":{"a":{"size":{},"signals":{"fileName":"a","encoders":[]}}}})", false},
        {"modified as text", with(R"(,"modified":"1")"), false},
        {"signals missing", R"({"entries":{"a":{"size":1}}})", false},
        {"signals null", R"({"entries":{"a":{"size":1,"signals":null}}})", false},
        {"signals a list", R"({"entries":{"a":{"size":1,"signals":[]}}})", false},
        {"file name missing", R"({"entries":{"a":{"size":1,"signals":{"encoders":[]}}}})", false},
        {"file name null", R"({"entries":{"a":{"size":1,"signals":{"fileName":null,"encoders":[]}}}})", false},
        {"encoders missing", R"({"entries":{"a":{"size":1,"signals":{"fileName":"a"}}}})", false},
        {"encoder not text", R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","encoders":[1]}}}})", false},
        {"encoders an object", R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","encoders":{}}}}})", false},
        {"captured as text", R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","captured":"x","encoders":[]}}}})",
         false},
        {"captured out of range",
         R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","captured":1e300,"encoders":[]}}}})", false},
        {"software a number", R"({"entries":{"a":{"size":1,"signals":{"fileName":"a","software":3,"encoders":[]}}}})",
         false},
        {"hash not an object", with(R"(,"hash":5)"), false},
        {"hash without bits", with(R"(,"hash":{})"), false},
        {"bits negative", with(R"(,"hash":{"bits":-1})"), false},
        {"bits fractional", with(R"(,"hash":{"bits":1.5})"), false},
        {"bits a list", with(R"(,"hash":{"bits":[]})"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EditedLedger> expected = treeDecode(c.document);
        const std::optional<EditedLedger> read = streamDecode(c.document);
        EXPECT_EQ(expected.has_value(), c.readable);
        EXPECT_EQ(read, expected);
        // Read in runs: the same ledger, or the same problem.
        const auto whole = readInRuns(c.document, 1);
        for (const int pieces : {2, 3, 4, 7}) {
            SCOPED_TRACE(pieces);
            EXPECT_EQ(readInRuns(c.document, pieces), whole);
        }
    }
}

namespace detail_editedledgertest {

/// The ledger's text as a whole document tree writes it: the reference for
/// the text written entry by entry.
QByteArray treeEncode(const EditedLedger& ledger)
{
    Json map = Json::object();
    for (auto it = ledger.entries.constBegin(); it != ledger.entries.constEnd(); ++it) {
        Json e{{"size", it->size}, {"signals", it->signals_}};
        if (it->modified)
            e["modified"] = *it->modified;
        if (it->hash)
            e["hash"] = *it->hash;
        map[it.key().toStdString()] = e;
    }
    return json::compact(Json{{"entries", map}});
}

EditedLedger::Entry ledgerEntry(const QString& name, qint64 size)
{
    EditedLedger::Entry entry;
    entry.size = size;
    entry.signals_.fileName = name;
    return entry;
}

} // namespace detail_editedledgertest

TEST(EditedVersionIndexTest, LedgerWrittenEntryByEntryIsTheDocumentTreesText)
{
    using namespace detail_editedledgertest;
    EditedLedger full;
    {
        EditedLedger::Entry e = ledgerEntry(QStringLiteral("DSC1.jpg"), 20'000'001);
        e.modified = 1'772'357'400.25;
        e.hash = PerceptualHash{std::numeric_limits<std::uint64_t>::max()};
        EditSignals& s = e.signals_;
        s.captured = QDateTime::fromMSecsSinceEpoch(1'772'000'000'500, Qt::UTC);
        s.software = QStringLiteral("Adobe Photoshop");
        s.creatorTool = QStringLiteral("Lightroom \"Classic\"");
        s.derivedFrom = QStringLiteral("xmp.did:1");
        s.documentID = QStringLiteral("xmp.did:2");
        s.originalDocumentID = QString();
        s.originalFileName = QStringLiteral("DSC1.ARW");
        s.cameraSerial = QStringLiteral("4711");
        s.encoders = {QStringLiteral("Lavf"), QStringLiteral("DaVinci\\Resolve"), QString()};
        full.entries.insert(QStringLiteral("2026/Reise/DSC1.jpg"), e);
        EditedLedger::Entry bare = ledgerEntry(QStringLiteral("b.mp4"), 0);
        bare.modified = -1.5;
        full.entries.insert(QStringLiteral("b.mp4"), bare);
        full.entries.insert(QStringLiteral("negative"), ledgerEntry(QStringLiteral("n"), -4));
    }
    // Odd names: texts the writer escapes, and paths whose UTF-16 order is
    // not their UTF-8 order (a character above U+FFFF against one of the
    // private use area and the last of the basic plane).
    EditedLedger odd;
    for (const QString& name :
         {QStringLiteral("quote\"d"), QStringLiteral("back\\slash"), QStringLiteral("tab\tand\nline"),
          QString::fromUtf8("ctrl\x01\x1f\x7f"), QStringLiteral("a/b/c.jpg"), QString::fromUtf8("Caf\xC3\xA9"),
          QString::fromUtf8("Cafe\xCC\x81"), QString::fromUtf8("\xF0\x9F\x98\x80.jpg"),
          QString::fromUtf8("\xEE\x80\x80.jpg"), QString::fromUtf8("\xEF\xBF\xBD.jpg"), QString(), QStringLiteral("Z"),
          QStringLiteral("a"), QStringLiteral("</script>")})
        odd.entries.insert(name, ledgerEntry(name + QStringLiteral(" \u00e4\u2028"), name.size()));
    // A lone surrogate is written as "?", so its path meets another one's
    // bytes: of the two, the one the table holds later is written, as a
    // document filled in the table's order keeps it.
    EditedLedger lone;
    lone.entries.insert(QString(QChar(0xD800)) + QStringLiteral(".jpg"), ledgerEntry(QStringLiteral("lone"), 1));
    lone.entries.insert(QStringLiteral("?.jpg"), ledgerEntry(QStringLiteral("question mark"), 2));
    lone.entries.insert(QStringLiteral("x.jpg"), ledgerEntry(QStringLiteral("x"), 3));
    // Many entries, which the table holds in an order of its own.
    EditedLedger many;
    for (int i = 0; i < 2000; ++i) {
        const QString path =
            QStringLiteral("%1/Tag %2/DSC%3.ARW").arg(2000 + i % 27).arg(i % 10).arg(i, 5, 10, QChar('0'));
        EditedLedger::Entry e = ledgerEntry(path.section(QLatin1Char('/'), -1), 1000 + i);
        if (i % 3 == 0)
            e.modified = 1.7e9 + i / 7.0;
        if (i % 5 == 0)
            e.hash = PerceptualHash{std::uint64_t(i) * 0x9E3779B97F4A7C15ull};
        if (i % 2 == 0)
            e.signals_.software = QStringLiteral("ILCE-7M4 v2.00");
        many.entries.insert(path, e);
    }

    const struct {
        const char* name;
        const EditedLedger* ledger;
        bool readsBack;
    } cases[] = {
        {"empty", nullptr, true},           {"every field", &full, true},  {"odd names", &odd, true},
        {"a lone surrogate", &lone, false}, {"many entries", &many, true},
    };
    const EditedLedger empty;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EditedLedger& ledger = c.ledger ? *c.ledger : empty;
        const QByteArray expected = treeEncode(ledger);
        EXPECT_EQ(ledger.encode(), expected);
        for (const std::size_t pieceBytes : {std::size_t(1), std::size_t(100), std::size_t(1) << 20}) {
            SCOPED_TRACE(pieceBytes);
            std::vector<std::string> pieces;
            ASSERT_TRUE(ledger.encode(
                [&pieces](const char* data, std::size_t size) {
                    pieces.emplace_back(data, size);
                    return true;
                },
                pieceBytes));
            std::string joined;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                // Every piece but the last holds at least what was asked.
                if (i + 1 < pieces.size()) {
                    EXPECT_GE(pieces[i].size(), pieceBytes);
                }
                joined += pieces[i];
            }
            EXPECT_EQ(QByteArray::fromStdString(joined), expected);
        }
        const EditedLedger read = EditedLedger::decode(expected);
        if (c.readsBack) {
            EXPECT_EQ(read, ledger);
        } else {
            EXPECT_EQ(read.count(), ledger.count() - 1);
        }
    }

    // A write that fails ends the writing: nothing more is handed over.
    int calls = 0;
    EXPECT_FALSE(many.encode(
        [&calls](const char*, std::size_t) {
            ++calls;
            return calls < 3;
        },
        100));
    EXPECT_EQ(calls, 3);
}

TEST(TripDevicesTest, NamingRowsOptionsFilterAndFacts)
{
    QHash<QString, QString> names{{QStringLiteral("a1"), QStringLiteral("DJI")},
                                  {QStringLiteral("a2"), QStringLiteral("DJI Mini 4 Pro")},
                                  {QStringLiteral("i1"), QStringLiteral("iPhone 15")},
                                  {QStringLiteral("i2"), QStringLiteral("iPhone 15 Pro")},
                                  {QStringLiteral("i3"), QStringLiteral("iPhone 15 Pro Max")}};
    const TripDevices::NameFunction name = [&names](const RelativePath& p) -> std::optional<QString> {
        auto it = names.constFind(p.string());
        return it == names.constEnd() ? std::nullopt : std::optional<QString>(*it);
    };
    auto files = [](QStringList paths) {
        QList<LibraryFile> list;
        for (const QString& p : paths)
            list.push_back(LibraryFile{*RelativePath::make(p), 1, std::nullopt});
        return list;
    };
    const auto merged = TripDevices::naming(files({"a1", "a2", "i1", "i2", "i3", "x"}), name);
    EXPECT_EQ(merged.value(editedPath("a1")), QStringLiteral("DJI Mini 4 Pro"));
    EXPECT_EQ(merged.value(editedPath("i1")), QStringLiteral("iPhone 15"));
    EXPECT_EQ(merged.value(editedPath("i2")), QStringLiteral("iPhone 15 Pro Max"));
    EXPECT_FALSE(merged.contains(editedPath("x")));

    // A: 5 photos, B: 2 photos + 3 videos, 9 unnamed.
    QList<LibraryFile> photos, videos;
    for (int i = 0; i < 5; ++i) {
        names.insert(QStringLiteral("A%1").arg(i), QStringLiteral("A"));
        photos += files({QStringLiteral("A%1").arg(i)});
    }
    for (int i = 0; i < 5; ++i) {
        names.insert(QStringLiteral("B%1").arg(i), QStringLiteral("B"));
        (i < 2 ? photos : videos) += files({QStringLiteral("B%1").arg(i)});
    }
    for (int i = 0; i < 9; ++i)
        photos += files({QStringLiteral("U%1").arg(i)});
    const auto rows = TripDevices::rows(photos, videos, name, [](const RelativePath& p) -> std::optional<qint64> {
        return p.string() == QLatin1String("B3") ? 2 : p.string() == QLatin1String("B4") ? 1 : std::optional<qint64>();
    });
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (TripDevices::Row{QStringLiteral("A"), 5, 0, 0}));
    EXPECT_EQ(rows[1], (TripDevices::Row{QStringLiteral("B"), 2, 3, 1}));
    EXPECT_EQ(rows[2], (TripDevices::Row{std::nullopt, 9, 0, 0}));

    const auto options = TripDevices::options(photos + videos, files({"A1", "U1", "U2"}), name);
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[0], (TripDevices::Option{TripDevices::Pick::named(QStringLiteral("A")), 1}));
    EXPECT_EQ(options[1].count, 0);
    EXPECT_EQ(options[2], (TripDevices::Option{TripDevices::Pick::unnamed(), 2}));
    EXPECT_TRUE(TripDevices::options(files({"A1", "A2"}), files({"A1"}), name).isEmpty());
    EXPECT_TRUE(TripDevices::options(files({"U1", "U2"}), files({"U1"}), name).isEmpty());
    EXPECT_TRUE(TripDevices::options({}, {}, name).isEmpty());

    EXPECT_EQ(TripDevices::filter(photos, TripDevices::Pick::unnamed(), name).size(), 9);
    EXPECT_EQ(TripDevices::filter(photos, TripDevices::Pick::named(QStringLiteral("C")), name).size(), 0);
    EXPECT_EQ(TripDevices::filter(photos, std::nullopt, name), photos);

    const QHash<QString, QDateTime> times{{QStringLiteral("A0"), QDateTime(QDate(2026, 3, 1), QTime(23, 50), Qt::UTC)},
                                          {QStringLiteral("A1"), QDateTime(QDate(2026, 3, 2), QTime(0, 10), Qt::UTC)},
                                          {QStringLiteral("B0"), QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC)}};
    const TripFacts facts = TripFacts::of(
        photos, videos,
        [&times](const RelativePath& p) -> std::optional<QDateTime> {
            auto it = times.constFind(p.string());
            return it == times.constEnd() ? std::nullopt : std::optional<QDateTime>(*it);
        },
        name, Calendar::utc());
    EXPECT_EQ(facts, (TripFacts{16, 3, 3, 2}));
    EXPECT_EQ(facts.dayLabel(), QStringLiteral("3 Tage"));
    EXPECT_EQ(facts.deviceLabel(), QStringLiteral("2 Geräte"));
    EXPECT_EQ((TripFacts{0, 0, 1, 1}).dayLabel(), QStringLiteral("1 Tag"));
    EXPECT_EQ((TripFacts{0, 0, 1, 1}).deviceLabel(), QStringLiteral("1 Gerät"));
    EXPECT_EQ(TripFacts{}.dayLabel(), std::nullopt);
    EXPECT_EQ(TripFacts::of(
                  {}, {}, [](const RelativePath&) { return std::optional<QDateTime>(); }, name, Calendar::utc()),
              TripFacts{});
}
