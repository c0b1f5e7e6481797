#include "core/RelativePath.h"
#include "core/Unicode.h"

#include <gtest/gtest.h>

#include <QHash>

#include <algorithm>
#include <unordered_set>

using namespace kelvast;

namespace {
// Composed and decomposed "é".
const QString kRelPathComposedE = QString(QChar(0x00E9));
const QString kRelPathDecomposedE = QStringLiteral("e") + QChar(0x0301);
} // namespace

TEST(RelativePathTest, NormalisationTable)
{
    struct Case {
        QString input;
        std::optional<QString> normal;
    };
    const Case cases[] = {
        {QStringLiteral("Reise 2025//fotos/./IMG_0001.JPG"), QStringLiteral("Reise 2025/fotos/IMG_0001.JPG")},
        {QStringLiteral("a/./b"), QStringLiteral("a/b")},
        {QStringLiteral("./a"), QStringLiteral("a")},
        {QStringLiteral("a/b/"), QStringLiteral("a/b")},
        {QStringLiteral("a//b/"), QStringLiteral("a/b")},
        {QStringLiteral("..."), QStringLiteral("...")},
        {QStringLiteral("..x/.hidden"), QStringLiteral("..x/.hidden")},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {QString(), std::nullopt},
        {QStringLiteral("."), std::nullopt},
        {QStringLiteral("/"), std::nullopt},
        {QStringLiteral("/a"), std::nullopt},
        {QStringLiteral("/Reise"), std::nullopt},
        {QStringLiteral("a/../b"), std::nullopt},
        {QStringLiteral("Reise/../x"), std::nullopt},
        {QStringLiteral(".."), std::nullopt},
        {QStringLiteral("././/."), std::nullopt},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto path = RelativePath::make(c.input);
        ASSERT_EQ(path.has_value(), c.normal.has_value()) << c.input.toStdString();
        if (path) {
            EXPECT_EQ(path->string(), *c.normal);
            EXPECT_EQ(path->toString(), *c.normal);
        }
    }
}

