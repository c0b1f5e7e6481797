#include "team/TeamConnection.h"

#include "core/Json.h"

namespace kelvast::team {

QByteArray encodeTeamConnections(const QList<TeamConnection>& connections)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TeamConnection& connection : connections) {
        nlohmann::ordered_json element = nlohmann::ordered_json::object();
        element["id"] = json::uuidText(connection.id).toStdString();
        element["accountID"] = connection.accountID.toStdString();
        element["drive"] = nlohmann::ordered_json(Json(connection.drive));
        element["driveName"] = connection.driveName.toStdString();
        element["root"] = connection.root.toStdString();
        element["projectName"] = connection.projectName.toStdString();
        if (connection.adventureID)
            element["adventureID"] = connection.adventureID->toStdString();
        list.push_back(std::move(element));
    }
    // Compact, keys in field order, "/" as it is.
    const std::string text = list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QList<TeamConnection> decodeTeamConnections(const QByteArray& bytes)
{
    try {
        const Json root = json::parse(bytes);
        if (!root.is_array())
            throw DecodingError(QStringLiteral("Liste erwartet"));
        QList<TeamConnection> connections;
        for (const Json& element : root) {
            json::requireObject(element);
            TeamConnection connection;
            connection.id = json::decodeUuid(json::required(element, "id"));
            connection.accountID = json::required(element, "accountID").get<QString>();
            connection.drive = json::required(element, "drive").get<DriveLocation>();
            connection.driveName = json::required(element, "driveName").get<QString>();
            connection.root = json::required(element, "root").get<QString>();
            connection.projectName = json::required(element, "projectName").get<QString>();
            if (const Json* adventure = json::optionalMember(element, "adventureID"))
                connection.adventureID = adventure->get<QString>();
            connections.append(connection);
        }
        return connections;
    } catch (const Json::exception&) {
        throw DecodingError(QStringLiteral("Die Liste der Team-Projekte ist nicht lesbar."));
    }
}

} // namespace kelvast::team
