// The application's snapshot writer and the widget program's reader
// together: what the application writes into the shared "glance.json" of
// the data folder is what the widgets show, and a change in the
// application reaches them.

#include "KelvastWidgets/GlanceProvider.h"
#include "KelvastWidgets/GlanceWidgets.h"
#include "KelvastWidgets/SnapshotFollower.h"
#include "Quorvel/AppModel/GlanceWriter.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/HeldStoreTestSupport.h"
#include "glance/GlanceStore.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TestHelpers.h"

#include <QTemporaryDir>
#include <QTimeZone>

namespace quorvel::testing {

namespace detail_widgetprogramglancetest {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;

// A Monday morning; the assignments fall into its week.
const QDateTime widgetProgramNow = QDateTime(QDate(2026, 5, 4), QTime(8, 0), QTimeZone::utc());

AssignmentEntry widgetProgramEntry(const QString& title, qint64 dueIn)
{
    Assignment assignment(QUuid::createUuid(), title, AssignmentFormat::reel, widgetProgramNow.addDays(-3));
    assignment.status = AssignmentStatus::planned;
    assignment.due = widgetProgramNow.addSecs(dueIn);
    return AssignmentEntry{AssignmentScope::solo(), assignment};
}

} // namespace detail_widgetprogramglancetest

using namespace detail_widgetprogramglancetest;

class WidgetProgramGlanceTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(modelData.isValid());
        // The model writes a snapshot of its own, with the real clock, into
        // the shared file of its data folder: it gets a folder of its own,
        // so that only the writer under test writes the file the widgets read.
        environment.set("XDG_DATA_HOME", modelData.path().toUtf8());
        services = std::make_unique<DrivenLibraryServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        QCoreApplication::processEvents();
        environment.set("XDG_DATA_HOME", data.path().toUtf8());
    }
    void TearDown() override
    {
        writer.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }

    QTemporaryDir data;
    QTemporaryDir modelData;
    kelvast::testing::ScopedEnvironment environment;
    std::unique_ptr<DrivenLibraryServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<GlanceWriter> writer;
};

TEST_F(WidgetProgramGlanceTest, TheWidgetsShowWhatTheApplicationWrote)
{
    const std::optional<kelvast::GlanceStore> shared = kelvast::GlanceStore::shared();
    ASSERT_TRUE(shared);
    ASSERT_TRUE(shared->file().startsWith(data.path()));
    model->assignments().setEntries({widgetProgramEntry(QStringLiteral("Wetterhorn im Morgenlicht"), 86'400)});
    GlanceWriter::Setup setup;
    setup.mayWrite = [] { return true; };
    setup.now = [] { return widgetProgramNow; };
    setup.store = shared;
    writer = std::make_unique<GlanceWriter>(model.get(), setup);

    // The widget program finds the file by its own lookup of the same folder.
    const kelvast::Calendar calendar = *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    kelvast::SnapshotFollower follower(kelvast::GlanceProvider::sharedStore(), calendar);
    follower.setClock([] { return widgetProgramNow; });
    follower.setMaximumWait(10);
    follower.start();
    const auto shownTitles = [&] {
        QStringList titles;
        if (const auto& snapshot = follower.shownRead().snapshot())
            for (const kelvast::GlanceAssignment& assignment : snapshot->assignments)
                titles.append(assignment.title);
        return titles;
    };
    ASSERT_TRUE(kelvast::testing::waitFor(
        [&] { return shownTitles() == QStringList{QStringLiteral("Wetterhorn im Morgenlicht")}; }));

    kelvast::GlanceWidgetFrame frame(kelvast::GlanceWidgetKind::assignments, kelvast::WidgetFamily::medium, calendar);
    frame.setEntry(follower.currentEntry());
    ASSERT_NE(frame.content(), nullptr);
    EXPECT_TRUE(frame.content()->drawnStrings().contains(QStringLiteral("Wetterhorn im Morgenlicht")))
        << frame.content()->drawnStrings().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(frame.url(), QUrl(QStringLiteral("brevlin://auftraege")));

    // A change made in the application reaches the widgets.
    model->assignments().setEntries({widgetProgramEntry(QStringLiteral("Wetterhorn im Morgenlicht"), 86'400),
                                     widgetProgramEntry(QStringLiteral("Eiger Karussell"), 3 * 86'400)});
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return shownTitles().contains(QStringLiteral("Eiger Karussell")); }));
    frame.setEntry(follower.currentEntry());
    EXPECT_TRUE(frame.content()->drawnStrings().contains(QStringLiteral("Eiger Karussell")));
}

} // namespace quorvel::testing
