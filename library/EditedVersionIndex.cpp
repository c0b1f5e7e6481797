#include "library/EditedVersionIndex.h"

#include "core/EditedDetector.h"
#include "core/GermanFormat.h"
#include "core/JsonPieces.h"
#include "core/ParallelEach.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvast {

Json EditedVersion::toJson() const
{
    Json j{{"path", path}, {"verdict", verdict}};
    if (original)
        j["original"] = *original;
    if (confidence)
        j["confidence"] = *confidence;
    return j;
}

EditedVersion EditedVersion::fromJson(const Json& value)
{
    try {
        EditedVersion v;
        v.path = json::required(value, "path").get<RelativePath>();
        v.verdict = json::required(value, "verdict").get<EditVerdict>();
        if (const Json* o = json::optionalMember(value, "original"))
            v.original = o->get<RelativePath>();
        if (const Json* c = json::optionalMember(value, "confidence"))
            v.confidence = c->get<MatchConfidence>();
        return v;
    } catch (const nlohmann::json::exception& error) {
        throw DecodingError(QString::fromUtf8(error.what()));
    }
}

EditedVersionIndex::EditedVersionIndex(QList<EditedVersion> list)
{
    const auto plain = [](const EditedVersion& v) {
        return !v.isEdited() && !v.verdict.tool && !v.original && !v.confidence;
    };
    qsizetype plainCount = 0;
    for (const EditedVersion& v : std::as_const(list))
        plainCount += plain(v) ? 1 : 0;
    m_plain.reserve(plainCount);
    m_records.reserve(list.size() - plainCount);
    for (EditedVersion& v : list) {
        // The first record of a path counts, in either table.
        if (plain(v)) {
            if (!m_records.contains(v.path) && !m_plain.contains(v.path))
                m_plain.insert(v.path, v.verdict.kind);
            continue;
        }
        if (v.isEdited() && v.original)
            m_byOriginal[*v.original].push_back(v);
        if (m_plain.contains(v.path))
            continue;
        // One lookup: a new path's slot is made empty and filled here.
        const qsizetype before = m_records.size();
        EditedVersion& slot = m_records[v.path];
        if (m_records.size() != before)
            slot = std::move(v);
    }
    for (auto& versions : m_byOriginal)
        std::stable_sort(versions.begin(), versions.end(),
                         [](const EditedVersion& a, const EditedVersion& b) { return a.path < b.path; });
}

const EditedVersionIndex& EditedVersionIndex::empty()
{
    static const EditedVersionIndex index;
    return index;
}

QHash<RelativePath, EditedVersion> EditedVersionIndex::records() const
{
    QHash<RelativePath, EditedVersion> all = m_records;
    all.reserve(m_records.size() + m_plain.size());
    for (auto it = m_plain.cbegin(); it != m_plain.cend(); ++it)
        all.insert(it.key(),
                   EditedVersion{it.key(), EditVerdict{it.value(), std::nullopt}, std::nullopt, std::nullopt});
    return all;
}

std::optional<EditedVersion> EditedVersionIndex::record(const RelativePath& path) const
{
    auto it = m_records.constFind(path);
    if (it != m_records.constEnd())
        return *it;
    auto plain = m_plain.constFind(path);
    if (plain == m_plain.constEnd())
        return std::nullopt;
    return EditedVersion{plain.key(), EditVerdict{plain.value(), std::nullopt}, std::nullopt, std::nullopt};
}

bool EditedVersionIndex::isEdited(const RelativePath& path) const
{
    auto it = m_records.constFind(path);
    return it != m_records.constEnd() && it->isEdited();
}

QSet<RelativePath> EditedVersionIndex::editedPaths() const
{
    QSet<RelativePath> paths;
    for (const EditedVersion& v : m_records)
        if (v.isEdited())
            paths.insert(v.path);
    return paths;
}

