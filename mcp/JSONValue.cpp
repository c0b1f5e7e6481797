#include "mcp/JSONValue.h"

#include "core/Unicode.h"

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <unordered_map>

namespace kelvast {

namespace detail_jsonvalue {

// 2^63: every double below it (and at or above -2^63) fits a qint64.
constexpr double kTwoTo63 = 9223372036854775808.0;

bool lessKey(const QString& a, const QString& b)
{
    return unicode::compareScalars(a, b) < 0;
}

// The reading rule for a number that came as a double.
JSONValue numberFromDouble(double value)
{
    if (value == std::trunc(value) && value >= -kTwoTo63 && value < kTwoTo63)
        return JSONValue(qint64(value));
    return JSONValue(value);
}

// The value of a number's text when it is a whole number inside the signed
// 64-bit range, computed from the digits (a double would round
// 9007199254740993.0 and -9223372036854775809 to neighbours).
std::optional<qint64> exactWhole(const std::string& text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // All digits of integer part and fraction, and the power of ten that
    // scales them.
    std::string digits;
    long long exponent = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        digits += *p;
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
            digits += *p;
            --exponent;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool down = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        long long e = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            e = std::min(e * 10 + (*p - '0'), 1'000'000'000LL); // beyond any digit count
        exponent += down ? -e : e;
    }
    if (p != end || digits.empty())
        return std::nullopt;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.empty())
        return 0; // 0, -0.0, 0e7
    // Trailing zeros move into the exponent; a fraction must be all zeros.
    while (exponent < 0 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (exponent < 0 || qint64(digits.size()) + exponent > 19)
        return std::nullopt;
    using Wide = unsigned __int128;
    Wide magnitude = 0;
    for (const char digit : digits)
        magnitude = magnitude * 10 + unsigned(digit - '0');
    for (long long i = 0; i < exponent; ++i)
        magnitude *= 10;
    const Wide limit = Wide(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

JSONValue numberFromUnsigned(std::uint64_t value)
{
    if (value <= std::uint64_t(std::numeric_limits<qint64>::max()))
        return JSONValue(qint64(value));
    return JSONValue(double(value));
}

QString textFromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// ---- Writing -----------------------------------------------------------

// An output buffer that grows without clearing what it will overwrite.
class Output {
public:
    explicit Output(qsizetype expected) { m_bytes.resize(qMax<qsizetype>(expected, 64)); }
    // Room for `count` more bytes at the returned position.
    char* room(qsizetype count)
    {
        if (m_used + count > m_bytes.size())
            m_bytes.resize(qMax(m_bytes.size() * 2, m_used + count));
        return m_bytes.data() + m_used;
    }
    void advance(qsizetype count) { m_used += count; }
    void put(char c)
    {
        *room(1) = c;
        ++m_used;
    }
    void put(const char* text, qsizetype count)
    {
        std::copy(text, text + count, room(count));
        m_used += count;
    }
    QByteArray take()
    {
        m_bytes.truncate(m_used);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_used = 0;
};

void writeString(Output& out, const QString& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    // At most six bytes per code unit ("\u001f"), plus the quotes.
    char* start = out.room(6 * n + 2);
    char* w = start;
    *w++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *w++ = char(c);
                continue;
            }
            *w++ = '\\';
            switch (c) {
            case '"':
                *w++ = '"';
                break;
            case '\\':
                *w++ = '\\';
                break;
            case '\b':
                *w++ = 'b';
                break;
            case '\f':
                *w++ = 'f';
                break;
            case '\n':
                *w++ = 'n';
                break;
            case '\r':
                *w++ = 'r';
                break;
            case '\t':
                *w++ = 't';
                break;
            default:
                *w++ = 'u';
                *w++ = '0';
                *w++ = '0';
                *w++ = kHex[c >> 4];
                *w++ = kHex[c & 15];
            }
            continue;
        }
        char32_t scalar = c;
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A pair makes one scalar; a lone half cannot be written as
            // UTF-8 and becomes U+FFFD.
            if (c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
                scalar = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00);
                ++i;
            } else {
                scalar = 0xFFFD;
            }
        }
        if (scalar < 0x800) {
            *w++ = char(0xC0 | (scalar >> 6));
            *w++ = char(0x80 | (scalar & 0x3F));
        } else if (scalar < 0x10000) {
            *w++ = char(0xE0 | (scalar >> 12));
            *w++ = char(0x80 | ((scalar >> 6) & 0x3F));
            *w++ = char(0x80 | (scalar & 0x3F));
        } else {
            *w++ = char(0xF0 | (scalar >> 18));
            *w++ = char(0x80 | ((scalar >> 12) & 0x3F));
            *w++ = char(0x80 | ((scalar >> 6) & 0x3F));
            *w++ = char(0x80 | (scalar & 0x3F));
        }
    }
    *w++ = '"';
    out.advance(w - start);
}

