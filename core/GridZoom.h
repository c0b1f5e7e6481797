#pragma once

// The rules behind the media grid: which item an arrow key reaches, how many
// columns fit, the seven zoom steps with their layouts, the thumbnail sizes
// to request, how a pinch becomes zoom steps, and which items of a day a
// compact day row shows. Nothing here draws or stores anything but the zoom
// step in the user defaults.

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kelvast {

enum class GridDirection { up, down, left, right };

struct GridNavigation {
    /// The item an arrow key selects. Items are numbered across all sections
    /// in display order; each section starts a new row of `columns` items
    /// (1 when below 2). Absent when there are no items; the first item when
    /// nothing valid is selected.
    static std::optional<qint64> next(std::optional<qint64> from, GridDirection direction,
                                      const QList<qint64>& sections, qint64 columns);
    /// How many tiles of at least `minimum` width fit; at least 1.
    static int columns(double width, double minimum, double spacing);
};

struct GridZoom {
    struct Layout {
        enum class Kind { grid, days };
        Kind kind = Kind::grid;
        int gridColumns = 0;

        static Layout grid(int columns) { return {Kind::grid, columns}; }
        static Layout days() { return {Kind::days, 0}; }
        /// The number of columns of a grid; absent for the day rows.
        std::optional<int> columns() const;
        bool operator==(const Layout& other) const;
    };

    /// 0 to 6; lower steps show fewer, larger previews.
    int step = 2;

    bool operator==(const GridZoom&) const = default;

    static const std::array<Layout, 7>& layouts();
    static GridZoom standard() { return GridZoom{2}; }
    /// The user-defaults key: "gridZoom" (the step as an integer).
    static QString defaultsKey();
    /// The thumbnail edge lengths that are requested.
    static constexpr std::array<int, 4> thumbnailSides{110, 220, 360, 540};

    /// The zoom at a step, clamped to 0…6.
    static GridZoom atStep(qint64 step);
    /// The stored step when it is 0…6, otherwise the standard zoom.
    static GridZoom fromStored(std::optional<qint64> step);

    Layout layout() const;
    /// Day rows, or a grid of more than 10 columns.
    bool isCompact() const;
    /// One step lower; absent at step 0.
    std::optional<GridZoom> zoomedIn() const;
    /// One step higher; absent at step 6.
    std::optional<GridZoom> zoomedOut() const;
    /// The zoom at step minus n, clamped to 0…6.
    GridZoom zoomed(qint64 by) const;

    static double tileWidth(double width, int columns, double spacing);
    static int thumbnailSide(double tileWidth);
    /// Full factors of 1.3 in a pinch's magnification; positive for spreading.
    static int pinchSteps(double magnification);
    /// At most `limit` item indices out of `count`, spread evenly.
    static QList<qint64> spread(qint64 count, qint64 limit);

    /// Reads "gridZoom" from the user defaults (platform::Defaults or a store
    /// with its typed reads); the standard zoom when unset, not an integer or
    /// out of range.
    template <typename Defaults> static GridZoom read(const Defaults& defaults)
    {
        return fromStored(defaults.integer(defaultsKey()));
    }
    /// Writes the step, clamped to 0…6, as an integer under "gridZoom".
    template <typename Defaults> void write(Defaults& defaults) const
    {
        defaults.setInteger(defaultsKey(), atStep(step).step);
    }
};

size_t qHash(GridDirection direction, size_t seed = 0) noexcept;
size_t qHash(const GridZoom::Layout& layout, size_t seed = 0) noexcept;
size_t qHash(const GridZoom& zoom, size_t seed = 0) noexcept;

} // namespace kelvast