QList<RelativePath> EditedVersionIndex::originalsWithVersions() const
{
    QList<RelativePath> keys = m_byOriginal.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

QList<EditedVersion> EditedVersionIndex::unmatched() const
{
    QList<EditedVersion> list;
    for (const EditedVersion& v : m_records)
        if (v.isEdited() && !v.original)
            list.push_back(v);
    std::sort(list.begin(), list.end(), [](const EditedVersion& a, const EditedVersion& b) { return a.path < b.path; });
    return list;
}

QList<EditedVersion> EditedVersionIndex::versions(const RelativePath& path) const
{
    return m_byOriginal.value(path);
}

QHash<RelativePath, QList<EditedVersion>> EditedVersionIndex::versions(const QList<RelativePath>& paths) const
{
    QHash<RelativePath, QList<EditedVersion>> result;
    for (const RelativePath& p : paths) {
        auto it = m_byOriginal.constFind(p);
        if (it != m_byOriginal.constEnd())
            result.insert(p, *it);
    }
    return result;
}

std::optional<RelativePath> EditedVersionIndex::original(const RelativePath& path) const
{
    if (m_plain.contains(path))
        return path;
    auto it = m_records.constFind(path);
    if (it == m_records.constEnd())
        return std::nullopt;
    if (it->isEdited())
        return it->original;
    return path;
}

QList<RelativePath> EditedVersionIndex::family(const RelativePath& path) const
{
    if (m_plain.contains(path)) {
        // Not an edited version: the file and the versions made from it.
        const QList<EditedVersion> list = m_byOriginal.value(path);
        QList<RelativePath> result{path};
        for (const EditedVersion& v : list)
            result.push_back(v.path);
        return result;
    }
    auto it = m_records.constFind(path);
    if (it == m_records.constEnd())
        return {path};
    if (it->isEdited() && !it->original)
        return {path};
    const RelativePath anchor = it->isEdited() ? *it->original : path;
    const QList<EditedVersion> list = m_byOriginal.value(anchor);
    if (list.isEmpty() && anchor == path)
        return {path};
    QList<RelativePath> result{anchor};
    for (const EditedVersion& v : list)
        result.push_back(v.path);
    return result;
}

QString EditedVersionIndex::versionsLabel(qint64 count)
{
    if (count == 0)
        return QString();
    return GermanFormat::counted(count, QStringLiteral("Fassung"), QStringLiteral("Fassungen"));
}

namespace EditedVersionBuilder {

QList<EditedVersion> records(const QList<Input>& inputs, const QList<OriginalCandidate>& originals)
{
    QList<EditVerdict> verdicts;
    verdicts.reserve(inputs.size());
    QList<OriginalCandidate> candidates = originals;
    candidates.reserve(originals.size() + inputs.size());
    EditedDetector::Verdicts judge;
    for (const Input& input : inputs) {
        const EditVerdict verdict = judge.verdict(input.signals_);
        verdicts.push_back(verdict);
        if (!verdict.isEdited())
            candidates.push_back(OriginalCandidate{input.path, input.signals_.captured, input.signals_.cameraSerial,
                                                   input.signals_.documentID, input.hash});
    }
    // Each candidate's name is folded once for all versions, and only when
    // there is a version to place.
    std::optional<VersionMatcher::Originals> prepared;
    QList<EditedVersion> result;
    result.reserve(inputs.size());
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        EditedVersion v{inputs[i].path, verdicts[i], std::nullopt, std::nullopt};
        if (verdicts[i].isEdited()) {
            const std::optional<VersionMatch> match =
                VersionMatcher::matchPrepared(VersionCandidate{inputs[i].path, inputs[i].signals_, inputs[i].hash},
                                              prepared ? *prepared : prepared.emplace(candidates));
            if (match) {
                v.original = match->original;
                v.confidence = match->confidence;
            }
        }
        result.push_back(std::move(v));
    }
    return result;
}

} // namespace EditedVersionBuilder

const EditedLedger::Entry* EditedLedger::entry(const RelativePath& path, qint64 size,
                                               const std::optional<QDateTime>& modified) const
{
    auto it = entries.constFind(path.string());
    if (it == entries.constEnd() || it->size != size)
        return nullptr;
    if (bool(it->modified) != bool(modified))
        return nullptr;
    if (modified && *it->modified != json::secondsSince1970(*modified))
        return nullptr;
    return &*it;
}

void EditedLedger::set(const EditSignals& clues, const std::optional<PerceptualHash>& hash, const RelativePath& path,
                       qint64 size, const std::optional<QDateTime>& modified)
{
    entries.insert(
        path.string(),
        Entry{size, modified ? std::optional<double>(json::secondsSince1970(*modified)) : std::nullopt, clues, hash});
}

