/*
 * Writes small photos and raw byte files into temporary folders, or takes sample videos from the
 * test data, and compares the clues EditSignalReader draws from them with fixed values. Several
 * tests pass the clues on to EditedDetector::verdict, so reading and judging are checked together.
 * The searches in XMP text are also called directly and compared with regular expressions over
 * thousands of generated packets. The last tests look at examine, which returns the clues along
 * with whether the file could be opened. Each test has its own folder and data, so they can run in
 * any order.
 */
#include "MediaFixtures.h"

#include "core/EditedDetector.h"
#include "core/Unicode.h"
#include "files/EditSignalReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testsupport/TestPaths.h"
#include <random>

namespace kelvast {

// Resolves a sample's name against the test data folder, whose path is fixed at compile time by
// KELVAST_TEST_DATA.
static QString editData(const char* name)
{
    return kelvast::testing::sourcePath(KELVAST_TEST_DATA "/") + QString::fromUtf8(name);
}

// Both files hold text that would give a creator tool if it were searched as a packet, so equality
// with an object that has only its name set shows that the content is left alone. A missing photo
// must give the same bare answer and no error.
TEST(EditSignalReader, OtherFilesGiveOnlyTheirName)
{
    QTemporaryDir dir;
    for (const char* name : {"notes.xmp", "readme.txt"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(mediafixtures::writeBytes(path, "xmp:CreatorTool=\"Adobe Photoshop\""));
        EditSignals expected;
        expected.fileName = QString::fromUtf8(name);
        EXPECT_EQ(EditSignalReader::read(path), expected);
    }
    EditSignals missing;
    missing.fileName = QStringLiteral("fehlt.jpg");
    EXPECT_EQ(EditSignalReader::read(dir.filePath(QStringLiteral("fehlt.jpg"))), missing);
}

// Fills every photo clue once, with blanks and competing fields mixed in, and follows them through
// to the verdict.
TEST(EditSignalReader, PhotoClues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DSC01234-Bearbeitet.jpg"));
    ASSERT_TRUE(mediafixtures::writePhoto(path, mediafixtures::samplePicture(32, 24), [](auto& exif, auto& xmp) {
        // The local time and its offset are combined: 14:03:22 at +02:00 is 12:03:22 UTC, the
        // value expected below.
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 14:03:22";
        exif["Exif.Photo.OffsetTimeOriginal"] = "+02:00";
        // The surrounding blanks must be gone from the clue that is read.
        exif["Exif.Image.Software"] = " Adobe Photoshop Lightroom Classic 13.1 (Macintosh) ";
        exif["Exif.Photo.BodySerialNumber"] = "   ";
        xmp["Xmp.xmp.CreatorTool"] = "Adobe Photoshop Lightroom Classic 13.1 (Macintosh)";
        xmp["Xmp.xmpMM.DocumentID"] = "xmp.did:aaa";
        xmp["Xmp.xmpMM.OriginalDocumentID"] = "xmp.did:bbb";
        xmp["Xmp.crs.RawFileName"] = "DSC01234.ARW";
        xmp["Xmp.aux.SerialNumber"] = "4711";
        // DerivedFrom is a structure in XMP, so an empty struct is added under its key first, and
        // the field stRef:instanceID is then set through the path below it.
        Exiv2::XmpTextValue structure;
        structure.setXmpStruct();
        xmp.add(Exiv2::XmpKey("Xmp.xmpMM.DerivedFrom"), &structure);
        xmp["Xmp.xmpMM.DerivedFrom/stRef:instanceID"] = "xmp.iid:ccc";
    }));
    const EditSignals clues = EditSignalReader::read(path);
    EXPECT_EQ(clues.fileName, QStringLiteral("DSC01234-Bearbeitet.jpg"));
    EXPECT_EQ(clues.captured, QDateTime(QDate(2024, 5, 1), QTime(12, 3, 22), Qt::UTC));
    EXPECT_EQ(clues.software, QStringLiteral("Adobe Photoshop Lightroom Classic 13.1 (Macintosh)"));
    EXPECT_EQ(clues.creatorTool, QStringLiteral("Adobe Photoshop Lightroom Classic 13.1 (Macintosh)"));
    EXPECT_EQ(clues.documentID, QStringLiteral("xmp.did:aaa"));
    EXPECT_EQ(clues.originalDocumentID, QStringLiteral("xmp.did:bbb"));
    EXPECT_EQ(clues.originalFileName, QStringLiteral("DSC01234.ARW"));
    EXPECT_EQ(clues.cameraSerial, QStringLiteral("4711")); // the blank EXIF serial falls back to XMP
    // Neither of the two document IDs is set inside DerivedFrom, so the search gets as far as the
    // instance ID.
    EXPECT_EQ(clues.derivedFrom, QStringLiteral("xmp.iid:ccc"));
    // A photo leaves the encoder list empty; the software text stays in its own field.
    EXPECT_TRUE(clues.encoders.isEmpty());
    // The software text contains "Adobe Photoshop" as well as "Lightroom Classic". The more
    // specific name has to win, or every export from Lightroom Classic would be put down to
    // Photoshop.
    EXPECT_EQ(EditedDetector::verdict(clues), EditVerdict::edited(EditingTool::lightroomClassic));
}

// An offset that can't be read must not cost the photo its capture time; the time is then taken in
// the zone of the computer.
TEST(EditSignalReader, CaptureTimeWithMalformedOffsetIsLocal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0001.JPG"));
    ASSERT_TRUE(mediafixtures::writePhoto(path, mediafixtures::samplePicture(16, 16), [](auto& exif, auto&) {
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 14:03:22";
        exif["Exif.Photo.OffsetTimeOriginal"] = "+2";
        // A value of nothing but blanks counts as absent: the clue is nullopt, not an empty
        // string.
        exif["Exif.Image.Software"] = "    ";
        // The serial is text: its blanks go, but the leading zero of 0815 has to stay.
        exif["Exif.Photo.BodySerialNumber"] = " 0815 ";
    }));
    const EditSignals clues = EditSignalReader::read(path);
    // The expected value goes through Qt::LocalTime as well, so the test holds in whatever time
    // zone it runs.
    EXPECT_EQ(clues.captured, QDateTime(QDate(2024, 5, 1), QTime(14, 3, 22), Qt::LocalTime).toUTC());
    EXPECT_FALSE(clues.software.has_value());
    EXPECT_EQ(clues.cameraSerial, QStringLiteral("0815"));
    EXPECT_EQ(EditedDetector::verdict(clues), EditVerdict::original());
}

// Gives the packet searches short texts directly, without a file around them, so that each form of
// a value stands alone.
TEST(EditSignalReader, XmpValueForms)
{
    struct Case {
        const char* tag;
        const char* packet;
        std::optional<QString> expected;
    };
    // The rows in order: an attribute wins over an element; line breaks and blanks around element
    // text are dropped; attributes in the start tag are allowed; an element with a child element
    // gives nothing; a blank attribute gives nothing; and a longer name that merely begins with
    // the tag is no match.
    const std::vector<Case> cases = {
        {"xmp:CreatorTool", "<a xmp:CreatorTool=\"A\"/><xmp:CreatorTool>B</xmp:CreatorTool>", QStringLiteral("A")},
        {"xmp:CreatorTool", "<xmp:CreatorTool>\n   Capture One  \n</xmp:CreatorTool>", QStringLiteral("Capture One")},
        {"xmp:CreatorTool", "<xmp:CreatorTool x=\"1\">C</xmp:CreatorTool>", QStringLiteral("C")},
        {"xmp:CreatorTool", "<xmp:CreatorTool><rdf:Alt/></xmp:CreatorTool>", std::nullopt},
        {"xmp:CreatorTool", "<a xmp:CreatorTool=\"  \"/>", std::nullopt},
        {"xmpMM:DocumentID", "xmpMM:DocumentIDx=\"no\"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditSignalReader::xmpValue(QString::fromUtf8(c.tag), QString::fromUtf8(c.packet)), c.expected)
            << c.packet;

    // The document ID is preferred although the instance ID stands first in the text: the order of
    // the fields in the packet doesn't count.
    EXPECT_EQ(EditSignalReader::derivedFrom(
                  QStringLiteral("<xmpMM:DerivedFrom stRef:instanceID=\"i1\" stRef:documentID=\"d1\"/>")),
              QStringLiteral("d1"));
    // The fields may also be child elements of DerivedFrom instead of attributes.
    EXPECT_EQ(
        EditSignalReader::derivedFrom(QStringLiteral("<xmpMM:DerivedFrom rdf:parseType=\"Resource\">\n "
                                                     "<stRef:instanceID>i2</stRef:instanceID>\n</xmpMM:DerivedFrom>")),
        QStringLiteral("i2"));
    // Once a DerivedFrom element is found, only its stRef fields count. Its own text "plain" is
    // not used as a substitute.
    EXPECT_EQ(EditSignalReader::derivedFrom(QStringLiteral("<xmpMM:DerivedFrom>plain</xmpMM:DerivedFrom>")),
              std::nullopt);
    // Here DerivedFrom is an attribute of another element, so there is no element to look into and
    // the attribute's value is the answer.
    EXPECT_EQ(EditSignalReader::derivedFrom(QStringLiteral("<rdf:Description xmpMM:DerivedFrom=\"alt.psd\"/>")),
              QStringLiteral("alt.psd"));
}

// The searches of the packet text, spelled out as the regular expressions
// they stand for.
static std::optional<QString> xmpValueByPattern(const QString& tag, const QString& packet)
{
    // Without escaping, the dot in the tag "a.b" would match any character and the pattern would
    // find values under other names.
    const QString escaped = QRegularExpression::escape(tag);
    // The attribute pattern runs first, so an attribute wins even if an element stands earlier in
    // the packet. The element pattern takes text up to the next "<" and needs the matching end tag
    // straight after it, which rules out nested elements.
    for (const QRegularExpression& pattern :
         {QRegularExpression(escaped + QStringLiteral("=\"([^\"]*)\"")),
          QRegularExpression(QStringLiteral("<") + escaped + QStringLiteral("(?:\\s[^>]*)?>\\s*([^<]*?)\\s*</")
                             + escaped + QStringLiteral(">"))}) {
        // Only the first match of each pattern is looked at. If it is blank, the search moves on
        // to the other pattern and not to a later match: T="  " followed by T="A" gives nothing,
        // while T="  " followed by <T>B</T> gives B.
        const auto match = pattern.match(packet);
        if (!match.hasMatch())
            continue;
        // The attribute pattern captures blanks along with the value, so trimming has to come
        // before the test for empty.
        const QString value = unicode::trimmed(match.captured(1));
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

// Narrows the packet to the DerivedFrom element, then looks for the IDs in that part alone with
// xmpValueByPattern, so an ID elsewhere in the packet is not mistaken for the source's.
static std::optional<QString> derivedFromByPattern(const QString& packet)
{
    // The lazy match ends at the first "/>" or end tag, whichever comes first. A self-closing
    // child therefore ends the block too, and fields after it are not seen. The word boundary
    // keeps out names such as DerivedFromX.
    static const QRegularExpression block(QStringLiteral("<xmpMM:DerivedFrom\\b[\\s\\S]*?(/>|</xmpMM:DerivedFrom>)"));
    const auto match = block.match(packet);
    // Without an element the name may still occur as an attribute, so the plain search takes over.
    if (!match.hasMatch())
        return xmpValueByPattern(QStringLiteral("xmpMM:DerivedFrom"), packet);
    // The order is the preference: document ID, original document ID, then instance ID. A blank
    // value counts as missing and lets the next one have its turn.
    for (const char* tag : {"stRef:documentID", "stRef:originalDocumentID", "stRef:instanceID"})
        if (auto value = xmpValueByPattern(QString::fromUtf8(tag), match.captured(0)))
            return value;
    return std::nullopt;
}

// Compares the reader's searches with the two pattern functions above on random packets. Whoever
// changes the rules of one side has to change the other side with it.
TEST(EditSignalReader, PacketSearchesFindWhatTheirPatternsFind)
{
    // Packets put together from elements and attributes of the tag in their
    // forms and near misses (separators of every kind of whitespace, missing
    // ends, nested elements, other tags), and from loose pieces; a fixed seed
    // keeps them the same.
    const QStringList spaces = {QStringLiteral(" "),      QStringLiteral("\t"),     QStringLiteral("\n"),
                                QStringLiteral("\v"),     QStringLiteral("\f"),     QStringLiteral("\r"),
                                QStringLiteral("\u00A0"), QStringLiteral("\u0085"), QStringLiteral("/")};
    // The empty text, the quote, the ">" and the nested element end values early or leave them
    // blank, where a hand-written search differs most easily from a pattern.
    const QStringList texts = {QStringLiteral("Wert"),      QStringLiteral("é"),  QString(),
                               QStringLiteral("<rdf:Alt>"), QStringLiteral("\""), QStringLiteral(">"),
                               QStringLiteral("_")};
    const QStringList loose = {QStringLiteral("=\""),
                               QStringLiteral("\""),
                               QStringLiteral("<"),
                               QStringLiteral(">"),
                               QStringLiteral("/>"),
                               QStringLiteral("</"),
                               QStringLiteral("</rdf:Alt>"),
                               QStringLiteral("stRef:documentID=\"d\""),
                               QStringLiteral("<stRef:instanceID>i</stRef:instanceID>")};
    // "a.b" checks that a tag is taken literally. With the empty tag, only the punctuation around
    // a name is left to search for.
    const QStringList tags = {QStringLiteral("xmp:CreatorTool"), QStringLiteral("xmpMM:DerivedFrom"),
                              QStringLiteral("stRef:instanceID"), QStringLiteral("a.b"), QString()};
    // For a given seed this generator yields the same numbers with every standard library.
    // Remainders are used in place of a library distribution, whose results may differ between
    // implementations.
    std::mt19937 random(88);
    // The list must not be empty, since its size is the divisor.
    const auto pick = [&random](const QStringList& list) { return list[qsizetype(random() % list.size())]; };
    // Counts the packets in which the pattern finds a value. With 5 tags and 1,500 rounds there
    // are 7,500 packets, so the limit at the end asks for more than one in five.
    int found = 0;
    for (const QString& tag : tags) {
        // Joins zero to three pieces, so elements and attributes without content come up as well.
        const auto text = [&] {
            QString t;
            for (int n = int(random() % 4); n > 0; --n)
                t += random() % 2 ? pick(spaces) : pick(texts);
            return t;
        };
        for (int round = 0; round < 1500; ++round) {
            QString packet;
            for (int n = 1 + int(random() % 4); n > 0; --n) {
                // Six equally likely draws make a third of the pieces elements, a third attributes
                // and a third loose text.
                switch (random() % 6) {
                case 0:
                case 1: {
                    // All forms are built before one is chosen, so the picks of the unused ones
                    // also draw numbers. Adding or removing a form changes every later packet.
                    const QString open[] = {u'<' + tag + u'>',
                                            u'<' + tag + pick(spaces) + QStringLiteral("a=\"1\">"),
                                            u'<' + tag + pick(spaces) + u'>',
                                            u'<' + tag + QStringLiteral("X>"),
                                            u'<' + tag + pick(texts) + pick(spaces) + QStringLiteral("/>"),
                                            u'<' + tag + pick(spaces)};
                    // Only the first form closes the element properly; the others lack the ">",
                    // name another tag or leave the end out.
                    const QString close[] = {QStringLiteral("</") + tag + u'>', QStringLiteral("</") + tag + u' ',
                                             QStringLiteral("</") + tag + QStringLiteral("X>"), QString(),
                                             QStringLiteral("</rdf:Alt>")};
                    packet += open[random() % 6] + text() + close[random() % 5];
                    break;
                }
                case 2:
                case 3: {
                    // Only the first form is complete. The second has no closing quote of its own,
                    // so its value can run on into the next piece.
                    const QString attribute[] = {tag + QStringLiteral("=\"") + text() + u'"',
                                                 tag + QStringLiteral("=\"") + text(), tag + QStringLiteral(" = \"x\""),
                                                 tag + QStringLiteral("X=\"y\"")};
                    packet += attribute[random() % 4];
                    break;
                }
                default:
                    packet += random() % 2 ? pick(loose) : pick(spaces) + pick(texts);
                }
            }
            const std::optional<QString> expected = xmpValueByPattern(tag, packet);
            found += expected ? 1 : 0;
            ASSERT_EQ(EditSignalReader::xmpValue(tag, packet), expected)
                << "tag " << qPrintable(tag) << " in " << qPrintable(packet);
            // This search takes no tag, so it is compared on every packet, whichever tag the
            // packet was made from.
            ASSERT_EQ(EditSignalReader::derivedFrom(packet), derivedFromByPattern(packet)) << qPrintable(packet);
        }
    }
    // The packets hold values often enough for the comparison to mean something.
    EXPECT_GT(found, 1500);
}

// Checks that names found in a video's metadata arrive as encoders and are enough for the verdict.
// The lists are compared whole, so order and duplicates matter.
TEST(EditSignalReader, VideoEncodersFromFfmpegKeys)
{
    struct Case {
        const char* file;
        QStringList encoders;
        EditVerdict verdict;
    };
    const std::vector<Case> cases = {
        {"edit-resolve.mov",
         {QStringLiteral("DaVinci Resolve"), QStringLiteral("Lavc libx264")},
         EditVerdict::edited(EditingTool::davinciResolve)},
        {"edit-capcut.mov",
         {QStringLiteral("VideoHandler"), QStringLiteral("CapCut")},
         EditVerdict::edited(EditingTool::capcut)},
        // Software key and handler name hold the same text: listed once.
        {"edit-finalcut.mov",
         {QStringLiteral("Final Cut Pro 10.7.1"), QStringLiteral("Lavc libx264")},
         EditVerdict::edited(EditingTool::finalCut)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const EditSignals clues = EditSignalReader::read(editData(c.file));
        EXPECT_EQ(clues.fileName, QString::fromUtf8(c.file));
        EXPECT_EQ(clues.encoders, c.encoders);
        EXPECT_EQ(EditedDetector::verdict(clues), c.verdict);
        // Software named in a video goes to the encoders; the software clue remains unset.
        EXPECT_FALSE(clues.software.has_value());
    }
    // A clip from a phone gives a capture time in UTC. Its version text is listed among the
    // encoders, and contains leaves room for further entries.
    const EditSignals phone = EditSignalReader::read(editData("phone-portrait.mov"));
    EXPECT_EQ(phone.captured, QDateTime(QDate(2023, 7, 14), QTime(16, 2, 33), Qt::UTC));
    EXPECT_TRUE(phone.encoders.contains(QStringLiteral("17.4.1")));
}

// Tests the choice of encoders without a video: which keys count, how values are cleaned and which
// are dropped.
TEST(EditSignalReader, EncoderRuleOnItems)
{
    // The two lengths sit on either side of the limit: 200 characters are kept, 201 are dropped.
    const QString long200(200, QLatin1Char('x'));
    const QString long201(201, QLatin1Char('y'));
    const QList<VideoContainer::Item> items = {
        {QStringLiteral("com.apple.quicktime.software"), QStringLiteral("CapCut"), -1},
        {QStringLiteral("encoder"), QStringLiteral(" CapCut "), 0},
        {QStringLiteral("handler_name"), long200, 0},
        {QStringLiteral("handler_name"), long201, 1},
        {QStringLiteral("software"), QStringLiteral("Firmware"), -1},
        {QStringLiteral("title"), QStringLiteral("Urlaub"), -1},
        {QStringLiteral("writing_library"), QStringLiteral("libebml"), -1},
        {QStringLiteral("encoder"), QStringLiteral("   "), -1},
    };
    // Four of eight items remain, in the order they came. " CapCut " equals the first entry once
    // trimmed, the 201 characters are too long, "title" is not a key that names an encoder, and
    // the last value is blank.
    EXPECT_EQ(EditSignalReader::encoders(items),
              (QStringList{QStringLiteral("CapCut"), long200, QStringLiteral("Firmware"), QStringLiteral("libebml")}));
}

} // namespace kelvast

namespace kelvast {

// Separates "read, but no clues" from "could not be read", which look alike in the clues.
TEST(EditSignalReader, ExamineSaysWhetherTheFileWasOpened)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("DSC00001.jpg"));
    ASSERT_TRUE(mediafixtures::writePhoto(photo, mediafixtures::samplePicture(16, 12),
                                          [](auto& exif, auto&) { exif["Exif.Image.Software"] = "Capture One 23"; }));
    const QString plain = dir.filePath(QStringLiteral("DSC00002.jpg"));
    ASSERT_TRUE(mediafixtures::writePhoto(plain, mediafixtures::samplePicture(16, 12)));
    // A folder with a photo's name exists on disk but can't be read as a file.
    const QString folder = dir.filePath(QStringLiteral("Ordner.jpg"));
    ASSERT_TRUE(QDir().mkpath(folder));

    const auto read = EditSignalReader::examine(photo);
    EXPECT_TRUE(read.fileOpened);
    EXPECT_EQ(read.signals_, EditSignalReader::read(photo));
    EXPECT_EQ(read.signals_.software, QStringLiteral("Capture One 23"));

    // A readable file without any clue is still a file that was read.
    EXPECT_TRUE(EditSignalReader::examine(plain).fileOpened);

    for (const QString& unreadable : {dir.filePath(QStringLiteral("fehlt.jpg")), folder}) {
        SCOPED_TRACE(unreadable.toStdString());
        const auto answer = EditSignalReader::examine(unreadable);
        EXPECT_FALSE(answer.fileOpened);
        // The name comes from the path, so it is filled in even if nothing could be opened.
        EXPECT_EQ(answer.signals_.fileName, QFileInfo(unreadable).fileName());
        EXPECT_FALSE(answer.signals_.software);
    }
}

// Builds variants of one JPEG byte by byte to check that the metadata is found by following the
// segments, however far back it lies.
TEST(EditSignalReader, AJpegsCluesComeFromItsHeadWhereverItsSegmentsLie)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Quelle.jpg"));
    ASSERT_TRUE(mediafixtures::writePhoto(source, mediafixtures::samplePicture(64, 48), [](auto& exif, auto& xmp) {
        exif["Exif.Image.Software"] = "Capture One 23";
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 14:03:22";
        exif["Exif.Photo.OffsetTimeOriginal"] = "+02:00";
        xmp["Xmp.crs.RawFileName"] = "DSC01234.ARW";
    }));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray jpeg = file.readAll();
    file.close();
    // FF D8 starts each JPEG. The padding goes in directly after these two bytes, so they have to
    // be there.
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));

    // Comment segments of 60,000 bytes each before the metadata push it far
    // beyond the first bytes read.
    QByteArray padded = jpeg.left(2);
    for (int i = 0; i < 3; ++i) {
        // The length field has 16 bits, so a segment can't state more than 65,535; larger padding
        // needs several segments.
        const int length = 60000;
        padded += char(0xFF);
        padded += char(0xFE);
        // The length is stored high byte first: 60,000 is 0xEA60 and gives EA, then 60.
        padded += char((length >> 8) & 0xFF);
        padded += char(length & 0xFF);
        // The stated length includes its own two bytes, hence 59,998 bytes of filler. With the
        // marker, a segment takes up 60,002 bytes, and the original segments begin at 2 + 3 *
        // 60,002 = 180,008.
        padded += QByteArray(length - 2, 'k');
    }
    padded += jpeg.mid(2);
    QByteArray png;
    QBuffer pngBuffer(&png);
    ASSERT_TRUE(pngBuffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(mediafixtures::samplePicture(8, 8).save(&pngBuffer, "PNG"));

    // The cut at 100,000 bytes falls into the second comment, which spans bytes 60,004 to 120,006,
    // so no metadata is left in that file. The second name also tests an ending in capitals.
    const struct {
        const char* name;
        QByteArray bytes;
        bool clues;
    } cases[] = {
        {"plain.jpg", jpeg, true},
        {"padded.JPEG", padded, true},
        // A segment that runs past the end: the general reader decides, and
        // finds nothing.
        {"cut.jpg", padded.left(100000), false},
        // Not a JPEG inside: the general reader takes it.
        {"png.jpg", png, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(mediafixtures::writeBytes(path, c.bytes));
        const auto read = EditSignalReader::examine(path);
        // The cut file and the PNG count as opened too: finding nothing is not a failure to read.
        EXPECT_TRUE(read.fileOpened);
        EXPECT_EQ(read.signals_.fileName, QString::fromUtf8(c.name));
        if (c.clues) {
            EXPECT_EQ(read.signals_.software, QStringLiteral("Capture One 23"));
            EXPECT_EQ(read.signals_.originalFileName, QStringLiteral("DSC01234.ARW"));
            EXPECT_EQ(read.signals_.captured, QDateTime(QDate(2024, 5, 1), QTime(12, 3, 22), Qt::UTC));
        } else {
            EXPECT_FALSE(read.signals_.software);
            EXPECT_FALSE(read.signals_.originalFileName);
        }
    }
}

} // namespace kelvast
