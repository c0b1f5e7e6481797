/*
 * Compares the Markdown that OrganizeScanner::checklist builds from a strategy, a list of
 * proposals per place and the junk categories with a complete expected string. The helpers build
 * these inputs by hand, so no disk is scanned. One test passes nothing but a score, the other
 * fills steps, junk and places together. Since whole strings are compared, wording, order and
 * blank lines all count.
 */
#include "library/OrganizePlanner.h"
#include "library/OrganizeScanner.h"
#include "library/OrganizeStrategy.h"
#include "library/OrganizeTemplate.h"

#include <gtest/gtest.h>

using namespace kelvast;
using ChecklistState = OrganizeProposal::State;

namespace detail_OrganizeChecklistTest {

// Passing std::nullopt for the bytes keeps the size out of the line: 1'500'000'000 prints as "(1,5
// GB)" behind the title, while the step without bytes goes straight on to the colon.
OrganizeStrategy::Step stepOf(OrganizeStrategy::Step::Kind kind, const QString& title, const QString& detail,
                              std::optional<qint64> bytes)
{
    OrganizeStrategy::Step step;
    step.kind = kind;
    step.title = title;
    step.detail = detail;
    step.bytes = bytes;
    return step;
}

// The reason reaches the checklist for a review, as "(prüfen: Kein Datum.)". The move that carries
// a reason below prints without it.
OrganizeProposal proposalOf(const QString& source, const QString& target, ChecklistState state,
                            const QString& reason = {})
{
    return {QString(), source, target, state, reason};
}

} // namespace detail_OrganizeChecklistTest

using namespace detail_OrganizeChecklistTest;

TEST(OrganizeChecklistTest, CleanSurveyGivesFiveLines)
{
    OrganizeStrategy strategy;
    strategy.score = 100;
    // The heading for the steps stays even when there are none, while junk and places leave out
    // their headings when they are empty.
    EXPECT_EQ(OrganizeScanner::checklist(strategy, {}, {}, OrganizeTemplate::ssd()),
              QStringLiteral("# Aufräumen nach „Ganze SSD“\n\nSauber-Wert: 100 von 100\n\n## Schritte\n"));
}

TEST(OrganizeChecklistTest, StepsJunkAndPlacesAsMarkdown)
{
    using Kind = OrganizeStrategy::Step::Kind;
    OrganizeStrategy strategy;
    strategy.score = 42;
    strategy.steps = {
        stepOf(Kind::junk, QStringLiteral("Datenmüll prüfen"), QStringLiteral("Weg damit."), 1'500'000'000),
        stepOf(Kind::habit, QStringLiteral("So bleibt es sauber"), QStringLiteral("Weiter so."), std::nullopt)};

    // Both finds add up in one line: 2'000'000 + 500'000 bytes print as 2,5 MB, so sizes count in
    // thousands, not in 1024s.
    OrganizeJunk::Category cache{
        OrganizeJunk::Kind::resolveCache,
        {{QStringLiteral("/media/T7"), QStringLiteral("T7"), QStringLiteral("CacheClip"), 2'000'000, 1},
         {QStringLiteral("/home/anna"), QStringLiteral("Mac"), QStringLiteral("Movies/Cache"), 500'000, 1}}};
    OrganizeJunk::Category copies{
        OrganizeJunk::Kind::macCopies,
        {{QStringLiteral("/home/anna"), QStringLiteral("Mac"), QStringLiteral("Pictures/a.jpg"), 1000, 1}}};

    OrganizePlace mac(QStringLiteral("/home/anna"), QStringLiteral("Dieser Rechner"), OrganizePlace::Kind::mac);
    OrganizePlace drive(QStringLiteral("/media/T7"), QStringLiteral("T7"), OrganizePlace::Kind::drive);
    // Its only proposal already fits, so this place must not appear in the text at all, not even
    // as a heading.
    OrganizePlace tidy(QStringLiteral("/srv/ok"), QStringLiteral("Ordentlich"), OrganizePlace::Kind::folder);
    const QList<std::pair<OrganizePlace, QList<OrganizeProposal>>> proposals{
        {mac,
         {proposalOf(QStringLiteral("Pictures/Japan"), QStringLiteral("T7/2024/Japan"), ChecklistState::move,
                     QStringLiteral("Gehört auf die SSD.")),
          proposalOf(QStringLiteral("Pictures/Ok"), QStringLiteral("Pictures/Ok"), ChecklistState::fits)}},
        {drive,
         {proposalOf(QString(), QStringLiteral("Eingang"), ChecklistState::review, QStringLiteral("Kein Datum.")),
          proposalOf(QStringLiteral("Pictures/Urlaub"), QStringLiteral("2023/Urlaub"), ChecklistState::move)}},
        {tidy, {proposalOf(QStringLiteral("2024"), QStringLiteral("2024"), ChecklistState::fits)}},
    };

    // The same source folder reads differently by place: on the computer Pictures/Japan prints as
    // Bilder/Japan, on the drive Pictures/Urlaub keeps its name. A proposal with an empty source
    // prints as the top level.
    const QString expected = QStringLiteral(
        "# Aufräumen nach „Quorvel“\n"
        "\n"
        "Sauber-Wert: 42 von 100\n"
        "\n"
        "## Schritte\n"
        "1. [ ] **Datenmüll prüfen** (1,5 GB): Weg damit.\n"
        "2. [ ] **So bleibt es sauber**: Weiter so.\n"
        "\n"
        "## Datenmüll\n"
        "- [ ] DaVinci-Cache und Proxys, 2,5 MB: In Resolve: Playback › Delete Render Cache › All. Oder den Ordner "
        "löschen, wenn Resolve zu ist.\n"
        "- [ ] Kopien auf dem Rechner, 1 kB: Erst prüfen, ob es zweimal gesichert ist, dann die Kopie auf dem Rechner "
        "in den Papierkorb.\n"
        "\n"
        "## Dieser Rechner\n"
        "- [ ] `Bilder/Japan` \u2192 `T7/2024/Japan`\n"
        "\n"
        "## T7\n"
        "- [ ] `(oberste Ebene)` \u2192 `Eingang` (prüfen: Kein Datum.)\n"
        "- [ ] `Pictures/Urlaub` \u2192 `2023/Urlaub`\n");
    EXPECT_EQ(OrganizeScanner::checklist(strategy, proposals, {cache, copies}, OrganizeTemplate::kelvast()), expected);
}