TEST(RelativePathTest, StrictRejectsControlAndFormatCharacters)
{
    EXPECT_TRUE(RelativePath::make(QStringLiteral("a\tb.jpg")));
    EXPECT_FALSE(RelativePath::strict(QStringLiteral("a\tb.jpg")));
    EXPECT_FALSE(RelativePath::strict(QStringLiteral("a\nb.jpg")));
    EXPECT_FALSE(RelativePath::strict(QStringLiteral("a") + QChar(0x200D) + QStringLiteral("b"))); // zero-width joiner
    EXPECT_FALSE(RelativePath::strict(QChar(0xFEFF) + QStringLiteral("a"))); // byte-order mark
    EXPECT_FALSE(RelativePath::strict(QStringLiteral("a") + QChar(0x7F)));
    EXPECT_FALSE(RelativePath::strict(QStringLiteral("a/../b")));
    const auto ok = RelativePath::strict(QStringLiteral("Reise//a.jpg"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->string(), QStringLiteral("Reise/a.jpg"));
}

TEST(RelativePathTest, IsFileNameTable)
{
    const std::pair<QString, bool> cases[] = {
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a") + QChar(u'\0'), false},
        {QStringLiteral("..."), true},
        {QStringLiteral(".hidden"), true},
        {QStringLiteral("IMG 0001.JPG"), true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(RelativePath::isFileName(text), expected) << text.toStdString();
}

TEST(RelativePathTest, NameStemAndExtensionTable)
{
    struct Case {
        const char* path;
        const char* name;
        const char* stem;
        std::optional<QString> extension;
    };
    const Case cases[] = {
        {"a/b/c.tar.gz", "c.tar.gz", "c.tar", QStringLiteral("gz")},
        {".DS_Store", ".DS_Store", ".DS_Store", std::nullopt},
        {"x.", "x.", "x", QString()},
        {"Reise/IMG_0001.JPG", "IMG_0001.JPG", "IMG_0001", QStringLiteral("JPG")},
        {"Reise/clip", "clip", "clip", std::nullopt},
        {"a/..x", "..x", ".", QStringLiteral("x")},
        {"Reise.2024/clip", "clip", "clip", std::nullopt},
        {"Reise/.hidden", ".hidden", ".hidden", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto path = RelativePath::make(QString::fromUtf8(c.path));
        ASSERT_TRUE(path) << c.path;
        EXPECT_EQ(path->name(), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(path->stem(), QString::fromUtf8(c.stem)) << c.path;
        EXPECT_EQ(path->fileExtension(), c.extension) << c.path;
    }
}

TEST(RelativePathTest, ParentAndAddingSuffix)
{
    const auto deep = RelativePath::make(QStringLiteral("Reise/fotos/IMG_0001.JPG"));
    ASSERT_TRUE(deep);
    ASSERT_TRUE(deep->parent());
    EXPECT_EQ(deep->parent()->string(), QStringLiteral("Reise/fotos"));
    EXPECT_EQ(deep->parent()->parent()->string(), QStringLiteral("Reise"));
    EXPECT_FALSE(deep->parent()->parent()->parent());

    const std::pair<const char*, const char*> cases[] = {
        {"Reise/fotos/IMG_0001.JPG", "Reise/fotos/IMG_0001 (a1b2c3d4).JPG"},
        {"clip", "clip (a1b2c3d4)"},
        {".hidden", ".hidden (a1b2c3d4)"},
        {"Reise/x.", "Reise/x (a1b2c3d4)."},
        {"a/b/c.tar.gz", "a/b/c.tar (a1b2c3d4).gz"},
    };
    for (const auto& [in, out] : cases) {
        const auto path = RelativePath::make(QString::fromUtf8(in));
        ASSERT_TRUE(path) << in;
        const RelativePath suffixed = path->addingSuffix(QStringLiteral("a1b2c3d4"));
        EXPECT_EQ(suffixed.string(), QString::fromUtf8(out)) << in;
        EXPECT_EQ(RelativePath::make(suffixed.string()), suffixed) << in;
    }
}

TEST(RelativePathTest, SuffixWithSlashStaysInTheSameFolder)
{
    const auto path = RelativePath::make(QStringLiteral("Reise/a.jpg"));
    ASSERT_TRUE(path);
    const RelativePath suffixed = path->addingSuffix(QStringLiteral("/../x"));
    EXPECT_EQ(suffixed.string(), QStringLiteral("Reise/a (_.._x).jpg"));
    EXPECT_EQ(suffixed.parent(), path->parent());
    EXPECT_TRUE(RelativePath::strict(suffixed.string()));
}

TEST(RelativePathTest, EqualityIsCanonicalAndCaseSensitive)
{
    const auto composed = RelativePath::make(QStringLiteral("Caf") + kRelPathComposedE + QStringLiteral("/a.jpg"));
    const auto decomposed = RelativePath::make(QStringLiteral("Caf") + kRelPathDecomposedE + QStringLiteral("/a.jpg"));
    ASSERT_TRUE(composed && decomposed);
    EXPECT_NE(composed->string(), decomposed->string());
    EXPECT_EQ(*composed, *decomposed);
    EXPECT_EQ(qHash(*composed), qHash(*decomposed));
    EXPECT_EQ(std::hash<RelativePath>{}(*composed), std::hash<RelativePath>{}(*decomposed));
    EXPECT_EQ(decomposed->string(), QStringLiteral("Caf") + kRelPathDecomposedE + QStringLiteral("/a.jpg"));

    QHash<RelativePath, int> byPath;
    byPath.insert(*composed, 1);
    EXPECT_EQ(byPath.value(*decomposed), 1);
    std::unordered_set<RelativePath> set{*composed, *decomposed};
    EXPECT_EQ(set.size(), 1u);

    EXPECT_NE(*RelativePath::make(QStringLiteral("Foto.JPG")), *RelativePath::make(QStringLiteral("foto.jpg")));
    EXPECT_EQ(composed->identity(), decomposed->identity());
    EXPECT_EQ(RelativePath::make(QStringLiteral("Fotos/IMG_0001.JPG"))->identity(),
              RelativePath::make(QStringLiteral("fotos/img_0001.jpg"))->identity());
    EXPECT_EQ(RelativePath::identity(QStringLiteral("Straße")), QStringLiteral("strasse"));
    EXPECT_EQ(RelativePath::identity(QStringLiteral("CAF") + QStringLiteral("E") + QChar(0x0301)),
              QStringLiteral("caf") + kRelPathComposedE);
    // Plain ASCII takes a short way; it must agree with the full rule.
    QString ascii;
    for (char16_t unit = 1; unit < 0x80; ++unit)
        ascii.append(QChar(unit));
    for (const QString& text : {ascii, QStringLiteral("IMG_0001.JPG"), QStringLiteral("img_0001.jpg"), QString()})
        EXPECT_EQ(RelativePath::identity(text), unicode::nfc(unicode::caseFold(text))) << text.toStdString();
}

TEST(RelativePathTest, OrderIsByScalarValueOfTheComposedForm)
{
    auto p = [](const QString& t) { return *RelativePath::make(t); };
    // Upper case before lower case; "é" (U+00E9) after "z"; a decomposed "é"
    // sorts like the composed one, not like "e".
    EXPECT_LT(p(QStringLiteral("Z")), p(QStringLiteral("a")));
    EXPECT_LT(p(QStringLiteral("z")), p(kRelPathComposedE));
    EXPECT_LT(p(QStringLiteral("z")), p(kRelPathDecomposedE));
    EXPECT_EQ(p(kRelPathComposedE) <=> p(kRelPathDecomposedE), std::strong_ordering::equal);
    // A character outside the basic plane (U+1F600) after U+FF5E, unlike UTF-16 order.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString fullwidthTilde = QString(QChar(0xFF5E));
    EXPECT_LT(p(fullwidthTilde), p(emoji));
    std::vector<RelativePath> sorted{p(QStringLiteral("b/a")), p(QStringLiteral("a/b")), p(QStringLiteral("a.b"))};
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted[0].string(), QStringLiteral("a.b"));
    EXPECT_EQ(sorted[1].string(), QStringLiteral("a/b"));
}

TEST(RelativePathTest, PartialCopies)
{
    EXPECT_EQ(RelativePath::partialSuffix(), QStringLiteral(".brevlin-partial"));
    EXPECT_TRUE(RelativePath::make(QStringLiteral("a/.IMG_1.JPG.1234.brevlin-partial"))->isPartialCopy());
    EXPECT_FALSE(RelativePath::make(QStringLiteral("a/.IMG_1.JPG.1234.Brevlin-Partial"))->isPartialCopy());
    EXPECT_FALSE(RelativePath::make(QStringLiteral("x.brevlin-partial/a.jpg"))->isPartialCopy());
}

TEST(RelativePathTest, UrlInsideRoot)
{
    const auto path = RelativePath::make(QStringLiteral("Reise/a.jpg"));
    ASSERT_TRUE(path);
    using Hint = RelativePath::DirectoryHint;
    EXPECT_EQ(path->url(QStringLiteral("/Volumes/SSD")), QStringLiteral("/Volumes/SSD/Reise/a.jpg"));
    EXPECT_EQ(path->url(QStringLiteral("/Volumes/SSD/")), QStringLiteral("/Volumes/SSD/Reise/a.jpg"));
    EXPECT_EQ(path->url(QStringLiteral("/")), QStringLiteral("/Reise/a.jpg"));
    EXPECT_EQ(path->url(QStringLiteral("/Volumes/SSD"), Hint::notDirectory),
              QStringLiteral("/Volumes/SSD/Reise/a.jpg"));
    EXPECT_EQ(path->url(QStringLiteral("/Volumes/SSD"), Hint::checkFileSystem),
              QStringLiteral("/Volumes/SSD/Reise/a.jpg"));
    EXPECT_EQ(path->parent()->url(QStringLiteral("/Volumes/SSD"), Hint::isDirectory),
              QStringLiteral("/Volumes/SSD/Reise/"));
    // The root is kept as written, only its closing slashes go; a piece
    // that merely begins with ".." does not climb.
    EXPECT_EQ(path->url(QStringLiteral("//Volumes//SSD//")), QStringLiteral("//Volumes//SSD/Reise/a.jpg"));
    EXPECT_EQ(path->url(QStringLiteral("/Volumes/./SSD")), QStringLiteral("/Volumes/./SSD/Reise/a.jpg"));
    EXPECT_EQ(path->url(QStringLiteral("/Volumes/..SSD")), QStringLiteral("/Volumes/..SSD/Reise/a.jpg"));
    EXPECT_EQ(RelativePath::make(QStringLiteral("./Reise//a.jpg/"))->url(QStringLiteral("/V")),
              QStringLiteral("/V/Reise/a.jpg"));

    // Refused: control characters in the path, a relative or empty root, a
    // root with ".." or NUL, and the empty placeholder path.
    EXPECT_FALSE(RelativePath::make(QStringLiteral("Reise/a\nb.jpg"))->url(QStringLiteral("/Volumes/SSD")));
    EXPECT_FALSE(RelativePath::make(QStringLiteral("Reise/a\tb.jpg"))->url(QStringLiteral("/Volumes/SSD")));
    EXPECT_FALSE(path->url(QStringLiteral("Volumes/SSD")));
    EXPECT_FALSE(path->url(QString()));
    EXPECT_FALSE(path->url(QStringLiteral("/Volumes/../etc")));
    EXPECT_FALSE(path->url(QStringLiteral("/..")));
    EXPECT_FALSE(path->url(QStringLiteral("/Volumes/SSD/..//")));
    EXPECT_FALSE(path->url(QStringLiteral("/Volumes/SSD") + QChar(u'\0')));
    EXPECT_FALSE(RelativePath().url(QStringLiteral("/Volumes/SSD")));
}

TEST(RelativePathTest, JsonIsOnePlainString)
{
    const auto path = RelativePath::make(QStringLiteral("Reise/a b.jpg"));
    ASSERT_TRUE(path);
    const Json j = *path;
    EXPECT_EQ(j, Json("Reise/a b.jpg"));
    EXPECT_EQ(j.get<RelativePath>(), *path);
    // Decoding normalises and accepts control characters like make().
    EXPECT_EQ(Json("a//b/").get<RelativePath>().string(), QStringLiteral("a/b"));
    EXPECT_EQ(Json("a\tb").get<RelativePath>().string(), QStringLiteral("a\tb"));

    for (const char* bad : {"", "/etc/passwd", "a/../b", ".."}) {
        try {
            (void)Json(bad).get<RelativePath>();
            ADD_FAILURE() << "decoded " << bad;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.detail(), QStringLiteral("Kein gültiger relativer Pfad: ") + QString::fromUtf8(bad));
        }
    }
    EXPECT_THROW((void)Json(5).get<RelativePath>(), DecodingError);
    EXPECT_THROW((void)Json(std::string("a\0b", 3)).get<RelativePath>(), DecodingError);
}
