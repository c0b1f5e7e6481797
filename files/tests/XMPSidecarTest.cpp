#include "MediaFixtures.h"

#include "files/Posix.h"
#include "files/XMPSidecar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvast {

static QByteArray sidecarBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TEST(XMPSidecar, SupportedRecordings)
{
    for (const char* name : {"IMG_0001.CR3", "DSC0001.ARW", "_A7_0001.NEF", "x.orf"})
        EXPECT_TRUE(XMPSidecar::supports(QString::fromUtf8(name))) << name;
    for (const char* name : {"IMG_0001.DNG", "GOPR0001.GPR", "IMG_0001.JPG", "IMG_0001.HEIC", "C0001.MP4", "raw"})
        EXPECT_FALSE(XMPSidecar::supports(QString::fromUtf8(name))) << name;
}

TEST(XMPSidecar, TemplateIsExact)
{
    const QByteArray expected =
        QByteArrayLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Kelvast\">\n"
                          " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                          "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
                          "   xmp:CreatorTool=\"Kelvast\" xmp:Rating=\"-1\"/>\n"
                          " </rdf:RDF>\n"
                          "</x:xmpmeta>\n"
                          "<?xpacket end=\"w\"?>");
    EXPECT_EQ(XMPSidecar::sidecarContent(-1), expected);
    EXPECT_EQ(XMPSidecar::sidecarContent(-3), expected);
    EXPECT_TRUE(XMPSidecar::sidecarContent(7).contains("xmp:Rating=\"5\"/>"));
}

TEST(XMPSidecar, NewSidecarIsCreatedAndReadBack)
{
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("IMG_0001.CR3"));
    ASSERT_TRUE(mediafixtures::writeBytes(raw, "raw"));
    EXPECT_EQ(XMPSidecar::rating(raw), std::nullopt);
    EXPECT_EQ(XMPSidecar::setRating(4, raw), XMPSidecar::Outcome::written);
    const QString sidecar = dir.filePath(QStringLiteral("IMG_0001.xmp"));
    EXPECT_EQ(XMPSidecar::existingSidecar(raw), sidecar);
    EXPECT_EQ(sidecarBytes(sidecar), XMPSidecar::sidecarContent(4));
    EXPECT_EQ(XMPSidecar::rating(raw), 4);
    // The same rating again rewrites identical content.
    EXPECT_EQ(XMPSidecar::setRating(4, raw), XMPSidecar::Outcome::written);
    EXPECT_EQ(sidecarBytes(sidecar), XMPSidecar::sidecarContent(4));
    EXPECT_EQ(XMPSidecar::setRating(7, raw), XMPSidecar::Outcome::written);
    EXPECT_EQ(XMPSidecar::rating(raw), 5);
    EXPECT_EQ(XMPSidecar::setRating(-3, raw), XMPSidecar::Outcome::written);
    EXPECT_EQ(XMPSidecar::rating(raw), -1);
    // The recording itself is untouched, and no temporary file is left behind.
    EXPECT_EQ(sidecarBytes(raw), QByteArray("raw"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(XMPSidecar, UnsupportedRecordingsAreNotTouched)
{
    QTemporaryDir dir;
    for (const char* name : {"IMG_0001.DNG", "IMG_0001.JPG"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        EXPECT_EQ(XMPSidecar::setRating(3, path), XMPSidecar::Outcome::notSupported);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(XMPSidecar, ASidecarInAnyLetterCaseIsFoundAndRead)
{
    for (const char* name : {"IMG_0001.XMP", "IMG_0001.Xmp", "img_0001.xMP"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString raw = dir.filePath(QStringLiteral("Reise/IMG_0001.CR3"));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Reise")));
        const QString sidecar = dir.filePath(QStringLiteral("Reise/") + QLatin1String(name));
        ASSERT_TRUE(mediafixtures::writeBytes(sidecar, XMPSidecar::sidecarContent(2)));
        EXPECT_EQ(XMPSidecar::existingSidecar(raw), sidecar);
        EXPECT_EQ(XMPSidecar::rating(raw), 2);
        EXPECT_EQ(XMPSidecar::setRating(3, raw), XMPSidecar::Outcome::written);
        EXPECT_EQ(sidecarBytes(sidecar), XMPSidecar::sidecarContent(3));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Reise/IMG_0001.xmp"))));
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Reise"))).entryList(QDir::Files).size(), 1);
    }
    // The sidecar of another recording's name is not this one's.
    QTemporaryDir dir;
    ASSERT_TRUE(
        mediafixtures::writeBytes(dir.filePath(QStringLiteral("IMG_0001.CR3.xmp")), XMPSidecar::sidecarContent(4)));
    EXPECT_FALSE(XMPSidecar::existingSidecar(dir.filePath(QStringLiteral("IMG_0001.CR3"))));
}

TEST(XMPSidecar, ForeignAndUnrecognisableSidecarsStayByteForByte)
{
    const QByteArray foreignWithRating =
        "<x:xmpmeta><rdf:Description xmp:CreatorTool=\"Other\" xmp:Rating=\"2\"/></x:xmpmeta>";
    const QByteArray ownButElement =
        XMPSidecar::sidecarContent(1).replace("xmp:Rating=\"1\"/>", "/>") + "<xmp:Rating>1</xmp:Rating>";
    const QByteArray ownTwice = XMPSidecar::sidecarContent(1) + "\n<a xmp:Rating=\"2\"/>";
    const QByteArray ownNoRating = "<a xmp:CreatorTool=\"Kelvast\"/>";
    const QByteArray invalidUtf8 = QByteArray("xmp:CreatorTool=\"Kelvast\" xmp:Rating=\"2\" \xFF\xFE", 44);
    QTemporaryDir dir;
    int n = 0;
    for (const QByteArray& content :
         {QByteArray(), foreignWithRating, ownButElement, ownTwice, ownNoRating, invalidUtf8}) {
        const QString raw = dir.filePath(QStringLiteral("F%1.NEF").arg(++n));
        const QString sidecar = dir.filePath(QStringLiteral("F%1.xmp").arg(n));
        ASSERT_TRUE(mediafixtures::writeBytes(sidecar, content));
        EXPECT_EQ(XMPSidecar::setRating(5, raw), XMPSidecar::Outcome::keptForeign) << n;
        EXPECT_EQ(sidecarBytes(sidecar), content) << n;
    }
    EXPECT_EQ(XMPSidecar::rating(dir.filePath(QStringLiteral("F2.NEF"))), 2);
    EXPECT_EQ(XMPSidecar::rating(dir.filePath(QStringLiteral("F3.NEF"))), 1);
    EXPECT_EQ(XMPSidecar::rating(dir.filePath(QStringLiteral("F5.NEF"))), std::nullopt);
    EXPECT_EQ(XMPSidecar::rating(dir.filePath(QStringLiteral("F6.NEF"))), std::nullopt);
}

TEST(XMPSidecar, LinkedSidecarIsNeverWrittenThrough)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("anderswo.xmp"));
    ASSERT_TRUE(mediafixtures::writeBytes(elsewhere, XMPSidecar::sidecarContent(2)));
    ASSERT_TRUE(QFile::link(elsewhere, dir.filePath(QStringLiteral("IMG_0005.xmp"))));
    const QString raw = dir.filePath(QStringLiteral("IMG_0005.CR3"));
    EXPECT_EQ(XMPSidecar::setRating(5, raw), XMPSidecar::Outcome::keptForeign);
    EXPECT_EQ(sidecarBytes(elsewhere), XMPSidecar::sidecarContent(2));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("IMG_0005.xmp"))).isSymLink());
}

TEST(XMPSidecar, ExtendedOwnSidecarGetsOnlyItsRatingPatched)
{
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("DSC0001.ARW"));
    const QString sidecar = dir.filePath(QStringLiteral("DSC0001.xmp"));
    QByteArray extended = XMPSidecar::sidecarContent(2);
    extended.replace("xmp:Rating=\"2\"/>",
                     "xmp:Rating=\"2\">\n   <dc:subject><rdf:Bag><rdf:li>Berge</rdf:li></rdf:Bag></dc:subject>\n  "
                     "</rdf:Description>");
    ASSERT_TRUE(mediafixtures::writeBytes(sidecar, extended));
    EXPECT_EQ(XMPSidecar::setRating(-1, raw), XMPSidecar::Outcome::written);
    QByteArray expected = extended;
    expected.replace("xmp:Rating=\"2\"", "xmp:Rating=\"-1\"");
    EXPECT_EQ(sidecarBytes(sidecar), expected);
}

