/*
 * Checks what MediaClassifier::facts derives from a path, a trip folder and optional metadata:
 * kind, capture time, device, camera, edited flag and stage, or no facts at all. Two tests are
 * driven by tables of ClassifierCase rows, which caseMetadata turns into input and expectCase
 * compares with the answer. The others set the classifier against CameraName and EditedName, whose
 * answers it has to share, or call it from two threads. Since facts can be asked for with or
 * without a FolderCache, one test runs its rows through both forms and wants equal results. The
 * row order matters there, because the cache carries over from row to row.
 */
#include "library/MediaClassifier.h"

#include "core/CameraName.h"
#include "core/EditedName.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

using namespace kelvast;

// Dereferences the result of RelativePath::make without a check, so a new row must use a path that
// make accepts. The size is 10 for every file; no expectation here looks at it.
static LibraryFile classifierFile(const QString& path, std::optional<QDateTime> modified = std::nullopt)
{
    return LibraryFile{*RelativePath::make(path), 10, modified};
}

// One row of input and expected facts. When hasFacts is false, the fields after it are
// placeholders that expectCase does not read, so the values in such rows say nothing about the
// classifier.
struct ClassifierCase {
    const char* path;
    const char* tripFolder;
    // Only the software text can be set from a row. Capture time, make and model need a test of
    // their own, such as MetadataDecidesTimeBrandAndCamera.
    const char* software; // nullptr: no metadata
    bool hasFacts;
    MediaKind kind;
    std::optional<Device> device;
    const char* stage; // nullptr: none
    bool edited;
};

// Keeps "no metadata" apart from "metadata without a time, make or model": a null software gives
// nullopt, any other text gives a MediaMetadata with just that text in its last field.
static std::optional<MediaMetadata> caseMetadata(const ClassifierCase& c)
{
    if (!c.software)
        return std::nullopt;
    return MediaMetadata{std::nullopt, std::nullopt, std::nullopt, QString::fromUtf8(c.software)};
}

// The ASSERT leaves this helper only, not the test that calls it, so a row with unexpected or
// lacking facts fails on its own and the caller's loop goes on to the next row.
static void expectCase(const ClassifierCase& c, const std::optional<MediaFacts>& facts)
{
    ASSERT_EQ(facts.has_value(), c.hasFacts);
    if (!facts)
        return;
    EXPECT_EQ(facts->kind, c.kind);
    EXPECT_EQ(facts->device, c.device);
    // A null stage is compared as an absent value, so facts that carry a present but empty stage
    // would fail the row instead of passing as "none".
    EXPECT_EQ(facts->stage, c.stage ? std::optional<QString>(QString::fromUtf8(c.stage)) : std::nullopt);
    EXPECT_EQ(facts->isEdited, c.edited);
}

