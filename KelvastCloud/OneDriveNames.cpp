#include "KelvastCloud/OneDriveNames.h"

#include "core/Unicode.h"

#include <array>

namespace kelvast::OneDriveNames {

namespace detail_OneDriveNames {

bool isReservedStem(const QString& stem)
{
    static const std::array<QLatin1String, 4> plain{QLatin1String("con"), QLatin1String("prn"), QLatin1String("aux"),
                                                    QLatin1String("nul")};
    for (const QLatin1String& name : plain)
        if (stem == name)
            return true;
    if (stem.size() == 4 && (stem.startsWith(QLatin1String("com")) || stem.startsWith(QLatin1String("lpt"))))
        return stem.at(3) >= QLatin1Char('0') && stem.at(3) <= QLatin1Char('9');
    return false;
}

QString quoted(const QString& text)
{
    return QStringLiteral("„") + text + QStringLiteral("“");
}

} // namespace detail_OneDriveNames

std::optional<QString> problem(const QString& name)
{
    using namespace detail_OneDriveNames;
    if (name.isEmpty())
        return QStringLiteral("Ein leerer Name ist in OneDrive nicht erlaubt.");
    // Code point by code point: a ":" followed by a combining mark is one
    // user-perceived character that is not ":", and OneDrive refuses it all the same.
    static const QString forbidden = QStringLiteral("\"*:<>?/\\|");
    for (const QChar c : name)
        if (forbidden.contains(c))
            return quoted(name) + QStringLiteral(" enthält „") + QString(c)
                + QStringLiteral("“, das OneDrive nicht erlaubt.");
    if (name.startsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char(' ')))
        return quoted(name) + QStringLiteral(" beginnt oder endet mit einem Leerzeichen, das erlaubt OneDrive nicht.");
    if (name.endsWith(QLatin1Char('.')))
        return quoted(name) + QStringLiteral(" endet mit einem Punkt, das erlaubt OneDrive nicht.");
    const QString lower = unicode::lowercase(name);
    const QString stem = lower.section(QLatin1Char('.'), 0, 0);
    if (lower == QLatin1String(".lock") || lower == QLatin1String("desktop.ini") || isReservedStem(stem))
        return quoted(name) + QStringLiteral(" ist in OneDrive ein reservierter Name.");
    if (name.startsWith(QLatin1String("~$")))
        return quoted(name) + QStringLiteral(" beginnt mit „~$“, das erlaubt OneDrive nicht.");
    if (lower.contains(QLatin1String("_vti_")))
        return quoted(name) + QStringLiteral(" enthält „_vti_“, das erlaubt OneDrive nicht.");
    return std::nullopt;
}

std::optional<QString> problem(const QStringList& components)
{
    for (const QString& component : components)
        if (auto sentence = problem(component))
            return sentence;
    return std::nullopt;
}

} // namespace kelvast::OneDriveNames
