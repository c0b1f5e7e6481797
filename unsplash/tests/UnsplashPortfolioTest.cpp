// The Unsplash portfolio: the stage transitions as sequences of operations,
// the preparation verdict, matches, the summary, and the file.

#include "unsplash/UnsplashPortfolio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace kelvast::unsplash {

namespace detail_UnsplashPortfolioTest {

using State = UnsplashPortfolioState;

// The result of make is dereferenced without a check, so pass only text it accepts as a relative
// path. The text is read as UTF-8, which the path with the umlaut in the file test depends on.
RelativePath portfolioPath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

// Times share one UTC day and hour and differ by the minute, which must lie between 0 and 59 for
// the QTime to be valid. Minute 0 is the 2026-03-14T09:00:00Z that the file test looks for.
QDateTime portfolioTime(int minute)
{
    return QDateTime(QDate(2026, 3, 14), QTime(9, minute, 0), QTimeZone::utc());
}

// A title alone is enough to make the texts count as not empty, which the pending test relies on.
UnsplashPhotoMetadata texts(const char* title)
{
    UnsplashPhotoMetadata metadata;
    metadata.title = QString::fromUtf8(title);
    return metadata;
}

} // namespace detail_UnsplashPortfolioTest

using namespace detail_UnsplashPortfolioTest;

// Compares the whole entry after the steps, so a field that changed by accident fails the case
// just as a wrong stage does. An expected nullopt means that the path has no entry at the end.
TEST(UnsplashPortfolioTest, OperationSequencesMoveAnEntryThroughItsStages)
{
    const RelativePath a = portfolioPath("Island/a.jpg");
    struct Case {
        const char* name;
        std::function<void(UnsplashPortfolio&)> steps;
        std::optional<UnsplashPortfolioEntry> expected;
    };
    // Builds on fresh, so whatever a case does not name must still hold its fresh value. The
    // second argument is the minute of the first marking, not of the latest step.
    auto entry = [&](State state, int marked) {
        UnsplashPortfolioEntry e = UnsplashPortfolioEntry::fresh(a, portfolioTime(marked));
        e.state = state;
        return e;
    };
    // Takes the entry by value and returns the changed copy, so that an expected entry with extra
    // fields can be written inside the table.
    auto with = [](UnsplashPortfolioEntry e, const std::function<void(UnsplashPortfolioEntry&)>& change) {
        change(e);
        return e;
    };
    const Case cases[] = {
        {"mark twice keeps the first time",
         [&](UnsplashPortfolio& p) {
             p.mark(a, portfolioTime(1));
             p.mark(a, portfolioTime(2));
         },
         entry(State::candidate, 1)},
        {"prepared twice keeps the stage and holds the second file",
         [&](UnsplashPortfolio& p) {
             p.mark(a, portfolioTime(1));
             p.markPrepared(a, "x1.jpg", portfolioTime(2));
             p.markPrepared(a, "x2.jpg", portfolioTime(3));
         },
         with(entry(State::prepared, 1),
              [](auto& e) {
                  // Date and file follow the latest preparation, minute 3 and x2.jpg, while the
                  // marking time stays at minute 1.
                  e.preparedAt = portfolioTime(3);
                  e.preparedFile = "x2.jpg";
              })},
        {"preparing after submitting keeps submitted",
         [&](UnsplashPortfolio& p) {
             // Submitting a path that was not marked creates its entry, with minute 1 as both
             // marking and submission time.
             p.markSubmitted(a, portfolioTime(1));
             p.markPrepared(a, "x.jpg", portfolioTime(2));
         },
         with(entry(State::submitted, 1),
              [](auto& e) {
                  e.submittedAt = portfolioTime(1);
                  // The later preparation is recorded, but it does not pull the stage back from
                  // submitted to prepared.
                  e.preparedAt = portfolioTime(2);
                  e.preparedFile = "x.jpg";
              })},
        {"submitted twice keeps the first date",
         [&](UnsplashPortfolio& p) {
             p.markSubmitted(a, portfolioTime(1));
             // Unlike a second preparation, a second submission leaves the earlier date alone.
             p.markSubmitted(a, portfolioTime(2));
         },
         with(entry(State::submitted, 1), [](auto& e) { e.submittedAt = portfolioTime(1); })},
        {"submitting an online entry only fills an absent date",
         [&](UnsplashPortfolio& p) {
             // A photo ID passed with the texts puts the entry online at once, even for an
             // unmarked path and empty texts. It sets no submission date, so the call at minute 2
             // can fill it and the one at minute 3 finds it taken.
             p.setMetadata({}, a, "P1", portfolioTime(1));
             p.markSubmitted(a, portfolioTime(2));
             p.markSubmitted(a, portfolioTime(3));
         },
         with(entry(State::online, 1),
              [](auto& e) {
                  e.photoID = "P1";
                  e.submittedAt = portfolioTime(2);
              })},
        {"marking an online path changes nothing, unmarking keeps it",
         [&](UnsplashPortfolio& p) {
             p.setMetadata({}, a, "P1", portfolioTime(1));
             p.mark(a, portfolioTime(2));
             // An online entry survives unmarking; the next case shows that a submitted one does
             // not.
             p.unmark(a);
         },
         with(entry(State::online, 1), [](auto& e) { e.photoID = "P1"; })},
        {"unmarking removes a submitted entry",
         [&](UnsplashPortfolio& p) {
             p.markSubmitted(a, portfolioTime(1));
             p.unmark(a);
         },
         std::nullopt},
        {"checks sorted without duplicates",
         [&](UnsplashPortfolio& p) {
             p.mark(a, portfolioTime(1));
             // The checks behave as a sorted set: people, brands, people ends as brands, people,
             // and license is added and then withdrawn.
             p.setCheck("people", true, a);
             p.setCheck("brands", true, a);
             p.setCheck("people", true, a);
             p.setCheck("license", true, a);
             p.setCheck("license", false, a);
         },
         with(entry(State::candidate, 1),
              [](auto& e) {
                  e.confirmedChecks = {"brands", "people"};
              })},
        {"a check for an unmarked path creates nothing",
         [&](UnsplashPortfolio& p) {
             // Neither call creates an entry, in contrast to markSubmitted and setMetadata, which
             // do.
             p.setCheck("people", true, a);
             p.markMetadataSent(a, portfolioTime(1));
         },
         std::nullopt},
        {"texts on a new path make a candidate",
         [&](UnsplashPortfolio& p) { p.setMetadata(texts("Fjord"), a, portfolioTime(4)); },
         with(entry(State::candidate, 4), [](auto& e) { e.metadata = texts("Fjord"); })},
        {"online texts clear the sent date",
         [&](UnsplashPortfolio& p) {
             p.setMetadata(texts("Fjord"), a, "P1", portfolioTime(1));
             p.markMetadataSent(a, portfolioTime(2));
             // The date from minute 2 belongs to the old texts. If it stayed, the new title would
             // look as if it had been sent already.
             p.setMetadata(texts("Fjord 2"), a, "P2", portfolioTime(3));
         },
         with(entry(State::online, 1),
              [](auto& e) {
                  e.metadata = texts("Fjord 2");
                  e.photoID = "P2";
              })},
    };
    for (const Case& c : cases) {
        UnsplashPortfolio portfolio;
        c.steps(portfolio);
        EXPECT_EQ(portfolio.entry(a), c.expected) << c.name;
        // The lookup shows one entry, so this bound catches a second one for the same path. Cases
        // that expect nullopt end with none.
        EXPECT_LE(portfolio.entries.size(), 1) << c.name;
    }
}

