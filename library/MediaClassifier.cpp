#include "library/MediaClassifier.h"

#include "core/CameraName.h"
#include "core/CardPackage.h"
#include "core/EditedName.h"
#include "core/Unicode.h"

#include <QHashFunctions>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <utility>

namespace kelvast {

namespace detail_MediaClassifier {

QSet<QString> setOf(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* w : words)
        set.insert(QString::fromUtf8(w));
    return set;
}

struct DeviceWords {
    QSet<QString> words;
    Device device;
};

const QList<DeviceWords>& deviceWords()
{
    static const QList<DeviceWords> table{
        {setOf({"sony", "a7", "a7iv", "alpha"}), Device::sony},
        {setOf({"canon", "eos"}), Device::canon},
        {setOf({"nikon"}), Device::nikon},
        {setOf({"fuji", "fujifilm"}), Device::fujifilm},
        {setOf({"panasonic", "lumix"}), Device::panasonic},
        {setOf({"olympus"}), Device::olympus},
        {setOf({"leica"}), Device::leica},
        {setOf({"hasselblad"}), Device::hasselblad},
        {setOf({"pentax", "ricoh"}), Device::pentax},
        {setOf({"sigma"}), Device::sigma},
        {setOf({"blackmagic", "bmpcc"}), Device::blackmagic},
        {setOf({"gopro"}), Device::gopro},
        {setOf({"osmo", "dji", "drohne", "drone", "mavic", "mini", "pocket"}), Device::dji},
        {setOf({"iphone", "handy", "phone"}), Device::apple},
        {setOf({"insta360"}), Device::insta360},
    };
    return table;
}

const QList<QRegularExpression>& cameraFolderPatterns()
{
    static const QList<QRegularExpression> patterns{
        QRegularExpression(QStringLiteral("^\\d{3,}[A-Za-z_]*$")),
        QRegularExpression(QStringLiteral("^[A-Za-z]+_?\\d{2,}$")),
        QRegularExpression(QStringLiteral("^A\\d{3}C\\d{3}_\\w+$")),
    };
    return patterns;
}

const QHash<QString, Device>& extensionDevices()
{
    static const QHash<QString, Device> table{
        {QStringLiteral("arw"), Device::sony},        {QStringLiteral("srf"), Device::sony},
        {QStringLiteral("sr2"), Device::sony},        {QStringLiteral("cr2"), Device::canon},
        {QStringLiteral("cr3"), Device::canon},       {QStringLiteral("crw"), Device::canon},
        {QStringLiteral("crm"), Device::canon},       {QStringLiteral("nef"), Device::nikon},
        {QStringLiteral("nrw"), Device::nikon},       {QStringLiteral("raf"), Device::fujifilm},
        {QStringLiteral("rw2"), Device::panasonic},   {QStringLiteral("orf"), Device::olympus},
        {QStringLiteral("ori"), Device::olympus},     {QStringLiteral("rwl"), Device::leica},
        {QStringLiteral("3fr"), Device::hasselblad},  {QStringLiteral("fff"), Device::hasselblad},
        {QStringLiteral("pef"), Device::pentax},      {QStringLiteral("x3f"), Device::sigma},
        {QStringLiteral("braw"), Device::blackmagic}, {QStringLiteral("r3d"), Device::red},
        {QStringLiteral("srw"), Device::samsung},     {QStringLiteral("gpr"), Device::gopro},
        {QStringLiteral("insv"), Device::insta360},   {QStringLiteral("insp"), Device::insta360},
    };
    return table;
}

// Each pattern is anchored and begins with literal text; a name that begins
// with none of a pattern's `starts` cannot match it and is not handed to the
// expression.
struct NamePattern {
    QRegularExpression pattern;
    Device device;
    QList<QLatin1StringView> starts;

