// The media readers' fuzz target in the normal test suite
// (testsupport/FuzzReplay.h): its corpus in files/fuzz/corpus/ replayed,
// then mutated, through the media module as the program calls it.

#include "files/fuzz/MediaFuzzChecks.h"
#include "testsupport/FuzzReplay.h"
#include "testsupport/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>

#include <vector>

namespace kelvast {

TEST(MediaFuzzReplay, MediaReaders)
{
    // Box and segment names, sizes that run past the end, XMP and
    // property list pieces.
    const std::vector<QByteArray> tokens = {
        QByteArray("moov"),
        QByteArray("mvhd"),
        QByteArray("trak"),
        QByteArray("ftyp"),
        QByteArray("ftypheic"),
        QByteArray("ftypcrx "),
        QByteArray("\xff\xff\xff\xf0", 4),
        QByteArray("\x00\x00\x00\x01", 4),
        QByteArray("\xff\xd8\xff\xe1", 4),
        QByteArray("Exif\0\0", 6),
        QByteArray("II*\0", 4),
        QByteArray("MM\0*", 4),
        QByteArray("xmp:Rating=\"5\""),
        QByteArray("<xmp:Rating>3</xmp:Rating>"),
        QByteArray("<dict><key>a</key>"),
        QByteArray("{\"version\":1,\"ratings\":{\"a.jpg\":"),
    };
    kelvast::testing::replayAndMutate(
        QDir::cleanPath(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/../../fuzz/corpus/media_readers")),
        fuzz::checkMediaReaders, tokens);
}

} // namespace kelvast
