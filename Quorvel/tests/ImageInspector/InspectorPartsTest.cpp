// The inspector's parts: the rating row over the model's ratings and its
// inspected recordings, the crop outlines, the section card and the info
// row, the breathing of the empty state, and the inspector column that
// puts them together.

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/InspectorSection.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/ImageInspector/CropFrames.h"
#include "Quorvel/ImageInspector/ImageInspector.h"
#include "Quorvel/ImageInspector/RatingControl.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "files/MediaLibraries.h"

#include "testsupport/TestPaths.h"
#include "testsupport/WaitAsserts.h"
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

namespace quorvel::testing {

namespace detail_inspectorpartstest {

// The key goes in as the first and as the last argument, and the display name is the part after
// its last slash, so "2026/Alpen/A.jpg" is named "A.jpg". The item built with only three arguments
// in the column test gives no key in the last place, and the inspector shows no rating row for it.
MediaItem inspectorPhoto(const QString& key, const QString& url = {})
{
    return MediaItem(key, url, key.section(QLatin1Char('/'), -1), false, std::nullopt, false, key);
}

} // namespace detail_inspectorpartstest

using namespace detail_inspectorpartstest;

// Each test gets its own undo stack and two keys in one folder. The tests steer the model's window
// state and ratings, then check what the widgets show and what the ratings hold afterwards.
class InspectorPartsTest : public SidebarModelTest {
protected:
    // The base set-up comes first because the next line uses the model. With the stack handed
    // over, rating changes made by a widget can be taken back through undo and counted on it.
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        model->setUndoManager(&undo);
    }
    // Reduce motion is a static switch shared by all tests of the process. Resetting it here also
    // covers a test that leaves early through a failed ASSERT with the switch still on.
    void TearDown() override
    {
        ReduceMotion::setOn(false);
        SidebarModelTest::TearDown();
    }
    // Reduces the effective rating to its bare value so that tests can compare it directly: 1 to 5
    // for stars, -1 for a reject, and nullopt when there is no rating.
    std::optional<qint64> shown(const QString& key) const
    {
        const auto effective = model->ratings().effective(key);
        return effective ? std::optional<qint64>(effective->value) : std::nullopt;
    }
    // Replaces the whole selection, with the same list as selected and as all items. Ratings
    // entered in a control go to the inspected recordings, so a test calls this before it sends
    // keys or clicks.
    void inspect(const QList<MediaItem>& items)
    {
        SelectionInfo info;
        info.selected = items;
        info.all = items;
        model->windowState().setSelectionInfo(info);
    }
    // The key goes straight to the given widget, so a control can be tested without being shown or
    // focused.
    static void type(QWidget* widget, Qt::Key key) { QTest::keyClick(widget, key, Qt::NoModifier); }
    QUndoStack undo;
    const QString a = QStringLiteral("2026/Alpen/A.jpg");
    const QString b = QStringLiteral("2026/Alpen/B.jpg");
};