void EditedLedger::prune(const QSet<RelativePath>& keep)
{
    QSet<QString> texts;
    texts.reserve(keep.size());
    for (const RelativePath& p : keep)
        texts.insert(p.string());
    entries.removeIf([&texts](const QHash<QString, Entry>::iterator it) { return !texts.contains(it.key()); });
}

namespace detail_editedversionindex {

/// The document of one entry.
Json entryDocument(const EditedLedger::Entry& entry)
{
    Json e{{"size", entry.size}, {"signals", entry.signals_}};
    if (entry.modified)
        e["modified"] = *entry.modified;
    if (entry.hash)
        e["hash"] = *entry.hash;
    return e;
}

} // namespace detail_editedversionindex

QByteArray EditedLedger::encode() const
{
    QByteArray text;
    encode([&text](const char* data, std::size_t size) {
        text.append(data, qsizetype(size));
        return true;
    });
    return text;
}

bool EditedLedger::encode(const std::function<bool(const char* data, std::size_t size)>& write,
                          std::size_t pieceBytes) const
{
    // Entry by entry, each as a small document of its own: no tree of the
    // whole ledger is built.
    json::MemberOrder<const Entry*> order;
    order.reserve(entries.size());
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        order.add(it.key(), &it.value());
    json::PieceText text(write, pieceBytes);
    return json::writeTable(text, "entries", order,
                            [](const Entry* entry, std::string& out) {
                                json::appendCompact(out, detail_editedversionindex::entryDocument(*entry));
                            })
        && text.finish();
}

namespace detail_editedversionindex {

/// Reads the ledger straight from the JSON events into its entries, without
/// building a document tree first: the ledger of a large library holds
/// hundreds of thousands of small objects, and building and freeing their
/// tree cost more than everything else of a load. Accepts and refuses
/// exactly what a reading through the tree would: unknown keys (with any
/// value) are passed over, null stands for an absent optional value, the
/// last of two equal keys wins, and a missing or mistyped required value
/// fails the whole ledger.
class LedgerReader final : public nlohmann::json_sax<Json> {
public:
    /// `expected`: about how many entries the document holds.
    explicit LedgerReader(qsizetype expected) : m_expected(expected) { entries.reserve(expected); }

    QHash<QString, EditedLedger::Entry> entries;

    /// The first problem found in a well-formed document, if any.
    std::optional<QString> problem() const
    {
        if (m_problem)
            return m_problem;
        if (!m_sawEntries)
            return QStringLiteral("Schlüssel fehlt: entries");
        if (!m_entriesObject)
            return QStringLiteral("Objekt erwartet: entries");
        return std::nullopt;
    }