void writeInteger(Output& out, qint64 value)
{
    char* start = out.room(24);
    out.advance(std::to_chars(start, start + 24, value).ptr - start);
}

void writeDouble(Output& out, double value)
{
    if (!std::isfinite(value))
        throw JSONEncodingError(QStringLiteral("Keine endliche Zahl"));
    // The shortest text that reads back to the same double; a whole number
    // comes without a fraction ("5", "1e+22").
    char* start = out.room(32);
    out.advance(std::to_chars(start, start + 32, value).ptr - start);
}

void newline(Output& out, int indent)
{
    char* w = out.room(1 + 2 * qsizetype(indent));
    *w++ = '\n';
    std::fill(w, w + 2 * indent, ' ');
    out.advance(1 + 2 * qsizetype(indent));
}

void writeValue(Output& out, const JSONValue& value, bool pretty, int indent)
{
    const JSONValue::Storage& v = value.storage();
    switch (value.kind()) {
    case JSONValue::Kind::null:
        out.put("null", 4);
        return;
    case JSONValue::Kind::boolean:
        if (std::get<bool>(v))
            out.put("true", 4);
        else
            out.put("false", 5);
        return;
    case JSONValue::Kind::integer:
        writeInteger(out, std::get<qint64>(v));
        return;
    case JSONValue::Kind::floating:
        writeDouble(out, std::get<double>(v));
        return;
    case JSONValue::Kind::string:
        writeString(out, std::get<QString>(v));
        return;
    case JSONValue::Kind::array: {
        const auto& array = std::get<JSONValue::Array>(v);
        out.put('[');
        if (array.empty()) {
            out.put(']');
            return;
        }
        bool first = true;
        for (const JSONValue& element : array) {
            if (!first)
                out.put(',');
            first = false;
            if (pretty)
                newline(out, indent + 1);
            writeValue(out, element, pretty, indent + 1);
        }
        if (pretty)
            newline(out, indent);
        out.put(']');
        return;
    }
    case JSONValue::Kind::object: {
        const auto& object = std::get<JSONObject>(v);
        out.put('{');
        if (object.isEmpty()) {
            out.put('}');
            return;
        }
        bool first = true;
        for (const auto& [key, member] : object) {
            if (!first)
                out.put(',');
            first = false;
            if (pretty)
                newline(out, indent + 1);
            writeString(out, key);
            if (pretty)
                out.put(" : ", 3);
            else
                out.put(':');
            writeValue(out, member, pretty, indent + 1);
        }
        if (pretty)
            newline(out, indent);
        out.put('}');
        return;
    }
    }
}

} // namespace detail_jsonvalue

using namespace detail_jsonvalue;

// ---- Reading -------------------------------------------------------------

// Builds a value from nlohmann's SAX events without recursion. The elements
// and members of all open containers wait on two shared stacks; a closed
// container takes its own from the top in one allocation. At most
// `maximumDepth` containers are open at a time.
struct JSONValueReader {
    struct Frame {
        bool isObject = false;
        size_t start = 0; // its first element or member on the stack
        QString key; // its own key in the object around it
    };

    std::vector<Frame> frames;
    JSONValue::Array elements;
    std::vector<JSONObject::Member> members;
    QString pendingKey; // of the member whose value comes next
    // Keys repeat from object to object; each distinct one is made once.
    std::unordered_map<std::string, QString> keys;
    std::optional<JSONValue> result;
    QString failure;