TEST_F(InspectorPartsTest, InspectedItemsFollowTheViewerThenTheSelection)
{
    QSignalSpy changed(&model->windowState(), &WindowState::inspectedItemsChanged);
    EXPECT_TRUE(model->windowState().inspectedItems().isEmpty()) << "no selection info";
    const MediaItem first = inspectorPhoto(a);
    const MediaItem second = inspectorPhoto(b);
    inspect({first, second});
    EXPECT_EQ(model->windowState().inspectedItems(), (QList<MediaItem>{first, second}));
    EXPECT_EQ(changed.count(), 1);
    // The index counts from 0, so 1 picks the second item. The selection stays set underneath and
    // comes back once the viewer is closed below.
    model->windowState().setViewer(ViewerState{{first, second}, 1});
    EXPECT_EQ(model->windowState().inspectedItems(), QList<MediaItem>{second}) << "the viewer's current item wins";
    EXPECT_EQ(changed.count(), 2);
    // A state without a current item is refused, so the viewer stays as it is.
    model->windowState().setViewer(ViewerState{{first}, 3});
    EXPECT_EQ(model->windowState().inspectedItems(), QList<MediaItem>{second});
    model->windowState().setViewer(std::nullopt);
    EXPECT_EQ(model->windowState().inspectedItems(), (QList<MediaItem>{first, second}));
    model->windowState().setSelectionInfo(std::nullopt);
    EXPECT_TRUE(model->windowState().inspectedItems().isEmpty());
    // The four signals are the selection, the viewer opening, the viewer closing and the selection
    // being cleared. The refused viewer state adds none.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(InspectorPartsTest, RatingDisagreeingRecordingsRatesThemAll)
{
    model->ratings().set(3, a);
    model->ratings().set(4, b);
    inspect({inspectorPhoto(a), inspectorPhoto(b)});
    RatingControl control(model->libraryPagesFaces(), &model->ratings(), {a, b});
    // Ratings 3 and 4 have no common value, so the control reports none, with the same spoken
    // value as for unrated recordings.
    EXPECT_EQ(control.current(), std::nullopt);
    EXPECT_EQ(control.accessibleValue(), QStringLiteral("ohne"));
    for (const PaintedElement& element : control.accessibleElements())
        EXPECT_FALSE(element.selected) << element.name.toStdString();
    type(&control, Qt::Key_4);
    EXPECT_EQ(shown(a), 4);
    EXPECT_EQ(shown(b), 4);
    EXPECT_EQ(control.accessibleValue(), QStringLiteral("4 Sterne"));
    // The elements count from 0, so index 3 is the fourth star.
    EXPECT_TRUE(control.accessibleElements()[3].selected);
    undo.undo();
    EXPECT_EQ(shown(a), 3);
    EXPECT_EQ(shown(b), 4);
    // After the undo the ratings are 3 and 4 again, so there is no common value to step from.
    // Right therefore starts at one star for both instead of raising each by one to 4 and 5.
    type(&control, Qt::Key_Right);
    EXPECT_EQ(shown(a), 1);
    EXPECT_EQ(shown(b), 1);
    EXPECT_EQ(control.accessibleValue(), QStringLiteral("1 Stern"));
}

TEST_F(InspectorPartsTest, RatingOneRecordingByClicksAndDigits)
{
    model->ratings().set(3, a);
    inspect({inspectorPhoto(a)});
    RatingControl control(model->libraryPagesFaces(), &model->ratings(), {a});
    // The control sits in no layout, so the test gives it its preferred size before clicking at
    // points inside it.
    control.resize(control.sizeHint());
    EXPECT_TRUE(control.accessibleElements()[2].selected);
    // starRect counts stars from 1, while the element list above counts from 0: starRect(3) and
    // element 2 are the same star.
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.starRect(3).center().toPoint());
    EXPECT_EQ(shown(a), std::nullopt) << "a second click on the lit star clears it";
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.starRect(5).center().toPoint());
    EXPECT_EQ(shown(a), 5);
    type(&control, Qt::Key_3);
    EXPECT_EQ(shown(a), 3);
    // The value stays 3 either way, so the undo count is what shows that the second press was
    // carried out: it still adds one step. A click on the same star would have cleared the rating
    // instead.
    const int steps = undo.count();
    type(&control, Qt::Key_3);
    EXPECT_EQ(shown(a), 3) << "the digit sets its rating again, no toggle";
    EXPECT_EQ(undo.count(), steps + 1);
    type(&control, Qt::Key_0);
    EXPECT_EQ(shown(a), std::nullopt);
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.rejectRect().center().toPoint());
    // A reject is kept as -1 on the same scale as the stars, so setting it replaces the five-star
    // or any other value rather than standing beside it.
    EXPECT_EQ(shown(a), -1);
}