    bool null() override { return scalar(Value{Type::null}); }
    bool boolean(bool) override { return scalar(Value{Type::boolean}); }
    bool number_integer(number_integer_t value) override
    {
        Value v{Type::integer};
        v.integer = value;
        return scalar(v);
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        Value v{Type::unsignedInteger};
        v.unsignedInteger = value;
        return scalar(v);
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        Value v{Type::floating};
        v.floating = value;
        return scalar(v);
    }
    bool string(string_t& value) override
    {
        Value v{Type::string};
        v.text = &value;
        return scalar(v);
    }
    bool binary(binary_t&) override { return scalar(Value{Type::boolean}); }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& value) override
    {
        if (m_skip == 0) {
            // The lexer clears its text before the next token: swapping
            // keeps both buffers' room without copying the key.
            m_key.swap(value);
            if (m_place == Place::root)
                ++m_rootKeys;
        }
        return true;
    }
    /// Whether the document held nothing but one "entries" object.
    bool onlyEntries() const { return m_rootKeys == 1 && m_sawEntries && m_entriesObject; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    enum class Place { top, root, entries, entry, signals_, encoders, hash, done };
    enum class Type { null, boolean, integer, unsignedInteger, floating, string };
    struct Value {
        Type type;
        qint64 integer = 0;
        std::uint64_t unsignedInteger = 0;
        double floating = 0;
        const std::string* text = nullptr;
        bool isNumber() const
        {
            return type == Type::integer || type == Type::unsignedInteger || type == Type::floating;
        }
        double number() const
        {
            return type == Type::integer        ? double(integer)
                : type == Type::unsignedInteger ? double(unsignedInteger)
                                                : floating;
        }
    };

    void fail(const QString& text)
    {
        if (!m_problem)
            m_problem = text;
    }
    /// The optional text fields of the signals, by key.
    std::optional<QString>* textField(const std::string& key)
    {
        EditSignals& s = m_entry->signals_;
        if (key == "software")
            return &s.software;
        if (key == "creatorTool")
            return &s.creatorTool;
        if (key == "derivedFrom")
            return &s.derivedFrom;
        if (key == "documentID")
            return &s.documentID;
        if (key == "originalDocumentID")
            return &s.originalDocumentID;
        if (key == "originalFileName")
            return &s.originalFileName;
        if (key == "cameraSerial")
            return &s.cameraSerial;
        return nullptr;
    }
    /// A (further) "entries" value: only the last one counts, with its problems.
    void restartEntries(bool object)
    {
        m_sawEntries = true;
        m_entriesObject = object;
        m_problem = std::nullopt;
        // Clearing would also give up the room made for the entries.
        if (!entries.isEmpty()) {
            entries.clear();
            entries.reserve(m_expected);
        }
    }
    static QString textOf(const Value& v) { return QString::fromUtf8(v.text->data(), qsizetype(v.text->size())); }

    /// The last text read for one field.
    struct Repeated {
        std::string bytes;
        QString text;
        bool valid = false;
    };
    /// Software names, creator tools, camera serials and encoders repeat over
    /// most files of a library: a text equal to the one read last for its
    /// field shares that one instead of being built again.
    static QString repeatedText(Repeated& last, const Value& v)
    {
        if (!last.valid || last.bytes != *v.text) {
            last.bytes = *v.text;
            last.text = textOf(v);
            last.valid = true;
        }
        return last.text;
    }
    Repeated* repeatedField(const std::string& key)
    {
        if (key == "software")
            return &m_repeated[0];
        if (key == "creatorTool")
            return &m_repeated[1];
        if (key == "cameraSerial")
            return &m_repeated[2];
        return nullptr;
    }

    bool scalar(const Value& v)
    {
        if (m_skip > 0)
            return true;
        switch (m_place) {
        case Place::top:
            fail(QStringLiteral("Objekt erwartet"));
            m_place = Place::done;
            break;
        case Place::root:
            if (m_key == "entries")
                restartEntries(false);
            break;
        case Place::entries:
            fail(QStringLiteral("Objekt erwartet"));
            break;
        case Place::entry:
            entryValue(v);
            break;
        case Place::signals_:
            signalsValue(v);
            break;
        case Place::encoders:
            if (v.type == Type::string)
                m_entry->signals_.encoders.push_back(repeatedText(m_repeated[3], v));
            else
                fail(QStringLiteral("Text erwartet: encoders"));
            break;
        case Place::hash:
            if (m_key == "bits") {
                m_hasBits = true;
                if (v.type == Type::unsignedInteger)
                    m_hash->bits = v.unsignedInteger;
                else if (v.type == Type::integer && v.integer >= 0)
                    m_hash->bits = std::uint64_t(v.integer);
                else
                    fail(QStringLiteral("Vorzeichenlose 64-Bit-Zahl erwartet: bits"));
            }
            break;
        case Place::done:
            break;
        }
        return true;
    }

    void entryValue(const Value& v)
    {
        if (m_key == "size") {
            m_hasSize = true;
            if (v.type == Type::integer)
                m_entry->size = v.integer;
            else if (v.type == Type::unsignedInteger && v.unsignedInteger <= std::uint64_t(INT64_MAX))
                m_entry->size = qint64(v.unsignedInteger);
            else
                fail(QStringLiteral("Ganze Zahl erwartet: size"));
        } else if (m_key == "modified") {
            if (v.type == Type::null)
                m_entry->modified = std::nullopt;
            else if (v.isNumber())
                m_entry->modified = v.number();
            else
                fail(QStringLiteral("Zahl erwartet: modified"));
        } else if (m_key == "signals") {
            m_hasSignals = true;
            fail(QStringLiteral("Objekt erwartet"));
        } else if (m_key == "hash") {
            if (v.type == Type::null)
                m_hash = std::nullopt;
            else
                fail(QStringLiteral("Objekt erwartet"));
        }
    }

    void signalsValue(const Value& v)
    {
        EditSignals& s = m_entry->signals_;
        if (m_key == "fileName") {
            m_hasFileName = true;
            if (v.type == Type::string)
                s.fileName = textOf(v);
            else
                fail(QStringLiteral("Text erwartet: fileName"));
        } else if (m_key == "captured") {
            if (v.type == Type::null) {
                s.captured = std::nullopt;
            } else if (!v.isNumber()) {
                fail(QStringLiteral("Datum erwartet"));
            } else if (const auto date = json::dateFromSeconds2001(v.number())) {
                s.captured = date;
            } else {
                fail(QStringLiteral("Datum außerhalb des Bereichs"));
            }
        } else if (m_key == "encoders") {
            m_hasEncoders = true;
            fail(QStringLiteral("Liste erwartet: encoders"));
        } else if (std::optional<QString>* field = textField(m_key)) {
            if (v.type == Type::null)
                *field = std::nullopt;
            else if (v.type != Type::string)
                fail(QStringLiteral("Text erwartet: ") + QString::fromStdString(m_key));
            else if (Repeated* last = repeatedField(m_key))
                *field = repeatedText(*last, v);
            else
                *field = textOf(v);
        }
    }

    bool open(bool object)
    {
        if (m_skip > 0) {
            ++m_skip;
            return true;
        }
        switch (m_place) {
        case Place::top:
            if (object) {
                m_place = Place::root;
                return true;
            }
            fail(QStringLiteral("Objekt erwartet"));
            m_place = Place::done;
            break;
        case Place::root:
            if (m_key == "entries") {
                restartEntries(object);
                if (object) {
                    m_place = Place::entries;
                    return true;
                }
            }
            break;
        case Place::entries:
            if (object) {
                // The entry is read in its place in the table. A path met
                // again starts over: the last one wins, as it would in a
                // document tree.
                m_entry = &entries[QString::fromUtf8(m_key.data(), qsizetype(m_key.size()))];
                *m_entry = EditedLedger::Entry{};
                m_hash = std::nullopt;
                m_hasSize = m_hasSignals = false;
                m_place = Place::entry;
                return true;
            }
            fail(QStringLiteral("Objekt erwartet"));
            break;
        case Place::entry:
            if (m_key == "signals") {
                m_hasSignals = true;
                if (object) {
                    m_entry->signals_ = EditSignals{};
                    m_hasFileName = m_hasEncoders = false;
                    m_place = Place::signals_;
                    return true;
                }
                fail(QStringLiteral("Objekt erwartet"));
            } else if (m_key == "hash") {
                if (object) {
                    m_hash = PerceptualHash{};
                    m_hasBits = false;
                    m_place = Place::hash;
                    return true;
                }
                fail(QStringLiteral("Objekt erwartet"));
            } else if (m_key == "size") {
                m_hasSize = true;
                fail(QStringLiteral("Ganze Zahl erwartet: size"));
            } else if (m_key == "modified") {
                fail(QStringLiteral("Zahl erwartet: modified"));
            }
            break;
        case Place::signals_:
            if (m_key == "encoders") {
                m_hasEncoders = true;
                if (!object) {
                    m_entry->signals_.encoders.clear();
                    m_place = Place::encoders;
                    return true;
                }
                fail(QStringLiteral("Liste erwartet: encoders"));
            } else if (m_key == "fileName") {
                m_hasFileName = true;
                fail(QStringLiteral("Text erwartet: fileName"));
            } else if (m_key == "captured") {
                fail(QStringLiteral("Datum erwartet"));
            } else if (textField(m_key)) {
                fail(QStringLiteral("Text erwartet: ") + QString::fromStdString(m_key));
            }
            break;
        case Place::encoders:
            fail(QStringLiteral("Text erwartet: encoders"));
            break;
        case Place::hash:
            if (m_key == "bits") {
                m_hasBits = true;
                fail(QStringLiteral("Vorzeichenlose 64-Bit-Zahl erwartet: bits"));
            }
            break;
        case Place::done:
            break;
        }
        // A value this reader does not take apart: passed over whole.
        m_skip = 1;
        return true;
    }

    bool close()
    {
        if (m_skip > 0) {
            --m_skip;
            return true;
        }
        switch (m_place) {
        case Place::root:
            m_place = Place::done;
            break;
        case Place::entries:
            m_place = Place::root;
            break;
        case Place::entry:
            if (!m_hasSize)
                fail(QStringLiteral("Schlüssel fehlt: size"));
            if (!m_hasSignals)
                fail(QStringLiteral("Schlüssel fehlt: signals"));
            m_entry->hash = m_hash;
            m_entry = nullptr;
            m_place = Place::entries;
            break;
        case Place::signals_:
            if (!m_hasFileName)
                fail(QStringLiteral("Schlüssel fehlt: fileName"));
            if (!m_hasEncoders)
                fail(QStringLiteral("Schlüssel fehlt: encoders"));
            m_place = Place::entry;
            break;
        case Place::encoders:
            m_place = Place::signals_;
            break;
        case Place::hash:
            if (!m_hasBits)
                fail(QStringLiteral("Schlüssel fehlt: bits"));
            m_place = Place::entry;
            break;
        case Place::top:
        case Place::done:
            break;
        }
        return true;
    }

    qsizetype m_expected = 0;
    int m_rootKeys = 0;
    Place m_place = Place::top;
    int m_skip = 0;
    std::string m_key;
    std::optional<QString> m_problem;
    bool m_sawEntries = false;
    bool m_entriesObject = false;
    /// software, creatorTool, cameraSerial, encoders
    std::array<Repeated, 4> m_repeated;
    /// The entry being read, in the table.
    EditedLedger::Entry* m_entry = nullptr;
    std::optional<PerceptualHash> m_hash;
    bool m_hasSize = false;
    bool m_hasSignals = false;
    bool m_hasFileName = false;
    bool m_hasEncoders = false;
    bool m_hasBits = false;
};

} // namespace detail_editedversionindex

