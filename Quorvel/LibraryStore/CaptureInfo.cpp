/*
 * Turns the facts read from a photo or video into labelled German text rows. load runs read on a
 * pool thread, read gathers the file size and the facts of one kind, and compose builds the rows
 * from them without touching the file. The number helpers return nothing for values they cannot
 * show, and the callers then leave out that part or row.
 */
#include "Quorvel/LibraryStore/CaptureInfo.h"

#include "core/GermanFormat.h"

#include <QFileInfo>
#include <QtConcurrent/qtconcurrenttask.h>

#include <unicode/numberformatter.h>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_captureinfo {

/// The whole number of a value that is finite and fits 64 bits.
std::optional<qint64> wholeNumber(double value)
{
    // 2^63 itself is not representable as qint64; everything below it is.
    constexpr double limit = 9223372036854775808.0;
    // The lower bound is inclusive because -2^63 does fit. The check must come before the cast,
    // which is undefined for values out of range.
    if (!std::isfinite(value) || value >= limit || value < -limit)
        return std::nullopt;
    return qint64(value);
}

std::optional<qint64> truncated(double value)
{
    // Cuts toward zero: 23.9 becomes 23.
    return wholeNumber(std::trunc(value));
}

/// Rounded to the nearest whole number, halves away from zero.
std::optional<qint64> rounded(double value)
{
    return wholeNumber(std::round(value));
}

/// The value in German digits with 0 up to `maxFraction` fraction digits
/// (ICU's rounding, half to even); empty when not finite.
QString germanDecimal(double value, int maxFraction)
{
    if (!std::isfinite(value))
        return {};
    // Built once on first use and then shared by the pool threads; initialising a local static is
    // thread-safe. Entry 0 allows one fraction digit, entry 2 allows three.
    static const icu::number::LocalizedNumberFormatter formatters[] = {
        icu::number::NumberFormatter::withLocale(kelvast::GermanFormat::locale())
            .precision(icu::number::Precision::minMaxFraction(0, 1)),
        icu::number::NumberFormatter::withLocale(kelvast::GermanFormat::locale())
            .precision(icu::number::Precision::minMaxFraction(0, 2)),
        icu::number::NumberFormatter::withLocale(kelvast::GermanFormat::locale())
            .precision(icu::number::Precision::minMaxFraction(0, 3)),
    };
    // With a maximum of 1, 2.8 gives "2,8" and 2.0 gives "2". Values outside 1 to 3 use the
    // nearest entry.
    const int index = std::clamp(maxFraction, 1, 3) - 1;
    UErrorCode status = U_ZERO_ERROR;
    // ICU calls do nothing once status holds a failure, so one check after both is enough.
    const icu::UnicodeString text = formatters[index].formatDouble(value, status).toString(status);
    if (U_FAILURE(status))
        return {};
    // Both types hold UTF-16. The length is passed because the buffer need not end in a null, and
    // QString copies the characters.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString sizeText(qint64 width, qint64 height)
{
    return QStringLiteral("%1 × %2").arg(width).arg(height);
}

} // namespace detail_captureinfo

QString CaptureInfo::exposure(const kelvast::PhotoCaptureFacts& photo)
{
    using namespace detail_captureinfo;
    QStringList parts;
    if (photo.focalLength)
        if (const std::optional<qint64> millimetres = truncated(*photo.focalLength))
            parts.push_back(QString::number(*millimetres) + QStringLiteral(" mm"));
    if (photo.fNumber) {
        const QString number = germanDecimal(*photo.fNumber, 1);
        if (!number.isEmpty())
            parts.push_back(QStringLiteral("ƒ/") + number);
    }
    // Zero would divide by zero below; NaN fails the comparison as well.
    if (photo.exposureTime && *photo.exposureTime > 0 && std::isfinite(*photo.exposureTime)) {
        const double seconds = *photo.exposureTime;
        if (seconds < 1) {
            // 0.004 s gives 250 and so "1/250 s". A time so short that its reciprocal does not fit
            // 64 bits adds no part.
            if (const std::optional<qint64> reciprocal = rounded(1 / seconds))
                parts.push_back(QStringLiteral("1/%1 s").arg(*reciprocal));
        } else {
            // Already known to be finite: 2.5 gives "2,5 s".
            parts.push_back(germanDecimal(seconds, 3) + QStringLiteral(" s"));
        }
    }
    // Only the first of several speeds is shown.
    if (!photo.isoSpeeds.isEmpty())
        parts.push_back(QStringLiteral("ISO %1").arg(photo.isoSpeeds.first()));
    return parts.join(QStringLiteral(" · "));
}

