/*
 * Opens a photo with the exiv2 parser its extension calls for and moves the EXIF and XMP data out
 * into a plain value. `read` first checks for a regular file, then `readRegularFile` goes through
 * `openPhotoImage`, which compares the claimed type with the one exiv2 detected before any
 * metadata is parsed. The text and integer getters work on the moved data and never touch the file
 * again. exiv2 reports trouble by throwing: reading and lookups turn that into an absent value,
 * while `openPhotoImage` itself lets it pass to its caller.
 */
#include "files/media/PhotoMetadata.h"

#include "files/MediaLibraries.h"
#include "files/Posix.h"

#include <QFile>
#include <QFileInfo>

namespace kelvast {

namespace detail_photometadata {

/// The exiv2 parser of the photo type a name claims, by its lower-case
/// extension: the TIFF-based RAWs are TIFF files to exiv2, HEIF, AVIF and
/// CR3 its ISO media files. Names of no type exiv2 reads (X3F) are absent.
int claimedImageType(const QString& extension)
{
    struct Claim {
        const char* extension;
        int type;
    };
    static constexpr Claim claims[] = {
        {"jpg", Exiv2::ImageType::jpeg},  {"jpeg", Exiv2::ImageType::jpeg}, {"insp", Exiv2::ImageType::jpeg},
        {"tif", Exiv2::ImageType::tiff},  {"tiff", Exiv2::ImageType::tiff}, {"png", Exiv2::ImageType::png},
        {"psd", Exiv2::ImageType::psd},   {"psb", Exiv2::ImageType::psd},   {"heic", Exiv2::ImageType::bmff},
        {"heif", Exiv2::ImageType::bmff}, {"hif", Exiv2::ImageType::bmff},  {"avif", Exiv2::ImageType::bmff},
        {"cr3", Exiv2::ImageType::bmff},  {"cr2", Exiv2::ImageType::cr2},   {"crw", Exiv2::ImageType::crw},
        {"raf", Exiv2::ImageType::raf},   {"rw2", Exiv2::ImageType::rw2},   {"rwl", Exiv2::ImageType::rw2},
        {"orf", Exiv2::ImageType::orf},   {"ori", Exiv2::ImageType::orf},   {"arw", Exiv2::ImageType::arw},
        {"sr2", Exiv2::ImageType::sr2},   {"srf", Exiv2::ImageType::tiff},  {"nef", Exiv2::ImageType::nef},
        {"nrw", Exiv2::ImageType::nef},   {"dng", Exiv2::ImageType::dng},   {"gpr", Exiv2::ImageType::dng},
        {"pef", Exiv2::ImageType::pef},   {"srw", Exiv2::ImageType::srw},   {"iiq", Exiv2::ImageType::tiff},
        {"3fr", Exiv2::ImageType::tiff},  {"fff", Exiv2::ImageType::tiff},  {"erf", Exiv2::ImageType::tiff},
        {"mos", Exiv2::ImageType::tiff},  {"mef", Exiv2::ImageType::tiff},
    };
    // The table's keys must stay lower case and without a dot, or they can never match: "NEF"
    // becomes "nef" here and finds its entry.
    const QString lower = extension.toLower();
    for (const Claim& claim : claims)
        if (lower == QLatin1String(claim.extension))
            return claim.type;
    return Exiv2::ImageType::none;
}

} // namespace detail_photometadata

std::unique_ptr<Exiv2::Image> openPhotoImage(const QString& path)
{
    prepareMediaLibraries();
    const QFileInfo file(path);
    // `suffix()` is the part after the last dot, so "a.b.CR2" is looked up as "CR2". A name
    // without a dot gives an empty suffix, matches no entry and ends in null before the file is
    // opened.
    const int claimed = detail_photometadata::claimedImageType(file.suffix());
    if (claimed == Exiv2::ImageType::none)
        return nullptr;
    // exiv2 tells the type from the first bytes alone; its parser reads
    // the rest only in readMetadata, which the caller calls once the type
    // is the one the name claims. An absolute path, so that no name is
    // taken for an address ("http:…", "data:…").
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(file.absoluteFilePath()).toStdString(), false);
    if (!image.get() || image->imageType() != claimed)
        return nullptr;
    // `release()` passes ownership on from the smart pointer exiv2 returns, so callers deal with
    // `std::unique_ptr` alone.
    return std::unique_ptr<Exiv2::Image>(image.release());
}