TEST(MediaClassifierTest, TableOfCases)
{
    // Exclusion looks at the whole path, the trip folder included: 2024/Render Test/x.jpg has no
    // facts though the word stands in the trip's own name. Edited, device and stage look at
    // folders below the trip only: Export/x.jpg in trip Export is not edited, while
    // 2024/Alpen/Auswahl/Export/x.jpg in trip 2024/Alpen is edited and has the stage Auswahl.
    // Stage names come back tidied, so "  tag 1 " is expected as "Tag 1".
    const ClassifierCase cases[] = {
        // Kinds and exclusions.
        {"2024/Alpen/x", "2024/Alpen", nullptr, false, MediaKind::photo, {}, nullptr, false},
        {"2024/Alpen/x.xmp", "2024/Alpen", nullptr, false, MediaKind::photo, {}, nullptr, false},
        {"2024/Alpen/x.docx", "2024/Alpen", nullptr, false, MediaKind::photo, {}, nullptr, false},
        {"2024/Alpen/Lightroom Catalog/Previews/x.jpg",
         "2024/Alpen",
         nullptr,
         false,
         MediaKind::photo,
         {},
         nullptr,
         false},
        {"2024/Render Test/x.jpg", "2024/Render Test", nullptr, false, MediaKind::photo, {}, nullptr, false},
        {"2024/Alpen Projekt/x.jpg", "2024/Alpen Projekt", nullptr, false, MediaKind::photo, {}, nullptr, false},
        {"2024/Alpen/proxy/C0001.MP4", "2024/Alpen", nullptr, false, MediaKind::video, {}, nullptr, false},
        // Stages.
        {"2024/Alpen/auswahl/x.jpg", "2024/Alpen", nullptr, true, MediaKind::photo, {}, "Auswahl", false},
        {"2024/Alpen/100MSDCF/x.arw", "2024/Alpen", nullptr, true, MediaKind::photo, Device::sony, nullptr, false},
        {"2024/Alpen/Fotos/x.jpg", "2024/Alpen", nullptr, true, MediaKind::photo, {}, nullptr, false},
        {"2024/Alpen/Auswahl/Export/x.jpg", "2024/Alpen", nullptr, true, MediaKind::photo, {}, "Auswahl", true},
        {"2024/Alpen/  tag 1 /x.jpg", "2024/Alpen", nullptr, true, MediaKind::photo, {}, "Tag 1", false},
        {"2024/Alpen/A001C002_abc/x.mov", "2024/Alpen", nullptr, true, MediaKind::video, {}, nullptr, false},
        {"2024/Alpen/Clip_01/x.mp4", "2024/Alpen", nullptr, true, MediaKind::video, {}, nullptr, false},
        {"2024/Alpen/x.RDM/x.mp4", "2024/Alpen", nullptr, true, MediaKind::video, {}, nullptr, false},
        {"2024/Alpen/x.jpg", "2024/Alpen", nullptr, true, MediaKind::photo, {}, nullptr, false},
        // Edited.
        {"Export/x.jpg", "Export", nullptr, true, MediaKind::photo, {}, nullptr, false},
        {"2024/Alpen/x.jpg", "2024/Alpen", "Adobe Lightroom Classic 13.0", true, MediaKind::photo, {}, nullptr, true},
        {"2024/Alpen/x.psd", "2024/Alpen", nullptr, true, MediaKind::photo, {}, nullptr, true},
        {"2024/Alpen/x_edit.jpg", "2024/Alpen", nullptr, true, MediaKind::photo, {}, nullptr, true},
        // Devices by name, extension and folder.
        {"2024/Alpen/DJI_0001.JPG", "2024/Alpen", nullptr, true, MediaKind::photo, Device::dji, nullptr, false},
        {"2024/Alpen/dji_0001.jpg", "2024/Alpen", nullptr, true, MediaKind::photo, Device::dji, nullptr, false},
        {"2024/Alpen/C0001.MP4", "2024/Alpen", nullptr, true, MediaKind::video, Device::sony, nullptr, false},
        {"2024/Alpen/C0001M01.MP4", "2024/Alpen", nullptr, true, MediaKind::video, Device::sony, nullptr, false},
        {"2024/Alpen/IMG_1234.HEIC", "2024/Alpen", nullptr, true, MediaKind::photo, Device::apple, nullptr, false},
        {"2024/Alpen/IMG_1234.MOV", "2024/Alpen", nullptr, true, MediaKind::video, Device::apple, nullptr, false},
        {"2024/Alpen/IMG_1234.JPG", "2024/Alpen", nullptr, true, MediaKind::photo, {}, nullptr, false},
        {"2024/Alpen/x.CR3", "2024/Alpen", nullptr, true, MediaKind::photo, Device::canon, nullptr, false},
        {"2024/Alpen/GX010001.MP4", "2024/Alpen", nullptr, true, MediaKind::video, Device::gopro, nullptr, false},
        {"2024/Alpen/GOPR0001.JPG", "2024/Alpen", nullptr, true, MediaKind::photo, Device::gopro, nullptr, false},
        {"2024/Alpen/VID_20240501_101010_00_001.mp4", "2024/Alpen", nullptr, true, MediaKind::video, Device::insta360,
         nullptr, false},
        {"2024/Alpen/DSCF1234.JPG", "2024/Alpen", nullptr, true, MediaKind::photo, Device::fujifilm, nullptr, false},
        {"2024/Alpen/DSC_1234.JPG", "2024/Alpen", nullptr, true, MediaKind::photo, Device::nikon, nullptr, false},
        {"2024/Alpen/MVI_1234.MP4", "2024/Alpen", nullptr, true, MediaKind::video, Device::canon, nullptr, false},
        {"2024/Alpen/IMGP1234.JPG", "2024/Alpen", nullptr, true, MediaKind::photo, Device::pentax, nullptr, false},
        {"2024/Alpen/SDIM1234.JPG", "2024/Alpen", nullptr, true, MediaKind::photo, Device::sigma, nullptr, false},
        {"2024/Alpen/A001_C002_ABCDEF.mov", "2024/Alpen", nullptr, true, MediaKind::video, Device::red, nullptr, false},
        {"2024/Alpen/A001_20240501_C002.mov", "2024/Alpen", nullptr, true, MediaKind::video, Device::blackmagic,
         nullptr, false},
        {"2024/Alpen/x.braw", "2024/Alpen", nullptr, true, MediaKind::video, Device::blackmagic, nullptr, false},
        {"2024/Alpen/Drohne/x.mp4", "2024/Alpen", nullptr, true, MediaKind::video, Device::dji, nullptr, false},
        {"2024/Alpen/Sony A7/Mini/x.mp4", "2024/Alpen", nullptr, true, MediaKind::video, Device::dji, nullptr, false},
        {"2024/Alpen/Handy/x.jpg", "2024/Alpen", nullptr, true, MediaKind::photo, Device::apple, nullptr, false},
        // The trip folder's own words never give a device.
        {"2024/Drohne/x.jpg", "2024/Drohne", nullptr, true, MediaKind::photo, {}, nullptr, false},
    };
    for (const ClassifierCase& c : cases) {
        // Names the path in each failure, since expectCase reports the same source lines for every
        // row.
        SCOPED_TRACE(c.path);
        // Uses the form of facts without a cache argument, so no FolderCache is passed from one
        // row to the next.
        expectCase(c,
                   MediaClassifier::facts(classifierFile(QString::fromUtf8(c.path)), QString::fromUtf8(c.tripFolder),
                                          caseMetadata(c)));
    }
}

