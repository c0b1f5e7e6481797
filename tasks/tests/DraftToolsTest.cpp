#include "tasks/DraftTools.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

using testing::utc;

namespace detail_draft_tools_test {

const QUuid draftToolsBrandId = testing::uuid("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
const QUuid draftToolsDraftId = testing::uuid("16fd2706-8baf-433b-82eb-8c7fada847da");

RelativePath libraryPath(const char* text)
{
    return *RelativePath::strict(QString::fromUtf8(text));
}

DraftTools::Proposal proposal(const QString& title, const QString& format)
{
    DraftTools::Proposal p;
    p.title = title;
    p.format = format;
    return p;
}

QList<ContentDraft> draftsOf(const QList<DraftTools::Proposal>& proposals,
                             const std::optional<BrandProfile>& brand = std::nullopt)
{
    const QSet<RelativePath> paths{libraryPath("2026/Alpen/a.jpg"), libraryPath("2026/Alpen/b.mp4")};
    const QSet<QString> adventures{QStringLiteral("2026/Alpen")};
    return DraftTools::drafts(proposals, brand, paths, adventures, DraftOrigin::claude, std::nullopt, utc(2026, 5, 1));
}

/// The error of a call, or an empty error text when it did not fail.
template <typename Call> std::optional<DraftToolError> errorOf(Call&& call)
{
    try {
        call();
    } catch (const DraftToolError& error) {
        return error;
    }
    return std::nullopt;
}

BrandProfile nordlicht()
{
    BrandProfile b(draftToolsBrandId, QStringLiteral("Nordlicht"), utc(2026, 1, 1));
    b.setHandle(QStringLiteral("nord_yt"), Platform::youtube);
    b.setHandle(QStringLiteral("nord"), Platform::instagram);
    return b;
}

TEST(DraftToolError, MessagesListTheEnumerations)
{
    EXPECT_EQ(DraftToolError::unknownFormat(QStringLiteral(" Reel")).message(),
              QStringLiteral("Kein Format „ Reel“. Gültig: photo, carousel, reel, story, youtube, podcast, stock, "
                             "delivery."));
    EXPECT_EQ(DraftToolError::unknownPlatform(QStringLiteral("Insta")).message(),
              QStringLiteral("Keine Plattform „Insta“. Gültig: instagram, tiktok, youtube, facebook, linkedin, "
                             "pinterest, x, threads, snapchat, vimeo, spotify, applePodcasts, unsplash, adobeStock, "
                             "shutterstock, client, custom."));
    EXPECT_EQ(DraftToolError::unknownAdventure(QStringLiteral("2026/Alpen/")).message(),
              QStringLiteral("Kein Abenteuer „2026/Alpen/“. list_adventures zeigt alle IDs."));
    EXPECT_EQ(DraftToolError::unknownPath(QStringLiteral("../x")).message(),
              QStringLiteral("Nicht in der Bibliothek: ../x. browse zeigt die Pfade."));
    EXPECT_EQ(DraftToolError::missingTitle().message(), QStringLiteral("Jeder Entwurf braucht einen Titel."));
    EXPECT_EQ(DraftToolError::decided().message(),
              QStringLiteral("Der Entwurf ist schon entschieden. Nur offene Entwürfe lassen sich verfeinern."));
    EXPECT_EQ(DraftToolError::unknownPath(QStringLiteral("a")), DraftToolError::unknownPath(QStringLiteral("a")));
    EXPECT_FALSE(DraftToolError::unknownPath(QStringLiteral("a"))
                 == DraftToolError::unknownFormat(QStringLiteral("a")));
}

TEST(DraftTools, ProposalChecksInOrder)
{
    const auto with = [](auto&& edit) {
        DraftTools::Proposal p = proposal(QStringLiteral("Gipfel"), QStringLiteral("reel"));
        edit(p);
        return p;
    };
    using P = DraftTools::Proposal;
    const struct {
        const char* name;
        P proposal;
        std::optional<DraftToolError> error;
    } cases[] = {
        {"blank title", with([](P& p) { p.title = QStringLiteral(" \t "); }), DraftToolError::missingTitle()},
        {"blank title before bad format", with([](P& p) {
             p.title = QString();
             p.format = QStringLiteral("x");
         }),
         DraftToolError::missingTitle()},
        {"capital format", with([](P& p) { p.format = QStringLiteral("Reel"); }),
         DraftToolError::unknownFormat(QStringLiteral("Reel"))},
        {"spaced format", with([](P& p) { p.format = QStringLiteral(" reel"); }),
         DraftToolError::unknownFormat(QStringLiteral(" reel"))},
        {"platform spelling", with([](P& p) { p.platform = QStringLiteral("Instagram"); }),
         DraftToolError::unknownPlatform(QStringLiteral("Instagram"))},
        {"adventure with slash", with([](P& p) { p.adventure = QStringLiteral(" 2026/Alpen/ "); }),
         DraftToolError::unknownAdventure(QStringLiteral("2026/Alpen/"))},
        {"path up", with([](P& p) { p.material = QStringList{QStringLiteral("../2026/Alpen/a.jpg")}; }),
         DraftToolError::unknownPath(QStringLiteral("../2026/Alpen/a.jpg"))},
        {"absolute path", with([](P& p) { p.material = QStringList{QStringLiteral("/2026/Alpen/a.jpg")}; }),
         DraftToolError::unknownPath(QStringLiteral("/2026/Alpen/a.jpg"))},
        {"unknown path", with([](P& p) { p.material = QStringList{QStringLiteral("2026/Alpen/c.jpg")}; }),
         DraftToolError::unknownPath(QStringLiteral("2026/Alpen/c.jpg"))},
        {"platform before adventure", with([](P& p) {
             p.platform = QStringLiteral("myspace");
             p.adventure = QStringLiteral("x");
         }),
         DraftToolError::unknownPlatform(QStringLiteral("myspace"))},
        {"fine", with([](P&) {}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = errorOf([&] { draftsOf({c.proposal}); });
        EXPECT_EQ(error, c.error);
    }
}

TEST(DraftTools, DraftsFromProposals)
{
    DraftTools::Proposal full = proposal(QStringLiteral(" \tGipfel am Morgen\n"), QStringLiteral("carousel"));
    full.adventure = QStringLiteral("  2026/Alpen\t");
    full.material = QStringList{QStringLiteral("2026/Alpen/a.jpg"), QStringLiteral("2026//./Alpen/b.mp4"),
                                QStringLiteral("2026/./Alpen//a.jpg")};
    full.hook = QStringLiteral(" Hook ");
    full.body = QStringLiteral("Text");
    full.caption = QStringLiteral("Cap");
    full.reason = QStringLiteral(" weil ");
    full.pillar = QStringLiteral(" Berge ");
    full.templateID = QStringLiteral("karussell");
    full.platform = QStringLiteral("pinterest");

    const QList<ContentDraft> drafts = draftsOf({full, proposal(QStringLiteral("Reel"), QStringLiteral("reel"))});
    ASSERT_EQ(drafts.size(), 2);
    const ContentDraft& d = drafts[0];
    EXPECT_EQ(d.title, QStringLiteral("Gipfel am Morgen\n"));
    EXPECT_EQ(d.format, AssignmentFormat::carousel);
    EXPECT_EQ(d.platform, Platform::pinterest);
    EXPECT_EQ(d.adventureID, QStringLiteral("2026/Alpen"));
    EXPECT_EQ(d.material, (QList<RelativePath>{libraryPath("2026/Alpen/a.jpg"), libraryPath("2026/Alpen/b.mp4")}));
    EXPECT_EQ(d.hook, QStringLiteral(" Hook "));
    EXPECT_EQ(d.reason, QStringLiteral(" weil "));
    EXPECT_EQ(d.pillar, QStringLiteral(" Berge "));
    EXPECT_EQ(d.templateID, QStringLiteral("karussell"));
    EXPECT_EQ(d.origin, DraftOrigin::claude);
    EXPECT_EQ(d.originName, std::nullopt);
    EXPECT_EQ(d.state(), DraftState::open);
    EXPECT_EQ(d.created, utc(2026, 5, 1));
    EXPECT_EQ(d.brandID, std::nullopt);
    EXPECT_NE(drafts[0].id, drafts[1].id);
    // Without platform and brand: the first platform suggested for reels.
    EXPECT_EQ(drafts[1].platform, suggestedPlatforms(AssignmentFormat::reel).first());
    EXPECT_TRUE(drafts[1].hook.isEmpty() && drafts[1].material.isEmpty() && !drafts[1].adventureID);

    // A brand gives its id and its platform for the format; a named platform wins.
    DraftTools::Proposal video = proposal(QStringLiteral("Film"), QStringLiteral("youtube"));
    DraftTools::Proposal named = proposal(QStringLiteral("Film"), QStringLiteral("youtube"));
    named.platform = QStringLiteral("vimeo");
    DraftTools::Proposal blankAdventure = proposal(QStringLiteral("Tal"), QStringLiteral("reel"));
    blankAdventure.adventure = QStringLiteral(" ");
    const QList<ContentDraft> branded = draftsOf({video, named, blankAdventure}, nordlicht());
    EXPECT_EQ(branded[0].platform, Platform::youtube);
    EXPECT_EQ(branded[0].brandID, draftToolsBrandId);
    EXPECT_EQ(branded[1].platform, Platform::vimeo);
    EXPECT_EQ(branded[2].platform, Platform::instagram);
    EXPECT_EQ(branded[2].adventureID, std::nullopt);

    // All or nothing: the second of three fails, the call gives no draft.
    DraftTools::Proposal bad = proposal(QStringLiteral("B"), QStringLiteral("reel"));
    bad.platform = QStringLiteral("orkut");
    EXPECT_EQ(errorOf([&] {
                  draftsOf({video, bad, named});
              }),
              DraftToolError::unknownPlatform(QStringLiteral("orkut")));
    EXPECT_TRUE(draftsOf({}).isEmpty());
}

TEST(DraftTools, RefineLabelsInOrder)
{
    ContentDraft base(draftToolsDraftId, QStringLiteral("Alt"), AssignmentFormat::photo, utc(2026, 1, 1));
    base.hook = QStringLiteral("h");
    base.body = QStringLiteral("b");
    base.caption = QStringLiteral("c");
    base.platform = Platform::instagram;
    base.pillar = QStringLiteral("Berge");
    using R = DraftTools::Refinement;
    const auto with = [](auto&& edit) {
        R r;
        edit(r);
        return r;
    };
    const struct {
        const char* name;
        R refinement;
        QStringList labels;
        std::function<void(const ContentDraft&)> check;
    } cases[] = {
        {"nothing", R{}, {}, nullptr},
        {"same values",
         with([](R& r) {
             r.title = QStringLiteral(" Alt ");
             r.hook = QStringLiteral("h");
             r.body = QStringLiteral("b");
             r.caption = QStringLiteral("c");
             r.format = QStringLiteral("photo");
             r.platform = QStringLiteral("instagram");
             r.pillar = QStringLiteral("Berge");
         }),
         {},
         nullptr},
        {"everything",
         with([](R& r) {
             r.title = QStringLiteral("Neu\t");
             r.hook = QString();
             r.body = QStringLiteral("mehr");
             r.caption = QStringLiteral("C");
             r.format = QStringLiteral("youtube");
             r.platform = QStringLiteral("applePodcasts");
             r.pillar = QString();
         }),
         {QStringLiteral("Titel"), QStringLiteral("Hook"), QStringLiteral("Text"), QStringLiteral("Caption"),
          QStringLiteral("Format YouTube-Video"), QStringLiteral("Plattform Apple Podcasts"),
          QStringLiteral("ohne Säule")},
         [](const ContentDraft& d) {
             EXPECT_EQ(d.title, QStringLiteral("Neu"));
             EXPECT_TRUE(d.hook.isEmpty());
             EXPECT_EQ(d.pillar, std::nullopt);
         }},
        {"blank title ignored, append",
         with([](R& r) {
             r.title = QStringLiteral("  ");
             r.body = QStringLiteral("mehr");
             r.append = true;
             r.pillar = QStringLiteral(" See");
         }),
         {QStringLiteral("Text ergänzt"), QStringLiteral("Säule  See")},
         [](const ContentDraft& d) {
             EXPECT_EQ(d.title, QStringLiteral("Alt"));
             EXPECT_EQ(d.body, QStringLiteral("b\n\nmehr"));
             EXPECT_EQ(d.pillar, QStringLiteral(" See"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentDraft d = base;
        EXPECT_EQ(DraftTools::refine(d, c.refinement), c.labels);
        if (c.check)
            c.check(d);
        else
            EXPECT_EQ(d, base);
    }

    // Appending to an empty text replaces it.
    ContentDraft empty = base;
    empty.body.clear();
    empty.pillar.reset();
    R append = with([](R& r) {
        r.body = QStringLiteral("neu");
        r.append = true;
        r.pillar = QString();
    });
    EXPECT_EQ(DraftTools::refine(empty, append), QStringList{QStringLiteral("Text")});
    EXPECT_EQ(empty.body, QStringLiteral("neu"));
    // A draft without platform always takes the given one.
    empty.platform.reset();
    EXPECT_EQ(DraftTools::refine(empty, with([](R& r) { r.platform = QStringLiteral("instagram"); })),
              QStringList{QStringLiteral("Plattform Instagram")});
}

TEST(DraftTools, RefineRefusals)
{
    ContentDraft accepted(draftToolsDraftId, QStringLiteral("Alt"), AssignmentFormat::photo, utc(2026, 1, 1));
    accepted.accept(QUuid::createUuid(), utc(2026, 1, 2));
    ContentDraft rejected = accepted;
    rejected.reject(utc(2026, 1, 3));
    DraftTools::Refinement retitle;
    retitle.title = QStringLiteral("Neu");
    for (ContentDraft decided : {accepted, rejected}) {
        const ContentDraft before = decided;
        EXPECT_EQ(errorOf([&] { DraftTools::refine(decided, retitle); }), DraftToolError::decided());
        EXPECT_EQ(decided, before);
    }

    // A later step fails: the earlier ones stay in the passed draft.
    ContentDraft open(draftToolsDraftId, QStringLiteral("Alt"), AssignmentFormat::photo, utc(2026, 1, 1));
    DraftTools::Refinement badFormat = retitle;
    badFormat.format = QStringLiteral("Foto");
    EXPECT_EQ(errorOf([&] { DraftTools::refine(open, badFormat); }),
              DraftToolError::unknownFormat(QStringLiteral("Foto")));
    EXPECT_EQ(open.title, QStringLiteral("Neu"));
    DraftTools::Refinement badPlatform;
    badPlatform.format = QStringLiteral("reel");
    badPlatform.platform = QStringLiteral("tik tok");
    EXPECT_EQ(errorOf([&] { DraftTools::refine(open, badPlatform); }),
              DraftToolError::unknownPlatform(QStringLiteral("tik tok")));
    EXPECT_EQ(open.format, AssignmentFormat::reel);
}

TEST(DraftTools, ArgumentsFromJson)
{
    using testing::parse;
    const auto proposalFrom = [](const char* text) { return parse(text).get<DraftTools::Proposal>(); };
    const DraftTools::Proposal p =
        proposalFrom(R"({"title":"T","format":"reel","platform":null,"material":["a","b"],"template":"x","extra":1})");
    EXPECT_EQ(p.title, QStringLiteral("T"));
    EXPECT_EQ(p.platform, std::nullopt);
    EXPECT_EQ(p.material, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(p.templateID, QStringLiteral("x"));
    EXPECT_EQ(Json(p).get<DraftTools::Proposal>(), p);
    EXPECT_EQ(Json(p).dump(), R"({"format":"reel","material":["a","b"],"template":"x","title":"T"})");
    for (const char* bad :
         {R"({"format":"reel"})", R"({"title":"T"})", R"({"title":1,"format":"reel"})",
          R"({"title":"T","format":"reel","hook":5})", R"({"title":"T","format":"reel","material":"a"})",
          R"({"title":"T","format":"reel","material":["a",2]})", R"([])"})
        EXPECT_THROW(proposalFrom(bad), DecodingError) << bad;

    const auto refinement = parse(R"({"append":true,"pillar":"","body":null})").get<DraftTools::Refinement>();
    EXPECT_EQ(refinement.append, true);
    EXPECT_EQ(refinement.pillar, QString());
    EXPECT_EQ(refinement.body, std::nullopt);
    EXPECT_EQ(Json(refinement).get<DraftTools::Refinement>(), refinement);
    EXPECT_EQ(Json(DraftTools::Refinement{}).dump(), "{}");
    EXPECT_THROW(parse(R"({"append":"ja"})").get<DraftTools::Refinement>(), DecodingError);
    EXPECT_EQ(qHash(refinement), qHash(Json(refinement).get<DraftTools::Refinement>()));
}

TEST(DraftTools, ADecodingErrorNamesTheKeyItFailedOn)
{
    using testing::parse;
    const auto detailOf = [](const Json& json, auto read) -> QString {
        try {
            read(json);
        } catch (const DecodingError& error) {
            // The message stays the one sentence of every unreadable file.
            EXPECT_EQ(error.message(), DecodingError().message());
            return error.detail();
        }
        return QStringLiteral("(kein Fehler)");
    };
    const auto proposal = [](const Json& json) { json.get<DraftTools::Proposal>(); };
    const auto refinement = [](const Json& json) { json.get<DraftTools::Refinement>(); };
    const struct {
        const char* json;
        bool isProposal;
        const char* detail;
    } rows[] = {
        {R"({"title":1,"format":"reel"})", true, "Text erwartet: title"},
        {R"({"title":"T"})", true, "Schlüssel fehlt: format"},
        {R"({"title":"T","format":"reel","hook":5})", true, "Text erwartet: hook"},
        {R"({"title":"T","format":"reel","material":"a"})", true, "Liste erwartet: material"},
        {R"({"title":"T","format":"reel","material":["a",2]})", true, "Text erwartet: material"},
        {R"({"hook":5})", false, "Text erwartet: hook"},
        {R"({"body":"x","pillar":[]})", false, "Text erwartet: pillar"},
        {R"({"append":"ja"})", false, "Wahrheitswert erwartet: append"},
        {R"({"draft":5,"hook":"gut"})", false, "(kein Fehler)"},
    };
    for (const auto& row : rows) {
        const Json json = parse(row.json);
        const QString detail = row.isProposal ? detailOf(json, proposal) : detailOf(json, refinement);
        EXPECT_EQ(detail, QString::fromUtf8(row.detail)) << row.json;
    }
}

TEST(DraftTools, BrandTexts)
{
    BrandProfile b = nordlicht();
    EXPECT_EQ(DraftTools::brandHead(b),
              QStringLiteral("# Nordlicht\n"
                             "Konten: Instagram @nord, YouTube @nord_yt\n"
                             "ID 3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    EXPECT_EQ(DraftTools::brandText(b, std::nullopt),
              DraftTools::brandHead(b) + QStringLiteral("\n\n(Noch kein Markenwissen.)"));
    EXPECT_EQ(DraftTools::brandText(b, QString()), DraftTools::brandHead(b) + QStringLiteral("\n\n"));
    b.knowledge = QStringLiteral("## Ton\nruhig");
    EXPECT_TRUE(DraftTools::brandText(b, std::nullopt).endsWith(QStringLiteral("\n\n## Ton\nruhig")));
    EXPECT_TRUE(DraftTools::brandText(b, QStringLiteral("anders")).endsWith(QStringLiteral("\n\nanders")));

    BrandProfile plain(draftToolsBrandId, QStringLiteral("Leer"), utc(2026, 1, 1));
    plain.goals = {RhythmGoal(std::nullopt, 3), RhythmGoal(AssignmentFormat::reel, 1)};
    plain.pillars = {QStringLiteral("Berge"), QStringLiteral("Seen")};
    EXPECT_EQ(DraftTools::brandHead(plain),
              QStringLiteral("# Leer\n"
                             "Rhythmus: 3 Posts pro Woche, davon 1 Reel\n"
                             "Säulen: Berge, Seen\n"
                             "ID 3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
}

TEST(DraftTools, DraftTexts)
{
    const DraftTools::BrandName names = [](const QUuid& id) -> std::optional<QString> {
        if (id == draftToolsBrandId)
            return QStringLiteral("Nordlicht");
        return std::nullopt;
    };
    ContentDraft d(draftToolsDraftId, QStringLiteral("Gipfel"), AssignmentFormat::reel, utc(2026, 1, 1));
    d.platform = Platform::instagram;
    d.brandID = draftToolsBrandId;
    d.origin = DraftOrigin::claude;
    d.material = {libraryPath("2026/Alpen/a.jpg"), libraryPath("2026/Alpen/b.mp4")};
    const QString id = QStringLiteral("16FD2706-8BAF-433B-82EB-8C7FADA847DA");
    EXPECT_EQ(DraftTools::list({d}, names),
              QStringLiteral("• Gipfel · Reel · Instagram · Nordlicht · Claude · 2 Verweise · ID ") + id);
    EXPECT_EQ(DraftTools::list({}, names), QStringLiteral("Keine offenen Entwürfe."));

    ContentDraft other = d;
    other.brandID = QUuid::createUuid();
    other.platform.reset();
    other.material = {libraryPath("2026/Alpen/a.jpg")};
    other.reason = QStringLiteral("passt");
    other.reject(utc(2026, 1, 2));
    EXPECT_EQ(DraftTools::line(other, names),
              QStringLiteral("Gipfel · Reel · Claude · passt · 1 Verweis · abgelehnt · ID ") + id);
    other.accept(QUuid::createUuid(), utc(2026, 1, 3));
    EXPECT_TRUE(DraftTools::line(other, nullptr).endsWith(QStringLiteral(" · angenommen · ID ") + id));

    d.adventureID = QStringLiteral("2026/Alpen");
    d.pillar = QStringLiteral("Berge");
    d.hook = QStringLiteral("Nebel");
    const QString head = DraftTools::line(d, names)
        + QStringLiteral("\nAbenteuer: 2026/Alpen\nSäule: Berge\n"
                         "Material: 2026/Alpen/a.jpg, 2026/Alpen/b.mp4");
    EXPECT_EQ(DraftTools::head(d, names), head);
    const auto section = [](const QString& label, const QString& text) {
        return QStringLiteral("[") + label + QStringLiteral("] ") + text;
    };
    EXPECT_EQ(DraftTools::text(d, names, section), head + QStringLiteral("\n[Hook] Nebel\n[Text] \n[Caption] "));
}

} // namespace detail_draft_tools_test
} // namespace kelvast::tasks