// The order of the calls to add is the order of the rows. Photo and video are independent blocks,
// and an absent one adds nothing.
CaptureInfo CaptureInfo::compose(const std::optional<kelvast::PhotoCaptureFacts>& photo,
                                 const std::optional<kelvast::VideoCaptureFacts>& video, std::optional<qint64> size)
{
    using namespace detail_captureinfo;
    CaptureInfo info;
    const auto add = [&info](const QString& label, const QString& value) { info.rows.push_back({label, value}); };
    if (photo) {
        if (photo->model)
            add(QStringLiteral("Kamera"), *photo->model);
        if (photo->lens)
            add(QStringLiteral("Objektiv"), *photo->lens);
        const QString exposed = exposure(*photo);
        if (!exposed.isEmpty())
            add(QStringLiteral("Belichtung"), exposed);
        if (photo->pixelWidth && photo->pixelHeight)
            add(QStringLiteral("Pixel"), sizeText(*photo->pixelWidth, *photo->pixelHeight));
    }
    if (video) {
        if (video->durationSeconds)
            if (const std::optional<qint64> seconds = rounded(*video->durationSeconds))
                add(QStringLiteral("Länge"),
                    QString::asprintf("%lld:%02lld", static_cast<long long>(*seconds / 60),
                                      static_cast<long long>(*seconds % 60)));
        if (video->naturalSize) {
            // The sign is dropped: a width of -1080 shows as 1080.
            const std::optional<qint64> width = truncated(std::abs(video->naturalSize->width()));
            const std::optional<qint64> height = truncated(std::abs(video->naturalSize->height()));
            if (width && height)
                add(QStringLiteral("Auflösung"), sizeText(*width, *height));
        }
        if (video->frameRate && *video->frameRate > 0) {
            const QString rate = germanDecimal(*video->frameRate, 2);
            if (!rate.isEmpty())
                add(QStringLiteral("Bilder pro Sekunde"), rate);
        }
    }
    // The unreachable row needs both a missing size and no other rows. If facts were read but the
    // size was not, neither row is added.
    if (size)
        add(QStringLiteral("Größe"), kelvast::GermanFormat::bytes(*size));
    else if (info.rows.isEmpty())
        add(QStringLiteral("Datei"), QStringLiteral("nicht erreichbar"));
    return info;
}

CaptureInfo CaptureInfo::read(const QString& path, bool isVideo)
{
    const QFileInfo file(path);
    // A folder or a missing path has no size, which is different from an empty file with size 0.
    const std::optional<qint64> size = file.isFile() ? std::optional(file.size()) : std::nullopt;
    if (isVideo)
        return compose(std::nullopt, kelvast::VideoCaptureFacts::read(path), size);
    return compose(kelvast::PhotoCaptureFacts::read(path), std::nullopt, size);
}

QFuture<CaptureInfo> CaptureInfo::load(const MediaItem& item)
{
    // The task gets its own copies of the path and the flag, so the item need not outlive this
    // call. Priority -1 is below the default 0, so waiting tasks of default priority start first.
    return QtConcurrent::task([](const QString& path, bool isVideo) { return read(path, isVideo); })
        .withArguments(item.url(), item.isVideo())
        .withPriority(-1)
        .spawn();
}

} // namespace quorvel