TEST(MediaClassifierTest, MetadataDecidesTimeBrandAndCamera)
{
    // The modification time lies 10,000,000 seconds after the time of the shot, so taking one for
    // the other shows up in the captured checks.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const QDateTime shot = QDateTime::fromSecsSinceEpoch(1'690'000'000, Qt::UTC);
    // The name is chosen because IMG_1234.JPG gives no device by itself, as the table above has
    // it. A device found for this file must therefore come from the metadata.
    const LibraryFile file = classifierFile(QStringLiteral("2024/Alpen/IMG_1234.JPG"), modified);

    // Without metadata the capture time falls back to the file's modification time, and the camera
    // is whatever CameraName gives for three absent inputs.
    const auto bare = MediaClassifier::facts(file, QStringLiteral("2024/Alpen"), std::nullopt);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->captured, modified);
    EXPECT_EQ(bare->camera, CameraName::display(std::nullopt, std::nullopt, std::nullopt));

    // The fields are capture time, make, model and software, in that order. With a capture time
    // present, the modification time must no longer be used.
    const MediaMetadata sony{shot, QStringLiteral("SONY"), QStringLiteral("ILCE-7M4"), std::nullopt};
    const auto rich = MediaClassifier::facts(file, QStringLiteral("2024/Alpen"), sony);
    ASSERT_TRUE(rich);
    EXPECT_EQ(rich->captured, shot);
    EXPECT_EQ(rich->device, Device::sony); // brand before the phone-name rule
    EXPECT_EQ(rich->camera, CameraName::display(QStringLiteral("SONY"), QStringLiteral("ILCE-7M4"), std::nullopt));

    // A brand outside the table falls through to the later rules.
    const MediaMetadata phaseOne{shot, QStringLiteral("Phase One"), QStringLiteral("IQ4"), std::nullopt};
    // The make has no device here, so the extension decides: a .CR3 file is Canon by name alone,
    // and an unmatched brand must not stop that rule from being reached.
    const auto other = MediaClassifier::facts(classifierFile(QStringLiteral("2024/Alpen/x.CR3")),
                                              QStringLiteral("2024/Alpen"), phaseOne);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->device, Device::canon);
}

