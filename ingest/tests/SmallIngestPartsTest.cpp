#include "IngestTestSupport.h"
#include "ingest/ImportResume.h"
#include "ingest/PhoneFlow.h"
#include "ingest/RatableShots.h"
#include "ingest/VolumeFilter.h"

#include "core/QuickXorHash.h"

#include <gtest/gtest.h>

using namespace kelvast;
using ingesttest::at;
using ingesttest::item;
using ingesttest::path;

TEST(VolumeFilterTest, UserVolumesAndHeldFolders)
{
    EXPECT_FALSE(VolumeFilter::isUserVolume({true, true, true, true}));
    EXPECT_FALSE(VolumeFilter::isUserVolume({false, true, false, false}));
    EXPECT_TRUE(VolumeFilter::isUserVolume({false, true, false, true}));
    EXPECT_TRUE(VolumeFilter::isUserVolume({false, false, false, false}));
    const QString card = QStringLiteral("/Volumes/Card");
    EXPECT_FALSE(VolumeFilter::holds(card, {QStringLiteral("/Volumes/Card2/Bibliothek")}));
    EXPECT_TRUE(
        VolumeFilter::holds(card, {QStringLiteral("/Volumes/Card2/Bibliothek"), QStringLiteral("/Volumes/Card/DCIM")}));
    EXPECT_TRUE(VolumeFilter::holds(card, {QStringLiteral("/Volumes/Card")}));
    EXPECT_FALSE(VolumeFilter::holds(card, {}));
}

TEST(VolumeFilterTest, UsbLink)
{
    EXPECT_EQ(usblink::fromModelIdentifier(QStringLiteral("iPhone16,1")), USBLink::usb3);
    EXPECT_EQ(usblink::fromModelIdentifier(QStringLiteral("iPhone17,4")), USBLink::usb2);
    EXPECT_EQ(usblink::fromModelIdentifier(QStringLiteral("iPhone14,2")), USBLink::usb2);
    EXPECT_EQ(usblink::fromModelIdentifier(QStringLiteral("iPhone19,1")), USBLink::unknown);
    EXPECT_EQ(usblink::fromModelIdentifier(QStringLiteral("iPad13,1")), USBLink::unknown);
    EXPECT_EQ(usblink::fromModelIdentifier(QStringLiteral("iPhone")), USBLink::unknown);
    EXPECT_EQ(usblink::fromModelIdentifier(QStringLiteral("iPhone99999999999999999999,1")), USBLink::unknown);
    EXPECT_DOUBLE_EQ(usblink::estimatedImportDuration(USBLink::usb3, 0), 0.0);
    EXPECT_DOUBLE_EQ(usblink::estimatedImportDuration(USBLink::usb3, 900000000), 10.0);
    EXPECT_NEAR(usblink::estimatedImportDuration(USBLink::usb2, 900000000), 71.05, 0.01);
    EXPECT_DOUBLE_EQ(usblink::estimatedImportDuration(USBLink::unknown, -5), 0.0);
}

