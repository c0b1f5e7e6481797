#include "core/EditSignals.h"
#include "core/EditVerdict.h"
#include "core/EditedDetector.h"
#include "core/EditedName.h"
#include "core/EditingTool.h"
#include "core/RelativePath.h"
#include "core/VersionName.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

using namespace kelvast;

namespace {

QSet<QString> editedWordSet(std::initializer_list<const char*> words)
{
    QSet<QString> result;
    for (const char* w : words)
        result.insert(QString::fromUtf8(w));
    return result;
}

EditSignals editClues(const char* fileName)
{
    EditSignals clues;
    clues.fileName = QString::fromUtf8(fileName);
    return clues;
}

} // namespace

TEST(EditedNameTest, WordSets)
{
    EXPECT_EQ(EditedName::folderWords(),
              editedWordSet({"export", "exports", "exported", "edit", "edits", "edited", "bearbeitet", "final",
                             "finals", "insta", "instagram", "web", "v2", "v3", "v4"}));
    EXPECT_EQ(EditedName::fileNameWords(), editedWordSet({"bearbeitet", "edit", "edited", "export"}));
}

TEST(EditedNameTest, WordsOfAText)
{
    const std::pair<const char*, QSet<QString>> cases[]{
        {"Export v2 (Web)", editedWordSet({"export", "v2", "web"})},
        {"Insta_Final-02", editedWordSet({"insta", "final", "02"})},
        {"", {}},
        {" -_()", {}},
        {"STRASSE straße", editedWordSet({"strasse", "straße"})},
        {"Bearbeitet.Bearbeitet", editedWordSet({"bearbeitet"})},
        // A decomposed accent stays inside its word.
        {"Cafe\u0301 Übersicht", editedWordSet({"cafe\u0301", "übersicht"})},
        // Other numbers count as word characters; emoji separate.
        {"Teil²\U0001F600Ⅻ", editedWordSet({"teil²", "ⅻ"})},
        {"日本語 写真", editedWordSet({"日本語", "写真"})},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(EditedName::words(QString::fromUtf8(text)), expected) << text;
}

TEST(EditedNameTest, EditedFolders)
{
    const std::pair<const char*, bool> cases[]{
        {"Export", true},     {"Final Selects", true}, {"Finale", false},   {"Web-Auswahl", true},
        {"V3", true},         {"v5", false},           {"Instagram", true}, {"Alpen", false},
        {"EDITS 2026", true}, {"Bearbeitet", true},    {"editing", false},  {"", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(EditedName::isEditedFolder(QString::fromUtf8(name)), expected) << name;
}

TEST(EditedNameTest, LooksEditedByFolderOrName)
{
    struct Case {
        const char* path;
        qsizetype skipping;
        bool expected;
    };
    const Case cases[]{
        {"2026/Alpen/Export/IMG_1.jpg", 0, true},
        {"2026/Alpen/Export/IMG_1.jpg", 2, true},
        {"2026/Alpen/Export/IMG_1.jpg", 3, false},
        {"2026/Alpen/Export/IMG_1.jpg", 99, false},
        {"2026/Alpen/Export/IMG_1.jpg", -4, true},
        {"Export/2026/IMG_1.jpg", 1, false},
        {"2026/Alpen/Final Selects/DSC1.jpg", 0, true},
        {"2026/Finale/DSC1.jpg", 0, false},
        {"Alpen/IMG_1-edit.jpg", 0, true},
        {"Alpen/IMG_1-exported.jpg", 0, false},
        {"Alpen/.edit", 0, true},
        {"Alpen/Final.jpg", 0, false},
        {"Alpen/web.jpg", 0, false},
        {"Web/Alpen.jpg", 0, true},
        {"Alpen/IMG_1 Bearbeitet.tif", 0, true},
        // Only the stem counts: the extension is no word of the name.
        {"Alpen/IMG_1.edit", 0, false},
        {"Alpen/edit.tar.gz", 0, true},
        {"IMG_1.jpg", 0, false},
        {"EDIT.JPG", 0, true},
    };
    for (const Case& c : cases) {
        const auto path = RelativePath::make(QString::fromUtf8(c.path));
        ASSERT_TRUE(path.has_value()) << c.path;
        EXPECT_EQ(EditedName::looksEdited(*path, c.skipping), c.expected) << c.path << " skipping " << c.skipping;
    }
    EXPECT_FALSE(EditedName::looksEdited(RelativePath(), 0));
}

TEST(EditingToolTest, RawValuesLabelsAndOrder)
{
    const std::tuple<EditingTool, const char*, const char*> cases[]{
        {EditingTool::lightroomClassic, "lightroomClassic", "Lightroom Classic"},
        {EditingTool::lightroom, "lightroom", "Lightroom"},
        {EditingTool::captureOne, "captureOne", "Capture One"},
        {EditingTool::davinciResolve, "davinciResolve", "DaVinci Resolve"},
        {EditingTool::finalCut, "finalCut", "Final Cut"},
        {EditingTool::edits, "edits", "Edits"},
        {EditingTool::capcut, "capcut", "CapCut"},
        {EditingTool::photoshop, "photoshop", "Photoshop"},
    };
    std::size_t index = 0;
    for (const auto& [tool, raw, text] : cases) {
        EXPECT_EQ(allEditingTools[index++], tool);
        EXPECT_EQ(toString(tool), QString::fromUtf8(raw));
        EXPECT_EQ(label(tool), QString::fromUtf8(text));
        EXPECT_EQ(editingToolFromString(QString::fromUtf8(raw)), tool);
        EXPECT_EQ(json::compact(Json(tool)), QByteArray("\"") + raw + "\"");
        EXPECT_EQ(Json(raw).get<EditingTool>(), tool);
    }
    EXPECT_EQ(editingToolFromString(QStringLiteral("Lightroom")), std::nullopt);
    EXPECT_EQ(editingToolFromString(QStringLiteral("capCut")), std::nullopt);
    EXPECT_THROW(Json("Lightroom").get<EditingTool>(), DecodingError);
    EXPECT_THROW(Json(1).get<EditingTool>(), DecodingError);
}

TEST(EditingToolTest, DetectionByWholeWords)
{
    const std::pair<const char*, std::optional<EditingTool>> cases[]{
        {"Adobe Photoshop Lightroom Classic 13.1 (Macintosh)", EditingTool::lightroomClassic},
        {"Adobe Lightroom 7.0", EditingTool::lightroom},
        {"Adobe Photoshop 25.0 (Macintosh)", EditingTool::photoshop},
        {"Capture One 23 Macintosh", EditingTool::captureOne},
        {"CaptureOne", EditingTool::captureOne},
        {"Capture NX-D", std::nullopt},
        {"Blackmagic Design", EditingTool::davinciResolve},
        {"DaVinci Resolve 18.6", EditingTool::davinciResolve},
        {"Final Cut Pro", EditingTool::finalCut},
        {"FinalCut", EditingTool::finalCut},
        {"FCPX", EditingTool::finalCut},
        {"Finale", std::nullopt},
        {"Final", std::nullopt},
        {"CapCut", EditingTool::capcut},
        {"Edits 1.2", EditingTool::edits},
        {"Lavf60.16.100", std::nullopt},
        {"ILCE-7M4 v2.00", std::nullopt},
        {"Photoshopped", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(detectEditingTool(QString::fromUtf8(text)), expected) << text;
    EXPECT_EQ(detectEditingTool(std::nullopt), std::nullopt);
}

TEST(EditVerdictTest, LabelsAndEquality)
{
    EXPECT_EQ(EditVerdict::original().label(), QStringLiteral("Original"));
    EXPECT_EQ(EditVerdict::unclear().label(), QStringLiteral("unklar"));
    EXPECT_EQ(EditVerdict::edited().label(), QStringLiteral("bearbeitet"));
    EXPECT_EQ(EditVerdict::edited(EditingTool::finalCut).label(), QStringLiteral("Final Cut"));

    EXPECT_TRUE(EditVerdict::edited().isEdited());
    EXPECT_TRUE(EditVerdict::edited(EditingTool::capcut).isEdited());
    EXPECT_FALSE(EditVerdict::original().isEdited());
    EXPECT_FALSE(EditVerdict::unclear().isEdited());

    EXPECT_NE(EditVerdict::edited(), EditVerdict::edited(EditingTool::lightroom));
    EXPECT_NE(EditVerdict::edited(EditingTool::lightroomClassic), EditVerdict::edited(EditingTool::lightroom));
    EXPECT_EQ(EditVerdict::edited(EditingTool::edits), EditVerdict::edited(EditingTool::edits));
    EXPECT_NE(EditVerdict::original(), EditVerdict::unclear());
    EXPECT_EQ((QSet<EditVerdict>{EditVerdict::edited(), EditVerdict::edited(EditingTool::lightroom),
                                 EditVerdict::edited(), EditVerdict::original()}
                   .size()),
              3);
}

TEST(EditVerdictTest, JsonOneKeyPerCase)
{
    const std::pair<EditVerdict, const char*> cases[]{
        {EditVerdict::original(), R"({"original":{}})"},
        {EditVerdict::unclear(), R"({"unclear":{}})"},
        {EditVerdict::edited(), R"({"edited":{}})"},
        {EditVerdict::edited(EditingTool::davinciResolve), R"({"edited":{"_0":"davinciResolve"}})"},
    };
    for (const auto& [verdict, text] : cases) {
        EXPECT_EQ(json::compact(Json(verdict)), QByteArray(text));
        EXPECT_EQ(json::parse(QByteArray(text)).get<EditVerdict>(), verdict) << text;
    }
    EXPECT_EQ(json::parse(R"({"edited":{"_0":null}})").get<EditVerdict>(), EditVerdict::edited());
    EXPECT_EQ(json::parse(R"({"original":{},"note":1})").get<EditVerdict>(), EditVerdict::original());

    for (const char* bad : {R"({})", R"({"original":{},"unclear":{}})", R"({"Original":{}})", R"({"other":{}})"}) {
        try {
            json::parse(QByteArray(bad)).get<EditVerdict>();
            ADD_FAILURE() << "decoded " << bad;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.detail(), QStringLiteral("Invalid number of keys found, expected one.")) << bad;
        }
    }
    for (const char* bad : {R"({"edited":{"_0":"Lightroom"}})", R"({"edited":{"_0":3}})", R"({"edited":true})",
                            R"("original")", R"([])"}) {
        EXPECT_THROW(json::parse(QByteArray(bad)).get<EditVerdict>(), DecodingError) << bad;
    }
}

TEST(EditSignalsTest, ToolHintsInOrder)
{
    EditSignals clues = editClues("clip.mov");
    EXPECT_TRUE(clues.toolHints().isEmpty());
    clues.encoders = QStringList{QStringLiteral("Lavf60"), QStringLiteral("CapCut")};
    clues.software = QStringLiteral("Software");
    clues.creatorTool = QStringLiteral("Creator");
    EXPECT_EQ(clues.toolHints(),
              (QStringList{QStringLiteral("Creator"), QStringLiteral("Software"), QStringLiteral("Lavf60"),
                           QStringLiteral("CapCut")}));
}

TEST(EditSignalsTest, JsonWritesPresentFieldsOnly)
{
    EditSignals minimal = editClues("IMG_1.HEIC");
    EXPECT_EQ(json::compact(Json(minimal)), QByteArray(R"({"encoders":[],"fileName":"IMG_1.HEIC"})"));
    EXPECT_EQ(json::parse(R"({"encoders":[],"fileName":"IMG_1.HEIC"})").get<EditSignals>(), minimal);

    EditSignals full = editClues("DSC01234-Bearbeitet.jpg");
    full.captured = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0), QTimeZone::utc());
    full.software = QStringLiteral("Adobe Photoshop Lightroom Classic 13.1 (Macintosh)");
    full.creatorTool = QStringLiteral("Adobe Photoshop Lightroom Classic 13.1 (Macintosh)");
    full.derivedFrom = QStringLiteral("xmp.did:1234");
    full.documentID = QStringLiteral("xmp.did:abcd");
    full.originalDocumentID = QStringLiteral("xmp.did:1234");
    full.originalFileName = QStringLiteral("DSC01234.ARW");
    full.cameraSerial = QStringLiteral("4711");
    full.encoders = QStringList{QStringLiteral("Lavf")};
    const Json j = full;
    for (const char* key : {"fileName", "captured", "software", "creatorTool", "derivedFrom", "documentID",
                            "originalDocumentID", "originalFileName", "cameraSerial", "encoders"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j.size(), 10u);
    // Seconds since 2001-01-01: 2026-03-01T09:30:00Z.
    EXPECT_EQ(j["captured"].get<double>(), 794050200.0);
    const EditSignals back = json::parse(json::compact(j)).get<EditSignals>();
    EXPECT_EQ(back, full);
    EXPECT_EQ(qHash(back), qHash(full));

    EditSignals other = full;
    other.encoders.clear();
    EXPECT_NE(other, full);

    for (const char* bad : {R"({"encoders":[]})", R"({"fileName":"a.jpg"})", R"({"fileName":"a.jpg","encoders":"x"})",
                            R"({"fileName":"a.jpg","encoders":[1]})", R"({"fileName":3,"encoders":[]})",
                            R"({"fileName":"a.jpg","encoders":[],"software":5})",
                            R"({"fileName":"a.jpg","encoders":[],"captured":"gestern"})"}) {
        EXPECT_THROW(json::parse(QByteArray(bad)).get<EditSignals>(), DecodingError) << bad;
    }
    EXPECT_EQ(json::parse(R"({"fileName":"a.jpg","encoders":[],"software":null})").get<EditSignals>(),
              editClues("a.jpg"));
}

TEST(EditSignalsTest, EqualityByCanonicalEquivalence)
{
    EditSignals composed = editClues("Caf\u00E9.jpg");
    composed.software = QStringLiteral("Caf\u00E9 Editor");
    composed.encoders = QStringList{QStringLiteral("\u00C9ncoder")};
    EditSignals decomposed = editClues("Cafe\u0301.jpg");
    decomposed.software = QStringLiteral("Cafe\u0301 Editor");
    decomposed.encoders = QStringList{QStringLiteral("E\u0301ncoder")};
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));

    const auto differs = [&composed](auto&& change) {
        EditSignals other = composed;
        change(other);
        return other != composed;
    };
    EXPECT_TRUE(differs([](EditSignals& s) { s.fileName = QStringLiteral("CAF\u00C9.jpg"); }));
    EXPECT_TRUE(differs([](EditSignals& s) { s.software.reset(); }));
    EXPECT_TRUE(differs([](EditSignals& s) { s.cameraSerial = QString(); }));
    EXPECT_TRUE(differs([](EditSignals& s) { s.captured = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()); }));
    EXPECT_TRUE(differs([](EditSignals& s) { s.encoders.push_back(QStringLiteral("x")); }));
    EXPECT_TRUE(differs([](EditSignals& s) { s.originalFileName = QStringLiteral("a"); }));
}

