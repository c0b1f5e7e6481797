#include "MediaFixtures.h"

#include "files/MediaLibraries.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace kelvast::mediafixtures {

QImage samplePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 + (x * 120) / std::max(1, width), 60, 80 + (y * 100) / std::max(1, height)));
    QPainter painter(&image);
    painter.fillRect(QRect(width / 4, height / 4, std::max(1, width / 5), std::max(1, height / 5)), Qt::white);
    return image;
}

bool writePhoto(const QString& path, const QImage& image, const MetadataWriter& metadata)
{
    prepareMediaLibraries();
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!image.save(path, format == "tif" ? "TIFF" : format.constData(), 90))
        return false;
    if (!metadata)
        return true;
    try {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        Exiv2::ExifData exif = file->exifData();
        Exiv2::XmpData xmp = file->xmpData();
        metadata(exif, xmp);
        file->setExifData(exif);
        file->setXmpData(xmp);
        file->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace kelvast::mediafixtures
