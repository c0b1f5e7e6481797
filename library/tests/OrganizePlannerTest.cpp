#include "library/OrganizePlanner.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using namespace kelvast;
using State = OrganizeProposal::State;
using TemplateID = OrganizeTemplate::ID;

namespace detail_OrganizePlannerTest {

using Files = std::initializer_list<std::pair<OrganizeKind, int>>;

QDateTime berlinNoon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone("Europe/Berlin"));
}

// A folder with `n` files of 1000 bytes per kind, all dated `date` when given.
OrganizeFolder folderOf(const QString& path, Files files, const std::optional<QDateTime>& date = std::nullopt)
{
    OrganizeFolder folder(path);
    for (const auto& [kind, n] : files)
        for (int i = 0; i < n; ++i)
            folder.add(kind, 1000, date);
    return folder;
}

// "source -> target (state)" per proposal.
QStringList linesOf(const QList<OrganizeProposal>& proposals)
{
    QStringList lines;
    for (const OrganizeProposal& p : proposals)
        lines << QStringLiteral("%1 -> %2 (%3)").arg(p.source, p.target, toString(p.state));
    return lines;
}

QStringList titlesOf(const QList<OrganizeFinding>& findings)
{
    QStringList titles;
    for (const OrganizeFinding& f : findings)
        titles << f.title;
    return titles;
}

const QList<TemplateID> everyTemplate{TemplateID::kelvast, TemplateID::davinci, TemplateID::lightroom, TemplateID::ssd};

} // namespace detail_OrganizePlannerTest

using namespace detail_OrganizePlannerTest;