// Each step changes one condition: first there are no texts, then texts on an online photo, then a
// sent date, and at last texts on an entry that is not online.
TEST(UnsplashPortfolioTest, PendingTextsNeedAnOnlinePhotoWithTextsNotYetSent)
{
    const RelativePath a = portfolioPath("a.jpg");
    UnsplashPortfolio portfolio;
    portfolio.setMetadata({}, a, "P1", portfolioTime(1));
    EXPECT_FALSE(portfolio.entry(a)->hasPendingMetadata());
    portfolio.setMetadata(texts("Fjord"), a, "P1", portfolioTime(1));
    EXPECT_TRUE(portfolio.entry(a)->hasPendingMetadata());
    portfolio.markMetadataSent(a, portfolioTime(2));
    EXPECT_FALSE(portfolio.entry(a)->hasPendingMetadata());
    // Without a photo ID the entry for b.jpg is a candidate, so its texts are not pending although
    // they were never sent.
    portfolio.setMetadata(texts("Fjord"), portfolioPath("b.jpg"), portfolioTime(1));
    EXPECT_FALSE(portfolio.entry(portfolioPath("b.jpg"))->hasPendingMetadata());
}

// The rules apply in this order: empty list, missing license confirmation, blocked paths, open
// paths, ready. The first list holds the paths to judge, the second those that are done, the third
// those that are blocked.
TEST(UnsplashPortfolioTest, ThePreparationVerdictTakesTheFirstRuleThatApplies)
{
    using Kind = UnsplashPreparation::Kind;
    const RelativePath a = portfolioPath("a.jpg"), b = portfolioPath("b.jpg"), c = portfolioPath("c.jpg");
    UnsplashPortfolio portfolio;
    // The license is not confirmed here either, so this also shows that the empty list is judged
    // before the license.
    EXPECT_EQ(portfolio.preparation({}, {}, {}), (UnsplashPreparation{Kind::nothingReady, {}}));
    EXPECT_EQ(portfolio.preparation({a}, {a}, {}), (UnsplashPreparation{Kind::needsLicense, {}}));
    portfolio.licenseConfirmedAt = portfolioTime(0);
    // Path b is missing from the second list and would count as open, but the blocked c decides
    // first and is the one path named.
    EXPECT_EQ(portfolio.preparation({a, b, c}, {a}, {c}), (UnsplashPreparation{Kind::blocked, {c}}));
    // Path a is done and drops out. The rest keeps the order of the first list, so the result is
    // c, b and not sorted.
    EXPECT_EQ(portfolio.preparation({c, a, b}, {a}, {}), (UnsplashPreparation{Kind::open, {c, b}}));
    EXPECT_EQ(portfolio.preparation({b, a}, {a, b}, {}), (UnsplashPreparation{Kind::ready, {b, a}}));
}

