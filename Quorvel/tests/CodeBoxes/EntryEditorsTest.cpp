/*
 * Drives the code boxes and the crop editor with simulated keys, clicks and moves, and checks
 * CropPlanner's arithmetic on plain rectangles. Input reaches CodeBoxes through its inner field,
 * and the result is read back as code(), activeBox() and the completed signal. CropEditor does not
 * apply what it works out: it emits changeProposed with a rectangle and a flag for the end of a
 * gesture, and its crop stays as it was until setCrop is called. Rectangles are fractions of the
 * picture, so 0.5 is half its width or height.
 */
#include "KelvastCloud/MorvaneAccountInput.h"
#include "Quorvel/CodeBoxes/CodeBoxes.h"
#include "Quorvel/CropEditor/CropEditor.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/WaitAsserts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {

using kelvast::UnitRect;

TEST(CodeBoxesTest, DigitsKeepsAsciiDigitsUpToTheLimit)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Digits of other scripts are dropped, although Unicode counts them as digits too: the Arabic
    // "١٢٣" vanishes and of "１２3" the plain 3 remains. The limit of 6 cuts "1234567" after the 6.
    const Case cases[] = {{"12a34", "1234"}, {"", ""}, {"1234567", "123456"}, {"١٢٣ 12", "12"}, {"１２3", "3"}};
    for (const Case& c : cases)
        EXPECT_EQ(kelvast::MorvaneAccountInput::digits(QString::fromUtf8(c.in), 6), QString::fromUtf8(c.out)) << c.in;
}

TEST(CodeBoxesTest, PasteTypeAndDelete)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* boxes = new CodeBoxes;
    layout->addWidget(boxes);
    QStringList completions;
    QObject::connect(boxes, &CodeBoxes::completed, [&](const QString& c) { completions.append(c); });
    window.show();
    // Keyboard focus is given to widgets of the active window, so the wait for the focus below
    // needs this first.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The boxes take the focus after 0.25 s.
    KELVAST_WAIT_TRUE(boxes->isFocused());
    EXPECT_EQ(boxes->activeBox(), 0);

    // The text holds eight digits, 48219315 in a row. The first six fill the boxes and the 15 of
    // the validity is cut off.
    QGuiApplication::clipboard()->setText(QStringLiteral("Dein Code lautet 48 21 93 – gültig 15 Minuten"));
    QTest::keyClick(boxes->field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(boxes->code(), QStringLiteral("482193"));
    EXPECT_EQ(completions, QStringList{QStringLiteral("482193")});
    EXPECT_EQ(boxes->activeBox(), 5);
    const QImage image = testing::saveGrab(&window, QStringLiteral("code-boxes-full"));
    EXPECT_FALSE(image.isNull());

    // A seventh digit changes nothing in full boxes, yet completed is emitted once more with the
    // same code, so a receiver must cope with repeats.
    QTest::keyClick(boxes->field(), Qt::Key_7);
    EXPECT_EQ(boxes->code(), QStringLiteral("482193"));
    EXPECT_EQ(completions.size(), 2);

    // The active box is 5 before and after: with six digits it is the last box, with five the
    // first empty one. Falling below six emits nothing.
    QTest::keyClick(boxes->field(), Qt::Key_Backspace);
    EXPECT_EQ(boxes->code(), QStringLiteral("48219"));
    EXPECT_EQ(boxes->activeBox(), 5);
    EXPECT_EQ(completions.size(), 2);

    boxes->setCode(QStringLiteral("12"));
    QTest::keyClick(boxes->field(), Qt::Key_X);
    EXPECT_EQ(boxes->code(), QStringLiteral("12"));
    EXPECT_EQ(boxes->activeBox(), 2);
    testing::saveGrab(&window, QStringLiteral("code-boxes-partial"));

    boxes->setFocused(false);
    EXPECT_EQ(boxes->activeBox(), -1);
    EXPECT_EQ(boxes->field()->accessibleName(), QStringLiteral("Code aus der Mail, sechs Ziffern"));
}

TEST(CropEditorTest, PlannerScalesAndMoves)
{
    struct Case {
        UnitRect in;
        double factor;
        UnitRect out;
    };
    // Row 1: 0.2 * 0.1 would be 0.02, but the side stops at 0.1, and the centre 0.5 stays, so x is
    // 0.45. Row 2: the width stops at 1, which makes the real factor 2 for both sides; the height
    // is 0.5, y is 0.425 - 0.25 = 0.175, and x is pushed from -0.05 to 0. A rectangle without
    // width and a negative factor give the input back.
    const Case cases[] = {
        {{0.4, 0.4, 0.2, 0.2}, 0.1, {0.45, 0.45, 0.1, 0.1}},
        {{0.2, 0.3, 0.5, 0.25}, 3, {0, 0.175, 1, 0.5}},
        {{0.2, 0.2, 0, 0.5}, 2, {0.2, 0.2, 0, 0.5}},
        {{0.2, 0.2, 0.5, 0.5}, -1, {0.2, 0.2, 0.5, 0.5}},
    };
    for (const Case& c : cases) {
        const UnitRect r = CropPlanner::scaled(c.in, c.factor);
        EXPECT_NEAR(r.x, c.out.x, 1e-9);
        EXPECT_NEAR(r.y, c.out.y, 1e-9);
        EXPECT_NEAR(r.width, c.out.width, 1e-9);
        EXPECT_NEAR(r.height, c.out.height, 1e-9);
    }
    // The width 1.4 is first cut to 1, which leaves no room to move, so the shift of 0.3 ends at x
    // 0.
    const UnitRect wide = CropPlanner::moved({0, 0, 1.4, 0.5}, 0.3, 0);
    EXPECT_DOUBLE_EQ(wide.width, 1.0);
    EXPECT_DOUBLE_EQ(wide.x, 0.0);
}

