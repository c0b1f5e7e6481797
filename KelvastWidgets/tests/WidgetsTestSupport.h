#pragma once

// Shared pieces of the widget view tests: a fixed moment and calendar, the
// fonts, pictures for a person to look at, and pixel checks.

#include "KelvastWidgets/GlanceStyle.h"
#include "core/Calendar.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "testsupport/TestPaths.h"
#include <cstdlib>

namespace kelvast::widgetstest {

inline Calendar berlin()
{
    static const Calendar calendar = [] {
        // The fonts are registered once, before the first view is drawn.
        GlanceText::registerFonts(kelvast::testing::buildPath(KELVAST_WIDGETS_FONTS));
        return *Calendar::create(QStringLiteral("Europe/Berlin"));
    }();
    return calendar;
}

/// Tuesday, 4 November 2025, 10:00 in Berlin.
inline QDateTime now()
{
    return *berlin().date(2025, 11, 4, 10, 0);
}

/// Saves a picture under the build folder for a person to look at.
inline void savePicture(const QImage& image, const QString& name)
{
    const QString folder = kelvast::testing::buildPath(KELVAST_WIDGETS_TEST_OUTPUT);
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

/// The colour seen at a pixel is within `tolerance` of `expected` in each
/// channel. Pixels that are nearly transparent do not count: their colour
/// is too coarse to tell.
inline bool closeTo(const QColor& seen, const QColor& expected, int tolerance = 24)
{
    return std::abs(seen.red() - expected.red()) <= tolerance && std::abs(seen.green() - expected.green()) <= tolerance
        && std::abs(seen.blue() - expected.blue()) <= tolerance && seen.alpha() >= 48;
}

/// The texts a list of drawn texts holds, in drawing order.
inline QStringList strings(const QList<DrawnText>& texts)
{
    QStringList list;
    for (const DrawnText& text : texts)
        list.append(text.text);
    return list;
}

/// The drawn text with exactly this text; fails the test when there is none.
inline DrawnText find(const QList<DrawnText>& texts, const QString& text)
{
    for (const DrawnText& drawn : texts)
        if (drawn.text == text)
            return drawn;
    ADD_FAILURE() << "not drawn: " << text.toStdString() << " (drawn: " << strings(texts).join(" | ").toStdString()
                  << ")";
    return {};
}

} // namespace kelvast::widgetstest
