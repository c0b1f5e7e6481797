/*
 * Draws the glance widgets and the unavailable tiles to images, saves them under readable labels
 * and tests that their texts stay inside the tile. The first test takes a sample snapshot and a
 * second one that has gone through a store's write and read, then crosses both with the table of
 * widgets and families. A helper turns a widget's name into the matching view, so the table and
 * that helper have to agree. The pictures themselves are not compared with anything here; the
 * assertions look at sizes, drawn strings, accessible names and text rectangles.
 */
#include "KelvastWidgets/CardGlanceViews.h"
#include "KelvastWidgets/GlanceBlocks.h"
#include "KelvastWidgets/Palette.h"
#include "KelvastWidgets/PlanGlanceViews.h"
#include "KelvastWidgets/tests/WidgetsTestSupport.h"
#include "glance/GlanceStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kelvast {

using namespace widgetstest;

namespace detail_picturestest {

// The name picks the view class in view() and also starts the picture's label, so it has to be
// unique in the table.
struct Widget {
    const char* name;
    QList<WidgetFamily> families;
};

// The widgets and the families each offers.
const Widget widgets[] = {
    {"backup", {WidgetFamily::small, WidgetFamily::medium}},
    {"assignments", {WidgetFamily::medium, WidgetFamily::large}},
    {"nextpost", {WidgetFamily::small, WidgetFamily::medium}},
    {"release", {WidgetFamily::small}},
};

const char* familyName(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small:
        return "small";
    case WidgetFamily::medium:
        return "medium";
    case WidgetFamily::large:
        return "large";
    }
    // Reached only for a value outside the three enumerators; the label would then have an empty
    // family part.
    return "";
}

// Names are matched one by one and whatever is left over becomes the release view. A new row in
// the table therefore needs its own branch above the last return, or it would be drawn as a
// release tile.
std::unique_ptr<GlanceTile> view(const QString& name, const GlanceSnapshot& snapshot, WidgetFamily family,
                                 const RenderingMode& mode)
{
    if (name == QLatin1String("backup"))
        return std::make_unique<BackupGlanceView>(snapshot, now(), family, berlin(), mode);
    if (name == QLatin1String("assignments"))
        return std::make_unique<AssignmentsGlanceView>(snapshot, now(), family, berlin(), mode);
    if (name == QLatin1String("nextpost"))
        return std::make_unique<NextPostGlanceView>(snapshot, now(), family, berlin(), mode);
    return std::make_unique<ReleaseGlanceView>(snapshot, now(), family, berlin(), mode);
}

// Every drawn text lies inside the tile's content area.
void expectInside(const GlanceTile& tile, const QString& label)
{
    // The content area is the tile shrunk by tileMargin on each side, then widened again by 1 px
    // as tolerance. With a margin of 16, say, a text may start at x 15 but not at 14.
    const QRectF content =
        QRectF(QPointF(), tile.size()).adjusted(tileMargin - 1, tileMargin - 1, 1 - tileMargin, 1 - tileMargin);
    for (const DrawnText& text : tile.drawnTexts())
        EXPECT_TRUE(content.contains(text.rect)) << label.toStdString() << ": " << text.text.toStdString();
}

} // namespace detail_picturestest

using namespace detail_picturestest;

TEST(WidgetPicturesTest, EveryWidgetInEveryFamilyFromTheSampleAndFromAStoredSnapshot)
{
    // The sample as a snapshot file written and read back by the glance
    // store, so the views are drawn from the stored form too.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    GlanceSnapshot stored = sampleSnapshot(now().addSecs(-1200));
    // Updated 20 seconds ago, well under the 120 seconds at which the timeline tests treat a copy
    // as stale.
    stored.copy = GlanceCopy{QStringLiteral("EOS_DIGITAL"),
                             QStringLiteral("Bibliothek"),
                             412,
                             1284,
                             3'000'000'000,
                             7'200'000'000,
                             now().addSecs(-20)};
    stored.cardTrail = GlanceTrail{{{QStringLiteral("SD-Karte"), Trail::MarkState::done},
                                    {QStringLiteral("Bibliothek"), Trail::MarkState::open},
                                    {QStringLiteral("OneDrive"), Trail::MarkState::open}},
                                   QStringLiteral("frei")};
    stored.planWrittenAt = now().addSecs(-3600);
    const GlanceStore store{folder.path(), GlanceSnapshot::fileName(), true};
    store.write(stored);
    const GlanceSnapshot::Read read = store.read();
    // This has to hold before the snapshot is dereferenced below. It also catches a write that
    // left nothing to load in the new folder.
    ASSERT_EQ(read.kind, GlanceSnapshot::Read::Kind::loaded);
    ASSERT_EQ(*read.snapshot(), stored);

    const struct {
        const char* name;
        GlanceSnapshot snapshot;
    } sources[] = {{"sample", sampleSnapshot(now())}, {"stored", *read.snapshot()}};
    for (const auto& source : sources)
        for (const Widget& widget : widgets)
            for (const WidgetFamily family : widget.families) {
                // Gives labels such as "backup-small-sample". The table yields seven widget and
                // family pairs, so two sources make 14 labels, each used for a plain and an
                // accented picture.
                const QString label =
                    QStringLiteral("%1-%2-%3")
                        .arg(QString::fromLatin1(widget.name), QString::fromLatin1(familyName(family)),
                             QString::fromLatin1(source.name));
                const auto tile =
                    view(QString::fromLatin1(widget.name), source.snapshot, family, RenderingMode::fullColor());
                EXPECT_EQ(tile->size(), familySize(family));
                EXPECT_FALSE(tile->drawnStrings().isEmpty()) << label.toStdString();
                EXPECT_FALSE(tile->accessibleName().isEmpty());
                expectInside(*tile, label);
                savePicture(tile->render(), label);
                // The same tile again with white as primary and blue as accent colour. This one is
                // saved for looking at and has no assertions of its own.
                const auto accented = view(QString::fromLatin1(widget.name), source.snapshot, family,
                                           RenderingMode::accented(QColor(255, 255, 255), QColor(64, 156, 255)));
                QImage tinted = accented->render();
                savePicture(tinted, label + QStringLiteral("-accented"));
            }
    // The sample's headlines as the widgets show them.
    const BackupGlanceView backup(sampleSnapshot(now()), now(), WidgetFamily::small, berlin());
    EXPECT_TRUE(backup.drawnStrings().contains(sampleSnapshot(now()).backup.detail));
    const NextPostGlanceView post(sampleSnapshot(now()), now(), WidgetFamily::medium, berlin());
    EXPECT_TRUE(post.drawnStrings().contains(QStringLiteral("morgen, 11:00")));
}

TEST(WidgetPicturesTest, UnavailableStatesInEveryFamily)
{
    using Kind = GlanceSnapshot::Read::Kind;
    // The three kinds of read that carry no snapshot, which is why the tile is built from the kind
    // and family alone.
    for (const Kind kind : {Kind::missing, Kind::newer, Kind::unreadable})
        for (const WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
            const GlanceUnavailable tile(kind, family);
            const QString label = QStringLiteral("unavailable-%1-%2")
                                      .arg(kind == Kind::missing     ? "missing"
                                               : kind == Kind::newer ? "newer"
                                                                     : "unreadable")
                                      .arg(QString::fromLatin1(familyName(family)));
            expectInside(tile, label);
            savePicture(tile.render(), label);
        }
}

} // namespace kelvast
