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

struct NamePattern {
    QRegularExpression pattern;
    Device device;
};

const QList<NamePattern>& fileNamePatterns()
{
    static const QList<NamePattern> table{
        {QRegularExpression(QStringLiteral("^C\\d{4}(M\\d{2})?\\.")), Device::sony},
        {QRegularExpression(QStringLiteral("^(GOPR|GP\\d{2}|G[XHL]\\d{2})")), Device::gopro},
        {QRegularExpression(QStringLiteral("^DJI_")), Device::dji},
        {QRegularExpression(QStringLiteral("^(VID|IMG|LRV)_\\d{8}_\\d{6}_\\d{2}_\\d{3}\\.")), Device::insta360},
        {QRegularExpression(QStringLiteral("^DSCF\\d{4}\\.")), Device::fujifilm},
        {QRegularExpression(QStringLiteral("^DSC_\\d{4}\\.")), Device::nikon},
        {QRegularExpression(QStringLiteral("^MVI_\\d{4}\\.")), Device::canon},
        {QRegularExpression(QStringLiteral("^A\\d{3}C\\d{3}_\\w+_CANON")), Device::canon},
        {QRegularExpression(QStringLiteral("^IMGP\\d{4}\\.")), Device::pentax},
        {QRegularExpression(QStringLiteral("^SDIM\\d{4}")), Device::sigma},
        {QRegularExpression(QStringLiteral("^A\\d{3}_C\\d{3}_\\w{6}")), Device::red},
        {QRegularExpression(QStringLiteral("^A\\d{3}_\\d{8}_C\\d{3}\\.")), Device::blackmagic},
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

// The words of a file's stem against the edit words of file names. Most
// stems hold none of them even as a piece of text, which is cheap to see for
// plain ASCII names; only the others are split into words.
bool stemHasEditWord(const QString& stem)
{
    bool ascii = true;
    for (const QChar c : stem)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        bool anyPiece = false;
        for (const QString& word : EditedName::fileNameWords())
            if (stem.contains(word, Qt::CaseInsensitive)) {
                anyPiece = true;
                break;
            }
        if (!anyPiece)
            return false;
    }
    return sharesWord(EditedName::words(stem), EditedName::fileNameWords());
}

QString upperName(QStringView name)
{
    for (const QChar c : name)
        if (c.unicode() >= 0x80)
            return unicode::uppercase(name.toString());
    return name.toString().toUpper();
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

std::optional<MediaFacts> facts(const LibraryFile& file, const QString& tripFolder,
                                const std::optional<MediaMetadata>& metadata, FolderCache& cache)
{
    using namespace detail_MediaClassifier;
    const RelativePath& path = file.path;

    // 1. Kind.
    const std::optional<QString> extension = path.fileExtension();
    if (!extension)
        return std::nullopt;
    const std::optional<MediaKind> kind = mediakind::fromFileExtension(*extension);
    if (!kind || *kind == MediaKind::sidecar)
        return std::nullopt;

    // 2. Excluded folders.
    const QString& text = path.string();
    const qsizetype lastSlash = text.lastIndexOf(QLatin1Char('/'));
    const QStringView fileName = QStringView(text).sliced(lastSlash + 1);
    QVarLengthArray<QStringView, 8> folders;
    QVarLengthArray<const FolderTraits*, 8> traits;
    for (qsizetype start = 0; start < lastSlash;) {
        qsizetype end = text.indexOf(QLatin1Char('/'), start);
        if (end < 0 || end > lastSlash)
            end = lastSlash;
        if (end > start) {
            const QStringView folder = QStringView(text).sliced(start, end - start);
            const FolderTraits& t = cache.traits(folder);
            if (t.excluded)
                return std::nullopt;
            folders.push_back(folder);
            traits.push_back(&t);
        }
        start = end + 1;
    }

    // 3. Trip depth: only the number of the trip folder's components counts.
    qsizetype tripComponents = 0;
    for (const QStringView piece : QStringView(tripFolder).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        Q_UNUSED(piece);
        ++tripComponents;
    }
    const qsizetype depth = std::min<qsizetype>(tripComponents, folders.size());

    // 4. Stage: the first inner folder from the top that may be a stage.
    std::optional<QString> stage;
    for (qsizetype i = depth; i < folders.size(); ++i) {
        if (traits[i]->stageCandidate) {
            stage = firstUpper(folders[i].trimmed().toString());
            break;
        }
    }

    // 5. Edited: editing software, a format only edits have, an edit folder
    // below the trip folder, or an edit word in the file's own name.
    const QString lowerExtension = extension->toLower();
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
    for (qsizetype i = depth; !edited && i < folders.size(); ++i)
        edited = traits[i]->edited;
    if (!edited)
        edited = stemHasEditWord(path.stem());

    // 6. Make and model.
    const auto [make, model] = metadata ? CameraName::resolved(metadata->make, metadata->model, metadata->software)
                                        : CameraName::resolved(std::nullopt, std::nullopt, std::nullopt);

    // 7. Capture time.
    std::optional<QDateTime> captured = metadata && metadata->captured ? metadata->captured : file.modified;

    // 8. Device.
    std::optional<Device> device;
    if (const std::optional<QString> brand = CameraName::brandName(make, model))
        device = CameraName::maker(*brand);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString nameExtension = dot < 0 ? QString() : fileName.sliced(dot + 1).toString().toLower();
    if (!device && dot >= 0) {
        auto it = extensionDevices().constFind(nameExtension);
        if (it != extensionDevices().constEnd())
            device = *it;
    }
    if (!device) {
        const QString upper = upperName(fileName);
        for (const NamePattern& row : fileNamePatterns()) {
            if (row.pattern.match(upper).hasMatch()) {
                device = row.device;
                break;
            }
        }
        if (!device && upper.startsWith(QLatin1String("IMG_"))
            && (nameExtension == QLatin1String("heic") || nameExtension == QLatin1String("mov")))
            device = Device::apple;
    }
    for (qsizetype i = folders.size() - 1; !device && i >= depth; --i)
        device = traits[i]->device;

    // 9. Camera.
    std::optional<QString> camera = CameraName::display(make, model, std::nullopt);

    return MediaFacts{*kind, captured, device, camera, edited, stage};
}

QString capitalizingFirst(const QString& text)
{
    return detail_MediaClassifier::firstUpper(text);
}

} // namespace MediaClassifier

} // namespace kelvast