    bool matches(const QString& upperName) const
    {
        for (const QLatin1StringView start : starts)
            if (upperName.startsWith(start))
                return pattern.match(upperName).hasMatch();
        return false;
    }
};

const QList<NamePattern>& fileNamePatterns()
{
    using L = QLatin1StringView;
    static const QList<NamePattern> table{
        {QRegularExpression(QStringLiteral("^C\\d{4}(M\\d{2})?\\.")), Device::sony, {L("C")}},
        {QRegularExpression(QStringLiteral("^(GOPR|GP\\d{2}|G[XHL]\\d{2})")), Device::gopro, {L("G")}},
        {QRegularExpression(QStringLiteral("^DJI_")), Device::dji, {L("DJI_")}},
        {QRegularExpression(QStringLiteral("^(VID|IMG|LRV)_\\d{8}_\\d{6}_\\d{2}_\\d{3}\\.")),
         Device::insta360,
         {L("VID_"), L("IMG_"), L("LRV_")}},
        {QRegularExpression(QStringLiteral("^DSCF\\d{4}\\.")), Device::fujifilm, {L("DSCF")}},
        {QRegularExpression(QStringLiteral("^DSC_\\d{4}\\.")), Device::nikon, {L("DSC_")}},
        {QRegularExpression(QStringLiteral("^MVI_\\d{4}\\.")), Device::canon, {L("MVI_")}},
        {QRegularExpression(QStringLiteral("^A\\d{3}C\\d{3}_\\w+_CANON")), Device::canon, {L("A")}},
        {QRegularExpression(QStringLiteral("^IMGP\\d{4}\\.")), Device::pentax, {L("IMGP")}},
        {QRegularExpression(QStringLiteral("^SDIM\\d{4}")), Device::sigma, {L("SDIM")}},
        {QRegularExpression(QStringLiteral("^A\\d{3}_C\\d{3}_\\w{6}")), Device::red, {L("A")}},
        {QRegularExpression(QStringLiteral("^A\\d{3}_\\d{8}_C\\d{3}\\.")), Device::blackmagic, {L("A")}},
    };
    return table;
}

bool sharesWord(const QSet<QString>& words, const QSet<QString>& table)
{
    const QSet<QString>& smaller = words.size() <= table.size() ? words : table;
    const QSet<QString>& larger = words.size() <= table.size() ? table : words;
    for (const QString& w : smaller)
        if (larger.contains(w))
            return true;
    return false;
}

MediaClassifier::FolderTraits examine(const QString& name)
{
    MediaClassifier::FolderTraits traits;
    const QSet<QString> words = EditedName::words(name);
    traits.excluded = sharesWord(words, MediaClassifier::excludedFolderWords());
    bool candidate =
        !words.isEmpty() && !sharesWord(words, MediaClassifier::stageStopWords()) && !CardPackage::isPackageName(name);
    if (candidate) {
        for (const QRegularExpression& pattern : cameraFolderPatterns()) {
            if (pattern.match(name).hasMatch()) {
                candidate = false;
                break;
            }
        }
    }
    traits.stageCandidate = candidate;
    traits.edited = EditedName::isEditedFolder(name);
    for (const DeviceWords& row : deviceWords()) {
        if (sharesWord(words, row.words)) {
            traits.device = row.device;
            break;
        }
    }
    return traits;
}

QString firstUpper(const QString& text)
{
    if (text.isEmpty())
        return text;
    const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return unicode::uppercase(text.first(length)) + text.sliced(length);
}

bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// A short text changed case by case into a buffer of the caller's, for
// lookups only: plain ASCII is changed in place, other text by the full
// Unicode rules.
using CaseBuffer = QVarLengthArray<QChar, 64>;

QString asciiCased(QStringView text, CaseBuffer& buffer, bool upper)
{
    buffer.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (upper)
            buffer[i] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c);
        else
            buffer[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c);
    }
    return QString::fromRawData(buffer.constData(), buffer.size());
}

// The lower case of a file extension; the result may refer to `buffer`.
QString lowerExtensionOf(QStringView extension, CaseBuffer& buffer)
{
    return isAscii(extension) ? asciiCased(extension, buffer, false) : extension.toString().toLower();
}

// The words of a file's stem against the edit words of file names. A plain
// ASCII stem's words are its runs of letters and digits in lower case, seen
// in place; other stems are split by the Unicode rules.
bool stemHasEditWord(QStringView stem)
{
    if (!isAscii(stem))
        return sharesWord(EditedName::words(stem.toString()), EditedName::fileNameWords());
    CaseBuffer buffer;
    const QString lower = asciiCased(stem, buffer, false);
    const auto inWord = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
    };
    const QSet<QString>& words = EditedName::fileNameWords();
    for (qsizetype i = 0; i < lower.size();) {
        if (!inWord(lower.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < lower.size() && inWord(lower.at(end)))
            ++end;
        if (words.contains(QString::fromRawData(lower.constData() + i, end - i)))
            return true;
        i = end;
    }
    return false;
}

// The upper case of a file name, for the name patterns; the result may
// refer to `buffer`.
QString upperName(QStringView name, CaseBuffer& buffer)
{
    return isAscii(name) ? asciiCased(name, buffer, true) : unicode::uppercase(name.toString());
}

// What a make and model (as CameraName::resolved gives them) say: the maker
// of their brand and the camera's display name. A library holds few
// cameras and many files of each; what the names give is remembered per
// thread, up to a bound.
struct CameraFacts {
    std::optional<Device> device;
    std::optional<QString> name;
};

struct CameraKey {
    std::optional<QString> make;
    std::optional<QString> model;
    bool operator==(const CameraKey&) const = default;
};

size_t qHash(const CameraKey& key, size_t seed = 0)
{
    return qHashMulti(seed, bool(key.make), key.make.value_or(QString()), bool(key.model),
                      key.model.value_or(QString()));
}

