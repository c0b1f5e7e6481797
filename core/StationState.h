#pragma once

// How fully one place (library, backup, a cloud) holds an adventure's
// recordings: what the station dot of the design system draws and what the
// model computes for each place.

namespace kelvast {

struct StationState {
    enum class Kind { complete, partial, missing, offline };
    Kind kind = Kind::complete;
    double fraction = 0;
    static StationState complete() { return {Kind::complete, 0}; }
    static StationState partial(double f) { return {Kind::partial, f}; }
    static StationState missing() { return {Kind::missing, 0}; }
    static StationState offline() { return {Kind::offline, 0}; }
    bool operator==(const StationState&) const = default;
};

} // namespace kelvast