namespace detail_editedversionindex {

constexpr std::string_view ledgerOpening = "{\"entries\":{";
constexpr std::string_view ledgerClosing = "}}";

/// The characters of a run of entries between the ledger's opening and
/// closing, so that the run reads as a ledger of its own.
class PieceIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    PieceIterator() = default;
    /// The first character of the run's ledger.
    PieceIterator(const char* begin, const char* end)
        : m_parts{{{ledgerOpening.data(), ledgerOpening.data() + ledgerOpening.size()},
                   {begin, end},
                   {ledgerClosing.data(), ledgerClosing.data() + ledgerClosing.size()}}},
          m_at(ledgerOpening.data())
    {}

    reference operator*() const { return *m_at; }
    PieceIterator& operator++()
    {
        if (++m_at == m_parts[m_part].second) {
            // Skips an empty run; past the closing stands the end.
            while (++m_part < 3 && m_parts[m_part].first == m_parts[m_part].second) {
            }
            m_at = m_part < 3 ? m_parts[m_part].first : nullptr;
        }
        return *this;
    }
    PieceIterator operator++(int)
    {
        PieceIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const PieceIterator& other) const { return m_at == other.m_at; }

private:
    std::array<std::pair<const char*, const char*>, 3> m_parts{};
    int m_part = 0;
    const char* m_at = nullptr;
};

