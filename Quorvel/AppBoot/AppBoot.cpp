#include "Quorvel/AppBoot/AppBoot.h"

#include "Quorvel/SupportFile/DefaultsKeys.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "files/SettingsTakeover.h"
#include "platform/Defaults.h"

#include <QDateTime>
#include <QFileInfo>

namespace quorvel {

namespace detail_appboot {

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

void writeValue(QString& out, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        out += value.toBool() ? QStringLiteral("<true/>") : QStringLiteral("<false/>");
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
        out += QStringLiteral("<integer>") + QString::number(value.toLongLong()) + QStringLiteral("</integer>");
        break;
    case QMetaType::Double:
        out += QStringLiteral("<real>") + QString::number(value.toDouble(), 'g', 17) + QStringLiteral("</real>");
        break;
    case QMetaType::QByteArray:
        out += QStringLiteral("<data>") + QString::fromLatin1(value.toByteArray().toBase64()) + QStringLiteral("</data>");
        break;
    case QMetaType::QDateTime:
        out += QStringLiteral("<date>") + value.toDateTime().toUTC().toString(Qt::ISODate) + QStringLiteral("</date>");
        break;
    case QMetaType::QVariantList:
        out += QStringLiteral("<array>");
        for (const QVariant& item : value.toList())
            writeValue(out, item);
        out += QStringLiteral("</array>");
        break;
    case QMetaType::QVariantMap: {
        out += QStringLiteral("<dict>");
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            out += QStringLiteral("<key>") + escaped(it.key()) + QStringLiteral("</key>");
            writeValue(out, it.value());
        }
        out += QStringLiteral("</dict>");
        break;
    }
    default:
        out += QStringLiteral("<string>") + escaped(value.toString()) + QStringLiteral("</string>");
    }
}

QByteArray propertyList(const QVariantMap& entries)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">");
    writeValue(out, entries);
    out += QStringLiteral("</plist>\n");
    return out.toUtf8();
}

} // namespace detail_appboot

AppBoot::AppBoot(QObject* parent) : QObject(parent)
{
    // Nothing is pending outside a confined installation.
    startModel();
}

AppBoot::~AppBoot() = default;

void AppBoot::startModel()
{
    if (m_model)
        return;
    filterSettingsOnce(kelvast::platform::Defaults::standard(), isSandboxed(), SupportFile::supportFolder());
    m_model = std::make_unique<AppModel>();
    emit modelChanged();
}

QStringList AppBoot::filterSettingsOnce(kelvast::platform::Defaults& defaults, bool sandboxed,
                                        const QString& supportFolder)
{
    const QString doneKey = QStringLiteral("einstellungenGefiltert");
    if (!sandboxed || defaults.boolean(doneKey).value_or(false))
        return {};
    // Known keys: everything the parts of this system registered, plus the
    // keys the settings take-over knows.
    const QSet<QString> taken = kelvast::SettingsTakeover::knownKeys();
    DefaultsKeys::add(QStringList(taken.begin(), taken.end()));
    const QStringList registered = DefaultsKeys::all();
    const QSet<QString> known(registered.begin(), registered.end());
    QStringList candidates = kelvast::SettingsTakeover::keysToRemove(defaults.keys(), known,
                                                                     kelvast::SettingsTakeover::knownPrefixes());
    QStringList removed;
    for (const QString& key : candidates) {
        if (!DefaultsKeys::isKnown(key))
            removed.append(key);
    }
    if (!removed.isEmpty()) {
        QVariantMap kept;
        for (const QString& key : removed)
            kept.insert(key, defaults.value(key));
        QString target = supportFolder + QStringLiteral("/einstellungen-aussortiert.plist");
        if (QFileInfo::exists(target))
            target = supportFolder + QStringLiteral("/einstellungen-aussortiert-")
                + QString::number(QDateTime::currentSecsSinceEpoch()) + QStringLiteral(".plist");
        const QByteArray bytes = detail_appboot::propertyList(kept);
        if (kelvast::platform::writeFileAtomically(target, bytes, 0600) != 0)
            return {};
        for (const QString& key : removed)
            defaults.remove(key);
    }
    defaults.setBool(doneKey, true);
    return removed;
}

} // namespace quorvel