TEST(UnsplashPortfolioTest, MatchesBringMarkedEntriesOnlineAndReportEachOnce)
{
    const RelativePath a = portfolioPath("a.jpg"), b = portfolioPath("b.jpg"), unmarked = portfolioPath("x.jpg");
    UnsplashPortfolio portfolio;
    portfolio.mark(a, portfolioTime(1));
    portfolio.setMetadata({}, b, "B0", portfolioTime(1));
    // The unmarked path is skipped. Path a matches twice: the last ID, A2, wins, but a is reported
    // once. Path b was online before, so it takes the new ID B1 without being reported.
    const QList<RelativePath> online = portfolio.apply({{unmarked, "X"}, {a, "A1"}, {a, "A2"}, {b, "B1"}});
    EXPECT_EQ(online, QList<RelativePath>{a});
    EXPECT_EQ(portfolio.entry(a)->photoID, "A2");
    EXPECT_EQ(portfolio.entry(a)->state, State::online);
    EXPECT_EQ(portfolio.entry(b)->photoID, "B1");
    EXPECT_FALSE(portfolio.entry(unmarked));
    EXPECT_EQ(portfolio.entriesIn(State::online).size(), 2);
}

// A stage without entries is left out of the sentence, and the word for candidates switches
// between singular and plural.
TEST(UnsplashPortfolioTest, TheSummaryCountsEachStage)
{
    UnsplashPortfolio portfolio;
    EXPECT_EQ(portfolio.summary(), "Noch nichts für Unsplash markiert");
    portfolio.mark(portfolioPath("a.jpg"), portfolioTime(1));
    EXPECT_EQ(portfolio.summary(), "1 Kandidat");
    portfolio.mark(portfolioPath("b.jpg"), portfolioTime(1));
    portfolio.setMetadata({}, portfolioPath("c.jpg"), "C", portfolioTime(1));
    EXPECT_EQ(portfolio.summary(), "2 Kandidaten · 1 online");
    // This moves a from candidate to prepared and leaves b as the single candidate. Path d gets
    // its entry by being submitted, so each stage then counts one.
    portfolio.markPrepared(portfolioPath("a.jpg"), "a-copy.jpg", portfolioTime(2));
    portfolio.markSubmitted(portfolioPath("d.jpg"), portfolioTime(2));
    EXPECT_EQ(portfolio.summary(), "1 Kandidat · 1 bereitgestellt · 1 eingereicht · 1 online");
    EXPECT_EQ(unsplashPortfolioState::label(State::prepared), "Bereitgestellt");
    EXPECT_EQ(unsplashPortfolioState::next(State::submitted), State::online);
    EXPECT_EQ(unsplashPortfolioState::next(State::online), std::nullopt);
}

