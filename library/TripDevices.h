#pragma once

// The devices of an adventure (rows with counts, the picker's options, the
// filter, merged device names) and its facts line (photos, videos, days,
// devices). Where a device name, a copy count or a capture time comes from is
// the caller's business: every operation takes functions for them.

#include "core/Calendar.h"
#include "core/LibraryFile.h"
#include "core/RelativePath.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kelvast {

namespace TripDevices {

using NameFunction = std::function<std::optional<QString>(const RelativePath&)>;
using CopiesFunction = std::function<std::optional<qint64>(const RelativePath&)>;

struct Row {
    std::optional<QString> name;
    int photos = 0;
    int videos = 0;
    int twice = 0;
    bool operator==(const Row&) const = default;
    int shots() const { return photos + videos; }
};

struct Pick {
    std::optional<QString> value; ///< named(text), or unnamed when absent
    static Pick named(QString text) { return Pick{std::move(text)}; }
    static Pick unnamed() { return Pick{std::nullopt}; }
    static Pick fromName(const std::optional<QString>& name) { return Pick{name}; }
    const std::optional<QString>& name() const { return value; }
    bool operator==(const Pick&) const = default;
};

struct Option {
    Pick pick;
    int count = 0;
    bool operator==(const Option&) const = default;
};

/// Device names per file, a short name merged into the one longer name that
/// extends it ("DJI" into "DJI Mini 4 Pro").
QHash<RelativePath, QString> naming(const QList<LibraryFile>& files, const NameFunction& name);
QList<Row> rows(const QList<LibraryFile>& photos, const QList<LibraryFile>& videos, const NameFunction& name,
                const CopiesFunction& copies);
QList<Option> options(const QList<LibraryFile>& all, const QList<LibraryFile>& shown, const NameFunction& name);
QList<LibraryFile> filter(const QList<LibraryFile>& files, const std::optional<Pick>& pick, const NameFunction& name);

} // namespace TripDevices

struct TripFacts {
    int photos = 0;
    int videos = 0;
    int days = 0;
    int devices = 0;

    bool operator==(const TripFacts&) const = default;

    static TripFacts of(const QList<LibraryFile>& photos, const QList<LibraryFile>& videos,
                        const std::function<std::optional<QDateTime>(const RelativePath&)>& captured,
                        const TripDevices::NameFunction& name, const Calendar& calendar);
    /// "1 Tag", "3 Tage"; absent for 0.
    std::optional<QString> dayLabel() const;
    /// "1 Gerät", "2 Geräte"; absent for 0.
    std::optional<QString> deviceLabel() const;
};

} // namespace kelvast
