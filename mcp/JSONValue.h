#pragma once

// The one representation of JSON whose shape is not fixed in advance: tool
// arguments, schemas, JSON-RPC parameters and results, unknown content
// blocks. A plain value of exactly seven cases (null, bool, int, double,
// string, array, object); copying copies the whole tree.
//
// Reading takes a whole number inside the signed 64-bit range as `int`
// however it is written (7, 7.0, 7e0, -0.0), every other number that fits a
// double as `double`, and never turns strings into numbers or Booleans into
// numbers. Nesting deeper than `maximumDepth` containers is refused as text
// that is not JSON, so no deeper value is ever read (every operation on a
// value walks it recursively).
//
// Writing gives integers as they are and doubles in the shortest form that
// reads back to the same double, with a zero fraction dropped (5.0 is "5");
// a non-finite double cannot be written. Object members are written in
// ascending order of their keys' code points, "/" is not escaped, and
// non-ASCII text is written as UTF-8.
//
// Records convert through their nlohmann serializers: `encode(record)` and
// `decode<T>()` apply the reading rules above, so a caller gets the same
// errors as for JSON that came from outside.

#include "core/Json.h"
#include "core/KelvastError.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <concepts>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kelvast {

class JSONValue;

/// A value could not be written as JSON (a non-finite number, or a
/// record's serializer failed). The user sees the platform's sentence;
/// `detail` says what exactly.
class JSONEncodingError : public ErrorBase<JSONEncodingError> {
public:
    explicit JSONEncodingError(QString detail = {}) : m_detail(std::move(detail)) {}
    QString message() const override;
    const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};

/// The members of a JSON object: unique keys, kept in ascending order of
/// their code points, so equality and hashing never depend on the order in
/// which the members came.
class JSONObject {
public:
    using Member = std::pair<QString, JSONValue>;
    using const_iterator = std::vector<Member>::const_iterator;

    JSONObject() = default;
    /// An object literal. Its keys must be unique; a repeated key is a
    /// programming error (the last one is kept).
    JSONObject(std::initializer_list<Member> members);

    qsizetype size() const;
    bool isEmpty() const;
    /// The member stored under `key`, or nullptr.
    const JSONValue* find(const QString& key) const;
    bool contains(const QString& key) const;
    /// Sets the member `key`, replacing one stored under the same key.
    void insert(QString key, JSONValue value);
    /// Removes the member `key`; false when there was none.
    bool remove(const QString& key);

    /// The members in ascending key order.
    const_iterator begin() const;
    const_iterator end() const;

    bool operator==(const JSONObject& other) const;

private:
    friend class JSONValue;
    friend struct JSONValueReader;
    /// Takes members in any order; of equal keys the last one stays.
    static JSONObject adopt(std::vector<Member> members);

    std::vector<Member> m_members;
};