TEST(CropEditorTest, GeometryDragClicksAndPinch)
{
    // At 1.5 the picture fills the 300 px of width and is 200 high, which leaves 50 px above it.
    // The frame starts at 0.25 * 300 = 75 and 50 + 0.1 * 200 = 70.
    CropEditor editor(1.5, {QStringLiteral("4:5"), {0.25, 0.1, 0.5, 0.8}, true});
    editor.resize(300, 300);
    editor.show();
    EXPECT_EQ(editor.pictureArea(), QRectF(0, 50, 300, 200));
    EXPECT_EQ(editor.frameRect(), QRectF(75, 70, 150, 160));
    EXPECT_EQ(editor.accessibleLabel(), QStringLiteral("Ausschnitt 4:5"));
    EXPECT_EQ(editor.accessibleValue(), QStringLiteral("Das Original bleibt unverändert."));

    QList<std::pair<UnitRect, bool>> proposals;
    QObject::connect(&editor, &CropEditor::changeProposed, [&](const UnitRect& r, bool finished) {
        proposals.append({r, finished});
    });

    // Drag much further than the picture is wide: the frame stops at the right edge.
    QTest::mousePress(&editor, Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseMove(&editor, QPoint(160, 150));
    QTest::mouseMove(&editor, QPoint(299, 150));
    QMouseEvent far(QEvent::MouseMove, QPointF(900, 150), QPointF(900, 150), Qt::NoButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&editor, &far);
    EXPECT_TRUE(editor.isActive());
    ASSERT_GE(proposals.size(), 3);
    EXPECT_DOUBLE_EQ(proposals.last().first.x, 0.5);
    EXPECT_FALSE(proposals.last().second);
    // Each step is computed from the origin, so the first step moved by 10 px.
    EXPECT_NEAR(proposals.first().first.x, 0.25 + 10.0 / 300, 1e-9);
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, QPoint(299, 150));
    // The closing proposal repeats the crop the editor holds. Nobody applied the proposals of the
    // drag, so that is still the rectangle from before it.
    EXPECT_EQ(proposals.last().first, editor.crop().rect);
    EXPECT_TRUE(proposals.last().second);
    editor.setCrop({QStringLiteral("4:5"), {0.5, 0.1, 0.5, 0.8}, true});

    // Click beside the frame clears active; on it sets it.
    QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(20, 150));
    EXPECT_FALSE(editor.isActive());
    QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(220, 150));
    EXPECT_TRUE(editor.isActive());

    proposals.clear();
    editor.setActive(false);
    editor.pinch(0.5);
    EXPECT_TRUE(editor.isActive());
    // Factors count from the start of the pinch: 0.5 * 0.8 = 0.4, where chaining both would give
    // 0.2.
    editor.pinch(0.8);
    ASSERT_EQ(proposals.size(), 2);
    EXPECT_NEAR(proposals[1].first.width, 0.4, 1e-9); // from the origin, not the last proposal
    editor.endPinch();
    EXPECT_EQ(proposals.last().first, editor.crop().rect);
    EXPECT_TRUE(proposals.last().second);

    // One step is a tenth of the held crop, 0.8 * 1.1 = 0.88. The decrement below starts from 0.8
    // again and gives 0.72, because no proposal was applied.
    editor.increment();
    EXPECT_NEAR(proposals.last().first.height, 0.88, 1e-9);
    EXPECT_TRUE(proposals.last().second);
    editor.decrement();
    EXPECT_NEAR(proposals.last().first.height, 0.72, 1e-9);
}

TEST(CropEditorTest, ProfileZonesAndEmptyArea)
{
    SafeZoneProfile profile{
        QStringLiteral("instagram-reels"),
        QStringLiteral("Instagram Reels"),
        QStringLiteral("9:16"),
        {{BlockedZone::Edge::bottom, {0, 0.8, 1, 0.2}}, {BlockedZone::Edge::right, {0.85, 0.3, 0.15, 0.5}}},
        std::nullopt};
    QLabel picture;
    picture.resize(300, 400);
    picture.setAutoFillBackground(true);
    QPalette pal = picture.palette();
    pal.setColor(QPalette::Window, Palette::accentTint());
    picture.setPalette(pal);
    auto* editor = new CropEditor(0.75, {QStringLiteral("9:16"), {0.2, 0, 0.5625, 1}, false}, profile, &picture);
    editor->resize(300, 400);
    EXPECT_EQ(editor->accessibleValue(),
              QStringLiteral("Verdeckte Bereiche von Instagram Reels schraffiert. Das Original bleibt unverändert."));
    testing::saveGrab(&picture, QStringLiteral("crop-editor"), QSize(300, 400));

    // An aspect of 0 gives no picture area, so there is no frame to take hold of and the drag
    // proposes nothing. The step by increment needs no pixels and still proposes.
    CropEditor empty(0, {QStringLiteral("1:1"), {0.1, 0.1, 0.5, 0.5}, false});
    empty.resize(200, 200);
    empty.show();
    EXPECT_TRUE(empty.frameRect().isEmpty());
    QList<std::pair<UnitRect, bool>> proposals;
    QObject::connect(&empty, &CropEditor::changeProposed, [&](const UnitRect& r, bool finished) {
        proposals.append({r, finished});
    });
    QTest::mousePress(&empty, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(&empty, QPoint(90, 50));
    QTest::mouseRelease(&empty, Qt::LeftButton, {}, QPoint(90, 50));
    EXPECT_TRUE(proposals.isEmpty());
    empty.increment();
    EXPECT_EQ(proposals.size(), 1);
}

} // namespace quorvel
