// The survey's result as a Markdown to-do list that the user takes away.

#include "core/GermanFormat.h"
#include "library/OrganizePlanner.h"
#include "library/OrganizeScanner.h"
#include "library/OrganizeStrategy.h"
#include "library/OrganizeTemplate.h"

namespace kelvast {

QString OrganizeScanner::checklist(const OrganizeStrategy& strategy,
                                   const QList<std::pair<OrganizePlace, QList<OrganizeProposal>>>& proposals,
                                   const QList<OrganizeJunk::Category>& junk, const OrganizeTemplate& layout)
{
    QStringList lines{QStringLiteral("# Aufräumen nach „") + layout.title + QStringLiteral("“"), QString(),
                      QStringLiteral("Sauber-Wert: ") + QString::number(strategy.score) + QStringLiteral(" von 100"),
                      QString(), QStringLiteral("## Schritte")};
    int number = 0;
    for (const OrganizeStrategy::Step& step : strategy.steps) {
        QString line = QString::number(++number) + QStringLiteral(". [ ] **") + step.title + QStringLiteral("**");
        if (step.bytes)
            line += QStringLiteral(" (") + GermanFormat::bytes(*step.bytes) + QLatin1Char(')');
        lines.push_back(line + QStringLiteral(": ") + step.detail);
    }
    if (!junk.isEmpty()) {
        lines.push_back(QString());
        lines.push_back(QStringLiteral("## Datenmüll"));
        for (const OrganizeJunk::Category& category : junk)
            lines.push_back(QStringLiteral("- [ ] ") + OrganizeJunk::title(category.kind) + QStringLiteral(", ")
                            + GermanFormat::bytes(category.bytes()) + QStringLiteral(": ")
                            + OrganizeJunk::howTo(category.kind));
    }
    for (const auto& [place, list] : proposals) {
        bool heading = false;
        for (const OrganizeProposal& proposal : list) {
            if (proposal.state == OrganizeProposal::State::fits)
                continue;
            if (!heading) {
                lines.push_back(QString());
                lines.push_back(QStringLiteral("## ") + place.name);
                heading = true;
            }
            const QString source =
                proposal.source.isEmpty() ? QStringLiteral("(oberste Ebene)") : place.display(proposal.source);
            QString line =
                QStringLiteral("- [ ] `") + source + QStringLiteral("` \u2192 `") + proposal.target + QLatin1Char('`');
            if (proposal.state == OrganizeProposal::State::review)
                line += QStringLiteral(" (prüfen: ") + proposal.reason + QLatin1Char(')');
            lines.push_back(line);
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace kelvast