TEST_F(InspectorPartsTest, RatingARejectAndTheEndsOfTheRange)
{
    model->ratings().set(-1, a);
    inspect({inspectorPhoto(a)});
    RatingControl control(model->libraryPagesFaces(), &model->ratings(), {a});
    EXPECT_EQ(control.accessibleValue(), QStringLiteral("Ausschuss"));
    const QList<PaintedElement> elements = control.accessibleElements();
    // Five stars come first and the reject mark last, at index 5. The size is asserted because the
    // checks below index into the list.
    ASSERT_EQ(elements.size(), 6);
    EXPECT_EQ(elements[0].name, QStringLiteral("1 Stern"));
    EXPECT_EQ(elements[0].help, QStringLiteral("1 Stern (Taste 1)"));
    EXPECT_EQ(elements[3].help, QStringLiteral("4 Sterne (Taste 4)"));
    EXPECT_EQ(elements[5].help, QStringLiteral("Ausschuss (Taste X). Nur markiert, nie gelöscht."));
    EXPECT_TRUE(elements[5].selected);

    // The revision is compared as well as the value, because -1 written over -1 would look
    // unchanged in shown().
    const qint64 before = model->ratings().revision();
    type(&control, Qt::Key_Left);
    EXPECT_EQ(model->ratings().revision(), before) << "left from a reject changes nothing";
    EXPECT_EQ(shown(a), -1);
    // Right skips the unrated state: from -1 it goes directly to 1.
    type(&control, Qt::Key_Right);
    EXPECT_EQ(shown(a), 1);

    // The screen reader's adjust actions, through the control's interface.
    model->ratings().set(-1, a);
    // Qt's accessibility cache owns the interface, so the test must not delete it.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&control);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Bewertung"));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("Ausschuss"));
    ASSERT_NE(face->actionInterface(), nullptr);
    EXPECT_TRUE(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::decreaseAction()));
    // The decrease action differs from the Left key at this end: Left keeps -1, while the action
    // moves from -1 to no rating. The increase that follows then goes from no rating to 1.
    face->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(shown(a), std::nullopt) << "the decrease lifts the reject mark";
    face->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(shown(a), 1);

    // X works as a toggle, unlike the digits: the first press turns 1 into -1, and the next one
    // clears the rating without bringing the 1 back.
    type(&control, Qt::Key_X);
    EXPECT_EQ(shown(a), -1);
    QTest::keyClick(&control, Qt::Key_X, Qt::ShiftModifier);
    EXPECT_EQ(shown(a), std::nullopt) << "\"X\" lifts the mark too";

    model->ratings().set(5, a);
    const qint64 atFive = model->ratings().revision();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // An event starts out accepted, so the flag is cleared first and only the control can set it.
    // The event is built by hand because keyClick gives no access to that flag. A key left
    // unaccepted would travel on to the parent widget.
    right.setAccepted(false);
    QCoreApplication::sendEvent(&control, &right);
    EXPECT_TRUE(right.isAccepted()) << "the key is used also at the end";
    face->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    // One check covers both attempts to go past five stars, the Right key and the increase action.
    EXPECT_EQ(model->ratings().revision(), atFive);
    EXPECT_EQ(shown(a), 5);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"), true);
    QCoreApplication::sendEvent(&control, &repeated);
    EXPECT_TRUE(repeated.isAccepted());
    EXPECT_EQ(shown(a), 2) << "an auto-repeat counts like a press";

    model->ratings().set(1, a);
    // Left from one star stops at no rating and does not run on into the reject at -1.
    type(&control, Qt::Key_Left);
    EXPECT_EQ(shown(a), std::nullopt);
}

TEST_F(InspectorPartsTest, RatingPulsesOnlyWithMotionAndEmptyKeysStillRate)
{
    inspect({inspectorPhoto(a)});
    RatingControl control(model->libraryPagesFaces(), &model->ratings(), {a});
    type(&control, Qt::Key_2);
    // Checked right after the key, with no event loop run in between, so the pulse has had no time
    // to end.
    EXPECT_TRUE(control.isPulsing());
    ReduceMotion::setOn(true);
    // Switching reduce motion on also ends a pulse that is already running, not just later ones.
    EXPECT_FALSE(control.isPulsing());
    type(&control, Qt::Key_4);
    EXPECT_EQ(shown(a), 4);
    EXPECT_FALSE(control.isPulsing()) << "under reduce motion the stars only swap";
    ReduceMotion::setOn(false);

    // The keys given to a control decide which ratings it displays, not where a change goes. With
    // an empty list it shows no rating, yet the digit still reaches the inspected recording and
    // raises it from 4 to 5.
    RatingControl empty(model->libraryPagesFaces(), &model->ratings(), {});
    EXPECT_EQ(empty.current(), std::nullopt);
    EXPECT_EQ(empty.accessibleValue(), QStringLiteral("ohne"));
    type(&empty, Qt::Key_5);
    EXPECT_EQ(shown(a), 5) << "the change goes to the inspected recordings";
}