CameraFacts cameraFacts(const std::optional<QString>& make, const std::optional<QString>& model)
{
    // Neither make nor model names no brand; without a model there is no
    // camera name.
    if (!make && !model)
        return {};
    thread_local QHash<CameraKey, CameraFacts> known;
    CameraKey key{make, model};
    auto it = known.constFind(key);
    if (it != known.constEnd())
        return *it;
    CameraFacts made;
    if (const std::optional<QString> brand = CameraName::brandName(make, model))
        made.device = CameraName::maker(*brand);
    if (model)
        made.name = CameraName::display(make, model, std::nullopt);
    constexpr qsizetype bound = 256;
    if (known.size() >= bound)
        known.clear();
    known.insert(std::move(key), made);
    return made;
}

} // namespace detail_MediaClassifier

void to_json(Json& j, Device device)
{
    j = toString(device);
}

void from_json(const Json& j, Device& device)
{
    const QString text = j.get<QString>();
    const std::optional<Device> parsed = deviceFromString(text);
    if (!parsed)
        throw DecodingError(QStringLiteral("Unbekanntes Gerät ") + text);
    device = *parsed;
}

size_t qHash(const MediaFacts& facts, size_t seed)
{
    const qint64 captured = facts.captured ? facts.captured->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const int device = facts.device ? int(*facts.device) : -1;
    return qHashMulti(seed, int(facts.kind), captured, device, facts.camera.value_or(QString()), bool(facts.camera),
                      facts.isEdited, facts.stage.value_or(QString()), bool(facts.stage));
}

namespace MediaClassifier {

const QSet<QString>& excludedFolderWords()
{
    static const QSet<QString> words = detail_MediaClassifier::setOf(
        {"lightroom", "lr", "lrdata", "davinci", "resolve", "project", "projects", "projekt", "projekte", "proxy",
         "proxies", "cache", "cacheclip", "render", "renders", "optimized", "premiere", "fcp", "finalcut"});
    return words;
}

const QSet<QString>& stageStopWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set = detail_MediaClassifier::setOf(
            {"fotos",    "foto",    "photos", "photo",  "bilder", "bild",  "images", "pictures", "jpg",
             "jpeg",     "raw",     "raws",   "videos", "video",  "clips", "clip",   "footage",  "dcim",
             "contents", "private", "m4root", "sub",    "avchd",  "bdmv",  "stream"});
        set.unite(EditedName::folderWords());
        set.unite(excludedFolderWords());
        for (const auto& row : detail_MediaClassifier::deviceWords())
            set.unite(row.words);
        return set;
    }();
    return words;
}

const QStringList& editingSoftware()
{
    static const QStringList names{
        QStringLiteral("lightroom"),     QStringLiteral("photoshop"), QStringLiteral("capture one"),
        QStringLiteral("davinci"),       QStringLiteral("final cut"), QStringLiteral("premiere"),
        QStringLiteral("snapseed"),      QStringLiteral("vsco"),      QStringLiteral("luminar"),
        QStringLiteral("darktable"),     QStringLiteral("affinity"),  QStringLiteral("pixelmator"),
        QStringLiteral("after effects"),
    };
    return names;
}

const FolderTraits& FolderCache::traits(QStringView folderName)
{
    // A non-owning key for the lookup; the stored key is a real copy.
    const QString key = QString::fromRawData(folderName.data(), folderName.size());
    auto it = m_traits.constFind(key);
    if (it != m_traits.constEnd())
        return *it;
    const QString owned = folderName.toString();
    return *m_traits.insert(owned, detail_MediaClassifier::examine(owned));
}

std::optional<MediaFacts> facts(const LibraryFile& file, const QString& tripFolder,
                                const std::optional<MediaMetadata>& metadata)
{
    FolderCache cache;
    return facts(file, tripFolder, metadata, cache);
}

const FolderCache::Chain& FolderCache::chain(QStringView parent, qsizetype depth)
{
    const QString key = QString::fromRawData(parent.data(), parent.size());
    auto it = m_chains.find(key);
    if (it == m_chains.end()) {
        Chain made;
        for (qsizetype start = 0; start < parent.size();) {
            qsizetype end = parent.indexOf(QLatin1Char('/'), start);
            if (end < 0)
                end = parent.size();
            if (end > start) {
                const FolderTraits& t = traits(parent.sliced(start, end - start));
                made.folders.push_back(Chain::Folder{start, end - start, t});
                if (t.excluded) {
                    made.excluded = true;
                    break;
                }
            }
            start = end + 1;
        }
        it = m_chains.insert(parent.toString(), std::move(made));
    }
    Chain& chain = *it;
    if (!chain.excluded && chain.depth != depth) {
        // Stage: the first inner folder from the top that may be a stage.
        // Edited: an edit folder below the trip folder. Device: the deepest
        // folder below the trip folder that names one.
        chain.depth = depth;
        chain.stage.reset();
        chain.edited = false;
        chain.device.reset();
        const qsizetype count = chain.folders.size();
        for (qsizetype i = depth; i < count; ++i) {
            const Chain::Folder& folder = chain.folders.at(i);
            if (!chain.stage && folder.traits.stageCandidate)
                chain.stage =
                    detail_MediaClassifier::firstUpper(parent.sliced(folder.start, folder.length).trimmed().toString());
            chain.edited = chain.edited || folder.traits.edited;
        }
        for (qsizetype i = count - 1; !chain.device && i >= depth; --i)
            chain.device = chain.folders.at(i).traits.device;
    }
    return chain;
}

