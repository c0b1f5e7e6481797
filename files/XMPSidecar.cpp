#include "files/XMPSidecar.h"

#include "core/Unicode.h"

#include "core/MediaKind.h"
#include "files/Posix.h"
#include "files/SafeReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

#include <unistd.h>

namespace kelvast {

namespace detail_xmpsidecar {

const QString ownMark = QStringLiteral("xmp:CreatorTool=\"Kelvast\"");

QString baseOf(const QString& recordingPath)
{
    const QFileInfo info(recordingPath);
    const QString suffix = info.suffix();
    if (suffix.isEmpty() || (info.fileName().startsWith(QLatin1Char('.')) && info.completeBaseName().isEmpty()))
        return recordingPath;
    return recordingPath.left(recordingPath.size() - suffix.size() - 1);
}

/// The whole file as UTF-8 text, read through the safe reader (no link
/// followed, no FIFO waited on, at most the limit); absent when it cannot
/// be read or is not valid UTF-8.
std::optional<QString> readText(const QString& path)
{
    const QFileInfo info(path);
    QByteArray bytes;
    try {
        bytes = SafeReader(info.path()).read(info.fileName(), XMPSidecar::readLimit);
    } catch (const KelvastError&) {
        return std::nullopt;
    }
    return unicode::fromStrictUtf8(bytes);
}

int clampRating(int rating)
{
    return std::clamp(rating, -1, 5);
}

/// Writes a new file at `target` without ever replacing one: a hidden
/// temporary file next to it, flushed, then committed under the name only
/// while the name is free.
void createNew(const QString& target, const QByteArray& content)
{
    const int failure =
        posix::createNew(QFile::encodeName(target).toStdString(), content.constData(), size_t(content.size()));
    if (failure != 0)
        posix::throwError(failure);
}

void replaceOwn(const QString& path, const QByteArray& content)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    mode_t mode = 0644;
    if (posix::stat(name.constData(), &info) == 0)
        mode = info.st_mode & 07777;
    const int failure = posix::replaceAtomically(name.toStdString(), content.constData(), size_t(content.size()), mode);
    if (failure != 0)
        posix::throwError(failure);
}

} // namespace detail_xmpsidecar

QByteArray XMPSidecar::sidecarContent(int rating)
{
    const QByteArray value = QByteArray::number(detail_xmpsidecar::clampRating(rating));
    return QByteArrayLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Kelvast\">\n"
                             " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                             "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
                             "   xmp:CreatorTool=\"Kelvast\" xmp:Rating=\"")
        + value
        + QByteArrayLiteral("\"/>\n"
                            " </rdf:RDF>\n"
                            "</x:xmpmeta>\n"
                            "<?xpacket end=\"w\"?>");
}

bool XMPSidecar::supports(const QString& recordingPath)
{
    const QString extension = QFileInfo(recordingPath).suffix().toLower();
    return mediakind::isRaw(extension) && extension != QLatin1String("dng") && extension != QLatin1String("gpr");
}

std::optional<QString> XMPSidecar::existingSidecar(const QString& recordingPath)
{
    const QString base = detail_xmpsidecar::baseOf(recordingPath);
    for (const char* extension : {".xmp", ".XMP"}) {
        const QString candidate = base + QLatin1String(extension);
        struct stat info {};
        if (posix::stat(QFile::encodeName(candidate).constData(), &info) == 0)
            return candidate;
    }
    // A case-sensitive disk may hold "IMG_1.Xmp": the sidecar all the same,
    // which must be read and written rather than joined by a second one.
    const QFileInfo baseInfo(base);
    const QString wanted = baseInfo.fileName() + QStringLiteral(".xmp");
    QStringList found;
    QDirIterator entries(baseInfo.path(), QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        if (entries.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            found.append(entries.fileName());
    }
    if (found.isEmpty())
        return std::nullopt;
    std::sort(found.begin(), found.end()); // the same one every time
    return baseInfo.path() + QLatin1Char('/') + found.first();
}

std::optional<int> XMPSidecar::rating(const QString& recordingPath)
{
    const auto sidecar = existingSidecar(recordingPath);
    if (!sidecar)
        return std::nullopt;
    const auto text = detail_xmpsidecar::readText(*sidecar);
    if (!text)
        return std::nullopt;
    static const QRegularExpression attribute(QStringLiteral("xmp:Rating=\"(-?[0-9])\""));
    static const QRegularExpression element(QStringLiteral("<xmp:Rating>\\s*(-?[0-9])\\s*</xmp:Rating>"));
    for (const QRegularExpression* pattern : {&attribute, &element}) {
        const auto match = pattern->match(*text);
        if (match.hasMatch()) {
            bool ok = false;
            const int value = match.captured(1).toInt(&ok);
            if (ok)
                return value;
        }
    }
    return std::nullopt;
}

XMPSidecar::Outcome XMPSidecar::setRating(int rating, const QString& recordingPath)
{
    using namespace detail_xmpsidecar;
    if (!supports(recordingPath))
        return Outcome::notSupported;
    const int clamped = clampRating(rating);
    const QByteArray content = sidecarContent(clamped);
    const auto sidecar = existingSidecar(recordingPath);
    if (!sidecar) {
        createNew(baseOf(recordingPath) + QStringLiteral(".xmp"), content);
        return Outcome::written;
    }
    const QString text = readText(*sidecar).value_or(QString());
    if (!text.contains(ownMark))
        return Outcome::keptForeign;
    const QByteArray bytes = text.toUtf8();
    for (int candidate = -1; candidate <= 5; ++candidate) {
        if (bytes == sidecarContent(candidate)) {
            replaceOwn(*sidecar, content);
            return Outcome::written;
        }
    }
    static const QRegularExpression ratingAttribute(QStringLiteral("xmp:Rating=\"-?[0-9]+\""));
    QList<QRegularExpressionMatch> matches;
    auto it = ratingAttribute.globalMatch(text);
    while (it.hasNext())
        matches.push_back(it.next());
    if (matches.size() != 1 || text.contains(QStringLiteral("<xmp:Rating")))
        return Outcome::keptForeign;
    QString patched = text;
    patched.replace(matches[0].capturedStart(), matches[0].capturedLength(),
                    QStringLiteral("xmp:Rating=\"%1\"").arg(clamped));
    replaceOwn(*sidecar, patched.toUtf8());
    return Outcome::written;
}

} // namespace kelvast
