#pragma once

// Small posts for the tests of the post rules and the tool arguments:
// exports named like files, pages of a layout, and a post built from them.

#include "tasks/Assignment.h"
#include "tasks/PostPage.h"

#include "core/RelativePath.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <optional>
#include <ostream>

// Texts in failure messages as text, not as bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kelvast::publish::test::posts {

using tasks::Assignment;
using tasks::AssignmentFormat;
using tasks::ExportRef;
using tasks::PostItem;
using tasks::PostLayoutKind;
using tasks::PostPage;

inline QDateTime instant(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

/// The moment the tests are written at.
inline QDateTime testNow()
{
    return instant(2026, 11, 20, 12, 0);
}

/// An export of the library under "Exporte/", its content hash named after
/// the file.
inline ExportRef exportNamed(const QString& name)
{
    return ExportRef{QStringLiteral("library"), *RelativePath::make(QStringLiteral("Exporte/") + name),
                     QStringLiteral("hash-") + name};
}

/// A page of the layout holding the named exports.
inline PostPage pageOf(PostLayoutKind layout, const QStringList& names, qint64 span = 2)
{
    QList<PostItem> items;
    for (const QString& name : names)
        items.append(PostItem{exportNamed(name), {}});
    return PostPage(items, layout, tasks::PostBackground::white, 0, span);
}

/// `count` fill pages of one image each, named "Bild1.jpg" onwards.
inline QList<PostPage> fillPages(int count)
{
    QList<PostPage> pages;
    for (int i = 1; i <= count; ++i)
        pages.append(pageOf(PostLayoutKind::fill, {QStringLiteral("Bild%1.jpg").arg(i)}));
    return pages;
}

/// A post of the format with the pages, at `postAt`.
inline Assignment postWith(AssignmentFormat format, const QList<PostPage>& pages,
                           const std::optional<QDateTime>& postAt = testNow().addDays(1))
{
    Assignment post(QUuid::createUuid(), QStringLiteral("Herbst am See"), format, testNow().addDays(-3));
    post.postPages = pages;
    post.postAt = postAt;
    return post;
}

} // namespace kelvast::publish::test::posts