TEST(MediaClassifierTest, DevicesRoundTripAndFactsCompareAllFields)
{
    // Pins the number of devices. Adding one fails here until the count is changed, which is the
    // moment to look at its string and label too.
    ASSERT_EQ(allDevices.size(), 18u);
    // Goes through both written forms, the plain string and Json, so that each device read back is
    // the one written.
    for (Device device : allDevices) {
        EXPECT_EQ(deviceFromString(toString(device)), device);
        Json j = device;
        EXPECT_EQ(j.get<Device>(), device);
    }
    // Labels are texts for display and differ from the enumerator names, as with "iPhone" for
    // apple.
    EXPECT_EQ(label(Device::apple), QStringLiteral("iPhone"));
    EXPECT_EQ(label(Device::olympus), QStringLiteral("OM System"));
    EXPECT_EQ(label(Device::pentax), QStringLiteral("Ricoh/Pentax"));
    // Reading is exact: the capitalised "Sony" is no device string. The plain reader answers with
    // an empty optional, while the Json reader throws DecodingError.
    EXPECT_FALSE(deviceFromString(QStringLiteral("Sony")));
    EXPECT_THROW(Json("Sony").get<Device>(), DecodingError);

    // The two values differ in stage alone, the last field, so a comparison or hash that left the
    // stage out would fail below. Unequal hashes are not promised for unequal values in general;
    // they are expected for this pair.
    MediaFacts a{MediaKind::photo, std::nullopt, Device::sony, std::nullopt, false, QStringLiteral("Auswahl")};
    MediaFacts b = a;
    b.stage = QStringLiteral("Rest");
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(MediaClassifierTest, FirstUseFromTwoThreads)
{
    // Each run classifies 200 names, DSC_1000.JPG to DSC_1199.JPG, and counts those recognised as
    // Nikon. The lambda captures nothing, so whatever the two runs share lies inside the
    // classifier.
    auto run = [] {
        int count = 0;
        for (int i = 0; i < 200; ++i)
            count +=
                MediaClassifier::facts(classifierFile(QStringLiteral("2024/Alpen/Auswahl/DSC_%1.JPG").arg(1000 + i)),
                                       QStringLiteral("2024/Alpen"), std::nullopt)
                    ->device
                == Device::nikon;
        return count;
    };
    // Both runs are started before either result is asked for, so they can overlap. result() waits
    // for its run to finish, and 200 + 200 hits make 400; a single wrong device lowers the sum.
    QFuture<int> a = QtConcurrent::run(run);
    QFuture<int> b = QtConcurrent::run(run);
    EXPECT_EQ(a.result() + b.result(), 400);
}

// The edited test below the trip folder must agree with the shared name rule.
TEST(MediaClassifierTest, EditedAgreesWithTheSharedNameRule)
{
    // The paths cover each shape of trip folder the lambda below can produce: none, one component
    // and two. The edit words stand in the file name, in the trip folder and below it, beside near
    // misses such as "Exporte".
    const char* paths[] = {"2024/Alpen/a.jpg",
                           "2024/Alpen/Export/a.jpg",
                           "2024/Export/a.jpg",
                           "Export/a.jpg",
                           "2024/Alpen/a_edit.jpg",
                           "2024/Alpen/Final Cut/Web/a.jpg",
                           "2024/Alpen/v2/a.jpg",
                           "a-bearbeitet.jpg",
                           "2024/Alpen/Tag 1/instagram/a.mp4",
                           "2024/Alpen/Exporte/a.jpg"};
    for (const char* text : paths) {
        const RelativePath path = *RelativePath::make(QString::fromUtf8(text));
        // Holds the trip folder as text, despite the name; the number is worked out further down.
        // 2024/Alpen/v2/a.jpg gives "2024/Alpen", Export/a.jpg gives "Export", and
        // a-bearbeitet.jpg, with no folder, gives an empty string.
        const auto placementDepth = [&path] {
            const QStringList parts = path.string().split(QLatin1Char('/'));
            if (parts.size() <= 1)
                return QString();
            return parts.size() >= 3 && parts[0] == QLatin1String("2024") ? parts[0] + QLatin1Char('/') + parts[1]
                                                                          : parts[0];
        }();
        const auto facts = MediaClassifier::facts(LibraryFile{path, 1, std::nullopt}, placementDepth, std::nullopt);
        ASSERT_TRUE(facts) << text;
        // An empty trip folder needs its own case, as counting slashes and adding one would give 1
        // instead of 0. "Export" gives 1 and "2024/Alpen" gives 2.
        const qsizetype depth = placementDepth.isEmpty() ? 0 : placementDepth.count(QLatin1Char('/')) + 1;
        // The number of slashes is the number of folders above the file, so the depth passed on
        // can never reach into the file name. For the paths listed the limit changes nothing.
        EXPECT_EQ(facts->isEdited,
                  EditedName::looksEdited(path, std::min<qsizetype>(depth, path.string().count(QLatin1Char('/')))))
            << text;
    }
}

// One cache serves a whole catalogue run: what it keeps per parent folder
// must give the same facts as a fresh cache, whatever the trip depth the
// parent is asked for and in whatever order. The rows are run in the order
// given, so the same parent comes back at another depth.
TEST(MediaClassifierTest, SharedCacheFollowsTheTripDepth)
{
    // The first rows ask for one parent at changing depths. With an empty trip, Export marks the
    // file as edited and Drohne gives dji; with trip Export the edited flag goes; with trip
    // Export/Drohne the device goes too; once the trip reaches Auswahl the stage is gone as well.
    // A cache that kept its answers by parent alone would repeat the first row's facts. Sorting or
    // grouping the rows would weaken this.
    const ClassifierCase cases[] = {
        // Export/Drohne/Auswahl below trips of 0 to 4 components.
        {"Export/Drohne/Auswahl/x.jpg", "", nullptr, true, MediaKind::photo, Device::dji, "Auswahl", true},
        {"Export/Drohne/Auswahl/y.jpg", "Export/Drohne", nullptr, true, MediaKind::photo, {}, "Auswahl", false},
        {"Export/Drohne/Auswahl/z.jpg", "Export", nullptr, true, MediaKind::photo, Device::dji, "Auswahl", false},
        {"Export/Drohne/Auswahl/x.jpg", "Export/Drohne/Auswahl", nullptr, true, MediaKind::photo, {}, nullptr, false},
        {"Export/Drohne/Auswahl/x.jpg",
         "Export/Drohne/Auswahl/Mehr",
         nullptr,
         true,
         MediaKind::photo,
         {},
         nullptr,
         false},
        {"Export/Drohne/Auswahl/x.jpg", "", nullptr, true, MediaKind::photo, Device::dji, "Auswahl", true},
        // The file's own name and metadata still decide before the folders.
        {"Export/Drohne/Auswahl/DSC_0001.JPG", "Export", nullptr, true, MediaKind::photo, Device::nikon, "Auswahl",
         false},
        {"Export/Drohne/Auswahl/x.jpg", "Export", "Adobe Lightroom Classic", true, MediaKind::photo, Device::dji,
         "Auswahl", true},
        // An excluded folder anywhere above the file, at any trip depth; its
        // parent and the folders beside it are not.
        {"2024/Alpen/Tag 1/Cache/x.jpg", "2024/Alpen", nullptr, false, MediaKind::photo, {}, nullptr, false},
        {"2024/Alpen/Tag 1/x.jpg", "2024/Alpen", nullptr, true, MediaKind::photo, {}, "Tag 1", false},
        {"2024/Alpen/Tag 1/Cache/y.jpg", "2024/Alpen", nullptr, false, MediaKind::photo, {}, nullptr, false},
        {"2024/Alpen/Tag 1/Cache/y.jpg",
         "2024/Alpen/Tag 1/Cache",
         nullptr,
         false,
         MediaKind::photo,
         {},
         nullptr,
         false},
        {"2024/Alpen/Tag 1/Cached Moments/x.jpg", "2024/Alpen", nullptr, true, MediaKind::photo, {}, "Tag 1", false},
        {"Lightroom/Tag 1/x.jpg", "Lightroom", nullptr, false, MediaKind::photo, {}, nullptr, false},
        // A sidecar or unknown format in a known parent has no facts and
        // leaves the parent's answers as they are.
        {"2024/Alpen/Tag 1/x.xmp", "2024/Alpen", nullptr, false, MediaKind::photo, {}, nullptr, false},
        {"2024/Alpen/Tag 1/x.jpg", "2024", nullptr, true, MediaKind::photo, {}, "Alpen", false},
        {"2024/Alpen/Tag 1/x.jpg", "2024/Alpen", nullptr, true, MediaKind::photo, {}, "Tag 1", false},
        // A file at the top has no parent at all. The name's words are its
        // runs of letters and digits, in any case; a longer run is no word.
        {"x.jpg", "", nullptr, true, MediaKind::photo, {}, nullptr, false},
        {"x_edit.jpg", "", nullptr, true, MediaKind::photo, {}, nullptr, true},
        {"DSC_0001-EDIT.JPG", "", nullptr, true, MediaKind::photo, {}, nullptr, true},
        {"Reise Export2.jpg", "", nullptr, true, MediaKind::photo, {}, nullptr, false},
        {"Reise.Exported.jpg", "", nullptr, true, MediaKind::photo, {}, nullptr, false},
        {"Reise.Export.jpg", "", nullptr, true, MediaKind::photo, {}, nullptr, true},
        {"\xc3\xa4rger bearbeitet.JPG", "", nullptr, true, MediaKind::photo, {}, nullptr, true},
        {".jpg", "", nullptr, false, MediaKind::photo, {}, nullptr, false},
    };
    // Lives outside the loop on purpose: a cache made for each row would never meet a parent it
    // already knows.
    MediaClassifier::FolderCache shared;
    for (const ClassifierCase& c : cases) {
        // The trip folder is part of the trace because the same path occurs with several trips.
        SCOPED_TRACE(std::string(c.path) + " in " + c.tripFolder);
        const std::optional<MediaMetadata> metadata = caseMetadata(c);
        const LibraryFile file = classifierFile(QString::fromUtf8(c.path));
        const QString trip = QString::fromUtf8(c.tripFolder);
        const auto facts = MediaClassifier::facts(file, trip, metadata, shared);
        // Compares with the form without a shared cache, which finds answers carried over wrongly.
        // The row's own expectations follow, since both forms could be wrong in the same way.
        EXPECT_EQ(facts, MediaClassifier::facts(file, trip, metadata));
        expectCase(c, facts);
    }
}

// The brand and camera name of a make and model are remembered: asked again,
// and after more cameras than are kept, they are what the camera names say.
TEST(MediaClassifierTest, RememberedCamerasAgreeWithTheCameraNames)
{
    using Names = std::pair<std::optional<QString>, std::optional<QString>>;
    // Absent and empty texts both occur, for the make and for the model, as a memory keyed by the
    // pair has to give each combination the answer CameraName gives.
    QList<Names> names{
        {QStringLiteral("SONY"), QStringLiteral("ILCE-7M4")},
        {QStringLiteral("Canon"), QStringLiteral("Canon EOS R5")},
        {QStringLiteral("Apple"), QStringLiteral("iPhone 13 Pro")},
        {QStringLiteral("DJI"), QStringLiteral("FC3582")},
        {QStringLiteral("NIKON CORPORATION"), std::nullopt},
        {std::nullopt, QStringLiteral("ILCE-7M4")},
        {QString(), QStringLiteral("ILCE-7M4")},
        {QStringLiteral("Phase One"), QString()},
    };
    // Adds 300 pairs to the eight above. The model number makes each pair distinct while only
    // seven makers recur, so a memory keyed by the make alone would hand out another model's
    // camera name.
    for (int i = 0; i < 300; ++i)
        names.push_back({QStringLiteral("Maker %1").arg(i % 7), QStringLiteral("Model %1").arg(i)});
    // Neither the name nor the folders of this file give a device, so a device in the facts below
    // can come from the brand alone.
    const LibraryFile file = classifierFile(QStringLiteral("2024/Alpen/x.jpg"));
    // The second pass asks for all 308 pairs again, after the many others in between, so
    // remembered and newly worked out answers are both compared.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [make, model] : names) {
            // An absent text is shown as "-" and an empty one as nothing, which keeps "-/ILCE-7M4"
            // and "/ILCE-7M4" apart in a failure.
            SCOPED_TRACE((make.value_or(QStringLiteral("-")) + QLatin1Char('/') + model.value_or(QStringLiteral("-")))
                             .toStdString());
            const MediaMetadata metadata{std::nullopt, make, model, std::nullopt};
            const auto facts = MediaClassifier::facts(file, QStringLiteral("2024/Alpen"), metadata);
            ASSERT_TRUE(facts);
            EXPECT_EQ(facts->camera, CameraName::display(make, model, std::nullopt));
            const std::optional<QString> brand = CameraName::brandName(make, model);
            // Rebuilds the expected device in two steps, brand from make and model, then maker
            // from brand. If there is no brand, the device must be absent.
            EXPECT_EQ(facts->device, brand ? CameraName::maker(*brand) : std::nullopt);
        }
    }
}