TEST(ImportResumeTest, SignatureOfTheFirstSixteenFiles)
{
    EXPECT_EQ(CardSignature::make({}).digest, QString(40, QLatin1Char('0')));
    QList<CardItem> twenty;
    for (int i = 0; i < 20; ++i)
        twenty << item(QStringLiteral("DCIM/F%1.JPG").arg(i, 2, 10, QLatin1Char('0')), 100 + i);
    QList<CardItem> sixteenPlus = twenty.mid(0, 16);
    sixteenPlus << item(QStringLiteral("X/other.JPG"), 5);
    EXPECT_EQ(CardSignature::make(twenty), CardSignature::make(sixteenPlus));
    QList<CardItem> upper;
    for (const CardItem& i : twenty) {
        CardItem u = i;
        u.path = path(i.path.string().toLower());
        upper << u;
    }
    EXPECT_EQ(CardSignature::make(twenty), CardSignature::make(upper));
    QList<CardItem> grown = twenty;
    grown[3].size += 1;
    EXPECT_NE(CardSignature::make(grown), CardSignature::make(twenty));
    QList<CardItem> later = twenty;
    later[19].size += 1;
    EXPECT_EQ(CardSignature::make(later), CardSignature::make(twenty));
    const QList<CardItem> one{item(QStringLiteral("DCIM/A.JPG"), 7)};
    EXPECT_EQ(CardSignature::make(one).digest, QuickXorHash::hash(QByteArray("dcim/a.jpg:7:1767225600")).hex());

    ImportResume resume{CardSignature::make(twenty),        QStringLiteral("2026/Alpen"), 3, 20, 300, 2000,
                        ImportResume::Reason::driveMissing, at("2026-03-01T10:00:00Z")};
    QList<CardItem> reversed(twenty.crbegin(), twenty.crend());
    EXPECT_TRUE(resume.applies(reversed));
    EXPECT_FALSE(resume.applies(grown));
    EXPECT_EQ(ImportResume::fromJson(resume.toJson()), resume);
    EXPECT_FALSE(reasonFromString(QStringLiteral("Paused")));
    Json bad = resume.toJson();
    bad["reason"] = "later";
    EXPECT_THROW(ImportResume::fromJson(bad), DecodingError);
    bad = resume.toJson();
    bad.erase("doneBytes");
    EXPECT_THROW(ImportResume::fromJson(bad), DecodingError);
}

TEST(RatableShotsTest, OneShotPerPhotoGroup)
{
    EXPECT_TRUE(RatableShots::make({}).isEmpty());
    const CardItem raw = item(QStringLiteral("DCIM/DSC0001.ARW"), 100, at("2026-03-01T10:00:05Z"));
    const CardItem jpg = item(QStringLiteral("DCIM/DSC0001.JPG"), 100, at("2026-03-01T10:00:00Z"));
    const CardItem xmp = item(QStringLiteral("DCIM/DSC0001.XMP"));
    const CardItem video = item(QStringLiteral("DCIM/C0001.MP4"));
    const CardItem heic = item(QStringLiteral("DCIM/IMG_0001.HEIC"), 100, at("2026-03-01T10:00:00Z"));
    const CardItem undated = item(QStringLiteral("DCIM/AAA.ARW"), 100, std::nullopt);
    const QList<ImportStep> steps{{jpg, path("t/DSC0001.JPG")}, {xmp, path("t/DSC0001.XMP")},
                                  {video, path("t/C0001.MP4")}, {undated, path("t/AAA.ARW")},
                                  {raw, path("t/DSC0001.ARW")}, {heic, path("t/IMG_0001.HEIC")}};
    const QList<RatableShot> shots = RatableShots::make(steps);
    ASSERT_EQ(shots.size(), 3);
    EXPECT_EQ(shots.at(0).id, QStringLiteral("dcim/dsc0001"));
    EXPECT_EQ(shots.at(0).preview, jpg.path);
    EXPECT_EQ(shots.at(0).destinations, (QList<RelativePath>{path("t/DSC0001.ARW"), path("t/DSC0001.JPG")}));
    EXPECT_EQ(shots.at(0).captured, at("2026-03-01T10:00:00Z"));
    EXPECT_EQ(shots.at(1).id, QStringLiteral("dcim/img_0001"));
    EXPECT_EQ(shots.at(1).preview, heic.path);
    EXPECT_EQ(shots.at(2).preview, undated.path);
    EXPECT_FALSE(shots.at(2).captured);
}