TEST_F(InspectorPartsTest, RatingRowPicturesAndFocus)
{
    model->ratings().set(-1, b);
    QWidget page;
    Palette::fillWithPaper(&page);
    auto* layout = new QVBoxLayout(&page);
    auto* three = new RatingControl(model->libraryPagesFaces(), &model->ratings(), {a}, &page);
    // This rating is set after its control was built, whereas b was rejected before. The picture
    // thus covers both a control that follows a later change and one that starts with a rating.
    model->ratings().set(3, a);
    auto* rejected = new RatingControl(model->libraryPagesFaces(), &model->ratings(), {b}, &page);
    layout->addWidget(three);
    layout->addWidget(rejected);
    page.show();
    three->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(three->focusRing()->isFocused());
    EXPECT_TRUE(three->focusPolicy() == Qt::StrongFocus);
    const QImage image = saveGrab(&page, QStringLiteral("inspector-rating-rows"), QSize(260, 90));
    // The star's centre is in the control's coordinates but the picture covers the page, so the
    // point is mapped before the pixel is read. With three stars set, the second must be filled.
    const QPoint lit = three->mapTo(&page, three->starRect(2).center().toPoint());
    EXPECT_TRUE(nearColour(image.pixelColor(lit), Palette::ink(), 40)) << "the second star is filled";
    rejected->clearFocus();
    three->clearFocus();
    EXPECT_FALSE(three->focusRing()->isFocused());
}

TEST_F(InspectorPartsTest, CropFramesOutlineEachCropInsideItsEdge)
{
    CropFrames frames(&model->postPrep(), a);
    EXPECT_EQ(model->postPrep().cropProposal(a), std::nullopt);
    frames.resize(200, 100);
    QImage nothing(200, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared first; otherwise the alpha check could
    // read leftovers.
    nothing.fill(Qt::transparent);
    frames.render(&nothing);
    EXPECT_EQ(nothing.pixelColor(0, 50).alpha(), 0) << "no proposal draws nothing";
    EXPECT_TRUE(isHiddenFromAccessibility(&frames));
    // The frames lie over the picture, so they let mouse events through to what is underneath.
    EXPECT_TRUE(frames.testAttribute(Qt::WA_TransparentForMouseEvents));

    kelvast::CropProposal proposal;
    proposal.file = a;
    // Crop rectangles are fractions of the picture. On 200 by 100 the first one becomes x 20, y
    // 20, width 100, height 50. Moving each side in by 0.6 gives the expected 20.6, 20.6, 98.8,
    // 48.8.
    proposal.crops = {{QStringLiteral("4:5"), {0.1, 0.2, 0.5, 0.5}, false},
                      {QStringLiteral("1:1"), kelvast::UnitRect::full, false}};
    const QList<QRectF> lines = CropFrames::outlines(proposal, QSizeF(200, 100));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QRectF(20.6, 20.6, 98.8, 48.8));
    EXPECT_EQ(lines[1], QRectF(0.6, 0.6, 198.8, 98.8)) << "the whole picture's line lies inside the edge";
    // Only the crop scales, not the inset: at twice the size the rectangle is 40, 40, 200, 100,
    // and each side still moves in by 0.6.
    const QList<QRectF> larger = CropFrames::outlines(proposal, QSizeF(400, 200));
    EXPECT_EQ(larger[0], QRectF(40.6, 40.6, 198.8, 98.8)) << "the outlines scale with the preview";

    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Palette::ink());
    {
        // The inner block ends the painter before the picture is saved and its pixels are read.
        QPainter painter(&picture);
        CropFrames::paint(painter, proposal, picture.size());
    }
    picture.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/inspector-crop-frames.png"));
    EXPECT_GT(picture.pixelColor(0, 50).lightness(), 150) << "the outer line touches the left edge from inside";
    // The first crop's left line runs at about x 20 from y 20 to 70, so this point lies on it. The
    // point at x 60 is inside that crop, and the one at x 3 lies between the two left lines.
    EXPECT_GT(picture.pixelColor(20, 45).lightness(), 150);
    EXPECT_TRUE(nearColour(picture.pixelColor(60, 45), Palette::ink(), 4)) << "the inside stays clear";
    EXPECT_TRUE(nearColour(picture.pixelColor(3, 50), Palette::ink(), 4)) << "a thin line only";
}

