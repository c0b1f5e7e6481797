#include "mcp/JSONValue.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace kelvast {

void PrintTo(const JSONValue& value, std::ostream* os)
{
    *os << value.jsonString().toStdString() << " (case " << int(value.kind()) << ")";
}

namespace {

using Kind = JSONValue::Kind;
using Object = JSONValue::Object;
using Array = JSONValue::Array;

JSONValue parse(const char* text)
{
    return JSONValue::parse(QByteArray(text));
}

bool isDouble(const JSONValue& value, double expected)
{
    const auto* d = std::get_if<double>(&value.storage());
    return d && (*d == expected || (std::isnan(*d) && std::isnan(expected)));
}

// ---- Reading -------------------------------------------------------------

struct ReadCase {
    const char* text;
    JSONValue expected;
};

TEST(JSONValueReading, EachKindOfTextGivesItsCase)
{
    const ReadCase cases[] = {
        {"true", true},
        {"false", false},
        {"null", nullptr},
        {"1", 1},
        {"-7", -7},
        {"2.0", 2},
        {"7e0", 7},
        {"70e-1", 7},
        {"-0.0", 0},
        {"-0", 0},
        {"1e18", qint64(1000000000000000000)},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"1.5", 1.5},
        {"9223372036854775808", 9223372036854775808.0}, // 2^63: one above the largest int
        {"18446744073709551616", 18446744073709551616.0}, // beyond nlohmann's unsigned too
        {"-9223372036854775809", -9223372036854775808.0}, // one below the smallest int
        {"9223372036854775807.0", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808.0", std::numeric_limits<qint64>::min()},
        {"92233720368547758070e-1", std::numeric_limits<qint64>::max()},
        {"9007199254740993.0", qint64(9007199254740993)}, // exact beyond a double's 53 bits
        {"12.50e1", 125},
        {"100e-2", 1},
        {"-0.0e5", 0},
        {"0.1e1", 1},
        {"1e19", 1e19},
        {"0.99999999999999999999", 1.0}, // not whole, though its double is
        {"1e-1", 0.1},
        {"1e300", 1e300},
        {"\"5\"", "5"},
        {"\"true\"", "true"},
        {"\"a/b \\u00e4\\ud83d\\ude00\"", JSONValue(QStringLiteral("a/b ä😀"))},
        {"[1, \"a\", null, 1.25]", Array{1, "a", nullptr, 1.25}},
        {" {\"a\": null, \"b\": {}} ", Object{{"a", nullptr}, {"b", Object{}}}},
    };
    for (const ReadCase& c : cases) {
        const JSONValue read = parse(c.text);
        EXPECT_EQ(read, c.expected) << c.text;
        EXPECT_EQ(read.kind(), c.expected.kind()) << c.text;
    }
}

TEST(JSONValueReading, TextThatIsNotJsonFails)
{
    const char* texts[] = {
        "",   "tru", "1e400",       "-1e400",   "[1,]",   "{\"a\":1} x", "{\"a\"}", "NaN",      "Infinity", "'a'",
        "01", "1.",  "\"\\ud800\"", "\"\xff\"", "[\"a\"", "{\"a\":1,}",  "// c\n1", "\"\x01\"", "+1",       "[1 2]",
    };
    for (const char* text : texts)
        EXPECT_THROW(parse(text), DecodingError) << text;
}

TEST(JSONValueReading, ErrorsNameNoContent)
{
    try {
        parse("{\"token\": \"geheim-123\" ]");
        FAIL() << "read";
    } catch (const DecodingError& e) {
        EXPECT_FALSE(e.detail().contains(QStringLiteral("geheim"))) << e.detail().toStdString();
        EXPECT_EQ(e.message(),
                  QStringLiteral("Die Daten konnten nicht gelesen werden, da sie nicht das richtige Format haben."));
    }
}

TEST(JSONValueReading, LaterDuplicateKeyWins)
{
    const JSONValue read = parse(R"({"a": 1, "b": 2, "a": 3})");
    ASSERT_TRUE(read.objectValue());
    EXPECT_EQ(read.objectValue()->size(), 2);
    EXPECT_EQ(*read[QStringLiteral("a")], JSONValue(3));
}

// ---- Depth ---------------------------------------------------------------

QByteArray nested(int depth, char open, char close, const QByteArray& inner = {})
{
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += open == '{' ? QByteArray("{\"a\":") : QByteArray(1, open);
    text += inner.isEmpty() ? QByteArray(open == '{' ? "1" : "") : inner;
    text += QByteArray(depth, close);
    return text;
}

TEST(JSONValueDepth, FiveHundredTwelveLevelsReadAndOneMoreFails)
{
    for (const char open : {'[', '{'}) {
        const char close = open == '[' ? ']' : '}';
        const JSONValue deepest = JSONValue::parse(nested(512, open, close));
        const JSONValue copy = deepest; // copying, comparing, hashing and writing walk all levels
        EXPECT_EQ(copy, deepest);
        EXPECT_EQ(copy.hash(), deepest.hash());
        EXPECT_EQ(JSONValue::parse(deepest.write()), deepest);
        EXPECT_THROW(JSONValue::parse(nested(513, open, close)), DecodingError) << open;
    }
}

TEST(JSONValueDepth, FourMebibytesOfOpeningBracketsFailCleanly)
{
    const QByteArray text(4 * 1024 * 1024, '[');
    try {
        JSONValue::parse(text);
        FAIL() << "read";
    } catch (const DecodingError& e) {
        EXPECT_TRUE(e.detail().contains(QStringLiteral("512"))) << e.detail().toStdString();
    }
    // Balanced, the same 4 MiB would make a value two million levels deep.
    const QByteArray balanced = QByteArray(2 * 1024 * 1024, '[') + QByteArray(2 * 1024 * 1024, ']');
    EXPECT_THROW(JSONValue::parse(balanced), DecodingError);
    const QByteArray objects = QByteArray("{\"a\":").repeated(600'000) + QByteArray(600'000, '}');
    EXPECT_THROW(JSONValue::parse(objects), DecodingError);
}

TEST(JSONValueDepth, NlohmannValuesDeeperThanTheLimitAreRefused)
{
    Json deep = Json::array();
    for (int i = 0; i < 600; ++i)
        deep = Json::array({deep});
    EXPECT_THROW(deep.get<JSONValue>(), DecodingError);
    EXPECT_THROW(JSONValue::encode(deep), DecodingError);
}

// ---- Access --------------------------------------------------------------

TEST(JSONValueAccess, SubscriptTellsPresentNullFromMissing)
{
    const JSONValue object = parse(R"({"gone": null, "n": 1})");
    ASSERT_NE(object[QStringLiteral("gone")], nullptr);
    EXPECT_TRUE(object[QStringLiteral("gone")]->isNull());
    EXPECT_EQ(object[QStringLiteral("missing")], nullptr);
    EXPECT_EQ(*object["n"], JSONValue(1));
    for (const JSONValue& other : {parse("[1]"), parse("\"n\""), parse("null"), parse("1")})
        EXPECT_EQ(other[QStringLiteral("n")], nullptr) << other.jsonString().toStdString();
}

TEST(JSONValueAccess, AccessorsNeverConvert)
{
    EXPECT_FALSE(JSONValue(3.0).intValue());
    EXPECT_FALSE(JSONValue(0).boolValue());
    EXPECT_FALSE(JSONValue(1).boolValue());
    EXPECT_FALSE(JSONValue(true).intValue());
    EXPECT_FALSE(JSONValue("5").intValue());
    EXPECT_FALSE(JSONValue(5).stringValue());
    EXPECT_FALSE(JSONValue(nullptr).objectValue());
    EXPECT_FALSE(JSONValue(Object{}).arrayValue());
    EXPECT_EQ(JSONValue(3).intValue(), 3);
    EXPECT_EQ(JSONValue(false).boolValue(), false);
    EXPECT_EQ(JSONValue("x").stringValue(), QStringLiteral("x"));
    ASSERT_TRUE(JSONValue(Array{1, 2}).arrayValue());
    EXPECT_EQ(JSONValue(Array{1, 2}).arrayValue()->size(), 2u);
    ASSERT_TRUE(JSONValue(Object{{"k", 1}}).objectValue());
    EXPECT_TRUE(JSONValue(Object{{"k", 1}}).objectValue()->contains(QStringLiteral("k")));
}

TEST(JSONValueAccess, ObjectsKeepOneMemberPerKey)
{
    JSONObject object{{"b", 1}, {"a", 2}};
    object.insert(QStringLiteral("b"), 3);
    object.insert(QStringLiteral("c"), 4);
    EXPECT_EQ(object.size(), 3);
    EXPECT_TRUE(object.remove(QStringLiteral("a")));
    EXPECT_FALSE(object.remove(QStringLiteral("a")));
    EXPECT_EQ(JSONValue(object).jsonString(), QStringLiteral(R"({"b":3,"c":4})"));
}

// ---- Writing -------------------------------------------------------------

TEST(JSONValueWriting, CompactSortedAndSlashesPlain)
{
    EXPECT_EQ(JSONValue(Object{{"b", 1}, {"a", "x/y"}}).jsonString(), QStringLiteral(R"({"a":"x/y","b":1})"));
    const JSONValue literal = Object{{"list", Array{true, nullptr, 1.5, "ä€😀", Object{}, Array{}}}, {"n", -3}};
    EXPECT_EQ(literal.jsonString(), QStringLiteral(R"({"list":[true,null,1.5,"ä€😀",{},[]],"n":-3})"));
    // Keys by code point: "Z" < "a" < "é" < U+FFFD < U+1F600.
    const JSONValue keys = Object{{"😀", 1}, {"\xEF\xBF\xBD", 2}, {"é", 3}, {"a", 4}, {"Z", 5}};
    EXPECT_EQ(keys.jsonString(), QStringLiteral(R"({"Z":5,"a":4,"é":3,"�":2,"😀":1})"));
}

TEST(JSONValueWriting, NumbersInTheirShortestForm)
{
    const std::pair<JSONValue, const char*> cases[] = {
        {5.0, "5"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {1.5, "1.5"},
        {1e22, "1e+22"},
        {-2.5e-8, "-2.5e-08"},
        {123456789.125, "123456789.125"},
        {std::numeric_limits<qint64>::min(), "-9223372036854775808"},
        {std::numeric_limits<qint64>::max(), "9223372036854775807"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(value.jsonString(), QString::fromUtf8(text)) << text;
    // 5.0 is written "5" and reads back as the int 5, which is another value.
    const JSONValue five = parse(JSONValue(5.0).jsonString().toUtf8().constData());
    EXPECT_EQ(five, JSONValue(5));
    EXPECT_NE(five, JSONValue(5.0));
    // Every double reads back to itself.
    for (const double d : {0.1, 1.0 / 3.0, 2.2250738585072014e-308, 1.7976931348623157e308, 4.9e-324})
        EXPECT_TRUE(isDouble(JSONValue::parse(JSONValue(d).write()), d)) << d;
}

TEST(JSONValueWriting, NonFiniteNumbersCannotBeWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(JSONValue(Array{1, nan}).jsonString(), QStringLiteral("null"));
    EXPECT_EQ(JSONValue(Object{{"a", Object{{"b", -inf}}}}).jsonString(), QStringLiteral("null"));
    EXPECT_THROW(JSONValue(inf).write(), JSONEncodingError);
    EXPECT_THROW(JSONValue(nan).toJson(), JSONEncodingError);
}

TEST(JSONValueWriting, TextIsEscapedOnlyWhereJsonNeedsIt)
{
    const QString text =
        QStringLiteral("\"\\/\b\f\n\r\t") + QChar(0x01) + QChar(0x1f) + QChar(0x7f) + QChar(0) + QStringLiteral("ü");
    EXPECT_EQ(JSONValue(text).write(), QByteArray("\"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\\u0000\xC3\xBC\""));
    EXPECT_EQ(JSONValue::parse(JSONValue(text).write()), JSONValue(text));
    // A lone surrogate is no UTF-8; it is written as U+FFFD.
    EXPECT_EQ(JSONValue(QString(QChar(0xD800)) + QStringLiteral("x")).write(), QByteArray("\"\xEF\xBF\xBDx\""));
}

TEST(JSONValueWriting, PrettyFormHasBlanksAroundTheColon)
{
    const JSONValue value = Object{{"b", Array{1, "zwei"}}, {"a", Object{{"x", nullptr}}}, {"c", Array{}}};
    EXPECT_EQ(value.write(JSONValue::Style::pretty),
              QByteArray("{\n"
                         "  \"a\" : {\n"
                         "    \"x\" : null\n"
                         "  },\n"
                         "  \"b\" : [\n"
                         "    1,\n"
                         "    \"zwei\"\n"
                         "  ],\n"
                         "  \"c\" : []\n"
                         "}"));
}

// ---- Equality and hashing ------------------------------------------------

TEST(JSONValueEquality, CasesAndNumbersByTheRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(JSONValue(1), JSONValue(1.0));
    EXPECT_NE(JSONValue(1), JSONValue(true));
    EXPECT_NE(JSONValue(0), JSONValue(nullptr));
    EXPECT_NE(JSONValue("1"), JSONValue(1));
    EXPECT_NE(JSONValue(nan), JSONValue(nan));
    EXPECT_NE(JSONValue(Array{nan}), JSONValue(Array{nan}));
    EXPECT_EQ(JSONValue(-0.0), JSONValue(0.0));
    EXPECT_EQ(JSONValue(-0.0).hash(), JSONValue(0.0).hash());
    EXPECT_NE(JSONValue(Array{1, 2}), JSONValue(Array{2, 1}));
    EXPECT_NE(JSONValue(Object{{"a", 1}}), JSONValue(Object{{"a", 1}, {"b", 1}}));
    const JSONValue one = parse(R"({"x": 1, "y": [true, {"p": "q", "o": null}]})");
    const JSONValue other = parse(R"({"y": [true, {"o": null, "p": "q"}], "x": 1})");
    EXPECT_EQ(one, other);
    EXPECT_EQ(one.hash(), other.hash());
    EXPECT_EQ(qHash(one, 7), qHash(other, 7));
    // The case takes part in the hash: equal payload bits, other cases.
    const QSet<JSONValue> set{JSONValue(0),  JSONValue(0.0),     JSONValue(false),   JSONValue(nullptr),
                              JSONValue(""), JSONValue(Array{}), JSONValue(Object{})};
    EXPECT_EQ(set.size(), 7);
}

// ---- Generated trees -------------------------------------------------------

class TreeMaker {
public:
    explicit TreeMaker(unsigned seed) : m_random(seed) {}

    // A finite tree. With `wholeDoubles`, doubles may be whole numbers
    // (0.0 among them), which read back as ints.
    JSONValue make(int depth, bool wholeDoubles)
    {
        const int kind = int(m_random() % (depth > 0 ? 7 : 5));
        switch (kind) {
        case 0:
            return nullptr;
        case 1:
            return bool(m_random() & 1);
        case 2:
            return qint64(m_random());
        case 3:
            return makeDouble(wholeDoubles);
        case 4:
            return makeText();
        case 5: {
            Array array;
            for (int i = int(m_random() % 5); i > 0; --i)
                array.push_back(make(depth - 1, wholeDoubles));
            return array;
        }
        default: {
            JSONObject object;
            for (int i = int(m_random() % 5); i > 0; --i)
                object.insert(makeText(), make(depth - 1, wholeDoubles));
            return object;
        }
        }
    }

    // The same tree, with every object rebuilt from its members in a new
    // order and every 0.0 turned into -0.0.
    JSONValue reshuffled(const JSONValue& value)
    {
        if (const auto* d = std::get_if<double>(&value.storage()))
            return *d == 0.0 ? JSONValue(-0.0) : value;
        if (const auto* array = value.arrayValue()) {
            Array copy;
            for (const JSONValue& element : *array)
                copy.push_back(reshuffled(element));
            return copy;
        }
        if (const auto* object = value.objectValue()) {
            std::vector<JSONObject::Member> members(object->begin(), object->end());
            std::shuffle(members.begin(), members.end(), m_random);
            JSONObject copy;
            for (const auto& [key, member] : members)
                copy.insert(key, reshuffled(member));
            return copy;
        }
        return value;
    }

private:
    double makeDouble(bool whole)
    {
        if (whole && m_random() % 3 == 0)
            return m_random() % 2 ? 0.0 : double(qint64(m_random() % 100000) - 50000);
        // An odd mantissa times a negative power of two has a fraction; one
        // times 2^64 and more is whole but beyond the ints: both stay doubles.
        const double odd = double((m_random() % (1ULL << 52)) | 1);
        const double value = m_random() % 4 == 0 ? std::ldexp(odd, 64 + int(m_random() % 900))
                                                 : std::ldexp(odd, -1 - int(m_random() % 1000));
        return m_random() % 2 ? -value : value;
    }

    QString makeText()
    {
        static const char32_t pool[] = {'a',  'Z',  '/',    '"',    '\\',    '\n',    0x01,
                                        0x7f, 0xe4, 0x20ac, 0xfffd, 0x1f600, 0x10ffff};
        QString text;
        for (int i = int(m_random() % 6); i > 0; --i) {
            const char32_t c = pool[m_random() % std::size(pool)];
            text += QString::fromUcs4(&c, 1);
        }
        return text;
    }

    std::mt19937_64 m_random;
};

TEST(JSONValueProperties, WrittenTreesReadBackEqual)
{
    TreeMaker maker(20240611);
    for (int i = 0; i < 400; ++i) {
        const JSONValue tree = maker.make(5, false);
        const QByteArray text = tree.write();
        const JSONValue read = JSONValue::parse(text);
        ASSERT_EQ(read, tree) << text.toStdString();
        ASSERT_EQ(read.hash(), tree.hash());
        ASSERT_EQ(JSONValue::parse(tree.write(JSONValue::Style::pretty)), tree);
        ASSERT_EQ(JSONValue::fromJson(tree.toJson()), tree);
        ASSERT_EQ(read.write(), text);
    }
}

TEST(JSONValueProperties, ReshuffledTreesAreEqualAndHashEqually)
{
    TreeMaker maker(77);
    for (int i = 0; i < 400; ++i) {
        const JSONValue tree = maker.make(5, true);
        const JSONValue copy = maker.reshuffled(tree);
        ASSERT_EQ(copy, tree) << tree.jsonString().toStdString();
        ASSERT_EQ(copy.hash(), tree.hash());
    }
}

// ---- Records -----------------------------------------------------------

struct Sample {
    QString name;
    qint64 count = 0;
    double share = 0;
    std::optional<JSONValue> extra;
    bool operator==(const Sample&) const = default;
};

void to_json(Json& json, const Sample& sample)
{
    json = Json::object();
    json["name"] = sample.name;
    json["count"] = sample.count;
    json["share"] = sample.share;
    if (sample.extra)
        json["extra"] = *sample.extra;
}

void from_json(const Json& json, Sample& sample)
{
    sample.name = json::required(json, "name").get<QString>();
    sample.count = json::decodeInt64(json::required(json, "count"));
    sample.share = json::required(json, "share").get<double>();
    if (const Json* extra = json::optionalMember(json, "extra"))
        sample.extra = extra->get<JSONValue>();
}

TEST(JSONValueRecords, EncodeAndDecodeGoByTheReadingRules)
{
    const Sample sample{QStringLiteral("Karte"), 3, 2.0, JSONValue(Array{1, "zwei"})};
    const JSONValue value = JSONValue::encode(sample);
    // 2.0 became the int 2, as if the record had been written and read.
    EXPECT_EQ(value, JSONValue(Object{{"name", "Karte"}, {"count", 3}, {"share", 2}, {"extra", Array{1, "zwei"}}}));
    EXPECT_EQ(value.decode<Sample>(), sample);

    // A double with a zero fraction decodes where an integer is asked.
    EXPECT_EQ(JSONValue(Object{{"name", "x"}, {"count", 4.0}, {"share", 0.5}}).decode<Sample>().count, 4);
    EXPECT_THROW(JSONValue(Object{{"name", "x"}, {"share", 0.5}}).decode<Sample>(), DecodingError);
    EXPECT_THROW(JSONValue(Object{{"name", 1}, {"count", 1}, {"share", 0.5}}).decode<Sample>(), DecodingError);
    EXPECT_THROW(JSONValue(Object{{"name", "x"}, {"count", 1.5}, {"share", 0.5}}).decode<Sample>(), DecodingError);
    // nlohmann's own errors arrive as DecodingError too.
    EXPECT_THROW(JSONValue(Object{{"name", "x"}, {"count", 1}, {"share", "viel"}}).decode<Sample>(), DecodingError);

    const Sample broken{QStringLiteral("x"), 1, std::numeric_limits<double>::infinity(), std::nullopt};
    EXPECT_THROW(JSONValue::encode(broken), JSONEncodingError);
    EXPECT_THROW(JSONValue(Object{{"name", "x"}, {"count", 1}, {"share", std::nan("")}}).decode<Sample>(),
                 JSONEncodingError);
    // Numbers beyond the signed range come out as doubles.
    EXPECT_TRUE(isDouble(JSONValue::encode(Json(std::uint64_t(1) << 63)), 9223372036854775808.0));
}

} // namespace
} // namespace kelvast