class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    using Object = JSONObject;

    /// The cases, in the order whose index each case's hash starts with.
    enum class Kind { null, boolean, integer, floating, string, array, object };
    /// The payload; its index is the `Kind`. Match on it (std::visit,
    /// std::get_if) where the case matters, e.g. for a `double`.
    using Storage = std::variant<std::nullptr_t, bool, qint64, double, QString, Array, Object>;

    /// Containers deeper than this are refused when reading.
    static constexpr int maximumDepth = 512;

    // Literals: JSONValue() and nullptr are null; true/false a bool; an
    // integer an int; a floating-point number a double; text a string;
    // Array{…} an array; Object{{"key", value}, …} an object.
    JSONValue() noexcept : m_value(nullptr) {}
    JSONValue(std::nullptr_t) noexcept : m_value(nullptr) {}
    template <typename B>
    requires std::same_as<B, bool> JSONValue(B value)
    noexcept : m_value(value) {}
    template <typename I>
    requires(std::integral<I> && !std::same_as<I, bool> && (std::is_signed_v<I> || sizeof(I) < sizeof(qint64)))
        JSONValue(I value)
    noexcept : m_value(qint64(value)) {}
    template <typename F>
    requires std::floating_point<F> JSONValue(F value)
    noexcept : m_value(double(value)) {}
    JSONValue(QString value) : m_value(std::move(value)) {}
    /// UTF-8 text.
    JSONValue(const char* text) : m_value(QString::fromUtf8(text)) {}
    JSONValue(Array value) : m_value(std::move(value)) {}
    JSONValue(Object value) : m_value(std::move(value)) {}

    Kind kind() const { return Kind(m_value.index()); }
    const Storage& storage() const { return m_value; }
    bool isNull() const { return kind() == Kind::null; }

    /// The member `key` of an object (a member written as null is the null
    /// case); nullptr when this is no object or has no such member.
    const JSONValue* operator[](const QString& key) const;
    const JSONValue* operator[](qsizetype) const = delete; // arrays have no subscript

    // The payload when the value is of exactly that case, otherwise nothing;
    // nothing converts (the double 5.0 has no intValue, the int 1 no
    // boolValue). There is no accessor for doubles: match on `storage()`.
    std::optional<qint64> intValue() const;
    std::optional<bool> boolValue() const;
    std::optional<QString> stringValue() const;
    const Array* arrayValue() const;
    const Object* objectValue() const;

    /// Reads UTF-8 JSON text; throws DecodingError on text that is not JSON,
    /// on a number too large for a double, and on nesting deeper than
    /// `maximumDepth`.
    static JSONValue parse(const char* begin, const char* end);
    static JSONValue parse(const QByteArray& utf8) { return parse(utf8.constData(), utf8.constData() + utf8.size()); }

    /// A record as a value: written by its serializer and read by the rules
    /// above. Throws JSONEncodingError when the record cannot be written,
    /// DecodingError when what it wrote cannot be read.
    template <typename T> static JSONValue encode(const T& record);
    /// The value as a record, read by the record's serializer; throws the
    /// record reader's DecodingError (missing member, wrong type, …), or
    /// JSONEncodingError when the value cannot be written (a non-finite
    /// number).
    template <typename T> T decode() const;

    enum class Style {
        compact, // no white space between tokens
        pretty, // two-space indentation, one member or element per line, "key" : value
    };
    /// The value as UTF-8 JSON text, keys sorted; throws JSONEncodingError
    /// when it holds a non-finite number.
    QByteArray write(Style style = Style::compact) const;
    /// The compact text; "null" when the value cannot be written. Never fails.
    QString jsonString() const;

    /// The value as nlohmann JSON by the writing rules (a double with a zero
    /// fraction inside the 64-bit range is an integer); throws
    /// JSONEncodingError for a non-finite number.
    Json toJson() const;
    /// The nlohmann value by the reading rules; throws DecodingError (a
    /// non-finite number, binary data, invalid UTF-8, too deep).
    static JSONValue fromJson(const Json& json);

    /// Same case and equal payload: doubles by IEEE rules (NaN is unequal to
    /// itself, -0.0 equals 0.0), arrays in order, objects as maps; an int
    /// never equals a double.
    bool operator==(const JSONValue& other) const;

    /// Consistent with equality: the case's index first, then the payload;
    /// -0.0 hashes as 0.0.
    size_t hash(size_t seed = 0) const;

private:
    friend struct JSONValueReader;
    enum class Purpose { reading, writing };
    static JSONValue fromJson(const Json& json, Purpose purpose, int depth);

    Storage m_value;
};

// JSONObject's inline members need the complete JSONValue.
inline qsizetype JSONObject::size() const
{
    return qsizetype(m_members.size());
}
inline bool JSONObject::isEmpty() const
{
    return m_members.empty();
}
inline bool JSONObject::contains(const QString& key) const
{
    return find(key) != nullptr;
}
inline JSONObject::const_iterator JSONObject::begin() const
{
    return m_members.begin();
}
inline JSONObject::const_iterator JSONObject::end() const
{
    return m_members.end();
}

inline size_t qHash(const JSONValue& value, size_t seed = 0)
{
    return value.hash(seed);
}

// nlohmann serializers: a JSONValue as a member of any record.
void to_json(Json& json, const JSONValue& value);
void from_json(const Json& json, JSONValue& value);

template <typename T> JSONValue JSONValue::encode(const T& record)
{
    Json json;
    try {
        json = record;
    } catch (const Json::exception& e) {
        throw JSONEncodingError(QString::fromUtf8(e.what()));
    }
    return fromJson(json, Purpose::writing, 0);
}

template <typename T> T JSONValue::decode() const
{
    const Json json = toJson();
    try {
        return json.get<T>();
    } catch (const Json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

/// Hash of an optional member: absent hashes apart from every present value.
template <typename T> size_t qHash(const std::optional<T>& value, size_t seed)
{
    using ::qHash;
    return value ? qHash(*value, QtPrivate::QHashCombine()(seed, 1)) : QtPrivate::QHashCombine()(seed, 0);
}

} // namespace kelvast