TEST(UnsplashPortfolioTest, TheFileRoundTripsInAStableFormAndRefusesWhatItMustNotHold)
{
    const QTemporaryDir temporary;
    // The unsplash folder does not exist yet in the new temporary folder, so save has to create
    // it.
    const QString file = temporary.filePath(QStringLiteral("unsplash/portfolio.json"));
    UnsplashPortfolio portfolio;
    portfolio.licenseConfirmedAt = portfolioTime(0);
    portfolio.markPrepared(portfolioPath("Island/ä.jpg"), "/tmp/copy.jpg", portfolioTime(1));
    portfolio.setCheck("people", true, portfolioPath("Island/ä.jpg"));
    portfolio.setMetadata(texts("Fjord"), portfolioPath("b.jpg"), "P1", portfolioTime(2));
    portfolio.markSubmitted(portfolioPath("b.jpg"), portfolioTime(3));

    portfolio.save(file);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray first = written.readAll();
    written.close();
    EXPECT_TRUE(first.contains("\n  \"entries\": ["));
    EXPECT_TRUE(first.contains("\"licenseConfirmedAt\": \"2026-03-14T09:00:00Z\""));
    // No entry here has a sent date, and an absent date is left out of the file.
    EXPECT_FALSE(first.contains("metadataSentAt"));
    EXPECT_EQ(UnsplashPortfolio::load(file), portfolio);
    // Saving what was just loaded must give the same bytes, so a save without a change does not
    // alter the file.
    UnsplashPortfolio::load(file)->save(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), first);
    written.close();

    // Overwrites the same other.json on each call and returns what read gives: a portfolio or a
    // LoadProblem. The size checks below use the file left by the latest call.
    const auto loadText = [&](const std::string& text) {
        QFile damaged(temporary.filePath(QStringLiteral("other.json")));
        EXPECT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(QByteArray::fromStdString(text));
        damaged.close();
        return UnsplashPortfolio::read(damaged.fileName());
    };
    using Problem = UnsplashPortfolio::LoadProblem;
    // The members stand without their braces so that a case can append another one, as the numeric
    // preparedAt does.
    const std::string entry = R"("path":"a.jpg","state":"candidate","markedAt":"2026-03-14T09:00:00Z")";
    const auto minimal = loadText("{\"entries\":[{" + entry + "}]}");
    ASSERT_TRUE(std::holds_alternative<UnsplashPortfolio>(minimal));
    EXPECT_EQ(std::get<UnsplashPortfolio>(minimal).entries.front(),
              UnsplashPortfolioEntry::fresh(portfolioPath("a.jpg"), portfolioTime(0)));

    // Each text breaks one rule: an unknown stage, a path leading out of the folder, a fraction of
    // a second, an offset in place of Z, no marking time, no entries list, a number as date, and
    // text that is not JSON.
    const std::string refused[] = {
        R"({"entries":[{"path":"a.jpg","state":"queued","markedAt":"2026-03-14T09:00:00Z"}]})",
        R"({"entries":[{"path":"../x","state":"candidate","markedAt":"2026-03-14T09:00:00Z"}]})",
        R"({"entries":[{"path":"a.jpg","state":"candidate","markedAt":"2026-03-14T09:00:00.5Z"}]})",
        R"({"entries":[{"path":"a.jpg","state":"candidate","markedAt":"2026-03-14T10:00:00+01:00"}]})",
        R"({"entries":[{"path":"a.jpg","state":"candidate"}]})",
        R"({"licenseConfirmedAt":"2026-03-14T09:00:00Z"})",
        "{\"entries\":[{" + entry + ",\"preparedAt\":1}]}",
        "not json",
    };
    for (const std::string& text : refused) {
        const auto result = loadText(text);
        // The alternative is checked first because std::get throws when the variant holds the
        // other one.
        EXPECT_TRUE(std::holds_alternative<Problem>(result) && std::get<Problem>(result) == Problem::unreadable)
            << text;
    }

    // Above the limit the file is not read, valid or not.
    const QString valid = temporary.filePath(QStringLiteral("other.json"));
    loadText("{\"entries\":[{" + entry + "}]}");
    const qint64 size = QFileInfo(valid).size();
    // The limit is inclusive: a file of exactly that many bytes is read, one byte less refuses it.
    EXPECT_TRUE(std::holds_alternative<UnsplashPortfolio>(UnsplashPortfolio::read(valid, size)));
    EXPECT_EQ(std::get<Problem>(UnsplashPortfolio::read(valid, size - 1)), Problem::tooLarge);
    loadText("not json");
    // The text has 8 bytes against a limit of 3 and reports tooLarge, not unreadable, so the size
    // is judged before the content.
    EXPECT_EQ(std::get<Problem>(UnsplashPortfolio::read(valid, 3)), Problem::tooLarge);

    EXPECT_EQ(std::get<Problem>(UnsplashPortfolio::read(temporary.filePath(QStringLiteral("none.json")))),
              Problem::missing);
    // A folder exists but cannot be read as a file, hence unreadable and not missing.
    EXPECT_EQ(std::get<Problem>(UnsplashPortfolio::read(temporary.path())), Problem::unreadable);
    EXPECT_EQ(UnsplashPortfolio::load(temporary.filePath(QStringLiteral("none.json"))), std::nullopt);
}

TEST(UnsplashPortfolioTest, AFailedSaveThrowsAndLeavesTheValue)
{
    const QTemporaryDir temporary;
    // A file where the folder should be: the folder cannot be created.
    QFile blocker(temporary.filePath(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UnsplashPortfolio portfolio;
    portfolio.mark(portfolioPath("a.jpg"), portfolioTime(1));
    EXPECT_ANY_THROW(portfolio.save(temporary.filePath(QStringLiteral("taken/portfolio.json"))));
    // After the failed save the portfolio in memory still holds its entry.
    EXPECT_EQ(portfolio.entries.size(), 1);
}

} // namespace kelvast::unsplash
