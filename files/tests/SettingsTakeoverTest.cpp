/*
 * Follows the takeover of settings from a property list in three stages: the rules that pick keys,
 * the parser, and the whole import into a store. The rule tests work on bare lists of names. The
 * parser tests feed text built by plistOf and expect either typed values or a DecodingError. The
 * import test joins both with a real file and a store on disk, and checks what was taken, what was
 * named as left out, and what reached the stored file.
 */
#include "files/SettingsTakeover.h"
#include "files/PropertyList.h"

#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

using namespace kelvast;

namespace {
// Wraps entries in a complete plist with one dictionary. The body goes in unescaped, so a test can
// also pass broken entries and be sure that they alone are at fault.
QByteArray plistOf(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
        + body + "</dict>\n</plist>\n";
}
} // namespace

TEST(SettingsTakeoverRules, ImportRemoveAndArrival)
{
    using namespace SettingsTakeover;
    // Four of the seven names drop out. usageMode does so because the second argument lists it as
    // already present. The rest comes back sorted: realm is first in the input and last in the
    // result.
    const QStringList old{QStringLiteral("realm"),         QStringLiteral("grantFolders"),
                          QStringLiteral("grant.library"), QStringLiteral("foreignKey"),
                          QStringLiteral("usageMode"),     QStringLiteral("ersterStartErledigt"),
                          QStringLiteral("backupScope")};
    EXPECT_EQ(keysToImport(old, {QStringLiteral("usageMode")}, knownKeys(), knownPrefixes(), neverKeys()),
              (QStringList{QStringLiteral("backupScope"), QStringLiteral("grant.library"), QStringLiteral("realm")}));

    // Only two of these nine may go. The platform's own names stay although they are no settings
    // of the program. A ".defekt-" name is judged by the part before it: realm.defekt-1 stays
    // because realm is known, foreign.defekt-1 goes.
    const QStringList present{QStringLiteral("oldKey"),
                              QStringLiteral("NSWindow Frame main"),
                              QStringLiteral("AppleLanguages"),
                              QStringLiteral("com.apple.something"),
                              QStringLiteral("WebKitDeveloperExtras"),
                              QStringLiteral("grant.x"),
                              QStringLiteral("realm.defekt-1"),
                              QStringLiteral("foreign.defekt-1"),
                              QStringLiteral("realm")};
    EXPECT_EQ(keysToRemove(present, knownKeys(), knownPrefixes()),
              (QStringList{QStringLiteral("foreign.defekt-1"), QStringLiteral("oldKey")}));

    // One known key is enough to count as arrived. ersterStartErledigt alone does not count, nor
    // does an empty list.
    EXPECT_FALSE(haveArrived({QStringLiteral("ersterStartErledigt")}, knownKeys(), neverKeys()));
    EXPECT_TRUE(haveArrived({QStringLiteral("realm")}, knownKeys(), neverKeys()));
    EXPECT_FALSE(haveArrived({}, knownKeys(), neverKeys()));
    EXPECT_EQ(fileName(), QStringLiteral("einstellungen-umstieg.plist"));
}

TEST(SettingsTakeoverPlist, ParsesEveryValueType)
{
    // The integer 9007199254740993 is 2^53 + 1, which a double cannot hold; a parser going through
    // double would give back ...992. The data entry is broken over lines and indented: AAEC
    // decodes to 00 01 02 and /w== to ff, and the white space between them has to be skipped.
    const QVariantMap map =
        PropertyList::parseDictionary(plistOf("<key>realm</key><string>work &amp; more</string>\n"
                                              "<key>homeHour</key><integer>-7</integer>\n"
                                              "<key>plus</key><integer>+5</integer>\n"
                                              "<key>big</key><integer>9007199254740993</integer>\n"
                                              "<key>zoom</key><real>0.25</real>\n"
                                              "<key>on</key><true/><key>off</key><false/>\n"
                                              "<key>departureAt</key><date>2025-01-15T10:30:00Z</date>\n"
                                              "<key>blob</key><data>\n  AAEC\n  /w==\n</data>\n"
                                              "<key>list</key><array><string>a</string><integer>2</"
                                              "integer><dict><key>k</key><string>v</string></dict></array>\n"
                                              "<key>empty</key><dict/>\n"));
    EXPECT_EQ(map.value(QStringLiteral("realm")), QVariant(QStringLiteral("work & more")));
    EXPECT_EQ(map.value(QStringLiteral("homeHour")), QVariant(qint64(-7)));
    EXPECT_EQ(map.value(QStringLiteral("plus")), QVariant(qint64(5)));
    EXPECT_EQ(map.value(QStringLiteral("big")).toLongLong(), 9007199254740993LL);
    EXPECT_EQ(map.value(QStringLiteral("zoom")), QVariant(0.25));
    EXPECT_EQ(map.value(QStringLiteral("on")), QVariant(true));
    EXPECT_EQ(map.value(QStringLiteral("off")), QVariant(false));
    // The trailing Z makes this UTC, whatever the time zone of the machine.
    EXPECT_EQ(map.value(QStringLiteral("departureAt")).toDateTime(),
              QDateTime(QDate(2025, 1, 15), QTime(10, 30), Qt::UTC));
    // The length is given because the first byte is NUL, where a plain C string would already end.
    EXPECT_EQ(map.value(QStringLiteral("blob")).toByteArray(), QByteArray("\x00\x01\x02\xff", 4));
    const QVariantList list = map.value(QStringLiteral("list")).toList();
    // Stops the test on a wrong size, as the next line indexes the third element.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2].toMap().value(QStringLiteral("k")), QVariant(QStringLiteral("v")));
    EXPECT_TRUE(map.value(QStringLiteral("empty")).toMap().isEmpty());
}

