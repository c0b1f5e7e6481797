#include "library/OrganizeKind.h"

#include "core/Unicode.h"

#include <array>
#include <string_view>

namespace kelvast {

namespace detail_OrganizeKind {

inline char16_t lowered(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// The rules compare lower-cased names. A name of plain ASCII is read as it
// is, each letter lowered where it is compared (no copy); any other name is
// lowered first with the full Unicode mapping, which leaves no ASCII capital.
// The same pass notes where the extension begins and where the first
// character lies that can begin a stock word ("-" or "p").
class LoweredName {
public:
    explicit LoweredName(QStringView name) : m_view(name.utf16(), std::size_t(name.size()))
    {
        if (!scan()) {
            m_text = unicode::lowercase(name.toString());
            m_view = std::u16string_view(QStringView(m_text).utf16(), std::size_t(m_text.size()));
            scan();
        }
    }
    LoweredName(const LoweredName&) = delete;
    LoweredName& operator=(const LoweredName&) = delete;

    /// The name, lower-cased up to its ASCII capitals.
    std::u16string_view view() const { return m_view; }
    /// The text after the last ".", empty when there is none.
    std::u16string_view extension() const { return m_dot == npos ? std::u16string_view() : m_view.substr(m_dot + 1); }
    /// From the first "-" or "p" on; empty when there is none.
    std::u16string_view stockCandidates() const
    {
        return m_stock == npos ? std::u16string_view() : m_view.substr(m_stock);
    }

private:
    static constexpr std::size_t npos = std::u16string_view::npos;

    // False when the text holds more than ASCII.
    bool scan()
    {
        m_dot = npos;
        m_stock = npos;
        bool ascii = true;
        for (std::size_t i = 0; i < m_view.size(); ++i) {
            const char16_t c = m_view[i];
            ascii = ascii && c < 0x80;
            if (c == u'.')
                m_dot = i;
            else if (m_stock == npos && (c == u'-' || lowered(c) == u'p'))
                m_stock = i;
        }
        return ascii || !m_text.isNull();
    }

    std::u16string_view m_view;
    QString m_text;
    std::size_t m_dot = npos;
    std::size_t m_stock = npos;
};

// `text` (lowered on the fly) begins with the lower-case ASCII `prefix`.
bool startsWith(std::u16string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lowered(text[i]) != char16_t(prefix[i]))
            return false;
    return true;
}

bool equals(std::u16string_view text, std::string_view word)
{
    return text.size() == word.size() && startsWith(text, word);
}

bool contains(std::u16string_view text, std::string_view word)
{
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at)
        if (startsWith(text.substr(at), word))
            return true;
    return false;
}

// What an extension says about a file: `early` kinds win before the name
// rules (screenshots, stock downloads), the others only after them.
struct ExtensionRule {
    std::uint64_t key = 0;
    OrganizeKind kind = OrganizeKind::other;
    bool early = false;
};

// An extension of one to eight ASCII characters as one number (its lowered
// bytes); 0 for any other.
std::uint64_t extensionKey(std::u16string_view extension)
{
    if (extension.empty() || extension.size() > 8)
        return 0;
    std::uint64_t key = 0;
    for (const char16_t c : extension) {
        if (c == 0 || c >= 0x80)
            return 0;
        key = (key << 8) | std::uint64_t(lowered(c));
    }
    return key;
}

// The five extension sets of files and the extensions of the early rules,
// merged into one open-addressing table keyed by extensionKey(), built once.
// Every extension here has at most eight characters except "lrcat-data",
// which is tested by itself.
class ExtensionTable {
public:
    ExtensionTable()
    {
        add({u"drp"}, OrganizeKind::davinciProject, true);
        add({u"lrcat"}, OrganizeKind::lightroomCatalog, true);
        add({u"xmp", u"aae"}, OrganizeKind::sidecar, true);
        add({u"lrv", u"lrf", u"thm"}, OrganizeKind::proxy, true);
        // The raw set.
        add({u"arw", u"cr2", u"cr3", u"nef", u"nrw", u"raf", u"orf", u"rw2", u"dng", u"pef", u"srw", u"x3f", u"3fr",
             u"iiq"},
            OrganizeKind::rawPhoto, true);
        // The photo set: png and every other image format are no photos here.
        add({u"jpg", u"jpeg", u"heic", u"heif", u"tif", u"tiff"}, OrganizeKind::photo, false);
        // The video, audio and document sets.
        add({u"mov", u"mp4", u"m4v", u"mxf", u"braw", u"r3d", u"avi", u"mts", u"m2ts", u"insv", u"360"},
            OrganizeKind::video, false);
        add({u"wav", u"mp3", u"aac", u"m4a", u"aif", u"aiff", u"flac"}, OrganizeKind::audio, false);
        add({u"pdf", u"txt", u"md", u"doc", u"docx", u"pages", u"key", u"numbers", u"xlsx"}, OrganizeKind::document,
            false);
    }

