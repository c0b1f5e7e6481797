#pragma once

// The invariant of the organize journal's fuzz target, shared by the
// libFuzzer target (scripts/fuzz.sh) and the replay of its corpus in
// library_tests. The input is read the two ways the cleanup's records come
// back from the disk:
//   - whole, as a stored cleanup protocol ("ordnen-protokolle/…json"), the
//     library documents' form read into an `Outcome`;
//   - line by line, as the journal of a running cleanup, each line one
//     `Done` record.
// Reading either fails with an error of the standard kind (the loaders
// catch those and set the file aside) or gives records that, written in
// their stored form and read again, are the same records.

#include "core/Json.h"
#include "library/LibraryDocument.h"
#include "library/OrganizeCleanup.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace kelvast::fuzz {

inline std::string checkOrganizeJournal(const std::uint8_t* data, std::size_t size)
{
    using OrganizeCleanup::Done;
    using OrganizeCleanup::Outcome;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    std::optional<Outcome> outcome;
    try {
        outcome = Outcome::fromJson(LibraryDocument::decode(bytes));
    } catch (const std::exception&) {
    } catch (...) {
        return "reading the protocol threw something that is not an error";
    }
    if (outcome) {
        try {
            const QByteArray written = LibraryDocument::encode(outcome->toJson());
            if (!(Outcome::fromJson(LibraryDocument::decode(written)) == *outcome))
                return "the protocol written and read again is another";
        } catch (const std::exception& error) {
            return std::string("the protocol written could not be read again: ") + error.what();
        }
    }

    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        std::optional<Done> done;
        try {
            done = Done::fromJson(json::parse(line));
        } catch (const std::exception&) {
        } catch (...) {
            return "reading a journal line threw something that is not an error";
        }
        if (!done)
            continue;
        try {
            const QByteArray written = json::compact(done->toJson());
            if (written.contains('\n'))
                return "a record written takes more than one line";
            if (!(Done::fromJson(json::parse(written)) == *done))
                return "the record written and read again is another";
        } catch (const std::exception& error) {
            return std::string("the record written could not be read again: ") + error.what();
        }
    }
    return {};
}

} // namespace kelvast::fuzz
