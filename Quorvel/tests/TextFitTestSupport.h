#pragma once

// Whether the texts of a window show whole: what the page tour asks of
// every page and sheet, and the tests of the steps it does not reach.

#include "Quorvel/Design/TextLines.h"
#include "testsupport/WaitAsserts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace quorvel::testing {

/// `widget`'s left and right edge in the coordinates of its window.
inline std::pair<int, int> horizontalSpan(const QWidget* widget)
{
    const QPoint left = widget->mapTo(widget->window(), QPoint(0, 0));
    return {left.x(), left.x() + widget->width()};
}

/// Whether every ancestor up to the window holds the widget's whole width.
inline bool wholeAcross(const QWidget* widget)
{
    const auto [left, right] = horizontalSpan(widget);
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        const auto [upLeft, upRight] = horizontalSpan(up);
        if (left < upLeft || right > upRight)
            return false;
        if (up->isWindow())
            break;
    }
    return true;
}

/// Whether the widget and all its ancestors are shown.
inline bool reallyShown(const QWidget* widget)
{
    return widget->isVisible() && !widget->visibleRegion().isEmpty();
}

/// A text widget's name in a fault: its text's start and its object name.
inline QString textWidgetName(const QWidget* widget, const QString& text)
{
    return QStringLiteral("„%1“ (%2 %3)")
        .arg(text.left(30), QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

/// The texts in `root` that do not show whole without saying so:
/// - a one-line label whose text is wider than the label, cut without "…";
/// - a word-wrapping label narrower than its longest word, or lower than
///   its lines need (cut at the bottom);
/// - a text set in lines (`ClampedText`) lower than the lines it sets;
/// - a button or other widget without a layout of its own squeezed below
///   the least width it asks for: the painted texts (due dates, pills,
///   chips) ask for the width they draw in, or elide within less;
/// - any of them cut at the side by something around it.
/// Texts an item view paints in its rows (the sidebar) are elided by
/// their delegates and are not looked at here.
inline QStringList cutTexts(const QWidget* root)
{
    QStringList faults;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        // Shown, also where a scroll area holds it out of sight.
        if (!widget->isVisible() || widget->isWindow() || widget->width() <= 0)
            continue;
        const auto* label = qobject_cast<const QLabel*>(widget);
        const auto* clamped = qobject_cast<const ClampedText*>(widget);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        QString text;
        if (label && label->pixmap().isNull())
            text = label->text();
        else if (clamped)
            text = clamped->text();
        else if (button)
            text = button->text().isEmpty() ? button->accessibleName() : button->text();
        if (label && !text.isEmpty()) {
            const QRect room = label->contentsRect();
            if (!label->wordWrap()) {
                const bool plain = label->textFormat() == Qt::PlainText
                    || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
                const int needed = plain ? label->fontMetrics().horizontalAdvance(text)
                                         : label->sizeHint().width() - (label->width() - room.width());
                // Every line of a text of several lines.
                int widest = needed;
                if (plain && text.contains(QLatin1Char('\n'))) {
                    widest = 0;
                    for (const QString& line : text.split(QLatin1Char('\n')))
                        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
                }
                if (widest > room.width() + 1)
                    faults << textWidgetName(label, text)
                            + QStringLiteral(" is cut: %1 of %2").arg(room.width()).arg(widest);
            } else {
                if (label->minimumSizeHint().width() > label->width() + 1)
                    faults << textWidgetName(label, text)
                            + QStringLiteral(" has a word of %1 in %2")
                                  .arg(label->minimumSizeHint().width())
                                  .arg(label->width());
                else if (label->heightForWidth(label->width()) > label->height() + 1)
                    faults << textWidgetName(label, text)
                            + QStringLiteral(" is cut at the bottom: %1 of %2")
                                  .arg(label->height())
                                  .arg(label->heightForWidth(label->width()));
            }
        } else if (clamped && !text.isEmpty()) {
            if (clamped->heightForWidth(clamped->width()) > clamped->height() + 1)
                faults << textWidgetName(clamped, text)
                        + QStringLiteral(" is cut at the bottom: %1 of %2")
                              .arg(clamped->height())
                              .arg(clamped->heightForWidth(clamped->width()));
        } else if (!widget->layout() && !qobject_cast<const QScrollBar*>(widget)
                   && widget->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored
                   && widget->width() + 1 < widget->minimumSizeHint().width()) {
            faults << textWidgetName(widget, text)
                    + QStringLiteral(" is %1 wide, needs %2")
                          .arg(widget->width())
                          .arg(widget->minimumSizeHint().width());
        }
        if ((label || clamped || button) && !text.isEmpty() && !wholeAcross(widget))
            faults << textWidgetName(widget, text) + QStringLiteral(" is cut at the side");
    }
    return faults;
}

/// Waits until the text set in lines below `root` that holds `text` has
/// the height of the lines it sets at its width; then expects `lines` of
/// them, the last cut with "…", and waits until nothing in `window` is cut
/// without "…".
inline void expectSetInLinesCut(const QWidget* root, const QString& text, qsizetype lines, const QWidget* window)
{
    const ClampedText* shown = nullptr;
    for (const ClampedText* each : root->findChildren<ClampedText*>())
        if (each->text() == text)
            shown = each;
    ASSERT_NE(shown, nullptr);
    KELVAST_WAIT_TRUE(shown->isVisible() && shown->width() > 0
                      && shown->height() >= shown->heightForWidth(shown->width()));
    const QStringList set = shown->lines(shown->width());
    ASSERT_EQ(set.size(), lines) << set.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(set.last().endsWith(QStringLiteral("…")));
    // A part made anew (the step trail) takes its width as the layout
    // comes round to it.
    KELVAST_WAIT_EQ(cutTexts(window).join(QStringLiteral("; ")).toStdString(), std::string());
}

} // namespace quorvel::testing