TEST_F(InspectorPartsTest, SectionCardAndInfoRows)
{
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    auto* camera = new InfoRow(QStringLiteral("Kamera"), QStringLiteral("X-T5"));
    auto* longRow = new InfoRow(QStringLiteral("Objektiv"),
                                QStringLiteral("Ein sehr langer Objektivname mit Brennweite und Lichtstärke 23 mm F2"));
    // The third argument marks the row as a warning, which colours its value; the other rows keep
    // the normal ink.
    auto* alert = new InfoRow(QStringLiteral("Kopien"), QStringLiteral("nur eine"), true);
    column->addWidget(camera);
    column->addWidget(longRow);
    column->addWidget(alert);
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette colours = page.palette();
    colours.setColor(QPalette::Window, Palette::well());
    page.setPalette(colours);
    auto* pageColumn = new QVBoxLayout(&page);
    auto* section = new InspectorSection(QStringLiteral("Aufnahme"), rows, &page);
    pageColumn->addWidget(section);
    pageColumn->addStretch(1);

    EXPECT_EQ(labelColour(alert->valueLabel()), Palette::alert());
    EXPECT_EQ(labelColour(camera->valueLabel()), Palette::ink());
    EXPECT_EQ(labelColour(camera->labelLabel()), Palette::inkMuted());
    EXPECT_TRUE(longRow->valueLabel()->wordWrap());
    EXPECT_TRUE(longRow->valueLabel()->alignment() & Qt::AlignRight);
    EXPECT_TRUE(longRow->valueLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(section->card()->cornerRadius(), 12);
    EXPECT_EQ(section->card()->fill(), Palette::paper());

    const QImage image = saveGrab(&page, QStringLiteral("inspector-section-rows"), QSize(280, 220));
    // The geometry checks come after the grab because the page has not been laid out before it.
    // More than one and a half times the height of a one-line value means at least two lines.
    EXPECT_GT(longRow->valueLabel()->height(), camera->valueLabel()->height() * 3 / 2) << "the long value wraps";
    EXPECT_EQ(longRow->valueLabel()->geometry().right(), camera->valueLabel()->geometry().right())
        << "values keep to the right edge";
    EXPECT_EQ(longRow->labelLabel()->y(), longRow->valueLabel()->y()) << "the label keeps to the first line";
    EXPECT_EQ(section->card()->width(),
              page.width() - pageColumn->contentsMargins().left() - pageColumn->contentsMargins().right());
    // The point must avoid the rounded corner. With a radius of 12 the corner's centre is at (12,
    // 12), and (6, 6) is about 8.5 away from it, so it lies on the card and not on the well
    // behind.
    const QPoint inCard = section->card()->mapTo(&page, QPoint(6, 6));
    EXPECT_TRUE(nearColour(image.pixelColor(inCard), Palette::paper(), 3)) << "the card is paper on the well";

    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(section->titleLabel());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->role(), QAccessible::Heading);
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(alert);
    ASSERT_NE(row, nullptr);
    // The two labels are not exposed as children. The row itself carries the label as its name and
    // the value as its value, so a screen reader meets them together.
    EXPECT_EQ(row->childCount(), 0) << "one element";
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Kopien"));
    EXPECT_EQ(row->text(QAccessible::Value), QStringLiteral("nur eine"));
}

TEST_F(InspectorPartsTest, BreathingPausesWhileHiddenAndStandsStillWithoutMotion)
{
    // Phase 0 and phase 0.5 are the two extremes of the movement, and the second number changes
    // its sign between them.
    EXPECT_EQ(GentleBreathing::look(0), std::make_pair(0.55, 1.5));
    EXPECT_EQ(GentleBreathing::look(0.5), std::make_pair(1.0, -1.5));
    EXPECT_EQ(GentleBreathing::phaseMilliseconds, 2400);

    QWidget host;
    auto* symbol = new QLabel(QStringLiteral("·"), &host);
    // Declared after the host, so it is destroyed before the host deletes the symbol it works on.
    GentleBreathing breathing(symbol);
    breathing.setActive(true);
    host.show();
    EXPECT_TRUE(breathing.isBreathing());
    // Hiding the parent is enough to pause, since the symbol is no longer visible then. setActive
    // is called only once, so being active outlasts the pauses and showing the widget resumes the
    // movement.
    host.hide();
    EXPECT_TRUE(breathing.isPaused());
    EXPECT_FALSE(breathing.isBreathing());
    host.show();
    EXPECT_TRUE(breathing.isBreathing()) << "it goes on when shown again";
    symbol->hide();
    EXPECT_TRUE(breathing.isPaused());
    symbol->show();
    EXPECT_TRUE(breathing.isBreathing());
    // The effect need not be on the label right after it is shown, so the test waits for it before
    // reading its opacity.
    KELVAST_WAIT_TRUE(qobject_cast<FadeShiftEffect*>(symbol->graphicsEffect()));
    auto* breath = qobject_cast<FadeShiftEffect*>(symbol->graphicsEffect());
    ASSERT_NE(breath, nullptr);
    EXPECT_LT(breath->opacity(), 1) << "it starts faded";

    ReduceMotion::setOn(true);
    EXPECT_FALSE(breathing.isBreathing());
    // Fetched again instead of reusing the earlier pointer, because a widget deletes its old
    // effect when another one is set.
    auto* effect = qobject_cast<FadeShiftEffect*>(symbol->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->opacity(), 1);
    EXPECT_EQ(effect->offset(), 0) << "full opacity at its normal place";
    ReduceMotion::setOn(false);
    EXPECT_TRUE(breathing.isBreathing());
}