TEST(OrganizePlannerTest, TargetsStatesAndFindings)
{
    const QDateTime nov3 = berlinNoon(2026, 11, 3);
    struct Case {
        const char* name;
        QList<OrganizeFolder> folders;
        TemplateID templateId;
        QStringList proposals;
        QStringList findings;
    };
    const QList<Case> cases{
        {"nothing", {}, TemplateID::kelvast, {}, {}},
        {"helper files only",
         {folderOf("Reise/Sidecars", {{OrganizeKind::sidecar, 3}, {OrganizeKind::proxy, 2}})},
         TemplateID::lightroom,
         {},
         {}},
        {"an empty folder named for presets", {folderOf("Presets", {})}, TemplateID::lightroom, {}, {}},
        {"presets to the Lightroom area",
         {folderOf("Lightroom Presets", {{OrganizeKind::sidecar, 3}, {OrganizeKind::proxy, 2}})},
         TemplateID::lightroom,
         {"Lightroom Presets -> Lightroom/Presets/Lightroom Presets (move)"},
         {"1 Ordner ohne Datum"}},
        {"presets stay without a Lightroom area",
         {folderOf("Lightroom Presets", {{OrganizeKind::sidecar, 3}})},
         TemplateID::kelvast,
         {"Lightroom Presets -> Lightroom Presets (fits)"},
         {"1 Ordner ohne Datum"}},
        {"presets in capitals at the end of the name",
         {folderOf("Archiv/FILM PRESET", {{OrganizeKind::sidecar, 3}})},
         TemplateID::lightroom,
         {"Archiv/FILM PRESET -> Lightroom/Presets/FILM PRESET (move)"},
         {"1 Ordner ohne Datum"}},
        {"a name that only nearly says presets holds helpers only",
         {folderOf("Prese", {{OrganizeKind::sidecar, 3}}), folderOf("P\u0280eset", {{OrganizeKind::sidecar, 3}})},
         TemplateID::lightroom,
         {},
         {}},
        {"presets already in the Lightroom area",
         {folderOf("Lightroom/Presets/Film", {{OrganizeKind::sidecar, 3}})},
         TemplateID::ssd,
         {"Lightroom/Presets/Film -> Lightroom/Presets/Film (fits)"},
         {"1 Ordner ohne Datum"}},
        {"loose files with previews",
         {folderOf("", {{OrganizeKind::photo, 3}, {OrganizeKind::lightroomPreviews, 2}}, nov3)},
         TemplateID::ssd,
         {" -> Eingang/Lose Dateien (review)"},
         {"3 lose Dateien"}},
        {"one loose file",
         {folderOf("", {{OrganizeKind::photo, 1}, {OrganizeKind::davinciCache, 1}})},
         TemplateID::davinci,
         {" -> Eingang/Lose Dateien (review)"},
         {"DaVinci-Cache auf dieser Platte", "1 lose Datei"}},
        {"the inbox and shared material stay",
         {folderOf("Eingang/2026 Urlaub", {{OrganizeKind::photo, 4}}, nov3),
          folderOf("Projekte/Material/LUTs", {{OrganizeKind::other, 2}})},
         TemplateID::lightroom,
         {"Eingang/2026 Urlaub -> Fotos/2026/2026-11-03 Urlaub (fits)",
          "Projekte/Material/LUTs -> Eingang/LUTs (fits)"},
         {"1 Ordner ohne Datum"}},
        {"material in the project area",
         {folderOf("Projekte/Musik", {{OrganizeKind::audio, 2}})},
         TemplateID::kelvast,
         {"Projekte/Musik -> Eingang/Musik (fits)"},
         {"1 Ordner ohne Datum"}},
        {"year and adventure",
         {folderOf("2026/Japan", {{OrganizeKind::photo, 4}}, nov3),
          folderOf("Reise Japan", {{OrganizeKind::rawPhoto, 2}}, nov3)},
         TemplateID::kelvast,
         {"2026/Japan -> 2026/Japan (fits)", "Reise Japan -> 2026/Reise Japan (move)"},
         {}},
        {"no date anywhere",
         {folderOf("Japan", {{OrganizeKind::photo, 4}})},
         TemplateID::lightroom,
         {"Japan -> Fotos/Ohne Jahr/Ohne Jahr Japan (move)"},
         {"1 Ordner ohne Datum"}},
        {"a year in the path is a date",
         {folderOf("2019/Kreta", {{OrganizeKind::photo, 4}}), folderOf("Kreta", {{OrganizeKind::video, 1}})},
         TemplateID::ssd,
         {"2019/Kreta -> Bibliothek/2019/Kreta (move)", "Kreta -> Projekte/Ohne Jahr/Kreta (move)"},
         {"1 Ordner ohne Datum"}},
        {"catalog folders",
         {folderOf("Kataloge", {{OrganizeKind::lightroomCatalog, 1}}),
          folderOf("Lightroom", {{OrganizeKind::lightroomCatalog, 1}})},
         TemplateID::kelvast,
         {"Kataloge -> Lightroom (review)", "Lightroom -> Lightroom (fits)"},
         {"2 Lightroom-Kataloge", "2 Ordner ohne Datum"}},
        {"two catalogs in one folder",
         {folderOf("Lightroom/Katalog", {{OrganizeKind::lightroomCatalog, 2}})},
         TemplateID::ssd,
         {"Lightroom/Katalog -> Lightroom/Katalog (fits)"},
         {"2 Lightroom-Kataloge", "1 Ordner ohne Datum"}},
        {"footage for a project",
         {folderOf("Japan", {{OrganizeKind::photo, 4}}, nov3), folderOf("Clips", {{OrganizeKind::video, 4}}, nov3),
          folderOf("Schnitt", {{OrganizeKind::davinciProject, 1}}, nov3)},
         TemplateID::davinci,
         {"Japan -> Projekte/2026/2026-11 Japan/01 Footage (review)", "Clips -> Projekte/2026/2026-11 Clips (move)",
          "Schnitt -> Projekte/2026/2026-11 Schnitt (move)"},
         {}},
        {"videos and projects beside Lightroom",
         {folderOf("Clips", {{OrganizeKind::video, 4}}, nov3),
          folderOf("Schnitt", {{OrganizeKind::davinciArchive, 1}})},
         TemplateID::lightroom,
         {"Clips -> Videos/2026/Clips (review)", "Schnitt -> Projekte/Ohne Jahr/Schnitt (review)"},
         {"1 Ordner ohne Datum"}},
        {"the day comes from the earliest file",
         {folderOf("2025/Silvester", {{OrganizeKind::photo, 2}}, berlinNoon(2026, 1, 1)),
          folderOf("Fotos/2026/2026-11-04 Japan", {{OrganizeKind::photo, 2}}, nov3),
          folderOf("Fotos/2026/2025-11-03 Japan", {{OrganizeKind::photo, 2}}, nov3)},
         TemplateID::lightroom,
         {"2025/Silvester -> Fotos/2025/2025-01-01 Silvester (move)",
          "Fotos/2026/2026-11-04 Japan -> Fotos/2026/2026-11-03 Japan (fits)",
          "Fotos/2026/2025-11-03 Japan -> Fotos/2025/2025-11-03 Japan (move)"},
         {}},
        {"month and day in Berlin time",
         {folderOf("Herbst", {{OrganizeKind::photo, 1}},
                   QDateTime(QDate(2026, 10, 31), QTime(23, 30), QTimeZone::utc()))},
         TemplateID::lightroom,
         {"Herbst -> Fotos/2026/2026-11-01 Herbst (move)"},
         {}},
        {"other content waits in the inbox",
         {folderOf("Dokumente", {{OrganizeKind::document, 3}, {OrganizeKind::sidecar, 1}})},
         TemplateID::ssd,
         {"Dokumente -> Eingang/Dokumente (review)"},
         {"1 Ordner ohne Datum"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrganizePlanner::Plan plan = OrganizePlanner::plan(c.folders, c.templateId, std::nullopt);
        EXPECT_EQ(linesOf(plan.proposals), c.proposals);
        EXPECT_EQ(titlesOf(plan.findings), c.findings);
        for (const OrganizeProposal& p : plan.proposals)
            EXPECT_TRUE(p.place.isEmpty());
    }
}

TEST(OrganizePlannerTest, LooseFilesGoToTheInboxUnderEveryTemplateAndLayout)
{
    const OrganizeFolder root = folderOf("", {{OrganizeKind::photo, 3}});
    for (const TemplateID id : everyTemplate) {
        SCOPED_TRACE(toString(id).toStdString());
        for (const std::optional<OrganizeLayout>& layout :
             {std::optional<OrganizeLayout>(), std::optional<OrganizeLayout>(OrganizeLayout(id, "Archiv/Fotos"))}) {
            const OrganizePlanner::Plan plan = OrganizePlanner::plan({root}, id, layout);
            ASSERT_EQ(plan.proposals.size(), 1);
            EXPECT_EQ(plan.proposals[0],
                      (OrganizeProposal{"", "", "Eingang/Lose Dateien", State::review,
                                        "Lose Dateien in der obersten Ebene"}));
        }
    }
}

TEST(OrganizePlannerTest, ReasonsAndFindingTexts)
{
    OrganizeFolder schnitt =
        folderOf("Schnitt", {{OrganizeKind::video, 2}, {OrganizeKind::davinciCache, 1}}, berlinNoon(2026, 11, 3));
    schnitt.bytes[OrganizeKind::davinciCache] = 1'500'000'000;
    const QList<OrganizeFolder> folders{
        folderOf("Japan", {{OrganizeKind::photo, 2}}, berlinNoon(2026, 11, 3)),
        schnitt,
        folderOf("Alt", {{OrganizeKind::davinciCache, 1}}), // helpers only: no share in the findings
        folderOf("Kat", {{OrganizeKind::lightroomCatalog, 2}}),
        folderOf("Presets/Film", {{OrganizeKind::photo, 1}}, berlinNoon(2026, 11, 3)),
    };
    const OrganizePlanner::Plan plan = OrganizePlanner::plan(folders, TemplateID::ssd, std::nullopt);

    QStringList reasons;
    for (const OrganizeProposal& p : plan.proposals)
        reasons << p.reason;
    EXPECT_EQ(reasons,
              (QStringList{"Aufnahmen in die Bibliothek", "Schnitt und Videos in Projekte", "Kataloge in Lightroom",
                           "Presets, keine Aufnahmen"}));
    EXPECT_EQ(plan.proposals[3].target, "Lightroom/Presets/Film");
    EXPECT_EQ(plan.findings,
              (QList<OrganizeFinding>{
                  {"2 Lightroom-Kataloge",
                   "Mit \u201EDatei \u203A Aus anderem Katalog importieren\u201C zu einem zusammenf\u00FChren."},
                  {"DaVinci-Cache auf dieser Platte",
                   "1,5 GB Cache und Proxys. Resolve legt sie neu an; in den Projekteinstellungen unter "
                   "\u201EWorking Folders\u201C auf die interne Platte legen."},
                  {"1 Ordner ohne Datum",
                   "Weder im Namen noch an den Dateien steht ein Jahr. Sie landen unter \u201EOhne Jahr\u201C."}}));

    // Counts are plain digits, also past a thousand.
    QList<OrganizeFolder> many{folderOf("", {{OrganizeKind::photo, 1234}})};
    EXPECT_EQ(OrganizePlanner::plan(many, TemplateID::kelvast, std::nullopt).findings[0].title, "1234 lose Dateien");
}

TEST(OrganizePlannerTest, TheLayoutResolvesEveryTargetButPresets)
{
    const QDateTime nov3 = berlinNoon(2026, 11, 3);
    const QList<OrganizeFolder> folders{
        folderOf("Japan", {{OrganizeKind::photo, 2}}, nov3),
        folderOf("Bibliothek Presets", {{OrganizeKind::sidecar, 1}}),
        folderOf("Archiv/Fotos/2026/Japan", {{OrganizeKind::photo, 2}}, nov3),
    };
    const OrganizeLayout layout(TemplateID::ssd, QStringLiteral("Archiv/Fotos"));
    EXPECT_EQ(linesOf(OrganizePlanner::plan(folders, TemplateID::ssd, layout).proposals),
              (QStringList{"Japan -> Archiv/Fotos/2026/Japan (move)",
                           "Bibliothek Presets -> Lightroom/Presets/Bibliothek Presets (move)",
                           "Archiv/Fotos/2026/Japan -> Archiv/Fotos/2026/Japan (fits)"}));
    const OrganizeLayout quorvel(TemplateID::kelvast, QStringLiteral("Archiv/Fotos"));
    EXPECT_EQ(linesOf(OrganizePlanner::plan(folders, TemplateID::kelvast, quorvel).proposals),
              (QStringList{"Japan -> Archiv/Fotos/2026/Japan (move)", "Bibliothek Presets -> Bibliothek Presets (fits)",
                           "Archiv/Fotos/2026/Japan -> Archiv/Fotos/2026/Japan (fits)"}));
}

TEST(OrganizePlannerTest, ProposalsPerPlace)
{
    const QDateTime nov3 = berlinNoon(2026, 11, 3);
    const QList<OrganizeFolder> folders{
        folderOf("2026/Japan", {{OrganizeKind::photo, 2}}, nov3),
        folderOf("Clips", {{OrganizeKind::video, 2}}, nov3),
        folderOf("Kataloge", {{OrganizeKind::lightroomCatalog, 1}}),
        folderOf("Texte", {{OrganizeKind::document, 1}}),
        folderOf("Presets", {{OrganizeKind::sidecar, 1}}),
    };
    auto placeOf = [&folders](OrganizePlace::Kind kind) {
        OrganizePlace place(QStringLiteral("/srv/ort"), QStringLiteral("Ort"), kind);
        place.folders = folders;
        return place;
    };

    for (const OrganizePlace::Kind kind :
         {OrganizePlace::Kind::mac, OrganizePlace::Kind::drive, OrganizePlace::Kind::folder}) {
        const OrganizePlace empty(QStringLiteral("/srv/leer"), QStringLiteral("Leer"), kind);
        EXPECT_TRUE(OrganizePlanner::proposals(empty, TemplateID::ssd, QStringLiteral("T7"), std::nullopt).isEmpty());
    }

    // A drive keeps the planner's proposals and states; the primary drive does not matter.
    for (const OrganizePlace::Kind kind : {OrganizePlace::Kind::drive, OrganizePlace::Kind::folder}) {
        const QList<OrganizeProposal> planned =
            OrganizePlanner::plan(folders, TemplateID::lightroom, std::nullopt).proposals;
        const QList<OrganizeProposal> placed =
            OrganizePlanner::proposals(placeOf(kind), TemplateID::lightroom, QStringLiteral("Archiv"), std::nullopt);
        ASSERT_EQ(placed.size(), planned.size());
        for (qsizetype i = 0; i < placed.size(); ++i) {
            OrganizeProposal expected = planned[i];
            expected.place = QStringLiteral("/srv/ort");
            EXPECT_EQ(placed[i], expected);
            EXPECT_EQ(placed[i].id(), "/srv/ort|" + planned[i].source);
        }
    }

    // This computer: recordings and projects only, every one leaving for the drive.
    EXPECT_EQ(linesOf(OrganizePlanner::proposals(placeOf(OrganizePlace::Kind::mac), TemplateID::kelvast, std::nullopt,
                                                 std::nullopt)),
              (QStringList{"2026/Japan -> SSD/2026/Japan (move)", "Clips -> SSD/2026/Clips (move)"}));
    EXPECT_EQ(linesOf(OrganizePlanner::proposals(placeOf(OrganizePlace::Kind::mac), TemplateID::lightroom,
                                                 QStringLiteral("Archiv"), std::nullopt)),
              (QStringList{"2026/Japan -> Archiv/Fotos/2026/2026-11-03 Japan (move)",
                           "Clips -> Archiv/Videos/2026/Clips (review)"}));
    // The drive's name goes before a target that already carries the library.
    EXPECT_EQ(linesOf(OrganizePlanner::proposals(placeOf(OrganizePlace::Kind::mac), TemplateID::ssd,
                                                 QStringLiteral("T7"), OrganizeLayout(TemplateID::ssd, "Fotos"))),
              (QStringList{"2026/Japan -> T7/Fotos/2026/Japan (move)", "Clips -> T7/Projekte/2026/Clips (move)"}));
}

TEST(OrganizePlannerTest, EqualityAndHashCoverEveryField)
{
    const OrganizeProposal base{"/a", "Japan", "2026/Japan", State::move, "Grund"};
    const QList<OrganizeProposal> changed{
        {"/b", "Japan", "2026/Japan", State::move, "Grund"},  {"/a", "Kreta", "2026/Japan", State::move, "Grund"},
        {"/a", "Japan", "2025/Japan", State::move, "Grund"},  {"/a", "Japan", "2026/Japan", State::review, "Grund"},
        {"/a", "Japan", "2026/Japan", State::move, "Anders"},
    };
    for (const OrganizeProposal& other : changed) {
        EXPECT_NE(base, other);
        EXPECT_NE(qHash(base), qHash(other));
    }
    EXPECT_EQ(qHash(base), qHash(OrganizeProposal(base)));
    EXPECT_EQ(base.id(), "/a|Japan");
    const OrganizePlanner::Plan a{{base}, {{"1 lose Datei", "x"}}};
    OrganizePlanner::Plan b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(OrganizePlanner::qHash(a), OrganizePlanner::qHash(b));
    b.findings[0].detail = "y";
    EXPECT_NE(a, b);
    EXPECT_NE(OrganizePlanner::qHash(a), OrganizePlanner::qHash(b));
}
