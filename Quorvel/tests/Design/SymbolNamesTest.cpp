// Every symbol name the application's code hands to the design system is in
// the symbol table: an unknown name draws only a small dot. The names are
// collected from the sources themselves, so a new call with a name the table
// lacks fails here without anyone listing it.

#include "Quorvel/Design/Symbols.h"

#include "testsupport/TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_symbolnamestest {

/// The names a piece of source passes as symbols. A statement (up to a ";"
/// or a closing brace at the start of a line) that speaks of symbols, toasts
/// or glyphs is searched for string literals shaped like a symbol name
/// ("film", "checkmark.circle.fill"). A dotted name counts anywhere in such a
/// statement; a single word only when the symbol word stands shortly before
/// it, since plain words are also keys and column names. Object names and
/// property keys are never symbols.
QSet<QString> symbolNamesIn(QString source)
{
    static const QRegularExpression lineComment(QStringLiteral("//[^\\n]*"));
    static const QRegularExpression directive(QStringLiteral("(?m)^\\s*#.*$"));
    static const QRegularExpression statementEnd(QStringLiteral(";|\\n\\}"));
    static const QRegularExpression context(QStringLiteral("[Ss]ymbol|showToast|Glyph"));
    static const QRegularExpression literal(QStringLiteral("\"([^\"\\\\\\n]*)\""));
    static const QRegularExpression shape(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z0-9]+)*$"));
    static const QRegularExpression notASymbol(
        QStringLiteral("(setObjectName|setProperty|findChild|property)\\s*\\(\\s*(QStringLiteral\\s*\\(\\s*)?$"));
    constexpr qsizetype nearby = 160;

    source.remove(lineComment);
    source.remove(directive);
    QSet<QString> names;
    for (const QString& statement : source.split(statementEnd)) {
        if (!statement.contains(context))
            continue;
        for (auto it = literal.globalMatch(statement); it.hasNext();) {
            const QRegularExpressionMatch found = it.next();
            const QString text = found.captured(1);
            if (!shape.match(text).hasMatch())
                continue;
            const QString before = statement.left(found.capturedStart());
            if (before.contains(notASymbol))
                continue;
            if (!text.contains(u'.') && !before.right(nearby).contains(context))
                continue;
            names.insert(text);
        }
    }
    return names;
}

/// Every name the application's sources (not its tests) pass, with the
/// first file that passes it.
QHash<QString, QString> symbolNamesOfTheApplication()
{
    const QString root = kelvast::testing::sourcePath("Quorvel");
    QHash<QString, QString> names;
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = path.mid(root.size() + 1);
        if (relative.startsWith(QStringLiteral("tests/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString& name : symbolNamesIn(QString::fromUtf8(file.readAll())))
            if (!names.contains(name))
                names.insert(name, relative);
    }
    return names;
}

} // namespace detail_symbolnamestest

using namespace detail_symbolnamestest;

TEST(SymbolNamesTest, TheScanFindsTheNamesOfSymbolCallsAndNothingElse)
{
    const struct {
        const char* source;
        QSet<QString> names;
    } cases[]{
        {"Symbols::paint(painter, rect, QStringLiteral(\"film\"), colour);", {QStringLiteral("film")}},
        {"model->showToast(text, QStringLiteral(\"archivebox\"), true);", {QStringLiteral("archivebox")}},
        {"auto* mark = new SymbolGlyph(QStringLiteral(\"checkmark.circle.fill\"), 13, this);",
         {QStringLiteral("checkmark.circle.fill")}},
        {"const QString symbol = stars ? QStringLiteral(\"star.fill\")\n    : QStringLiteral(\"star.slash\");",
         {QStringLiteral("star.fill"), QStringLiteral("star.slash")}},
        // A row of a table whose field is named far ahead: a dotted name counts.
        {"const Row rows[]{{QStringLiteral(\"Heute\"), QStringLiteral(\"sun.horizon\"), symbolFor(kind)}};",
         {QStringLiteral("sun.horizon")}},
        // Words that are no symbols.
        {"icon->setObjectName(QStringLiteral(\"symbol\"));", {}},
        {"label->setProperty(\"symbol\", name);", {}},
        {"Row(Cells cells)\n    : Base({DataColumn{QStringLiteral(\"ort\"), QString()}}), m_symbol(cells.symbol) {}",
         {}},
        {"// Symbols::paint(painter, rect, QStringLiteral(\"film\"), colour);", {}},
        {"#include \"Quorvel/Design/Symbols.h\"\nconst QString step = QStringLiteral(\"account\");", {}},
        {"const QString file = QStringLiteral(\"exporte.json\");", {}},
        // A statement ends at its semicolon: the next one has no symbol word.
        {"Symbols::paint(p, r, name, c); const QString key = QStringLiteral(\"note.text\");", {}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(symbolNamesIn(QString::fromUtf8(entry.source)), entry.names) << entry.source;
}

TEST(SymbolNamesTest, EveryNameTheApplicationPassesIsInTheTable)
{
    const QHash<QString, QString> used = symbolNamesOfTheApplication();
    // The scan reads the real sources: names known to be passed are among them.
    for (const char* known : {"archivebox", "sun.horizon", "sdcard.fill", "star.slash", "checkmark.circle.fill"})
        EXPECT_TRUE(used.contains(QString::fromLatin1(known))) << known;
    for (auto it = used.cbegin(); it != used.cend(); ++it)
        EXPECT_TRUE(Symbols::has(it.key())) << it.key().toStdString() << " (" << it.value().toStdString() << ")";
    // Most of the table is reached by the scan, so it is not looking past the calls.
    int reached = 0;
    for (const QString& name : Symbols::names())
        reached += used.contains(name) ? 1 : 0;
    EXPECT_GT(reached * 4, int(Symbols::names().size()) * 3) << reached << " of " << Symbols::names().size();
}

} // namespace quorvel::testing