/// Where the entries object of a compact ledger may be cut into `pieces`
/// runs of about equal size: after an entry, at a comma between two of
/// them. Empty when the text does not begin and end as a ledger or no such
/// comma is found; the cuts are only proposals, each run is read strictly.
std::vector<qsizetype> ledgerCuts(const QByteArray& bytes, int pieces)
{
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    if (!text.starts_with(ledgerOpening) || !text.ends_with(ledgerClosing))
        return {};
    std::vector<qsizetype> cuts;
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size() - ledgerClosing.size();
    const char* at = begin + ledgerOpening.size();
    int depth = 0; // inside the entries object
    for (int piece = 1; piece < pieces; ++piece) {
        const char* const target = begin + bytes.size() * piece / pieces;
        while (at < end) {
            const char c = *at;
            if (c == '"') {
                // To the closing quote: one not preceded by an odd number of backslashes.
                const char* close = at + 1;
                while (true) {
                    close = static_cast<const char*>(std::memchr(close, '"', std::size_t(end - close)));
                    if (!close)
                        return {};
                    const char* slash = close;
                    while (slash > at + 1 && slash[-1] == '\\')
                        --slash;
                    if ((close - slash) % 2 == 0)
                        break;
                    ++close;
                }
                at = close + 1;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']')
                --depth;
            else if (c == ',' && depth == 0 && at >= target)
                break;
            ++at;
        }
        if (at >= end)
            break;
        cuts.push_back(at - begin);
        ++at;
    }
    return cuts;
}

