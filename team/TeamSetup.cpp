#include "team/TeamSetup.h"

#include "team/ProjectLayout.h"

#include "core/Unicode.h"

#include <QRegularExpression>
#include <QSet>

namespace kelvast::team::setup {

QList<StepTrail::Step> connectSteps()
{
    return {
        {QStringLiteral("account"), QStringLiteral("Konto"), QStringLiteral("Mit welchem Konto?"), false},
        {QStringLiteral("project"), QStringLiteral("Projekt"), QStringLiteral("Welcher Ordner wird das Projekt?"),
         false},
        {QStringLiteral("people"), QStringLiteral("Leute"), QStringLiteral("Wer ist dabei?"), true},
    };
}

QList<StepTrail::Step> memberSteps()
{
    return {
        {QStringLiteral("email"), QStringLiteral("Adresse"), QStringLiteral("Wen lädst du ein?"), false},
        {QStringLiteral("role"), QStringLiteral("Rolle"), QStringLiteral("Was macht die Person?"), false},
    };
}

QStringList createdFolders()
{
    return {ProjectLayout::rawFolderName, ProjectLayout::editedFolderName, ProjectLayout::publishedFolderName};
}

QList<RoleChoice> roles()
{
    return {
        {TeamRole::editor, QStringLiteral("Bearbeitet"),
         QStringLiteral("Holt Material, bearbeitet und lädt Fertiges hoch."), QStringLiteral("slider.horizontal.3")},
        {TeamRole::owner, QStringLiteral("Leitet mit"), QStringLiteral("Plant, nimmt ab und postet wie du."),
         QStringLiteral("person.2")},
    };
}

QStringList visible()
{
    return {QStringLiteral("Aufträge des Projekts"), QStringLiteral("Geteiltes Material in „01 Roh“"),
            QStringLiteral("Fertiges in „02 Bearbeitet“")};
}

QString visibilitySentence()
{
    return QStringLiteral(
        "Das Team sieht nur, was du teilst. Bibliothek, privates OneDrive, Sterne und Ausschuss bleiben bei dir.");
}

QString nameFromEmail(const QString& email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return {};
    static const QRegularExpression separators(QStringLiteral("[.\\-_+]"));
    QStringList words;
    for (const QString& piece : email.left(at).split(separators, Qt::SkipEmptyParts)) {
        QStringList characters;
        for (const QString& character : unicode::graphemes(piece)) {
            bool numeric = false;
            for (char32_t scalar : character.toUcs4())
                numeric = numeric || unicode::isNumber(scalar);
            if (!numeric)
                characters << character;
        }
        if (characters.isEmpty())
            continue;
        const QString first = characters.takeFirst();
        words << unicode::uppercase(first) + unicode::lowercase(characters.join(QString()));
    }
    return words.join(QLatin1Char(' '));
}

bool isAddress(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char('@'));
    if (pieces.size() != 2 || pieces.at(0).isEmpty())
        return false;
    const QString& domain = pieces.at(1);
    return domain.contains(QLatin1Char('.')) && !domain.startsWith(QLatin1Char('.'))
        && !domain.endsWith(QLatin1Char('.'));
}

QString projectName(const QString& folder, const std::optional<QString>& adventure)
{
    if (adventure && !adventure->isEmpty())
        return *adventure;
    const QStringList pieces = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QStringLiteral("Team") : pieces.constLast();
}

QList<Invite> invites(const QString& text, const std::optional<QString>& me)
{
    QSet<QString> seen;
    if (me)
        seen.insert(TeamMember::normalized(*me));
    static const QRegularExpression separators(QStringLiteral("[,; \\n\\t]"));
    QList<Invite> result;
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        const QString email = TeamMember::normalized(piece);
        if (!isAddress(email) || seen.contains(email))
            continue;
        seen.insert(email);
        result << Invite{email, nameFromEmail(email), TeamRole::editor};
    }
    return result;
}

} // namespace kelvast::team::setup