TEST_F(InspectorPartsTest, TheInspectorColumnShowsRatingAndCaptureRows)
{
    kelvast::prepareMediaLibraries();
    // The capture rows are read from a real file, so a small JPEG of known size is written first.
    const QString file = tempPath(QStringLiteral("IMG_0042.JPG"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(file, "JPEG"));
    ImageInspector inspector(model->libraryPagesFaces(), &model->ratings(), &model->recordingUses(),
                             &model->recordingCopies());
    ASSERT_NE(inspector.emptyState(), nullptr);
    ASSERT_NE(inspector.emptyBreathing(), nullptr);
    // The empty state and the rating row exclude each other; each accessor returns null while its
    // part is not shown.
    EXPECT_EQ(inspector.ratingControl(), nullptr);
    inspector.resize(300, 500);
    inspector.show();
    EXPECT_TRUE(inspector.emptyBreathing()->isBreathing());
    saveGrab(&inspector, QStringLiteral("inspector-empty"), QSize(300, 400));

    inspect({inspectorPhoto(a, file)});
    // The rating row is there as soon as the selection is set, while the capture rows arrive later
    // and have to be waited for.
    ASSERT_NE(inspector.ratingControl(), nullptr);
    EXPECT_EQ(inspector.emptyState(), nullptr);
    EXPECT_EQ(inspector.ratingControl()->keys(), QStringList{a});
    ASSERT_NE(inspector.captureSection(), nullptr);
    // A JPEG saved by QImage carries no camera data, which leaves two rows: the pixel dimensions
    // and the file size. Only the label of the second is checked, as the byte count depends on the
    // encoder.
    EXPECT_TRUE(QTest::qWaitFor([&] { return inspector.captureRows().size() == 2; }, kelvast::testing::defaultWaitMs));
    EXPECT_EQ(inspector.captureRows().value(0), qMakePair(QStringLiteral("Pixel"), QStringLiteral("40 × 30")));
    EXPECT_EQ(inspector.captureRows().value(1).first, QStringLiteral("Größe"));
    saveGrab(&inspector, QStringLiteral("inspector-one-photo"), QSize(300, 400));
    // The control is asked for anew at each use, since a change of selection can remove it.
    type(inspector.ratingControl(), Qt::Key_4);
    EXPECT_EQ(shown(a), 4);

    // A recording outside the library has no rating key: capture rows only.
    inspect({MediaItem(QStringLiteral("lose"), file, QStringLiteral("IMG_0042.JPG"))});
    EXPECT_EQ(inspector.ratingControl(), nullptr);
    ASSERT_NE(inspector.captureSection(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inspector.captureRows().size() == 2; }, kelvast::testing::defaultWaitMs));

    inspect({inspectorPhoto(a, file), inspectorPhoto(b)});
    // The rating row stays for several recordings because one key can rate them all, while the
    // capture section is only shown for a single one.
    ASSERT_NE(inspector.ratingControl(), nullptr);
    EXPECT_EQ(inspector.captureSection(), nullptr) << "several recordings share the rating row only";
    model->windowState().setSelectionInfo(std::nullopt);
    // Clearing the selection brings the empty state back, so the column can pass through its
    // states repeatedly.
    EXPECT_NE(inspector.emptyState(), nullptr);
}

} // namespace quorvel::testing