/// Reads one document through the strict reader; nothing when it is not
/// JSON or not a valid ledger, or when reading it failed in any other way
/// (the whole document is then read in one go, which reports the failure).
std::optional<QHash<QString, EditedLedger::Entry>> readPiece(const char* begin, const char* end,
                                                             bool* onlyEntries) noexcept
{
    try {
        LedgerReader reader((end - begin) / 256);
        const PieceIterator first(begin, end);
        if (!Json::sax_parse(first, PieceIterator(), &reader) || reader.problem())
            return std::nullopt;
        *onlyEntries = reader.onlyEntries();
        return std::move(reader.entries);
    } catch (...) {
        return std::nullopt;
    }
}

/// A large ledger read in runs of entries at once, one thread each; the runs
/// are joined in document order, so a path met again keeps its last entry
/// as it would in one reading. Nothing when any run is not a clean ledger of
/// its own: the whole document is then read in one go, which also finds the
/// problem to report.
std::optional<QHash<QString, EditedLedger::Entry>> readInPieces(const QByteArray& bytes, int pieces)
{
    const std::vector<qsizetype> cuts = ledgerCuts(bytes, pieces);
    if (cuts.empty())
        return std::nullopt;
    const char* const text = bytes.constData();
    std::vector<std::pair<const char*, const char*>> runs;
    const char* from = text + ledgerOpening.size();
    for (const qsizetype cut : cuts) {
        runs.emplace_back(from, text + cut);
        from = text + cut + 1;
    }
    runs.emplace_back(from, text + bytes.size() - ledgerClosing.size());

    const std::size_t count = runs.size();
    std::vector<std::optional<QHash<QString, EditedLedger::Entry>>> read(count);
    std::unique_ptr<bool[]> clean(new bool[count]());
    // One thread per run; a thread that cannot be started leaves its run to
    // the others.
    parallelEach(qsizetype(count), qsizetype(count), 1, [&](qsizetype i) {
        read[size_t(i)] = readPiece(runs[size_t(i)].first, runs[size_t(i)].second, &clean[size_t(i)]);
    });
    for (std::size_t i = 0; i < count; ++i)
        if (!read[i] || !clean[i] || read[i]->isEmpty())
            return std::nullopt;
    QHash<QString, EditedLedger::Entry> entries = std::move(*read[0]);
    qsizetype total = entries.size();
    for (std::size_t i = 1; i < count; ++i)
        total += read[i]->size();
    entries.reserve(total);
    for (std::size_t i = 1; i < count; ++i) {
        for (auto it = read[i]->begin(); it != read[i]->end(); ++it)
            entries.insert(it.key(), std::move(it.value()));
        read[i].reset();
    }
    return entries;
}

} // namespace detail_editedversionindex

EditedLedger EditedLedger::decode(const QByteArray& bytes)
{
    // A ledger of a few thousand files and more is read in runs of at least
    // 2 MiB at once, on at most eight threads.
    constexpr qsizetype perPiece = 2 * 1024 * 1024;
    return decode(bytes, int(parallelThreads(bytes.size(), 8, perPiece)));
}

EditedLedger EditedLedger::decode(const QByteArray& bytes, int pieces)
{
    EditedLedger ledger;
    if (pieces > 1) {
        if (auto entries = detail_editedversionindex::readInPieces(bytes, pieces)) {
            ledger.entries = std::move(*entries);
            return ledger;
        }
    }
    // An entry takes about two hundred bytes; room for them up front saves
    // moving the entries while the table grows.
    detail_editedversionindex::LedgerReader reader(bytes.size() / 256);
    if (!Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &reader))
        throw DecodingError(QStringLiteral("Kein JSON"));
    if (const std::optional<QString> problem = reader.problem())
        throw DecodingError(*problem);
    ledger.entries = std::move(reader.entries);
    return ledger;
}

} // namespace kelvast