    const ExtensionRule* find(std::uint64_t key) const
    {
        if (key == 0)
            return nullptr;
        for (std::size_t slot = slotOf(key);; slot = (slot + 1) % m_slots.size()) {
            const ExtensionRule& rule = m_slots[slot];
            if (rule.key == key)
                return &rule;
            if (rule.key == 0)
                return nullptr;
        }
    }

private:
    // 128 slots for 58 extensions: most lookups end at the first slot.
    static std::size_t slotOf(std::uint64_t key) { return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 57); }

    void add(std::initializer_list<std::u16string_view> extensions, OrganizeKind kind, bool early)
    {
        for (const std::u16string_view e : extensions) {
            const std::uint64_t key = extensionKey(e);
            std::size_t slot = slotOf(key);
            while (m_slots[slot].key != 0)
                slot = (slot + 1) % m_slots.size();
            m_slots[slot] = {key, kind, early};
        }
    }

    std::array<ExtensionRule, 128> m_slots{};
};

const ExtensionRule* findExtension(std::u16string_view extension)
{
    static const ExtensionRule lrcatData{0, OrganizeKind::lightroomPreviews, true};
    static const ExtensionTable table;
    if (extension.size() > 8)
        return equals(extension, "lrcat-data") ? &lrcatData : nullptr;
    return table.find(extensionKey(extension));
}

// Screenshots, screen recordings, messenger and generated images.
constexpr std::array<std::string_view, 12> otherPrefixes{
    "bildschirmfoto",   "bildschirmaufnahme", "screenshot",     "screen shot",    "screen recording", "screenrecording",
    "simulator screen", "cleanshot",          "whatsapp image", "whatsapp video", "chatgpt image",    "dall-e",
};

// Downloads from stock sites.
constexpr std::array<std::string_view, 4> stockWords{"-unsplash", "pexels-", "-pexels", "pixabay"};

bool isOtherByName(std::u16string_view name, std::u16string_view stockCandidates)
{
    if (name.empty())
        return false;
    // Every prefix begins with one of these letters.
    const char16_t first = lowered(name.front());
    if (first == u'b' || first == u's' || first == u'c' || first == u'w' || first == u'd')
        for (const std::string_view prefix : otherPrefixes)
            if (char16_t(prefix[0]) == first && startsWith(name, prefix))
                return true;
    // One pass for the stock words, which begin with "-" or "p".
    for (std::size_t at = 0; at < stockCandidates.size(); ++at) {
        const char16_t c = lowered(stockCandidates[at]);
        if (c != u'-' && c != u'p')
            continue;
        const std::u16string_view rest = stockCandidates.substr(at);
        for (const std::string_view word : stockWords)
            if (char16_t(word[0]) == c && startsWith(rest, word))
                return true;
    }
    return false;
}

