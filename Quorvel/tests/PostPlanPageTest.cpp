// The post plan's interim column over the assignment service: the planned
// posts with their covers, badges, times and pills, and a locked post that
// tells why it cannot be dragged.

#include "Quorvel/KelvastApp/PendingPages.h"
#include "Quorvel/PostViews/PostDrag.h"
#include "Quorvel/PostViews/PostMarks.h"
#include "Quorvel/PostViews/PostPageCanvas.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "tasks/PostRelease.h"

#include <QApplication>
#include <QDir>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using kelvast::tasks::Assignment;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;

class PostPlanPageTest : public SidebarModelTest {
protected:
    kelvast::tasks::ExportRef exportFile(const QString& name, const QColor& colour)
    {
        const QString folder = tempPath(QStringLiteral("Bibliothek/Exporte"));
        QDir().mkpath(folder);
        QImage image(900, 1125, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(QImageWriter(folder + QLatin1Char('/') + name, "jpeg").write(image));
        return {QStringLiteral("library"), *kelvast::RelativePath::make(QStringLiteral("Exporte/") + name),
                QStringLiteral("hash-") + name};
    }
    static AssignmentEntry post(const QString& title, std::optional<QDateTime> at, const QList<PostPage>& pages)
    {
        AssignmentEntry entry;
        entry.assignment.id = QUuid::createUuid();
        entry.assignment.title = title;
        entry.assignment.format = kelvast::tasks::AssignmentFormat::carousel;
        entry.assignment.status = kelvast::tasks::AssignmentStatus::planned;
        entry.assignment.platform = kelvast::tasks::Platform::instagram;
        entry.assignment.postAt = at;
        entry.assignment.postPages = pages;
        return entry;
    }
};

TEST_F(PostPlanPageTest, ThePlannedPostsShowWithCoversPillsAndBadges)
{
    setTrips({});
    const auto red = exportFile(QStringLiteral("rot.jpg"), QColor(200, 40, 40));
    const auto blue = exportFile(QStringLiteral("blau.jpg"), QColor(40, 60, 200));
    const QDateTime early(QDate(2031, 5, 6), QTime(7, 30), QTimeZone::utc());
    PostPage stacked({PostItem{red, {}}, PostItem{blue, {}}}, PostLayoutKind::stacked,
                     kelvast::tasks::PostBackground::sand, 0.05);
    AssignmentEntry carousel = post(QStringLiteral("Seeblick"), early.addDays(2),
                                    {stacked, PostPage({PostItem{blue, {}}}, PostLayoutKind::fill)});
    AssignmentEntry released = post(QStringLiteral("Gipfel"), early, {PostPage({PostItem{red, {}}}, PostLayoutKind::fill)});
    released.assignment.format = kelvast::tasks::AssignmentFormat::photo;
    kelvast::tasks::PostRelease release;
    release.jobID = QUuid::createUuid();
    release.at = early.addDays(-1);
    release.state = kelvast::tasks::PostJobState::ready;
    released.assignment.release = release;
    AssignmentEntry withoutPages = post(QStringLiteral("Idee"), early, {});
    AssignmentEntry deleted = post(QStringLiteral("Weg"), early, {stacked});
    deleted.assignment.deletedAt = early;
    services->assignments->setEntries({carousel, withoutPages, released, deleted});

    PostPlanPage page(model.get());
    page.resize(600, 500);
    page.show();
    const QList<QWidget*> rows = page.rows();
    ASSERT_EQ(rows.size(), 2);
    const QStringList titles{rows.at(0)->findChild<QLabel*>(QStringLiteral("postPlanTitle"))->text(),
                             rows.at(1)->findChild<QLabel*>(QStringLiteral("postPlanTitle"))->text()};
    EXPECT_EQ(titles, QStringList({QStringLiteral("Gipfel"), QStringLiteral("Seeblick")}));
    // Europe/Berlin, summer time, for a post without a brand.
    EXPECT_EQ(rows.at(0)->findChild<QLabel*>(QStringLiteral("postPlanTime"))->text(),
              QStringLiteral("06.05.2031, 09:30"));
    EXPECT_EQ(rows.at(0)->findChild<PostStatePill*>()->text(), QStringLiteral("Freigegeben"));
    EXPECT_EQ(rows.at(1)->findChild<PostStatePill*>()->text(), QStringLiteral("Quorvel"));
    EXPECT_FALSE(rows.at(0)->findChild<PostKindBadge*>()->shownSymbol().has_value());
    EXPECT_EQ(rows.at(1)->findChild<PostKindBadge*>()->shownSymbol(), QStringLiteral("square.on.square.fill"));

    // The carousel's cover draws its stacked first page from the library's exports.
    PostCover* cover = rows.at(1)->findChild<PostCover*>();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->shows(), PostCover::Shows::canvas);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cover->images()->images().size() == 2; }, 10000));
    // The plain photo's cover is its export's preview.
    PostCover* plain = rows.at(0)->findChild<PostCover*>();
    ASSERT_NE(plain->exportImage(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !plain->exportImage()->image().isNull(); }, 10000));
    const QImage picture = saveGrab(&page, QStringLiteral("post-plan-column"), QSize(600, 500));
    const QPoint coverTop = cover->mapTo(&page, QPoint(32, 30));
    const QPoint coverBottom = cover->mapTo(&page, QPoint(32, 60));
    EXPECT_TRUE(nearColour(picture.pixelColor(coverTop), QColor(200, 40, 40), 16));
    EXPECT_TRUE(nearColour(picture.pixelColor(coverBottom), QColor(40, 60, 200), 16));

    // Dragging the released post tells why it stays.
    QWidget* locked = rows.at(0);
    EXPECT_NE(locked->findChild<PostDrag*>(), nullptr);
    const auto send = [locked](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, locked->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(locked, &event);
    };
    EXPECT_TRUE(page.hint()->isHidden());
    send(QEvent::MouseButtonPress, {200, 20}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {200, 40}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {200, 40}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(page.hint()->isHidden());
    EXPECT_EQ(page.hint()->text(), QStringLiteral("Erst die Freigabe zurücknehmen."));

    // A changed post shows as changed.
    carousel.assignment.title = QStringLiteral("Seeblick am Abend");
    services->assignments->setEntries({carousel, released});
    ASSERT_EQ(page.rows().size(), 2);
    EXPECT_EQ(page.rows().at(1)->findChild<QLabel*>(QStringLiteral("postPlanTitle"))->text(),
              QStringLiteral("Seeblick am Abend"));
}

} // namespace
} // namespace quorvel::testing