TEST(XMPSidecar, ReadingForms)
{
    QTemporaryDir dir;
    struct Case {
        QByteArray content;
        std::optional<int> expected;
    };
    int n = 0;
    for (const Case& c :
         {Case{"xmp:Rating=\"5\"", 5}, Case{"<xmp:Rating> 3 </xmp:Rating>", 3}, Case{"xmp:Rating=\"-3\"", -3},
          Case{"xmp:Rating=\"12\"", std::nullopt}, Case{"<rdf:Description/>", std::nullopt}}) {
        const QString raw = dir.filePath(QStringLiteral("R%1.CR2").arg(++n));
        ASSERT_TRUE(mediafixtures::writeBytes(dir.filePath(QStringLiteral("R%1.xmp").arg(n)), c.content));
        EXPECT_EQ(XMPSidecar::rating(raw), c.expected) << c.content.constData();
    }
}

TEST(XMPSidecar, WriteFailuresAreThrownAndNothingIsReplaced)
{
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("IMG_0009.CR3"));
    posix::faults::Scope scope;
    // The name is taken between the look-up and the commit.
    posix::faults::add(posix::faults::fail(posix::faults::Call::renameat2, EEXIST).always());
    posix::faults::add(posix::faults::fail(posix::faults::Call::link, EEXIST).always());
    EXPECT_THROW(XMPSidecar::setRating(3, raw), PosixError);
    posix::faults::clear();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // An own sidecar keeps its content when the rewrite fails.
    const QString sidecar = dir.filePath(QStringLiteral("IMG_0009.xmp"));
    ASSERT_TRUE(mediafixtures::writeBytes(sidecar, XMPSidecar::sidecarContent(1)));
    posix::faults::add(posix::faults::fail(posix::faults::Call::write, ENOSPC).always());
    try {
        XMPSidecar::setRating(4, raw);
        ADD_FAILURE() << "kein Fehler";
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), ENOSPC);
    }
    posix::faults::clear();
    EXPECT_EQ(sidecarBytes(sidecar), XMPSidecar::sidecarContent(1));
}

} // namespace kelvast
