#pragma once

// A small JPEG for the organize tests, with an EXIF "Make" when one is
// given (written with exiv2), so a file can pass or fail the camera test.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <optional>
#include <string>

namespace kelvast::organizetest {

inline bool writeJpeg(const QString& path, const std::optional<std::string>& maker)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 150));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path, "JPEG", 90))
        return false;
    if (!maker)
        return true;
    try {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        Exiv2::ExifData exif = file->exifData();
        exif["Exif.Image.Make"] = *maker;
        file->setExifData(exif);
        file->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

} // namespace kelvast::organizetest
