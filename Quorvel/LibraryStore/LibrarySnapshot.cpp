// The library's snapshot file: written part by part, read as the parser goes.
// On its own so the fuzz target of the reader builds without the rest of
// the store.
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "core/Json.h"
#include "core/KelvastError.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

using kelvast::LibraryFile;

namespace detail_librarysnapshot {

/// Reads a snapshot as the parser goes, without a document of the whole
/// file: each element of "files" is built as a small value of its own,
/// decoded into the list and let go. The outcome is that of decoding the
/// whole document: the last of repeated keys counts, unknown keys are
/// passed over, and the errors come in the same order (not JSON; not an
/// object; "folder" missing; "files" missing; either of the wrong form; the
/// first bad file in order).
class SnapshotReader : public nlohmann::json_sax<kelvast::Json> {
public:
    using Json = kelvast::Json;

    LibraryStore::Snapshot finish()
    {
        if (!m_isObject)
            throw kelvast::DecodingError(QStringLiteral("Objekt erwartet"));
        if (!m_folder)
            throw kelvast::DecodingError(QStringLiteral("Schlüssel fehlt: folder"));
        if (!m_filesAreArray)
            throw kelvast::DecodingError(m_sawFiles ? QStringLiteral("„folder“ oder „files“ hat die falsche Form")
                                                    : QStringLiteral("Schlüssel fehlt: files"));
        if (!m_folder->is_string())
            throw kelvast::DecodingError(QStringLiteral("„folder“ oder „files“ hat die falsche Form"));
        if (m_fileError)
            std::rethrow_exception(m_fileError);
        LibraryStore::Snapshot snapshot;
        snapshot.folder = m_folder->get<QString>();
        snapshot.files = std::move(m_files);
        return snapshot;
    }

    bool null() override { return value(Json(nullptr)); }
    bool boolean(bool v) override { return value(Json(v)); }
    bool number_integer(number_integer_t v) override { return value(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return value(Json(v)); }
    bool string(string_t& v) override { return value(Json(std::move(v))); }
    bool binary(binary_t&) override { return true; } // JSON text has none

    bool start_object(std::size_t) override
    {
        if (m_depth++ == 0) {
            m_isObject = true;
            return true;
        }
        return open(Json::object());
    }
    bool key(string_t& name) override
    {
        if (m_depth == 1)
            m_key = std::move(name);
        else if (!m_stack.empty())
            m_elementKey = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }

    bool start_array(std::size_t) override
    {
        if (m_depth++ == 0)
            return true; // a document that is not an object: told at the end
        if (m_depth == 2 && m_key == "files") {
            // The last "files" counts.
            m_sawFiles = true;
            m_filesAreArray = true;
            m_inFiles = true;
            m_files.clear();
            m_fileError = nullptr;
            return true;
        }
        return open(Json::array());
    }
    bool end_array() override
    {
        if (m_depth == 2 && m_inFiles) {
            --m_depth;
            m_inFiles = false;
            return true;
        }
        return close();
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // A value of the top object, or part of an element of "files", or part
    // of a value passed over.
    bool value(Json v)
    {
        if (m_depth == 1) {
            keyValue(std::move(v));
            return true;
        }
        if (!m_stack.empty()) {
            place(std::move(v));
            return true;
        }
        if (m_depth == 2 && m_inFiles)
            file(v); // an element that is not an object: refused by the file's own decoding
        return true;
    }

    // Opens an object or array that is an element of "files", lies in one,
    // or is a value of the top object.
    bool open(Json made)
    {
        const bool element = m_depth == 3 && m_inFiles && m_stack.empty();
        const bool topValue = m_depth == 2 && m_stack.empty();
        if (!element && !topValue && m_stack.empty())
            return true; // inside a value passed over
        if (topValue && m_key != "folder") {
            // Passed over, only its depth is followed.
            if (m_key == "files") {
                m_sawFiles = true;
                m_filesAreArray = false;
                m_inFiles = false;
                m_files.clear();
            }
            return true;
        }
        if (m_stack.empty()) {
            m_element = std::move(made);
            m_stack.push_back(&m_element);
        } else {
            m_stack.push_back(&place(std::move(made)));
        }
        return true;
    }

    bool close()
    {
        --m_depth;
        if (m_stack.empty())
            return true;
        m_stack.pop_back();
        if (!m_stack.empty())
            return true;
        if (m_inFiles && m_depth == 2)
            file(m_element);
        else if (m_depth == 1)
            keyValue(std::move(m_element));
        m_element = Json();
        return true;
    }

    Json& place(Json v)
    {
        Json& top = *m_stack.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return top.back();
        }
        Json& slot = top[m_elementKey];
        slot = std::move(v);
        return slot;
    }

    void keyValue(Json v)
    {
        if (m_key == "folder") {
            m_folder = std::move(v);
        } else if (m_key == "files") {
            m_sawFiles = true;
            m_filesAreArray = false;
            m_inFiles = false;
            m_files.clear();
        }
    }

    void file(const Json& element)
    {
        if (m_fileError)
            return; // the first bad file decides; the rest is only parsed
        try {
            m_files.append(LibraryFile::fromJson(element, m_dates));
        } catch (...) {
            m_fileError = std::current_exception();
        }
    }

    const kelvast::json::DateCoding m_dates = kelvast::json::DateCoding::secondsSince2001();
    int m_depth = 0;
    bool m_isObject = false;
    std::string m_key;
    std::optional<Json> m_folder;
    bool m_sawFiles = false;
    bool m_filesAreArray = false;
    bool m_inFiles = false;
    QList<LibraryFile> m_files;
    std::exception_ptr m_fileError;
    // The value being built and the path to its innermost open part.
    Json m_element;
    std::vector<Json*> m_stack;
    std::string m_elementKey;
};

} // namespace detail_librarysnapshot

// ---- snapshot ------------------------------------------------------------------

QByteArray LibraryStore::Snapshot::encode() const
{
    // The document's text written part by part, each file's object on its
    // own, as the whole document would be written (keys in order: "files",
    // "folder"), without holding the whole document.
    const kelvast::json::DateCoding dates = kelvast::json::DateCoding::secondsSince2001();
    QByteArray text;
    text.reserve(qsizetype(files.size()) * 80 + folder.size() + 32);
    text.append("{\"files\":[");
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i > 0)
            text.append(',');
        text.append(kelvast::json::compact(files.at(i).toJson(dates)));
    }
    text.append("],\"folder\":");
    text.append(kelvast::json::compact(kelvast::Json(folder)));
    text.append('}');
    return text;
}

LibraryStore::Snapshot LibraryStore::Snapshot::decode(const QByteArray& bytes)
{
    detail_librarysnapshot::SnapshotReader reader;
    if (!kelvast::Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &reader))
        throw kelvast::DecodingError(QStringLiteral("Kein JSON"));
    return reader.finish();
}

} // namespace quorvel