TEST(PhoneFlowTest, StepsHeadlinesAndTrail)
{
    using C = PhoneFlow::Step::Case;
    PhoneFlow::State s;
    s.library = PhoneFlow::Library::offline;
    s.isCopying = true;
    s.canRate = true;
    EXPECT_EQ(PhoneFlow::next(s).which, C::rate);
    EXPECT_EQ(PhoneFlow::headline(s), QStringLiteral("Sichere die Karte …"));
    s = {};
    s.isUploading = true;
    EXPECT_EQ(PhoneFlow::next(s).which, C::uploading);
    s = {};
    s.library = PhoneFlow::Library::offline;
    EXPECT_EQ(PhoneFlow::headline(s), QStringLiteral("Steck die SSD mit der Bibliothek an."));
    EXPECT_EQ(PhoneFlow::signpost(s), 1);
    s.library = PhoneFlow::Library::ready;
    s.hasCard = true;
    s.isCompared = true;
    s.isReleased = true;
    s.newFiles = 2;
    EXPECT_EQ(PhoneFlow::next(s), PhoneFlow::Step::secure(2));
    s.newFiles = 1;
    EXPECT_EQ(PhoneFlow::headline(s), QStringLiteral("Auf der Karte ist 1 Datei neu."));
    s.newFiles = 1234;
    EXPECT_EQ(PhoneFlow::headline(s), QStringLiteral("Auf der Karte sind 1.234 Dateien neu."));
    s.newFiles = 0;
    EXPECT_EQ(PhoneFlow::next(s).which, C::free);
    EXPECT_FALSE(PhoneFlow::signpost(s));
    s.isReleased = false;
    s.cloud = PhoneFlow::Cloud::connected;
    EXPECT_EQ(PhoneFlow::next(s).which, C::upload);
    s.missingInCloud = 0;
    EXPECT_EQ(PhoneFlow::next(s).which, C::recheck);
    s.missingInCloud = 5;
    EXPECT_EQ(PhoneFlow::next(s).which, C::waitForWiFi);
    EXPECT_EQ(PhoneFlow::headline(s), QStringLiteral("Die Karte ist noch nicht frei."));
    const Trail t = PhoneFlow::trail(s);
    EXPECT_EQ(t.marks.at(0).state, Trail::MarkState::done);
    EXPECT_EQ(t.marks.at(1).state, Trail::MarkState::done);
    EXPECT_EQ(t.marks.at(2), (Trail::Mark{QStringLiteral("OneDrive"), Trail::MarkState::open}));
    EXPECT_EQ(PhoneFlow::signpost(s), 2);
    s.cloud = PhoneFlow::Cloud::signingIn;
    EXPECT_EQ(PhoneFlow::headline(s), QStringLiteral("Anmeldung läuft …"));
}

TEST(PhoneFlowTest, Notices)
{
    const PhoneNotice secured = PhoneNotice::secured(12, 0, true);
    EXPECT_EQ(secured.identifier(), QStringLiteral("kelvast.sichern"));
    EXPECT_EQ(secured.title(), QStringLiteral("Die Karte ist gesichert."));
    EXPECT_EQ(secured.body(), QStringLiteral("12 Dateien geprüft in der Bibliothek. Frei ist sie erst mit OneDrive."));
    EXPECT_EQ(PhoneNotice::secured(1, 3, false).title(), QStringLiteral("3 Dateien nicht gesichert."));
    EXPECT_EQ(PhoneNotice::interrupted(1, 1200, true).body(),
              QStringLiteral("Bei 1 von 1.200. Karte oder SSD fehlt. Steck sie wieder an."));
    EXPECT_EQ(PhoneNotice::cardFree(QStringLiteral("SD 1"), 1).title(), QStringLiteral("SD 1 ist frei."));
    EXPECT_EQ(PhoneNotice::cardFree(QStringLiteral("SD 1"), 1).identifier(), QStringLiteral("kelvast.frei"));
    EXPECT_EQ(PhoneNotice::uploadStuck(1, PhoneNotice::UploadStop::driveMissing).body(),
              QStringLiteral("1 Datei fehlt noch in OneDrive. Steck die SSD wieder an."));
    EXPECT_EQ(PhoneNotice::uploadStuck(2, PhoneNotice::UploadStop::waitingForWiFi).body(),
              QStringLiteral("2 Dateien fehlen noch in OneDrive. Im WLAN geht es weiter."));
    EXPECT_EQ(PhoneNotice::permissionQuestion(),
              QStringLiteral("Soll Quorvel Bescheid sagen, wenn die Karte gesichert ist?"));
}
