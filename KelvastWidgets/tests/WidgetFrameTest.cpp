#include "KelvastWidgets/GlanceWidgets.h"
#include "KelvastWidgets/Palette.h"
#include "KelvastWidgets/WidgetGallery.h"
#include "KelvastWidgets/WidgetWindow.h"
#include "KelvastWidgets/tests/WidgetsTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvast {

using namespace widgetstest;

namespace detail_widgetframetest {

GlanceEntry frameEntry(const GlanceSnapshot::Read& read)
{
    return {now(), read};
}

GlanceSnapshot frameSnapshotWithStaleCopy()
{
    GlanceSnapshot snapshot(now());
    snapshot.backup = {GlanceSafety::safe, QStringLiteral("Alles liegt zweimal."), QStringLiteral("Im Archiv.")};
    snapshot.copy =
        GlanceCopy{QStringLiteral("A7IV-2"), QStringLiteral("Bibliothek"), 4, 10, 400, 1000, now().addSecs(-3600)};
    return snapshot;
}

QStringList frameMenuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts.append(action->text());
        if (action->menu())
            for (QAction* inner : action->menu()->actions())
                texts.append(QStringLiteral("  ") + inner->text());
    }
    return texts;
}

} // namespace detail_widgetframetest

using namespace detail_widgetframetest;

TEST(GlanceWidgetFrame, TheFourWidgetsOfferTheirFamilies)
{
    const QList<GlanceWidgetInfo>& widgets = GlanceWidgets::all();
    ASSERT_EQ(widgets.size(), 4);
    const QStringList ids{QStringLiteral("kelvast.backup"), QStringLiteral("kelvast.assignments"),
                          QStringLiteral("kelvast.nextpost"), QStringLiteral("kelvast.release")};
    const QStringList names{QStringLiteral("Sicherung"), QStringLiteral("Aufträge diese Woche"),
                            QStringLiteral("Nächster Auftrag"), QStringLiteral("Karten-Freigabe")};
    const QList<QList<WidgetFamily>> families{{WidgetFamily::small, WidgetFamily::medium},
                                              {WidgetFamily::medium, WidgetFamily::large},
                                              {WidgetFamily::small, WidgetFamily::medium},
                                              {WidgetFamily::small}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(widgets[i].id, ids[i]);
        EXPECT_EQ(widgets[i].displayName, names[i]);
        EXPECT_EQ(widgets[i].families, families[i]);
        EXPECT_EQ(GlanceWidgets::fromId(ids[i]), widgets[i].kind);
    }
    EXPECT_EQ(GlanceWidgets::info(GlanceWidgetKind::backup).description,
              QStringLiteral("Wie sicher deine Bilder liegen und wo die Karte steht."));

    // The gallery offers exactly these families.
    WidgetGallery gallery(berlin());
    for (const GlanceWidgetInfo& info : widgets) {
        QComboBox* choice = gallery.familyChoice(info.kind);
        ASSERT_NE(choice, nullptr);
        QStringList offered;
        for (int i = 0; i < choice->count(); ++i)
            offered.append(choice->itemText(i));
        QStringList expected;
        for (WidgetFamily family : info.families)
            expected.append(GlanceWidgets::familyTitle(family));
        EXPECT_EQ(offered, expected) << info.id.toStdString();
    }
}

TEST(GlanceWidgetFrame, ANewerFileAsksForAnUpdateAndTheLinkStillOpens)
{
    const QList<GlanceLink> links{GlanceLink::start, GlanceLink::assignments, GlanceLink::posts, GlanceLink::release};
    for (const GlanceWidgetInfo& info : GlanceWidgets::all()) {
        GlanceWidgetFrame frame(info.kind, info.families.first(), berlin());
        frame.setEntry(frameEntry(GlanceSnapshot::Read::newer()));
        ASSERT_NE(frame.content(), nullptr);
        EXPECT_TRUE(frame.content()->drawnStrings().contains(QStringLiteral("Quorvel aktualisieren.")))
            << info.id.toStdString();
        EXPECT_EQ(frame.link(), links[int(info.kind)]);
    }
    GlanceWidgetFrame backup(GlanceWidgetKind::backup, WidgetFamily::small, berlin());
    backup.setEntry(frameEntry(GlanceSnapshot::Read::newer()));
    EXPECT_EQ(backup.url(), QUrl(QStringLiteral("brevlin://start")));
}

