// The public readers whose work is done in the media module
// (files/MediaModule.h). The module defines the same functions for real;
// this file is its own object, outside the unity batches, so that the module,
// which links this library for the rest of files/, never takes it in.
// Without the module each reader answers as for a file it cannot open.

#include "files/MediaModule.h"

#include "core/MediaKind.h"
#include "files/CaptureFacts.h"
#include "files/EditSignalReader.h"
#include "files/MediaLibraries.h"
#include "files/MediaMetadataReader.h"
#include "files/PhotoDecoder.h"
#include "files/PhotoTags.h"
#include "files/PixelSizeReader.h"
#include "files/VideoFrameSampler.h"

#include <QFileInfo>

namespace kelvast {

void prepareMediaLibraries()
{
    if (const auto* module = media::entryPoints())
        module->prepare();
}

PixelSizeReader::Measurement PixelSizeReader::measure(const QString& path)
{
    if (const auto* module = media::entryPoints())
        return module->measurePixels(path);
    return {};
}

std::optional<PixelSize> PixelSizeReader::read(const QString& path)
{
    return measure(path).pixels;
}

QImage PhotoDecoder::thumbnail(const QString& path, int maxPixel)
{
    if (const auto* module = media::entryPoints())
        return module->decodePhoto(path, maxPixel, true);
    return {};
}

QImage PhotoDecoder::fromFullImage(const QString& path, int maxPixel)
{
    if (const auto* module = media::entryPoints())
        return module->decodePhoto(path, maxPixel, false);
    return {};
}

bool PhotoDecoder::isHeif(const QString& path)
{
    if (const auto* module = media::entryPoints())
        return module->isHeif(path);
    return false;
}

std::optional<double> VideoFrameSampler::duration(const QString& path)
{
    if (const auto* module = media::entryPoints())
        return module->videoDuration(path);
    return std::nullopt;
}

QList<VideoFrameSampler::Frame> VideoFrameSampler::frames(const QString& path, const QList<double>& times, int maxSide,
                                                          std::stop_token stop)
{
    if (const auto* module = media::entryPoints())
        return module->videoFrames(path, times, maxSide, std::move(stop));
    return {};
}

std::optional<QSizeF> VideoFrameSampler::size(const QString& path)
{
    if (const auto* module = media::entryPoints())
        return module->videoSize(path);
    return std::nullopt;
}

MediaMetadataReader::Reading MediaMetadataReader::readFile(const QString& path)
{
    if (const auto* module = media::entryPoints())
        return module->readMetadata(path);
    // As for a file that cannot be opened: an all-absent record for a kind
    // the reader knows, and a reading that says nothing about the file.
    Reading reading;
    const auto kind = mediakind::fromFileExtension(QFileInfo(path).suffix());
    if (kind && *kind != MediaKind::sidecar)
        reading.metadata = MediaMetadata{};
    return reading;
}

std::optional<MediaMetadata> MediaMetadataReader::read(const QString& path)
{
    return readFile(path).metadata;
}

std::optional<PhotoCaptureFacts> PhotoCaptureFacts::read(const QString& path)
{
    if (const auto* module = media::entryPoints())
        return module->photoCaptureFacts(path);
    return std::nullopt;
}

std::optional<VideoCaptureFacts> VideoCaptureFacts::read(const QString& path)
{
    if (const auto* module = media::entryPoints())
        return module->videoCaptureFacts(path);
    return std::nullopt;
}

EditSignalReader::Examination EditSignalReader::examine(const QString& path)
{
    if (const auto* module = media::entryPoints())
        return module->examineEditSignals(path);
    Examination result;
    result.signals_.fileName = QFileInfo(path).fileName();
    return result;
}

EditSignals EditSignalReader::read(const QString& path)
{
    return examine(path).signals_;
}

PhotoTags PhotoTags::read(const QString& path, const char* exifKey, const char* xmpKey)
{
    if (const auto* module = media::entryPoints())
        return module->photoTags(path, exifKey, xmpKey);
    return {};
}

} // namespace kelvast
