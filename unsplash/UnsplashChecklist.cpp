#include "unsplash/UnsplashChecklist.h"

#include "unsplash/UnsplashConfig.h"

namespace kelvast::unsplash {

namespace detail_UnsplashChecklist {

using Item = UnsplashChecklist::Item;
using Verdict = UnsplashChecklist::Verdict;

Item sizeItem(const std::optional<PixelSize>& pixels, bool isMeasuring)
{
    if (!pixels) {
        return {QStringLiteral("size"), Verdict::pending,
                isMeasuring ? QStringLiteral("Maße werden gelesen …")
                            : QStringLiteral("Maße nicht lesbar: Steckt die Bibliothek?")};
    }
    const qint64 count = pixels->width * pixels->height;
    const QString label = QString::number(pixels->width) + QStringLiteral(" × ") + QString::number(pixels->height);
    if (count < UnsplashChecklist::minimumPixels)
        return {QStringLiteral("size"), Verdict::blocked,
                label + QStringLiteral(": unter 5 Megapixeln, Unsplash nimmt das nicht an")};
    if (count < UnsplashChecklist::goodPixels)
        return {QStringLiteral("size"), Verdict::warning,
                label + QStringLiteral(": reicht, mehr Auflösung wird öfter geladen")};
    return {QStringLiteral("size"), Verdict::ok, label + QStringLiteral(": Auflösung passt")};
}

Item formatItem(const std::optional<QString>& fileExtension)
{
    const QString extension = fileExtension.value_or(QString()).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return {QStringLiteral("format"), Verdict::ok, QStringLiteral("JPEG, so nimmt Unsplash es")};
    static const QStringList exportable{QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("png"),
                                        QStringLiteral("tif"), QStringLiteral("tiff")};
    if (exportable.contains(extension))
        return {QStringLiteral("format"), Verdict::warning,
                extension.toUpper() + QStringLiteral(": vor dem Einreichen als JPEG exportieren")};
    return {QStringLiteral("format"), Verdict::warning,
            QStringLiteral("RAW: Unsplash nimmt nur fertige JPEG-Dateien, also die bearbeitete Fassung nehmen")};
}

bool isQuestion(const Item& item)
{
    if (item.id == QLatin1String("own"))
        return item.verdict != Verdict::ok;
    return item.id == QLatin1String("people") || item.id == QLatin1String("brands")
        || item.id == QLatin1String("license");
}

} // namespace detail_UnsplashChecklist

UnsplashChecklist::UnsplashChecklist(const std::optional<PixelSize>& pixels,
                                     const std::optional<QString>& fileExtension, bool isOwnCapture, bool isEdited,
                                     bool isMeasuring)
{
    using namespace detail_UnsplashChecklist;
    m_items.append(sizeItem(pixels, isMeasuring));
    m_items.append(formatItem(fileExtension));
    m_items.append(
        isOwnCapture ? Item{QStringLiteral("own"), Verdict::ok, QStringLiteral("Eigene Aufnahme aus deiner Bibliothek")}
                     : Item{QStringLiteral("own"), Verdict::warning,
                            QStringLiteral("Nicht als eigene Aufnahme erkannt: Nur eigene Fotos einreichen")});
    if (isEdited)
        m_items.append({QStringLiteral("edited"), Verdict::ok, QStringLiteral("Bearbeitete Fassung")});
    m_items.append({QStringLiteral("people"), Verdict::warning,
                    QStringLiteral("Erkennbare Personen? Nur mit ihrem Einverständnis")});
    m_items.append({QStringLiteral("brands"), Verdict::warning,
                    QStringLiteral("Marken, Logos, Kunstwerke im Bild? Lieber nicht")});
    m_items.append({QStringLiteral("license"), Verdict::warning,
                    QStringLiteral("Auf Unsplash darf jeder das Foto kostenlos nutzen, auch kommerziell")});
}

bool UnsplashChecklist::isBlocked() const
{
    for (const Item& item : m_items) {
        if (item.verdict == Verdict::blocked)
            return true;
    }
    return false;
}

QList<UnsplashChecklist::Item> UnsplashChecklist::questions() const
{
    QList<Item> result;
    for (const Item& item : m_items) {
        if (detail_UnsplashChecklist::isQuestion(item))
            result.append(item);
    }
    return result;
}

bool UnsplashChecklist::isReady(const QStringList& confirmed) const
{
    for (const Item& item : m_items) {
        if (item.verdict == Verdict::blocked || item.verdict == Verdict::pending)
            return false;
    }
    for (const Item& question : questions()) {
        if (!confirmed.contains(question.id))
            return false;
    }
    return true;
}

namespace UnsplashLicenseNotice {

QString url()
{
    return url(UnsplashConfig::builtInWebBase());
}

QString url(const QString& webBase)
{
    return UnsplashConfig::webAddress(webBase, QStringLiteral("/license"));
}

QString title()
{
    return QStringLiteral("Was Bereitstellen heißt");
}

QString text()
{
    return QStringLiteral(
        "Was du bei Unsplash einreichst, darf jeder kostenlos herunterladen und nutzen, auch kommerziell, ohne dich "
        "zu fragen und ohne deinen Namen zu nennen. Nur der Verkauf unveränderter Kopien und das Nachbauen von "
        "Unsplash sind ausgeschlossen. Das lässt sich nicht zurücknehmen: Was einmal geladen wurde, bleibt bei dem, "
        "der es geladen hat.");
}

QString confirm()
{
    return QStringLiteral("Verstanden, ich reiche nur ein, was ich so freigeben will");
}

} // namespace UnsplashLicenseNotice

} // namespace kelvast::unsplash