    bool put(JSONValue value)
    {
        if (frames.empty())
            result = std::move(value);
        else if (frames.back().isObject)
            members.emplace_back(std::move(pendingKey), std::move(value));
        else
            elements.push_back(std::move(value));
        return true;
    }

    bool open(bool isObject)
    {
        if (frames.size() >= size_t(JSONValue::maximumDepth)) {
            failure = QStringLiteral("Mehr als %1 Ebenen verschachtelt").arg(JSONValue::maximumDepth);
            return false;
        }
        frames.push_back(Frame{isObject, isObject ? members.size() : elements.size(), std::move(pendingKey)});
        return true;
    }

    // Takes the top frame off; `pendingKey` is again the container's key.
    size_t close()
    {
        const size_t start = frames.back().start;
        pendingKey = std::move(frames.back().key);
        frames.pop_back();
        return start;
    }

    // nlohmann's SAX interface.
    bool null() { return put(JSONValue()); }
    bool boolean(bool value) { return put(JSONValue(value)); }
    bool number_integer(Json::number_integer_t value) { return put(JSONValue(qint64(value))); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(numberFromUnsigned(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t& text)
    {
        if (const auto whole = exactWhole(text))
            return put(JSONValue(*whole));
        return put(JSONValue(double(value)));
    }
    bool string(Json::string_t& value) { return put(JSONValue(textFromUtf8(value))); }
    bool binary(Json::binary_t&)
    {
        failure = QStringLiteral("Binärdaten");
        return false;
    }
    bool start_object(std::size_t) { return open(true); }
    bool key(Json::string_t& value)
    {
        const auto known = keys.find(value);
        if (known != keys.end()) {
            pendingKey = known->second;
        } else {
            pendingKey = textFromUtf8(value);
            if (keys.size() < 4096)
                keys.emplace(value, pendingKey);
        }
        return true;
    }
    bool end_object()
    {
        const auto first = members.begin() + std::ptrdiff_t(close());
        std::vector<JSONObject::Member> own(std::make_move_iterator(first), std::make_move_iterator(members.end()));
        members.erase(first, members.end());
        return put(JSONValue(JSONObject::adopt(std::move(own))));
    }
    bool start_array(std::size_t) { return open(false); }
    bool end_array()
    {
        const auto first = elements.begin() + std::ptrdiff_t(close());
        JSONValue::Array own(std::make_move_iterator(first), std::make_move_iterator(elements.end()));
        elements.erase(first, elements.end());
        return put(JSONValue(std::move(own)));
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error)
    {
        // Only the kind of fault and its place: the text around it may be
        // anything, a key included.
        failure = QStringLiteral("Kein JSON (Fehler %1 bei Byte %2)").arg(error.id).arg(position);
        return false;
    }
};

JSONValue JSONValue::parse(const char* begin, const char* end)
{
    JSONValueReader reader;
    bool ok = false;
    try {
        ok = Json::sax_parse(begin, end, &reader, Json::input_format_t::json, true, false);
    } catch (const Json::exception& e) {
        throw DecodingError(QStringLiteral("Kein JSON (Fehler %1)").arg(e.id));
    }
    if (!ok || !reader.result)
        throw DecodingError(reader.failure.isEmpty() ? QStringLiteral("Kein JSON") : reader.failure);
    return std::move(*reader.result);
}

JSONValue JSONValue::fromJson(const Json& json)
{
    return fromJson(json, Purpose::reading, 0);
}

JSONValue JSONValue::fromJson(const Json& json, Purpose purpose, int depth)
{
    // What a writer could not write is the writer's fault when a record is
    // encoded, and not JSON when a member is read.
    const auto fail = [purpose](const QString& detail) -> JSONValue {
        if (purpose == Purpose::writing)
            throw JSONEncodingError(detail);
        throw DecodingError(detail);
    };
    switch (json.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return JSONValue();
    case Json::value_t::boolean:
        return JSONValue(json.get<bool>());
    case Json::value_t::number_integer:
        return JSONValue(qint64(json.get<Json::number_integer_t>()));
    case Json::value_t::number_unsigned:
        return numberFromUnsigned(json.get<Json::number_unsigned_t>());
    case Json::value_t::number_float: {
        const double value = json.get<double>();
        if (!std::isfinite(value))
            return fail(QStringLiteral("Keine endliche Zahl"));
        return numberFromDouble(value);
    }
    case Json::value_t::string: {
        const auto& bytes = json.get_ref<const std::string&>();
        auto text = unicode::fromStrictUtf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        if (!text)
            return fail(QStringLiteral("Text ist kein UTF-8"));
        return JSONValue(std::move(*text));
    }
    case Json::value_t::binary:
        return fail(QStringLiteral("Binärdaten"));
    case Json::value_t::array: {
        if (depth >= maximumDepth) // a reader would refuse the text
            throw DecodingError(QStringLiteral("Mehr als %1 Ebenen verschachtelt").arg(maximumDepth));
        Array elements;
        elements.reserve(json.size());
        for (const Json& element : json)
            elements.push_back(fromJson(element, purpose, depth + 1));
        return JSONValue(std::move(elements));
    }
    case Json::value_t::object: {
        if (depth >= maximumDepth)
            throw DecodingError(QStringLiteral("Mehr als %1 Ebenen verschachtelt").arg(maximumDepth));
        std::vector<JSONObject::Member> members;
        members.reserve(json.size());
        for (auto it = json.begin(); it != json.end(); ++it) {
            auto key = unicode::fromStrictUtf8(QByteArrayView(it.key().data(), qsizetype(it.key().size())));
            if (!key)
                return fail(QStringLiteral("Schlüssel ist kein UTF-8"));
            members.emplace_back(std::move(*key), fromJson(it.value(), purpose, depth + 1));
        }
        return JSONValue(JSONObject::adopt(std::move(members)));
    }
    }
    return JSONValue();
}

Json JSONValue::toJson() const
{
    switch (kind()) {
    case Kind::null:
        return Json(nullptr);
    case Kind::boolean:
        return Json(std::get<bool>(m_value));
    case Kind::integer:
        return Json(Json::number_integer_t(std::get<qint64>(m_value)));
    case Kind::floating: {
        const double value = std::get<double>(m_value);
        if (!std::isfinite(value))
            throw JSONEncodingError(QStringLiteral("Keine endliche Zahl"));
        // As the text would read back: 5.0 is written "5", an int.
        const JSONValue read = numberFromDouble(value);
        if (const auto whole = read.intValue())
            return Json(Json::number_integer_t(*whole));
        return Json(value);
    }
    case Kind::string:
        return Json(std::get<QString>(m_value).toStdString());
    case Kind::array: {
        Json json = Json::array();
        for (const JSONValue& element : std::get<Array>(m_value))
            json.push_back(element.toJson());
        return json;
    }
    case Kind::object: {
        Json json = Json::object();
        for (const auto& [key, member] : std::get<JSONObject>(m_value))
            json[key.toStdString()] = member.toJson();
        return json;
    }
    }
    return Json(nullptr);
}

void to_json(Json& json, const JSONValue& value)
{
    json = value.toJson();
}

void from_json(const Json& json, JSONValue& value)
{
    value = JSONValue::fromJson(json);
}

// ---- Writing -------------------------------------------------------------

QString JSONEncodingError::message() const
{
    return QStringLiteral("Die Daten konnten nicht geschrieben werden, da sie nicht das richtige Format haben.");
}

QByteArray JSONValue::write(Style style) const
{
    Output out(256);
    writeValue(out, *this, style == Style::pretty, 0);
    return out.take();
}

QString JSONValue::jsonString() const
{
    try {
        return QString::fromUtf8(write());
    } catch (const JSONEncodingError&) {
        return QStringLiteral("null");
    }
}

// ---- Access --------------------------------------------------------------

const JSONValue* JSONValue::operator[](const QString& key) const
{
    const auto* object = std::get_if<JSONObject>(&m_value);
    return object ? object->find(key) : nullptr;
}

std::optional<qint64> JSONValue::intValue() const
{
    if (const auto* value = std::get_if<qint64>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const
{
    if (const auto* value = std::get_if<bool>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<QString> JSONValue::stringValue() const
{
    if (const auto* value = std::get_if<QString>(&m_value))
        return *value;
    return std::nullopt;
}

const JSONValue::Array* JSONValue::arrayValue() const
{
    return std::get_if<Array>(&m_value);
}

const JSONObject* JSONValue::objectValue() const
{
    return std::get_if<JSONObject>(&m_value);
}

// ---- Equality and hashing --------------------------------------------------

bool JSONValue::operator==(const JSONValue& other) const
{
    // std::variant compares by index, then by the payloads' own ==: doubles
    // by IEEE rules, arrays in order, objects member by member in their
    // canonical order.
    return m_value == other.m_value;
}

size_t JSONValue::hash(size_t seed) const
{
    size_t h = qHashMulti(seed, int(m_value.index()));
    switch (kind()) {
    case Kind::null:
        return h;
    case Kind::boolean:
        return qHashMulti(h, std::get<bool>(m_value));
    case Kind::integer:
        return qHashMulti(h, std::get<qint64>(m_value));
    case Kind::floating: {
        const double value = std::get<double>(m_value);
        return qHashMulti(h, value == 0.0 ? 0.0 : value);
    }
    case Kind::string:
        return qHashMulti(h, std::get<QString>(m_value));
    case Kind::array: {
        for (const JSONValue& element : std::get<Array>(m_value))
            h = element.hash(h);
        return h;
    }
    case Kind::object: {
        // Members come in one order whatever order they were given in.
        for (const auto& [key, member] : std::get<JSONObject>(m_value))
            h = member.hash(qHashMulti(h, key));
        return h;
    }
    }
    return h;
}

// ---- JSONObject ------------------------------------------------------------

JSONObject::JSONObject(std::initializer_list<Member> members)
{
    for (const Member& member : members) {
        Q_ASSERT_X(!contains(member.first), "JSONObject", "an object literal repeats a key");
        insert(member.first, member.second);
    }
}

JSONObject JSONObject::adopt(std::vector<Member> members)
{
    JSONObject object;
    const auto byKey = [](const Member& a, const Member& b) { return lessKey(a.first, b.first); };
    if (!std::is_sorted(members.begin(), members.end(), byKey))
        std::stable_sort(members.begin(), members.end(), byKey);
    // Of equal keys (now side by side, in their order of arrival) the last
    // one stays.
    auto out = members.begin();
    for (auto it = members.begin(); it != members.end(); ++it) {
        const auto next = it + 1;
        if (next != members.end() && next->first == it->first)
            continue;
        if (out != it)
            *out = std::move(*it);
        ++out;
    }
    members.erase(out, members.end());
    object.m_members = std::move(members);
    return object;
}

const JSONValue* JSONObject::find(const QString& key) const
{
    const auto it = std::lower_bound(m_members.begin(), m_members.end(), key,
                                     [](const Member& m, const QString& k) { return lessKey(m.first, k); });
    return it != m_members.end() && it->first == key ? &it->second : nullptr;
}

void JSONObject::insert(QString key, JSONValue value)
{
    const auto it = std::lower_bound(m_members.begin(), m_members.end(), key,
                                     [](const Member& m, const QString& k) { return lessKey(m.first, k); });
    if (it != m_members.end() && it->first == key)
        it->second = std::move(value);
    else
        m_members.emplace(it, std::move(key), std::move(value));
}

bool JSONObject::remove(const QString& key)
{
    const auto it = std::lower_bound(m_members.begin(), m_members.end(), key,
                                     [](const Member& m, const QString& k) { return lessKey(m.first, k); });
    if (it == m_members.end() || it->first != key)
        return false;
    m_members.erase(it);
    return true;
}

bool JSONObject::operator==(const JSONObject& other) const
{
    return m_members == other.m_members;
}

} // namespace kelvast