TEST(EditSignalsTest, CaptureDateTakesTheDocumentsForm)
{
    EditSignals clues = editClues("DSC01234.ARW");
    clues.captured = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0), QTimeZone::utc());
    const struct {
        json::DateCoding dates;
        Json captured;
    } cases[]{
        {json::DateCoding::secondsSince1970(), Json(1772357400.0)},
        {json::DateCoding::secondsSince2001(), Json(794050200.0)},
        {json::DateCoding::iso8601(), Json("2026-03-01T09:30:00Z")},
    };
    for (const auto& c : cases) {
        const Json j = clues.toJson(c.dates);
        EXPECT_EQ(j["captured"], c.captured);
        EXPECT_EQ(EditSignals::fromJson(j, c.dates), clues);
    }
    EXPECT_THROW(EditSignals::fromJson(clues.toJson(json::DateCoding::iso8601()), json::DateCoding::secondsSince2001()),
                 DecodingError);
}

TEST(VersionNameTest, Analysis)
{
    struct Case {
        const char* fileName;
        const char* originalStem;
        bool hasSuffix;
    };
    const Case cases[]{
        {"DSC01234-Bearbeitet.jpg", "DSC01234", true},
        {"Sunset_v2.tif", "Sunset", true},
        {"Portrait edit final.jpg", "Portrait", true},
        {"Berg_Kopie 2.jpg", "Berg", true},
        {"_DSC1234__edit.jpg", "_DSC1234", true},
        {"IMG_1234.jpg", "IMG_1234", false},
        {"Final.jpg", "Final", false},
        {"a-b.jpg", "a-b", false},
        {"Photo_V12.jpg", "Photo", true},
        {"Sunset-2.jpg", "Sunset", true},
        {"DSC01234-2.jpg", "DSC01234", true},
        {"DSC_1234_2.jpg", "DSC_1234_2", false},
        {"IMG_1234_2.jpg", "IMG_1234_2", false},
        {"Photo_v1000.jpg", "Photo_v1000", false},
        {"Photo_v123.jpg", "Photo", true},
        {"Berg-123.jpg", "Berg-123", false},
        {"edit-final.jpg", "edit", true},
        {"edit.jpg", "edit", false},
        {"Alpen - Kopie.jpg", "Alpen", true},
        {"Alpen  web  .jpg", "Alpen", true},
        {"Alpen-HDR-Pano-Edit.tif", "Alpen", true},
        {"Alpen_Pano_01.tif", "Alpen", true},
        {"Alpen.Web-Final.jpg", "Alpen.Web", true},
        {"Archiv.tar.gz", "Archiv.tar", false},
        {".edit", ".edit", false},
        {"-web", "-web", false},
        {"Straße_KOPIE.jpg", "Straße", true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        const VersionName::Analysis expected{QString::fromUtf8(c.originalStem), c.hasSuffix};
        EXPECT_EQ(VersionName::analyze(QString::fromUtf8(c.fileName)), expected) << c.fileName;
    }
}

TEST(VersionNameTest, CameraNames)
{
    const std::pair<const char*, bool> cases[]{
        {"DSC01234.ARW", true},
        {"_DSC1234.NEF", true},
        {"IMG_1234.JPG", true},
        {"GX010123.MP4", true},
        {"C0001.MP4", true},
        {"DJI_0001.DNG", true},
        {"dscf1234.raf", true},
        {"A001C002.mov", false},
        {"A0001C02.mov", true},
        {"PXL_20240101_123456789.jpg", false},
        {"IMG_1234 2.jpg", false},
        {"IMG_123.jpg", false},
        {"ABCDE1234.jpg", false},
        {"Sonnenuntergang.jpg", false},
        {"IMG_1234", true},
        {".IMG_1234", false},
        {"DSC01234-Bearbeitet.jpg", false},
        {"ß1234.jpg", true},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(VersionName::looksLikeCameraName(QString::fromUtf8(name)), expected) << name;
}

// A line break after the text is not the end of the text: the version number
// and the camera pattern must match the whole token or name.
TEST(VersionNameTest, PatternsMatchTheWholeText)
{
    EXPECT_EQ(VersionName::analyze(QStringLiteral("Sunset_v2\n.tif")),
              (VersionName::Analysis{QStringLiteral("Sunset_v2\n"), false}));
    EXPECT_EQ(VersionName::analyze(QStringLiteral("Sunset_v2\n")),
              (VersionName::Analysis{QStringLiteral("Sunset_v2\n"), false}));
    EXPECT_FALSE(VersionName::looksLikeCameraName(QStringLiteral("DSC01234\n.jpg")));
    EXPECT_FALSE(VersionName::looksLikeCameraName(QStringLiteral("IMG_1234\n")));
    EXPECT_EQ(EditedDetector::verdict(editClues("DSC01234\n.jpg")), EditVerdict::unclear());
}
TEST(EditedDetectorTest, RulesInOrder)
{
    struct Case {
        const char* what;
        EditSignals clues;
        EditVerdict expected;
    };
    const auto with = [](const char* fileName, auto&& change) {
        EditSignals clues = editClues(fileName);
        change(clues);
        return clues;
    };
    const auto nothing = [](EditSignals&) {};
    const Case cases[]{
        {"creator tool names the program",
         with("DSC01234.ARW", [](EditSignals& s) { s.creatorTool = QStringLiteral("Lightroom"); }),
         EditVerdict::edited(EditingTool::lightroom)},
        {"creator tool before software",
         with("a.jpg",
              [](EditSignals& s) {
                  s.creatorTool = QStringLiteral("Capture One 23");
                  s.software = QStringLiteral("Adobe Photoshop 25.0");
              }),
         EditVerdict::edited(EditingTool::captureOne)},
        {"software when the creator tool names nothing",
         with("a.jpg",
              [](EditSignals& s) {
                  s.creatorTool = QStringLiteral("ILCE-7M4");
                  s.software = QStringLiteral("Adobe Photoshop 25.0");
              }),
         EditVerdict::edited(EditingTool::photoshop)},
        {"an encoder",
         with("C0001.MP4",
              [](EditSignals& s) {
                  s.encoders = {QStringLiteral("Lavf"), QStringLiteral("DaVinci Resolve")};
              }),
         EditVerdict::edited(EditingTool::davinciResolve)},
        {"derived from", with("DSC01234.jpg", [](EditSignals& s) { s.derivedFrom = QStringLiteral("xmp.did:1"); }),
         EditVerdict::edited()},
        {"document history differs",
         with("DSC01234.jpg",
              [](EditSignals& s) {
                  s.documentID = QStringLiteral("xmp.did:B");
                  s.originalDocumentID = QStringLiteral("xmp.did:A");
                  s.software = QStringLiteral("ILCE-7M4 v2.00");
              }),
         EditVerdict::edited()},
        {"document identifiers differ in case only",
         with("x.jpg",
              [](EditSignals& s) {
                  s.documentID = QStringLiteral("xmp.did:a");
                  s.originalDocumentID = QStringLiteral("xmp.did:A");
              }),
         EditVerdict::edited()},
        {"equal document identifiers decide nothing",
         with("DSC01234.jpg",
              [](EditSignals& s) {
                  s.documentID = QStringLiteral("xmp.did:A");
                  s.originalDocumentID = QStringLiteral("xmp.did:A");
              }),
         EditVerdict::original()},
        {"only a document identifier decides nothing",
         with("Sonnenuntergang.jpg", [](EditSignals& s) { s.documentID = QStringLiteral("xmp.did:A"); }),
         EditVerdict::unclear()},
        {"version suffix", with("DSC01234-2.jpg", nothing), EditVerdict::edited()},
        {"version suffix before a plain software tag",
         with("Sunset_v2.jpg", [](EditSignals& s) { s.software = QStringLiteral("ILCE-7M4 v2.00"); }),
         EditVerdict::edited()},
        {"no suffix, no camera pattern", with("IMG_1234_2.jpg", nothing), EditVerdict::unclear()},
        {"software names no program",
         with("Sonnenuntergang.jpg", [](EditSignals& s) { s.software = QStringLiteral("ILCE-7M4 v2.00"); }),
         EditVerdict::original()},
        {"nothing at all", with("Sonnenuntergang.jpg", nothing), EditVerdict::unclear()},
        {"camera pattern", with("DSC01234.ARW", nothing), EditVerdict::original()},
        {"empty name", with("", nothing), EditVerdict::unclear()},
    };
    for (const Case& c : cases) {
        const EditVerdict actual = EditedDetector::verdict(c.clues);
        EXPECT_EQ(actual, c.expected) << c.what << ": got " << actual.label().toStdString();
    }
    // One judge for many files remembers the tool texts it has taken apart:
    // its verdicts stay the same, also when every text is known already.
    EditedDetector::Verdicts judge;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases)
            EXPECT_EQ(judge.verdict(c.clues), c.expected) << c.what << " (round " << round << ")";
    }
}
