#include "KelvastCloud/CloudTarget.h"

#include "core/KelvastError.h"

#include <QStringList>

namespace kelvast {

namespace detail_cloudtarget {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimmedBlanks(const QString& piece)
{
    qsizetype begin = 0;
    qsizetype end = piece.size();
    while (begin < end && isBlank(piece.at(begin)))
        ++begin;
    while (end > begin && isBlank(piece.at(end - 1)))
        --end;
    return piece.mid(begin, end - begin);
}

} // namespace detail_cloudtarget

CloudTarget CloudTarget::personal(const QString& accountID, const QString& folder)
{
    return CloudTarget{Realm::personal, accountID, DriveLocation::personal(), folder, QStringLiteral("OneDrive")};
}

std::optional<QString> CloudTarget::cleanFolder(const QString& path)
{
    QStringList pieces;
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString trimmed = detail_cloudtarget::trimmedBlanks(piece);
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(QLatin1Char('/'));
}

QString CloudTarget::id() const
{
    return toString(realm);
}

QString CloudTarget::title() const
{
    return realm == Realm::work ? QStringLiteral("Arbeit") : QStringLiteral("Privat");
}

QString CloudTarget::detail() const
{
    return driveName + QStringLiteral(" · Ordner „") + folder + QStringLiteral("“");
}

QByteArray CloudTarget::encode() const
{
    return json::compact(Json(*this));
}

CloudTarget CloudTarget::decode(const QByteArray& bytes)
{
    try {
        return json::parse(bytes).get<CloudTarget>();
    } catch (const Json::exception&) {
        throw DecodingError(QStringLiteral("Das Arbeitsziel ist nicht lesbar."));
    }
}

size_t qHash(const CloudTarget& target, size_t seed)
{
    return qHashMulti(seed, toString(target.realm), target.accountID, int(target.drive.kind()), target.drive.id(),
                      target.folder, target.driveName);
}

void to_json(Json& j, const CloudTarget& target)
{
    j = Json{{"realm", target.realm},
             {"accountID", target.accountID},
             {"drive", target.drive},
             {"folder", target.folder},
             {"driveName", target.driveName}};
}

void from_json(const Json& j, CloudTarget& target)
{
    json::requireObject(j);
    target.realm = json::required(j, "realm").get<Realm>();
    target.accountID = json::required(j, "accountID").get<QString>();
    target.drive = json::required(j, "drive").get<DriveLocation>();
    target.folder = json::required(j, "folder").get<QString>();
    target.driveName = json::required(j, "driveName").get<QString>();
}

} // namespace kelvast