bool canOpenRegularFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here; with it the open
    // returns and the type check below turns the FIFO down. O_CLOEXEC keeps the descriptor out of
    // programs started meanwhile.
    const int fd = posix::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // Asks about the open descriptor, not the path, so the answer is for the very file that was
    // opened. A symbolic link to a regular file passes, since `open` follows it; a directory does
    // not.
    const bool regular = posix::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    posix::close(fd);
    return regular;
}

std::optional<PhotoMetadata> PhotoMetadata::read(const QString& path)
{
    if (!canOpenRegularFile(path))
        return std::nullopt;
    return readRegularFile(path);
}

std::optional<PhotoMetadata> PhotoMetadata::readRegularFile(const QString& path)
{
    try {
        const std::unique_ptr<Exiv2::Image> image = openPhotoImage(path);
        if (!image)
            return std::nullopt;
        // The data taken below is filled in by this call; before it the image knows little more
        // than its type.
        image->readMetadata();
        PhotoMetadata result;
        // The image goes away with this scope: take its data instead of copying.
        result.exif = std::move(image->exifData());
        result.xmp = std::move(image->xmpData());
        // IPTC values are not kept, only whether there were any, which `isEmpty` needs.
        result.hasIptc = !image->iptcData().empty();
        result.xmpPacket = std::move(image->xmpPacket());
        result.pixelWidth = image->pixelWidth();
        result.pixelHeight = image->pixelHeight();
        return result;
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    } catch (const std::exception&) {
        // Failures outside exiv2's own error type, such as `std::bad_alloc`, also count as an
        // unreadable photo.
        return std::nullopt;
    }
}

std::optional<QString> PhotoMetadata::exifText(const char* key) const
{
    try {
        // Making the key throws when the name is no valid EXIF key, which therefore reads as a
        // missing tag.
        return exifText(Exiv2::ExifKey(key));
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    }
}

std::optional<QString> PhotoMetadata::exifText(const Exiv2::ExifKey& key) const
{
    try {
        const auto it = exif.findKey(key);
        // A numeric tag is not turned into text: an orientation stored as a short gives nothing
        // here, not "6".
        if (it == exif.end() || it->typeId() != Exiv2::asciiString)
            return std::nullopt;
        // Going through `c_str()` ends the text at the first NUL, so padding after it is dropped.
        return QString::fromUtf8(it->toString().c_str());
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    }
}

std::optional<QString> PhotoMetadata::xmpText(const char* key) const
{
    try {
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        // There is no type check as in `exifText`, because XMP stores numbers as text too: a
        // rating comes back as "4".
        if (it == xmp.end())
            return std::nullopt;
        return QString::fromStdString(it->toString());
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    }
}

std::optional<long> PhotoMetadata::exifInteger(const char* key) const
{
    try {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        // `toLong(0)` below reads the first component, so a tag with none must be turned away
        // first.
        if (it == exif.end() || it->count() < 1)
            return std::nullopt;
        // Rationals and text end in the default case instead of being forced into a whole number,
        // which would make 1/2 a 0. Of a tag with several values, such as 8 8 8, only the first is
        // returned.
        switch (it->typeId()) {
        case Exiv2::unsignedByte:
        case Exiv2::unsignedShort:
        case Exiv2::unsignedLong:
        case Exiv2::signedByte:
        case Exiv2::signedShort:
        case Exiv2::signedLong:
            return it->toLong(0);
        default:
            return std::nullopt;
        }
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    }
}

} // namespace kelvast