std::optional<OrganizeKind> classifyFolder(std::u16string_view name, std::u16string_view extension)
{
    if (equals(name, "cacheclip") || equals(name, "optimizedmedia") || equals(name, "proxymedia"))
        return OrganizeKind::davinciCache;
    if (equals(extension, "lrdata"))
        return OrganizeKind::lightroomPreviews;
    if (equals(extension, "dra"))
        return OrganizeKind::davinciArchive;
    if (equals(extension, "photoslibrary"))
        return OrganizeKind::photosLibrary;
    return std::nullopt;
}

OrganizeKind classifyFile(const LoweredName& lower)
{
    const std::u16string_view name = lower.view();
    const std::u16string_view extension = lower.extension();
    const ExtensionRule* found = findExtension(extension);
    if (found && found->early)
        return found->kind;
    if (equals(extension, "zip") && contains(name, "lrcat"))
        return OrganizeKind::lightroomBackup;
    if (isOtherByName(name, lower.stockCandidates()))
        return OrganizeKind::other;
    if (found)
        return found->kind;
    return OrganizeKind::other;
}

} // namespace detail_OrganizeKind

QString toString(OrganizeKind kind)
{
    switch (kind) {
    case OrganizeKind::rawPhoto:
        return QStringLiteral("rawPhoto");
    case OrganizeKind::photo:
        return QStringLiteral("photo");
    case OrganizeKind::video:
        return QStringLiteral("video");
    case OrganizeKind::audio:
        return QStringLiteral("audio");
    case OrganizeKind::davinciProject:
        return QStringLiteral("davinciProject");
    case OrganizeKind::davinciArchive:
        return QStringLiteral("davinciArchive");
    case OrganizeKind::davinciCache:
        return QStringLiteral("davinciCache");
    case OrganizeKind::lightroomCatalog:
        return QStringLiteral("lightroomCatalog");
    case OrganizeKind::lightroomPreviews:
        return QStringLiteral("lightroomPreviews");
    case OrganizeKind::lightroomBackup:
        return QStringLiteral("lightroomBackup");
    case OrganizeKind::sidecar:
        return QStringLiteral("sidecar");
    case OrganizeKind::proxy:
        return QStringLiteral("proxy");
    case OrganizeKind::photosLibrary:
        return QStringLiteral("photosLibrary");
    case OrganizeKind::document:
        return QStringLiteral("document");
    case OrganizeKind::other:
        return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

namespace organizekind {

const std::array<OrganizeKind, organizeKindCount>& allCases()
{
    static constexpr std::array<OrganizeKind, organizeKindCount> cases{
        OrganizeKind::rawPhoto,
        OrganizeKind::photo,
        OrganizeKind::video,
        OrganizeKind::audio,
        OrganizeKind::davinciProject,
        OrganizeKind::davinciArchive,
        OrganizeKind::davinciCache,
        OrganizeKind::lightroomCatalog,
        OrganizeKind::lightroomPreviews,
        OrganizeKind::lightroomBackup,
        OrganizeKind::sidecar,
        OrganizeKind::proxy,
        OrganizeKind::photosLibrary,
        OrganizeKind::document,
        OrganizeKind::other,
    };
    return cases;
}

std::optional<OrganizeKind> fromString(const QString& rawValue)
{
    for (const OrganizeKind kind : allCases())
        if (toString(kind) == rawValue)
            return kind;
    return std::nullopt;
}

std::optional<OrganizeKind> classify(QStringView name, bool isDirectory)
{
    using namespace detail_OrganizeKind;
    if (name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const LoweredName lower(name);
    if (isDirectory)
        return classifyFolder(lower.view(), lower.extension());
    return classifyFile(lower);
}

QString lowered(QStringView name)
{
    QString result(name.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return unicode::lowercase(name.toString());
        *out++ = QChar(detail_OrganizeKind::lowered(u));
    }
    return result;
}

QStringView extension(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringView() : name.sliced(dot + 1);
}

} // namespace organizekind

} // namespace kelvast