TEST(SettingsTakeoverPlist, RefusesWhatIsNoDictionaryPlist)
{
    // Besides malformed text, the list holds input that is well formed but out of bounds. The
    // integer of twenty digits exceeds 64 bits. The entities grow tenfold: a has 10 characters, b
    // has 100, and the string would have 400. The last entry nests arrays a hundred deep. A sign
    // may stand once and needs digits after it.
    const QByteArray bad[] = {
        "",
        "not xml",
        "<plist><array/></plist>",
        plistOf("<key>a</key>"),
        plistOf("<key>a</key><integer>99999999999999999999</integer>"),
        plistOf("<key>a</key><integer>1.5</integer>"),
        plistOf("<key>a</key><integer>+-5</integer>"),
        plistOf("<key>a</key><integer>-+5</integer>"),
        plistOf("<key>a</key><integer>++5</integer>"),
        plistOf("<key>a</key><integer>+</integer>"),
        plistOf("<key>a</key><real>nan</real>"),
        plistOf("<key>a</key><date>gestern</date>"),
        plistOf("<key>a</key><data>!!!</data>"),
        plistOf("<key>a</key><unknown/>"),
        plistOf("<string>no key</string>"),
        "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<plist><dict><key>x</key><string>&b;&b;&b;&b;</string></dict></plist>",
        plistOf("<key>a</key>" + QByteArray("<array>").repeated(100) + QByteArray("</array>").repeated(100)),
    };
    // Each text is cut to 120 characters in the message, since the nested one is long.
    for (const QByteArray& text : bad)
        EXPECT_THROW(PropertyList::parseDictionary(text), DecodingError) << text.left(120).constData();
}

TEST(SettingsTakeoverImport, TakesKnownKeysAndLeavesTheSecretOut)
{
    QTemporaryDir dir;
    platform::Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    // Set before the import, with a value other than the file's "photo", to show which of the two
    // wins.
    defaults.setString(QStringLiteral("usageMode"), QStringLiteral("video"));
    const QString plist = dir.filePath(SettingsTakeover::fileName());
    {
        // The inner block closes the file, so that all bytes are written before the import opens
        // it.
        QFile f(plist);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plistOf("<key>realm</key><string>work</string>\n"
                        "<key>usageMode</key><string>photo</string>\n"
                        "<key>editsToken</key><string>s3cr3t-token</string>\n"
                        "<key>editsPort</key><integer>8123</integer>\n"
                        "<key>grant.library</key><data>AAE=</data>\n"
                        "<key>grantFolders</key><array><string>/x</string></array>\n"
                        "<key>ersterStartErledigt</key><true/>\n"
                        "<key>foreignKey</key><string>x</string>\n"));
    }
    const auto result = SettingsTakeover::importSettingsFile(plist, defaults);
    // usageMode is in neither list, as the store already had it. leftOut names just editsToken;
    // grantFolders, foreignKey and ersterStartErledigt are passed over without a word.
    EXPECT_EQ(result.imported,
              (QStringList{QStringLiteral("editsPort"), QStringLiteral("grant.library"), QStringLiteral("realm")}));
    EXPECT_EQ(result.leftOut, QStringList{QStringLiteral("editsToken")});
    EXPECT_EQ(defaults.string(QStringLiteral("realm")), QStringLiteral("work"));
    EXPECT_EQ(defaults.string(QStringLiteral("usageMode")), QStringLiteral("video")); // never overwritten
    EXPECT_EQ(defaults.integer(QStringLiteral("editsPort")), 8123);
    // AAE= stands for the two bytes 00 01, so the length is again needed.
    EXPECT_EQ(defaults.data(QStringLiteral("grant.library")), QByteArray("\x00\x01", 2));
    EXPECT_FALSE(defaults.contains(QStringLiteral("editsToken")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("grantFolders")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("foreignKey")));
    // Writes the store out first. The search below then covers the raw bytes on disk and would
    // find the token under any key.
    ASSERT_TRUE(defaults.sync());
    QFile stored(defaults.filePath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("s3cr3t-token"));

    // A missing file is an error, not an import of nothing.
    EXPECT_THROW(SettingsTakeover::importSettingsFile(dir.filePath(QStringLiteral("none.plist")), defaults),
                 std::exception);
}