TEST(GlanceWidgetFrame, AStaleCopyIsNotShownButLinksToTheImport)
{
    GlanceWidgetFrame frame(GlanceWidgetKind::backup, WidgetFamily::medium, berlin());
    frame.setEntry(frameEntry(GlanceSnapshot::Read::loaded(frameSnapshotWithStaleCopy())));
    const QStringList texts = frame.content()->drawnStrings();
    EXPECT_TRUE(texts.join(' ').contains(QStringLiteral("zweimal"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.join(' ').contains(QStringLiteral("A7IV-2"))) << texts.join('|').toStdString();
    EXPECT_EQ(frame.link(), GlanceLink::importing);
    EXPECT_EQ(frame.url(), QUrl(QStringLiteral("brevlin://import")));

    GlanceSnapshot noCopy = frameSnapshotWithStaleCopy();
    noCopy.copy.reset();
    frame.setEntry(frameEntry(GlanceSnapshot::Read::loaded(noCopy)));
    EXPECT_EQ(frame.link(), GlanceLink::start);
    frame.setEntry(frameEntry(GlanceSnapshot::Read::missing()));
    EXPECT_EQ(frame.link(), GlanceLink::start);
}

TEST(GlanceWidgetFrame, TheGalleryPreviewShowsSampleDataWithoutAFile)
{
    WidgetGallery gallery(berlin());
    gallery.setRead(GlanceSnapshot::Read::missing(), now());
    const GlanceWidgetFrame* preview = gallery.preview(GlanceWidgetKind::backup);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->entry());
    EXPECT_EQ(preview->entry()->read, GlanceProvider::placeholder(now()).read);
    EXPECT_TRUE(preview->content()->drawnStrings().join(' ').contains(QStringLiteral("zweimal")));

    gallery.setRead(GlanceSnapshot::Read::loaded(frameSnapshotWithStaleCopy()), now());
    EXPECT_EQ(gallery.preview(GlanceWidgetKind::backup)->entry()->read.snapshot()->backup.detail,
              QStringLiteral("Im Archiv."));

    // Choosing another size redraws the preview in it; "Hinzufügen" asks
    // for the widget in the chosen size.
    QSignalSpy added(&gallery, &WidgetGallery::addRequested);
    gallery.familyChoice(GlanceWidgetKind::assignments)->setCurrentIndex(1);
    EXPECT_EQ(gallery.preview(GlanceWidgetKind::assignments)->family(), WidgetFamily::large);
    gallery.addButton(GlanceWidgetKind::assignments)->click();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0][0].value<GlanceWidgetKind>(), GlanceWidgetKind::assignments);
    EXPECT_EQ(added[0][1].value<WidgetFamily>(), WidgetFamily::large);
    savePicture(gallery.grab().toImage(), QStringLiteral("gallery"));
}

TEST(WidgetWindow, AClickOpensTheLinkAndTheMenuOffersTheSizes)
{
    WidgetWindow window(GlanceWidgetKind::backup, WidgetFamily::small, berlin());
    window.setEntry(frameEntry(GlanceSnapshot::Read::loaded(frameSnapshotWithStaleCopy())));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy links(&window, &WidgetWindow::linkActivated);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(60, 60));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0][0].toUrl(), QUrl(QStringLiteral("brevlin://import")));

    EXPECT_EQ(frameMenuTexts(window.buildMenu()),
              (QStringList{QStringLiteral("Größe"), QStringLiteral("  Klein"), QStringLiteral("  Mittel"),
                           QStringLiteral("Entfernen"), QStringLiteral("Widgets …"), QStringLiteral("Beenden")}));
    WidgetWindow release(GlanceWidgetKind::release, WidgetFamily::small, berlin());
    EXPECT_EQ(frameMenuTexts(release.buildMenu()).mid(0, 2),
              (QStringList{QStringLiteral("Größe"), QStringLiteral("  Klein")}));

    window.setFamily(WidgetFamily::medium);
    EXPECT_EQ(window.size(), familySize(WidgetFamily::medium));
    window.setFamily(WidgetFamily::large);
    EXPECT_EQ(window.size(), familySize(WidgetFamily::medium));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
}

TEST(WidgetWindow, EveryWindowInEveryFamilyIsDrawnOnRoundedPaper)
{
    const GlanceSnapshot sample = sampleSnapshot(now());
    for (const GlanceWidgetInfo& info : GlanceWidgets::all()) {
        for (WidgetFamily family : info.families) {
            WidgetWindow window(info.kind, family, berlin());
            window.setEntry(frameEntry(GlanceSnapshot::Read::loaded(sample)));
            const QImage picture = window.frame()->render();
            ASSERT_EQ(picture.size(), familySize(family));
            // Paper inside, nothing in the rounded-off corner.
            EXPECT_TRUE(closeTo(picture.pixelColor(picture.width() / 2, 3), WidgetPalette::paper(), 4));
            EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
            EXPECT_EQ(picture.pixelColor(picture.width() - 1, picture.height() - 1).alpha(), 0);
            savePicture(window.grab().toImage(),
                        QStringLiteral("window-%1-%2").arg(info.id.mid(8), GlanceWidgets::familyKey(family)));
        }
    }
}

} // namespace kelvast
