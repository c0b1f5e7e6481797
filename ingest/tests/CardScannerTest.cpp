#include "ingest/CardScanner.h"
#include "files/Posix.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvast;

class CardScannerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Names that are not valid UTF-8 cannot be removed through Qt.
    void TearDown() override { std::filesystem::remove_all(dir.path().toStdString()); }

    QString root() const { return dir.path(); }

    void file(const QString& relative, const QByteArray& content = QByteArray("x"))
    {
        const QString path = root() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void folder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(root() + QLatin1Char('/') + relative)); }
    void symlinkAt(const QString& relative, const QString& target)
    {
        const QString path = root() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_EQ(::symlink(target.toUtf8().constData(), path.toUtf8().constData()), 0);
    }
    static QStringList texts(const QList<RelativePath>& paths)
    {
        QStringList out;
        for (const auto& p : paths)
            out << p.string();
        return out;
    }
    static const CardItem* findItem(const CameraCard& card, const QString& path)
    {
        for (const auto& item : card.items)
            if (item.path.string() == path)
                return &item;
        return nullptr;
    }
};

TEST_F(CardScannerTest, VendorsFromMarkersAndDcimNames)
{
    struct Case {
        QStringList folders;
        QStringList files;
        std::optional<CameraVendor> vendor;
    };
    const QList<Case> cases = {
        {{}, {QStringLiteral("DCIM")}, std::nullopt},
        {{QStringLiteral("DCIM/100XYZ"), QStringLiteral("PRIVATE/M4ROOT")}, {}, CameraVendor::sony},
        {{QStringLiteral("DCIM/100MSDCF"), QStringLiteral("DCIM/101CANON")}, {}, CameraVendor::sony},
        {{QStringLiteral("DCIM/100MEDIA")}, {}, CameraVendor::dji},
        {{QStringLiteral("DCIM/DJI_001")}, {}, CameraVendor::dji},
        {{QStringLiteral("DCIM/Camera01")}, {}, CameraVendor::insta360},
        {{QStringLiteral("DCIM/100XYZ")}, {}, CameraVendor::generic},
        {{QStringLiteral("DCIM")}, {}, CameraVendor::generic},
        {{QStringLiteral("CONTENTS/CLIPS001")}, {}, CameraVendor::canon},
        {{QStringLiteral("A001_C001.RDM")}, {}, CameraVendor::red},
        {{}, {QStringLiteral("A001.braw")}, CameraVendor::blackmagic},
        {{}, {QStringLiteral(".A001.braw")}, std::nullopt},
    };
    for (const Case& c : cases) {
        QTemporaryDir volume;
        for (const QString& f : c.folders)
            QDir().mkpath(volume.path() + QLatin1Char('/') + f);
        for (const QString& f : c.files) {
            QFile file(volume.path() + QLatin1Char('/') + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const auto card = CardScanner::scan(volume.path());
        SCOPED_TRACE((c.folders + c.files).join(QLatin1Char(',')).toStdString());
        ASSERT_EQ(card.has_value(), c.vendor.has_value());
        EXPECT_EQ(CardScanner::access(volume.path()),
                  c.vendor ? CardScanner::Access::readable : CardScanner::Access::notACard);
        if (card) {
            EXPECT_EQ(card->vendor, *c.vendor);
        }
    }
}

TEST_F(CardScannerTest, VendorNamesRoundTrip)
{
    EXPECT_EQ(cameravendor::allCases().size(), 15);
    for (CameraVendor v : cameravendor::allCases())
        EXPECT_EQ(cameravendor::fromString(cameravendor::toString(v)), v);
    EXPECT_EQ(cameravendor::label(CameraVendor::olympus), QStringLiteral("OM System"));
    EXPECT_EQ(cameravendor::label(CameraVendor::apple), QStringLiteral("iPhone"));
    EXPECT_EQ(cameravendor::label(CameraVendor::generic), QStringLiteral("Kamera"));
    EXPECT_FALSE(cameravendor::fromString(QStringLiteral("Sony")));
}

TEST_F(CardScannerTest, ListsFilesWithKindsGroupsAndSkippedEntries)
{
    file(QStringLiteral("DCIM/100MSDCF/DSC0001.ARW"), "raw");
    file(QStringLiteral("DCIM/100MSDCF/DSC0001.XMP"));
    file(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4"));
    file(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001M01.XML"));
    file(QStringLiteral("PRIVATE/M4ROOT/THMBNL/C0001T01.JPG"));
    file(QStringLiteral("MISC2/notes.txt"));
    file(QStringLiteral("readme.txt"));
    file(QStringLiteral("._DSC0001.ARW"));
    file(QStringLiteral("AVF_INFO/AVIN0001.BNP"));
    folder(QStringLiteral(".Spotlight-V100/Store"));
    folder(QStringLiteral(".Trashes"));
    // Left out only at the root of a file system (the walk's rule); this
    // card folder is none, so here it is an ordinary, empty folder.
    folder(QStringLiteral("lost+found"));
    file(QStringLiteral("A001_C001.RDM/A001_C001_0101.RDC/A001_C001_0101_001.R3D"));
    file(QStringLiteral("A001_C001.RDM/A001_C001_0101.RDC/A001_C001_0101.RMD"));

    const auto card = CardScanner::scan(root());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->vendor, CameraVendor::sony);
    EXPECT_EQ(
        texts(card->skipped),
        (QStringList{QStringLiteral(".Spotlight-V100"), QStringLiteral(".Trashes"), QStringLiteral("._DSC0001.ARW"),
                     QStringLiteral("AVF_INFO"), QStringLiteral("PRIVATE/M4ROOT/THMBNL")}));
    EXPECT_TRUE(card->unreadable.isEmpty());
    EXPECT_TRUE(card->links.isEmpty());

    QStringList paths;
    for (const auto& item : card->items)
        paths << item.path.string();
    QStringList sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(paths, sorted);
    EXPECT_EQ(paths.size(), 8);

    const CardItem* raw = findItem(*card, QStringLiteral("DCIM/100MSDCF/DSC0001.ARW"));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->kind, MediaKind::photo);
    EXPECT_EQ(raw->size, 3);
    EXPECT_TRUE(raw->captured.has_value());
    EXPECT_EQ(raw->group, QStringLiteral("dcim/100msdcf/dsc0001"));
    const CardItem* xmp = findItem(*card, QStringLiteral("DCIM/100MSDCF/DSC0001.XMP"));
    ASSERT_TRUE(xmp);
    EXPECT_FALSE(xmp->isOther);
    EXPECT_EQ(xmp->group, raw->group);
    EXPECT_EQ(findItem(*card, QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001M01.XML"))->group,
              QStringLiteral("private/m4root/clip/c0001"));
    EXPECT_TRUE(findItem(*card, QStringLiteral("MISC2/notes.txt"))->isOther);
    EXPECT_EQ(findItem(*card, QStringLiteral("readme.txt"))->group, QStringLiteral("/readme"));
    EXPECT_EQ(findItem(*card, QStringLiteral("A001_C001.RDM/A001_C001_0101.RDC/A001_C001_0101.RMD"))->group,
              QStringLiteral("a001_c001.rdm/a001_c001_0101.rdc"));
    EXPECT_TRUE(CardScanner::isManaged(*RelativePath::make(QStringLiteral("PRIVATE/M4ROOT/THMBNL"))));
    EXPECT_TRUE(CardScanner::isManaged(*RelativePath::make(QStringLiteral("x/Thumbs.db"))));
    EXPECT_FALSE(CardScanner::isManaged(*RelativePath::make(QStringLiteral("DCIM/DSC0001.ARW"))));
}

TEST_F(CardScannerTest, ItemsOfFoldersThatInterleaveComeInPathOrder)
{
    // A folder's files around the files of its own folders ("DCIM/A/…"
    // between "DCIM/A-1.JPG" and "DCIM/B.JPG", "DCIM/A.B/…" before
    // "DCIM/A/…"), names beyond ASCII, blocked entries among them, and
    // folders that do not touch each other.
    for (const char* name : {"DCIM/A.JPG", "DCIM/A-1.JPG", "DCIM/B.JPG", "DCIM/a.JPG", "DCIM/Ä.JPG", "DCIM/A/x.JPG",
                             "DCIM/A/Z.XMP", "DCIM/A.B/y.JPG", "DCIM/A.B/y.XMP", "DCIM/100CANON/IMG_0002.CR3",
                             "DCIM/100CANON/IMG_0001.CR3", "DCIM/101CANON/IMG_0001.CR3", "DCIM/0.JPG", "zz.txt"})
        file(QString::fromUtf8(name));
    symlinkAt(QStringLiteral("DCIM/A/link.JPG"), QStringLiteral("/etc/hostname"));
    symlinkAt(QStringLiteral("DCIM/Aa"), QStringLiteral("/etc"));

    const auto card = CardScanner::scan(root());
    ASSERT_TRUE(card);
    QStringList paths;
    for (const auto& item : card->items)
        paths << item.path.string();
    EXPECT_EQ(
        paths,
        (QStringList{QStringLiteral("DCIM/0.JPG"), QStringLiteral("DCIM/100CANON/IMG_0001.CR3"),
                     QStringLiteral("DCIM/100CANON/IMG_0002.CR3"), QStringLiteral("DCIM/101CANON/IMG_0001.CR3"),
                     QStringLiteral("DCIM/A-1.JPG"), QStringLiteral("DCIM/A.B/y.JPG"), QStringLiteral("DCIM/A.B/y.XMP"),
                     QStringLiteral("DCIM/A.JPG"), QStringLiteral("DCIM/A/Z.XMP"), QStringLiteral("DCIM/A/link.JPG"),
                     QStringLiteral("DCIM/A/x.JPG"), QStringLiteral("DCIM/Aa"), QStringLiteral("DCIM/B.JPG"),
                     QStringLiteral("DCIM/a.JPG"), QString::fromUtf8("DCIM/Ä.JPG"), QStringLiteral("zz.txt")}));
    EXPECT_EQ(texts(card->links), (QStringList{QStringLiteral("DCIM/A/link.JPG"), QStringLiteral("DCIM/Aa")}));
    // Companions share their group; a shot in a folder of its own has its own.
    EXPECT_EQ(findItem(*card, QStringLiteral("DCIM/A.B/y.XMP"))->group, QStringLiteral("dcim/a.b/y"));
    EXPECT_EQ(findItem(*card, QStringLiteral("DCIM/A.B/y.JPG"))->group, QStringLiteral("dcim/a.b/y"));
    EXPECT_EQ(findItem(*card, QStringLiteral("DCIM/A.JPG"))->group, QStringLiteral("dcim/a"));
    EXPECT_EQ(findItem(*card, QStringLiteral("DCIM/a.JPG"))->group, QStringLiteral("dcim/a"));
    EXPECT_EQ(findItem(*card, QString::fromUtf8("DCIM/Ä.JPG"))->group, QString::fromUtf8("dcim/ä"));
    EXPECT_EQ(findItem(*card, QStringLiteral("zz.txt"))->group, QStringLiteral("/zz"));
    EXPECT_TRUE(findItem(*card, QStringLiteral("zz.txt"))->isOther);
    EXPECT_FALSE(findItem(*card, QStringLiteral("DCIM/A/Z.XMP"))->isOther);
}

TEST_F(CardScannerTest, ProxiesOfGoProAndInsta360AreSkipped)
{
    folder(QStringLiteral("DCIM/100GOPRO"));
    file(QStringLiteral("DCIM/100GOPRO/GX010123.MP4"));
    file(QStringLiteral("DCIM/100GOPRO/GL010123.LRV"));
    file(QStringLiteral("DCIM/100GOPRO/GL010123.THM"));
    file(QStringLiteral("DCIM/Camera01/VID_20240101_120000_00_001.insv"));
    file(QStringLiteral("DCIM/Camera01/VID_20240101_120000_10_001.insv"));
    file(QStringLiteral("DCIM/Camera01/LRV_20240101_120000_01_001.lrv"));
    const auto card = CardScanner::scan(root());
    ASSERT_TRUE(card);
    EXPECT_EQ(texts(card->skipped),
              (QStringList{QStringLiteral("DCIM/100GOPRO/GL010123.LRV"),
                           QStringLiteral("DCIM/Camera01/LRV_20240101_120000_01_001.lrv")}));
    EXPECT_EQ(findItem(*card, QStringLiteral("DCIM/100GOPRO/GL010123.THM"))->group,
              QStringLiteral("dcim/100gopro/gx010123"));
    EXPECT_EQ(findItem(*card, QStringLiteral("DCIM/Camera01/VID_20240101_120000_00_001.insv"))->group,
              QStringLiteral("dcim/camera01/vid_20240101_120000_001"));
    EXPECT_EQ(findItem(*card, QStringLiteral("DCIM/Camera01/VID_20240101_120000_10_001.insv"))->group,
              QStringLiteral("dcim/camera01/vid_20240101_120000_001"));
}

TEST_F(CardScannerTest, HostileEntriesAreListedAndNeverFollowed)
{
    file(QStringLiteral("DCIM/100MSDCF/DSC0001.ARW"));
    symlinkAt(QStringLiteral("DCIM/loop"), QStringLiteral("loop"));
    symlinkAt(QStringLiteral("DCIM/root"), QStringLiteral("/"));
    symlinkAt(QStringLiteral("DCIM/up"), QStringLiteral(".."));
    symlinkAt(QStringLiteral("photo.jpg"), QStringLiteral("/etc/passwd"));
    const QByteArray fifo = (root() + QStringLiteral("/DCIM/pipe.MP4")).toUtf8();
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    file(QStringLiteral("DCIM/bad\nname\x01.JPG"));
    const std::string invalid = (root() + QStringLiteral("/DCIM/")).toStdString() + "IMG\xff\xfe.JPG";
    {
        const int fd = ::open(invalid.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }

    const auto card = CardScanner::scan(root());
    ASSERT_TRUE(card);
    EXPECT_EQ(texts(card->links),
              (QStringList{QStringLiteral("DCIM/loop"), QStringLiteral("DCIM/root"), QStringLiteral("DCIM/up"),
                           QStringLiteral("photo.jpg")}));
    const QString replaced = QStringLiteral("DCIM/IMG") + QChar(0xFFFD) + QChar(0xFFFD) + QStringLiteral(".JPG");
    EXPECT_EQ(texts(card->unreadable), QStringList{QStringLiteral("DCIM/pipe.MP4")});
    // Files whose names no library path can carry are name clashes.
    EXPECT_EQ(texts(card->nameClashes), (QStringList{replaced, QStringLiteral("DCIM/bad\nname\x01.JPG")}));
    for (const QString& blockedPath : texts(card->links) + texts(card->unreadable) + texts(card->nameClashes)) {
        const CardItem* item = findItem(*card, blockedPath);
        ASSERT_TRUE(item) << blockedPath.toStdString();
        EXPECT_TRUE(item->isBlocked);
        EXPECT_TRUE(item->isOther);
        EXPECT_EQ(item->kind, MediaKind::sidecar);
        // A name clash keeps the file's own size.
        EXPECT_EQ(item->size, blockedPath.contains(QLatin1Char('\n')) ? 1 : 0) << blockedPath.toStdString();
        EXPECT_FALSE(item->captured);
    }
}

TEST_F(CardScannerTest, LinkNamedDcimIsNoMarker)
{
    folder(QStringLiteral("real"));
    symlinkAt(QStringLiteral("DCIM"), QStringLiteral("real"));
    EXPECT_FALSE(CardScanner::marker(root()));
    EXPECT_FALSE(CardScanner::scan(root()));
    EXPECT_EQ(CardScanner::access(root()), CardScanner::Access::notACard);
}

TEST_F(CardScannerTest, UnreadableFolderIsBlockedAndTheScanGoesOn)
{
    file(QStringLiteral("DCIM/100MSDCF/DSC0001.ARW"));
    file(QStringLiteral("DCIM/101MSDCF/DSC0002.ARW"));
    posix::faults::Scope scope;
    posix::faults::add(posix::faults::fail(posix::faults::Call::open, EACCES).onPath("101MSDCF").always());
    const auto card = CardScanner::scan(root());
    ASSERT_TRUE(card);
    EXPECT_EQ(texts(card->unreadable), QStringList{QStringLiteral("DCIM/101MSDCF")});
    ASSERT_TRUE(findItem(*card, QStringLiteral("DCIM/101MSDCF")));
    EXPECT_TRUE(findItem(*card, QStringLiteral("DCIM/101MSDCF"))->isBlocked);
    EXPECT_TRUE(findItem(*card, QStringLiteral("DCIM/100MSDCF/DSC0001.ARW")));
}

TEST_F(CardScannerTest, UnlistableMarkerFolderFailsAndLockedAccess)
{
    file(QStringLiteral("DCIM/100MSDCF/DSC0001.ARW"));
    posix::faults::Scope scope;
    posix::faults::add(posix::faults::fail(posix::faults::Call::readdir, EACCES).onPath("/DCIM").always());
    EXPECT_EQ(CardScanner::access(root()), CardScanner::Access::locked);
    EXPECT_THROW(CardScanner::scan(root()), PosixError);
}

TEST_F(CardScannerTest, UnreadableAttributesAreBlocked)
{
    file(QStringLiteral("DCIM/100MSDCF/DSC0001.ARW"));
    file(QStringLiteral("DCIM/100MSDCF/DSC0002.ARW"));
    posix::faults::Scope scope;
    posix::faults::add(posix::faults::fail(posix::faults::Call::stat, EIO).onPath("DSC0002").always());
    const auto card = CardScanner::scan(root());
    ASSERT_TRUE(card);
    EXPECT_EQ(texts(card->unreadable), QStringList{QStringLiteral("DCIM/100MSDCF/DSC0002.ARW")});
}

TEST_F(CardScannerTest, TheLimitCountsFilesAndFoldersApart)
{
    // DCIM, DCIM/100MSDCF, DCIM/101MSDCF: three folders; three files and a
    // link (listed in the place of a file): four files. The hidden file and
    // the system name do not count.
    file(QStringLiteral("DCIM/100MSDCF/A.JPG"));
    file(QStringLiteral("DCIM/100MSDCF/B.JPG"));
    file(QStringLiteral("DCIM/101MSDCF/C.JPG"));
    symlinkAt(QStringLiteral("DCIM/101MSDCF/D.JPG"), QStringLiteral("/etc/hostname"));
    file(QStringLiteral("DCIM/.hidden"));
    file(QStringLiteral("Thumbs.db"));
    using Counted = CardScanner::ScanError::Counted;
    struct Case {
        qint64 limit;
        std::optional<Counted> refused;
    };
    for (const Case& c : {Case{7, std::nullopt}, Case{4, std::nullopt}, // as many files as the limit scan
                          Case{3, Counted::files}}) {
        SCOPED_TRACE(c.limit);
        try {
            EXPECT_TRUE(CardScanner::scan(root(), c.limit));
            EXPECT_FALSE(c.refused);
        } catch (const CardScanner::ScanError& e) {
            ASSERT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_EQ(e.counted(), *c.refused);
            EXPECT_EQ(e.limit(), c.limit);
            EXPECT_EQ(e.which(), CardScanner::ScanError::Case::tooManyFiles);
        }
    }
}

TEST_F(CardScannerTest, MoreFoldersThanTheLimitAreRefusedAsFolders)
{
    // One file below five folders: the walk of a volume of empty folders
    // still ends at the limit.
    file(QStringLiteral("DCIM/a/b/c/d/A.JPG"));
    EXPECT_TRUE(CardScanner::scan(root(), 5));
    try {
        CardScanner::scan(root(), 4);
        FAIL() << "expected tooManyFiles";
    } catch (const CardScanner::ScanError& e) {
        EXPECT_EQ(e.counted(), CardScanner::ScanError::Counted::folders);
        EXPECT_EQ(e.limit(), 4);
        EXPECT_EQ(e.message(),
                  QStringLiteral("Auf dem Datenträger liegen mehr als 4 Ordner; er wird nicht als Speicherkarte "
                                 "gelesen."));
    }
}

TEST_F(CardScannerTest, FoldersNestedTooDeepAreListedAsUnreadable)
{
    QString deep = QStringLiteral("DCIM");
    for (int i = 0; i < 130; ++i)
        deep += QStringLiteral("/d");
    file(deep + QStringLiteral("/IMG.JPG"));
    const auto card = CardScanner::scan(root());
    ASSERT_TRUE(card);
    ASSERT_EQ(card->unreadable.size(), 1);
    EXPECT_EQ(card->unreadable.first().string().count(QLatin1Char('/')), 128);
    EXPECT_TRUE(findItem(*card, card->unreadable.first().string())->isBlocked);
}

TEST_F(CardScannerTest, DefaultLimitIsAQuarterMillionEntries)
{
    // The walk itself is the same for every limit (see the test above); the
    // benchmark scans a full card of this size.
    EXPECT_EQ(CardScanner::defaultLimit, 250000);
    // The refusal says what counts, in German digits.
    EXPECT_EQ(CardScanner::ScanError(CardScanner::defaultLimit).message(),
              QStringLiteral("Auf dem Datenträger liegen mehr als 250.000 Dateien; er wird nicht als Speicherkarte "
                             "gelesen."));
}