std::optional<MediaFacts> facts(const LibraryFile& file, const QString& tripFolder,
                                const std::optional<MediaMetadata>& metadata, FolderCache& cache)
{
    using namespace detail_MediaClassifier;
    const RelativePath& path = file.path;

    // 1. Kind, by the extension: the text after the name's last ".", where
    // that is not its first character (as RelativePath::fileExtension()).
    const QString& text = path.string();
    const qsizetype lastSlash = text.lastIndexOf(QLatin1Char('/'));
    const QStringView fileName = QStringView(text).sliced(lastSlash + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return std::nullopt;
    const QStringView extension = fileName.sliced(dot + 1);
    const std::optional<MediaKind> kind = mediakind::fromFileExtension(extension);
    if (!kind || *kind == MediaKind::sidecar)
        return std::nullopt;

    // 2. Trip depth: only the number of the trip folder's components counts.
    qsizetype tripComponents = 0;
    for (qsizetype i = 0; i < tripFolder.size(); ++i)
        if (tripFolder.at(i) != QLatin1Char('/') && (i == 0 || tripFolder.at(i - 1) == QLatin1Char('/')))
            ++tripComponents;
    const QStringView parent = lastSlash < 0 ? QStringView() : QStringView(text).first(lastSlash);
    // 3. Excluded folders, and the folders' traits below the trip folder,
    // once per parent folder and trip depth. The depth is bounded by the
    // number of folders, which the chain knows; a trip folder deeper than
    // the parent leaves no inner folder.
    const FolderCache::Chain& folders = cache.chain(parent, tripComponents);
    if (folders.excluded)
        return std::nullopt;

    // 4. Stage: the first inner folder from the top that may be a stage.
    const std::optional<QString>& stage = folders.stage;

    // 5. Edited: editing software, a format only edits have, an edit folder
    // below the trip folder, or an edit word in the file's own name.
    CaseBuffer extensionBuffer;
    const QString lowerExtension = lowerExtensionOf(extension, extensionBuffer);
    bool edited = false;
    if (metadata && metadata->software) {
        const QString software = metadata->software->toLower();
        for (const QString& name : editingSoftware()) {
            if (software.contains(name)) {
                edited = true;
                break;
            }
        }
    }
    if (!edited)
        edited = mediakind::editedOnlyExtensions().contains(lowerExtension);
    if (!edited)
        edited = folders.edited;
    if (!edited)
        // The name's stem: the text before its last ".".
        edited = stemHasEditWord(fileName.first(dot));

    // 6. Make and model.
    const auto [make, model] = metadata ? CameraName::resolved(metadata->make, metadata->model, metadata->software)
                                        : CameraName::resolved(std::nullopt, std::nullopt, std::nullopt);

    // 7. Capture time.
    std::optional<QDateTime> captured = metadata && metadata->captured ? metadata->captured : file.modified;

    // 8. Device: the brand of make and model (there is none without
    // either), the extension, the name, the folders below the trip.
    CameraFacts camera = cameraFacts(make, model);
    std::optional<Device> device = camera.device;
    if (!device) {
        auto it = extensionDevices().constFind(lowerExtension);
        if (it != extensionDevices().constEnd())
            device = *it;
    }
    if (!device) {
        CaseBuffer nameBuffer;
        const QString upper = upperName(fileName, nameBuffer);
        for (const NamePattern& row : fileNamePatterns()) {
            if (row.matches(upper)) {
                device = row.device;
                break;
            }
        }
        if (!device && upper.startsWith(QLatin1String("IMG_"))
            && (lowerExtension == QLatin1String("heic") || lowerExtension == QLatin1String("mov")))
            device = Device::apple;
    }
    if (!device)
        device = folders.device;

    // 9. Camera.
    return MediaFacts{*kind, captured, device, std::move(camera.name), edited, stage};
}

QString capitalizingFirst(const QString& text)
{
    return detail_MediaClassifier::firstUpper(text);
}

} // namespace MediaClassifier

} // namespace kelvast
