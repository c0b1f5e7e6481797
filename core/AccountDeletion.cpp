#include "core/AccountDeletion.h"

#include "core/PlatformWords.h"

namespace kelvast {

AccountDeletion::AccountDeletion(QString email_) : email(std::move(email_))
{
    removed = {{QStringLiteral("person.crop.circle"), QStringLiteral("Dein Quorvel-Konto"), email}};
    kept = {{QStringLiteral("photo.on.rectangle"), QStringLiteral("Fotos und Videos"),
             QStringLiteral("Auf SSD, im Backup und in deinem OneDrive. Quorvel löscht keine Datei.")},
            {QStringLiteral("star"), QStringLiteral("Bibliothek, Sterne und Auswahl"),
             QStringLiteral("Alles auf ") + PlatformWords::word(QStringLiteral("deinem Mac"))
                 + QStringLiteral(" und iPhone, auch Aufträge und Sammlungen.")}};
}

QString AccountDeletion::question() const
{
    return email + QStringLiteral(" endgültig löschen?");
}

QList<StepTrail::Step> AccountDeletion::steps()
{
    return {{QStringLiteral("removed"), QStringLiteral("Gelöscht"), QStringLiteral("Was wird gelöscht?"), false},
            {QStringLiteral("kept"), QStringLiteral("Bleibt"), QStringLiteral("Was bleibt?"), false}};
}

StepTrail AccountDeletion::trail()
{
    return StepTrail(steps(), summit(), {QStringLiteral("removed")});
}

QString AccountDeletion::summit()
{
    return QStringLiteral("Löschen");
}
QString AccountDeletion::confirmTitle()
{
    return QStringLiteral("Konto endgültig löschen");
}
QString AccountDeletion::confirmDetail()
{
    return QStringLiteral("Das lässt sich nicht rückgängig machen.");
}
QString AccountDeletion::confirmChoice()
{
    return QStringLiteral("Ja, endgültig löschen");
}
QString AccountDeletion::doneSentence()
{
    return QStringLiteral("Dein Konto ist gelöscht.");
}
QString AccountDeletion::doneDetail()
{
    return QStringLiteral("Fotos, Bibliothek und Sterne sind unverändert.");
}

size_t qHash(const AccountDeletion::Point& point, size_t seed) noexcept
{
    return qHashMulti(seed, point.symbol, point.title, point.detail);
}

size_t qHash(AccountDeletion::Device device, size_t seed) noexcept
{
    return ::qHash(int(device), seed);
}

size_t qHash(const AccountDeletion& summary, size_t seed) noexcept
{
    seed = qHashMulti(seed, summary.email, summary.removed.size());
    seed = qHashRange(summary.removed.begin(), summary.removed.end(), seed);
    seed = qHashMulti(seed, summary.kept.size());
    return qHashRange(summary.kept.begin(), summary.kept.end(), seed);
}

} // namespace kelvast
