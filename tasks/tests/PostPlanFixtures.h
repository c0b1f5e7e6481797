#pragma once

// A brand in Berlin and its posts for the post plan tests: dates are given
// as Berlin wall times so the tables read like the plan the user sees.

#include "tasks/Assignment.h"
#include "tasks/Brand.h"
#include "tasks/PostPage.h"

#include "TasksTestSupport.h"

#include "core/Calendar.h"

#include <QDateTime>
#include <QTimeZone>

namespace kelvast::tasks::postplan_testing {

inline const QTimeZone& berlin()
{
    static const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
    return zone;
}

inline Calendar berlinCalendar()
{
    return *Calendar::create(QStringLiteral("Europe/Berlin"));
}

/// The instant of a Berlin wall time (the first of two in a repeated hour).
inline QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return *berlinCalendar().date(year, month, day, hour, minute, second);
}

inline BrandProfile planBrand()
{
    BrandProfile brand(testing::uuid("5B1E2A3C-4D5E-4F60-8172-93A4B5C6D7E8"), QStringLiteral("Nordlicht"),
                       testing::utc(2026, 1, 1));
    brand.timeZoneID = QStringLiteral("Europe/Berlin");
    return brand;
}

inline PostPage onePage()
{
    return PostPage({PostItem{ExportRef{QStringLiteral("library"), *RelativePath::strict(QStringLiteral("2026/a.jpg")),
                                        QStringLiteral("h-a")},
                              PostFocus()}},
                    PostLayoutKind::fill);
}

/// A planned Instagram photo of Nordlicht with one post page.
inline Assignment post(const QString& title, const std::optional<QDateTime>& postAt,
                       AssignmentFormat format = AssignmentFormat::photo)
{
    Assignment a(QUuid::createUuid(), title, format, testing::utc(2026, 1, 1));
    a.platform = Platform::instagram;
    a.brandID = planBrand().id;
    a.status = AssignmentStatus::planned;
    a.postAt = postAt;
    a.postPages = {onePage()};
    return a;
}

inline PostRelease release(PostJobState state)
{
    PostRelease r;
    r.jobID = testing::uuid("00000000-0000-4000-8000-000000000001");
    r.by = QStringLiteral("lena@example.com");
    r.at = testing::utc(2026, 3, 1);
    r.state = state;
    return r;
}

inline QStringList titles(const QList<Assignment>& posts)
{
    QStringList result;
    for (const auto& p : posts)
        result.append(p.title);
    return result;
}

} // namespace kelvast::tasks::postplan_testing
