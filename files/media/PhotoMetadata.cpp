#include "files/media/PhotoMetadata.h"

#include "files/MediaLibraries.h"
#include "files/Posix.h"

#include <QFile>

namespace kelvast {

bool canOpenRegularFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = posix::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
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
    prepareMediaLibraries();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        PhotoMetadata result;
        // The image goes away with this scope: take its data instead of copying.
        result.exif = std::move(image->exifData());
        result.xmp = std::move(image->xmpData());
        result.hasIptc = !image->iptcData().empty();
        result.xmpPacket = std::move(image->xmpPacket());
        result.pixelWidth = image->pixelWidth();
        result.pixelHeight = image->pixelHeight();
        return result;
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QString> PhotoMetadata::exifText(const char* key) const
{
    try {
        return exifText(Exiv2::ExifKey(key));
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    }
}

std::optional<QString> PhotoMetadata::exifText(const Exiv2::ExifKey& key) const
{
    try {
        const auto it = exif.findKey(key);
        if (it == exif.end() || it->typeId() != Exiv2::asciiString)
            return std::nullopt;
        return QString::fromUtf8(it->toString().c_str());
    } catch (const Exiv2::AnyError&) {
        return std::nullopt;
    }
}

std::optional<QString> PhotoMetadata::xmpText(const char* key) const
{
    try {
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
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
        if (it == exif.end() || it->count() < 1)
            return std::nullopt;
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
