#pragma once

// The invariant of the library snapshot's fuzz target, shared by the
// libFuzzer target (scripts/fuzz.sh) and the replay of its corpus in
// quorvel_tests. The input is the content of a library's snapshot file.
//
// The snapshot is read as the parser goes, without a document of the whole
// file; what it reads must be what decoding the whole document gives: the
// same snapshot, or a failure for both (not JSON, not an object, "folder"
// or "files" missing or of the wrong form, a file that is not one). Only
// the decoding error is thrown. A snapshot read, written again, reads as
// the same snapshot.

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "core/Json.h"
#include "core/KelvastError.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace quorvel::fuzz {

/// The snapshot decoded from the whole document, or nothing where that
/// fails.
inline std::optional<LibraryStore::Snapshot> librarySnapshotFromDocument(const QByteArray& bytes)
{
    try {
        const kelvast::Json document = kelvast::Json::parse(bytes.constBegin(), bytes.constEnd());
        if (!document.is_object())
            return std::nullopt;
        const auto folder = document.find("folder");
        const auto files = document.find("files");
        if (folder == document.end() || files == document.end() || !folder->is_string() || !files->is_array())
            return std::nullopt;
        const kelvast::json::DateCoding dates = kelvast::json::DateCoding::secondsSince2001();
        LibraryStore::Snapshot snapshot;
        snapshot.folder = folder->get<QString>();
        for (const kelvast::Json& file : *files)
            snapshot.files.append(kelvast::LibraryFile::fromJson(file, dates));
        return snapshot;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

inline std::string checkLibrarySnapshot(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<LibraryStore::Snapshot> read;
    try {
        read = LibraryStore::Snapshot::decode(bytes);
    } catch (const kelvast::DecodingError&) {
    } catch (const std::exception& error) {
        return std::string("reading threw another error than the decoding error: ") + error.what();
    } catch (...) {
        return "reading threw something that is not an error";
    }
    const std::optional<LibraryStore::Snapshot> whole = librarySnapshotFromDocument(bytes);
    if (read.has_value() != whole.has_value())
        return read ? "read a snapshot where the whole document fails" : "failed where the whole document reads";
    if (!read)
        return {};
    if (!(*read == *whole))
        return "read another snapshot than the whole document holds";

    const QByteArray written = read->encode();
    try {
        if (!(LibraryStore::Snapshot::decode(written) == *read))
            return "the snapshot written and read again is another: " + written.left(300).toStdString();
    } catch (const std::exception& error) {
        return std::string("the snapshot written does not read: ") + error.what();
    }
    return {};
}

} // namespace quorvel::fuzz
