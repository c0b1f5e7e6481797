#include "files/EditSignalReader.h"

#include "core/MediaKind.h"
#include "core/Unicode.h"
#include "files/CaptureDate.h"
#include "files/ContainerMetadata.h"
#include "files/PhotoMetadata.h"
#include "files/VideoContainer.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <array>

namespace kelvast {

namespace detail_editsignalreader {

std::optional<QString> trimmedOrAbsent(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString value = unicode::trimmed(*text);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

// Pieces of a container item's identifier that mark software, encoders and
// writing applications.
constexpr const char* encoderPieces[] = {"swr",  "software", "/too",    "encoder",    "tool",
                                         "hdlr", "handler",  "writing", "application"};

void photo(const QString& path, EditSignals& clues)
{
    const auto metadata = PhotoMetadata::read(path);
    if (!metadata)
        return;
    clues.software = trimmedOrAbsent(metadata->exifText("Exif.Image.Software"));
    clues.cameraSerial = trimmedOrAbsent(metadata->exifText("Exif.Photo.BodySerialNumber"));
    if (const auto date = metadata->exifText("Exif.Photo.DateTimeOriginal"))
        clues.captured = parseCaptureDate(*date, metadata->exifText("Exif.Photo.OffsetTimeOriginal"));
    if (metadata->xmpPacket.empty())
        return;
    const QString packet = QString::fromUtf8(metadata->xmpPacket.data(), qsizetype(metadata->xmpPacket.size()));
    auto fill = [&packet](std::optional<QString>& field, std::initializer_list<const char*> tags) {
        for (const char* tag : tags) {
            if (field)
                return;
            field = EditSignalReader::xmpValue(QString::fromUtf8(tag), packet);
        }
    };
    fill(clues.creatorTool, {"xmp:CreatorTool"});
    fill(clues.documentID, {"xmpMM:DocumentID"});
    fill(clues.originalDocumentID, {"xmpMM:OriginalDocumentID"});
    fill(clues.originalFileName, {"crs:RawFileName", "xmpMM:PreservedFileName"});
    fill(clues.cameraSerial, {"aux:SerialNumber", "exifEX:BodySerialNumber"});
    if (!clues.derivedFrom)
        clues.derivedFrom = EditSignalReader::derivedFrom(packet);
}

void video(const QString& path, EditSignals& clues)
{
    const auto container = VideoContainer::open(path);
    if (!container)
        return;
    const auto items = container->metadataItems();
    clues.captured = containerCreationDate(items);
    clues.encoders = EditSignalReader::encoders(items);
}

} // namespace detail_editsignalreader

std::optional<QString> EditSignalReader::xmpValue(const QString& tag, const QString& packet)
{
    // The two patterns of a tag, compiled once per thread: a file asks for
    // the same few tags, and compiling costs more than matching.
    thread_local QHash<QString, std::array<QRegularExpression, 2>> compiled;
    auto found = compiled.constFind(tag);
    if (found == compiled.constEnd()) {
        if (compiled.size() >= 64)
            compiled.clear();
        const QString escaped = QRegularExpression::escape(tag);
        found = compiled.insert(
            tag, {QRegularExpression(escaped + QStringLiteral("=\"([^\"]*)\"")),
                  QRegularExpression(QStringLiteral("<") + escaped + QStringLiteral("(?:\\s[^>]*)?>\\s*([^<]*?)\\s*</")
                                     + escaped + QStringLiteral(">"))});
    }
    for (const QRegularExpression& pattern : *found) {
        if (!pattern.isValid())
            continue;
        const auto match = pattern.match(packet);
        if (!match.hasMatch())
            continue;
        const QString value = unicode::trimmed(match.captured(1));
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

QStringList EditSignalReader::encoders(const QList<VideoContainer::Item>& items)
{
    QStringList names;
    QSet<QString> seen;
    for (const auto& item : items) {
        const ContainerKey key = containerKey(item.key);
        bool taken = key.commonKey == ContainerCommonKey::software;
        const QString identifier = key.identifier.toLower();
        for (const char* piece : detail_editsignalreader::encoderPieces)
            taken = taken || identifier.contains(QLatin1String(piece));
        if (!taken)
            continue;
        const QString value = unicode::trimmed(item.value);
        if (value.isEmpty() || value.size() > 200 || seen.contains(value))
            continue;
        seen.insert(value);
        names.push_back(value);
    }
    return names;
}

std::optional<QString> EditSignalReader::derivedFrom(const QString& packet)
{
    static const QRegularExpression block(QStringLiteral("<xmpMM:DerivedFrom\\b[\\s\\S]*?(/>|</xmpMM:DerivedFrom>)"));
    const auto match = block.match(packet);
    if (!match.hasMatch())
        return xmpValue(QStringLiteral("xmpMM:DerivedFrom"), packet);
    const QString text = match.captured(0);
    for (const char* tag : {"stRef:documentID", "stRef:originalDocumentID", "stRef:instanceID"})
        if (auto value = xmpValue(QString::fromUtf8(tag), text))
            return value;
    return std::nullopt;
}

EditSignals EditSignalReader::read(const QString& path)
{
    return examine(path).signals_;
}

EditSignalReader::Examination EditSignalReader::examine(const QString& path)
{
    Examination result;
    EditSignals& clues = result.signals_;
    const QFileInfo info(path);
    clues.fileName = info.fileName();
    result.fileOpened = canOpenRegularFile(path);
    if (!result.fileOpened)
        return result;
    const auto kind = mediakind::fromFileExtension(info.suffix());
    if (kind == MediaKind::photo)
        detail_editsignalreader::photo(path, clues);
    else if (kind == MediaKind::video)
        detail_editsignalreader::video(path, clues);
    // Clues that stayed empty may come from a disk that went away while
    // reading; the file must open still for them to count.
    EditSignals bare;
    bare.fileName = clues.fileName;
    if (clues == bare && !canOpenRegularFile(path))
        result.fileOpened = false;
    return result;
}

} // namespace kelvast
