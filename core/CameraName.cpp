#include "core/CameraName.h"

#include "core/Unicode.h"

#include <QRegularExpression>

#include <limits>

namespace kelvast {

namespace detail_CameraName {

// Parses ASCII digits into a number; absent for anything else or when the
// number does not fit.
std::optional<qint64> asciiNumber(const QString& digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int d = c.unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - d) / 10)
            return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

// "Mini4Pro" → "Mini 4 Pro": a space before an upper-case letter that is
// followed by a lower-case one, and before a number that follows a letter.
QString splitWords(const QString& model)
{
    const QList<uint> scalars = model.toUcs4();
    QList<uint> out;
    out.reserve(scalars.size() * 2);
    for (qsizetype i = 0; i < scalars.size(); ++i) {
        const char32_t c = scalars[i];
        if (i > 0) {
            const bool upperBeforeLower =
                unicode::isUppercase(c) && i + 1 < scalars.size() && unicode::isLowercase(scalars[i + 1]);
            const bool numberAfterLetter = unicode::isNumber(c) && unicode::isLetter(scalars[i - 1]);
            if (upperBeforeLower || numberAfterLetter)
                out.push_back(U' ');
        }
        out.push_back(c);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size());
}

bool hasLowercase(const QString& text)
{
    for (const uint c : text.toUcs4()) {
        if (unicode::isLowercase(c))
            return true;
    }
    return false;
}

QString polishSony(const QString& model)
{
    const QString upper = unicode::uppercase(model);
    if (upper.startsWith(QLatin1String("ILME-")))
        return model.mid(5);
    if (!upper.startsWith(QLatin1String("ILCE-")))
        return model;
    const QString rest = upper.mid(5);
    static const QRegularExpression mark(QStringLiteral("M(\\d+)$"), QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = mark.match(rest);
    if (!match.hasMatch())
        return QLatin1Char('A') + rest;
    const QString head = rest.left(match.capturedStart(0));
    const qint64 n = asciiNumber(match.captured(1)).value_or(1);
    const QString numeral = (n >= 1 && n <= 10) ? CameraName::romanNumerals()[qsizetype(n - 1)] : QString::number(n);
    return QLatin1Char('A') + head + QLatin1Char(' ') + numeral;
}

// First character upper-cased, the rest lower-cased.
QString capitalised(const QString& word)
{
    if (word.isEmpty())
        return word;
    const qsizetype firstLength = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
    return unicode::uppercase(word.left(firstLength)) + unicode::lowercase(word.mid(firstLength));
}

} // namespace detail_CameraName

const QList<CameraName::BrandRow>& CameraName::brands()
{
    static const QList<BrandRow> table = {
        {QStringLiteral("sony"), QStringLiteral("Sony"), CameraMaker::sony},
        {QStringLiteral("canon"), QStringLiteral("Canon"), CameraMaker::canon},
        {QStringLiteral("nikon"), QStringLiteral("Nikon"), CameraMaker::nikon},
        {QStringLiteral("fujifilm"), QStringLiteral("Fujifilm"), CameraMaker::fujifilm},
        {QStringLiteral("fuji"), QStringLiteral("Fujifilm"), CameraMaker::fujifilm},
        {QStringLiteral("panasonic"), QStringLiteral("Panasonic"), CameraMaker::panasonic},
        {QStringLiteral("om digital"), QStringLiteral("OM System"), CameraMaker::olympus},
        {QStringLiteral("om system"), QStringLiteral("OM System"), CameraMaker::olympus},
        {QStringLiteral("olympus"), QStringLiteral("OM System"), CameraMaker::olympus},
        {QStringLiteral("leica"), QStringLiteral("Leica"), CameraMaker::leica},
        {QStringLiteral("hasselblad"), QStringLiteral("Hasselblad"), CameraMaker::hasselblad},
        {QStringLiteral("ricoh"), QStringLiteral("Ricoh"), CameraMaker::pentax},
        {QStringLiteral("pentax"), QStringLiteral("Pentax"), CameraMaker::pentax},
        {QStringLiteral("sigma"), QStringLiteral("Sigma"), CameraMaker::sigma},
        {QStringLiteral("blackmagic"), QStringLiteral("Blackmagic"), CameraMaker::blackmagic},
        {QStringLiteral("red digital"), QStringLiteral("RED"), CameraMaker::red},
        {QStringLiteral("dji"), QStringLiteral("DJI"), CameraMaker::dji},
        {QStringLiteral("gopro"), QStringLiteral("GoPro"), CameraMaker::gopro},
        {QStringLiteral("insta360"), QStringLiteral("Insta360"), CameraMaker::insta360},
        {QStringLiteral("arashi vision"), QStringLiteral("Insta360"), CameraMaker::insta360},
        {QStringLiteral("apple"), QStringLiteral("Apple"), CameraMaker::apple},
        {QStringLiteral("samsung"), QStringLiteral("Samsung"), CameraMaker::samsung},
        {QStringLiteral("google"), QStringLiteral("Google"), CameraMaker::google},
        {QStringLiteral("phase one"), QStringLiteral("Phase One"), std::nullopt},
    };
    return table;
}

const QStringList& CameraName::sonyModelPrefixes()
{
    static const QStringList prefixes = {QStringLiteral("ilce-"), QStringLiteral("ilme-"), QStringLiteral("dsc-"),
                                         QStringLiteral("zv-")};
    return prefixes;
}

const QStringList& CameraName::romanNumerals()
{
    static const QStringList numerals = {
        QStringLiteral("I"),  QStringLiteral("II"),  QStringLiteral("III"),  QStringLiteral("IV"), QStringLiteral("V"),
        QStringLiteral("VI"), QStringLiteral("VII"), QStringLiteral("VIII"), QStringLiteral("IX"), QStringLiteral("X"),
    };
    return numerals;
}

std::pair<std::optional<QString>, std::optional<QString>> CameraName::resolved(const std::optional<QString>& make,
                                                                               const std::optional<QString>& model,
                                                                               const std::optional<QString>& software)
{
    const bool noModel = !model || unicode::trimmedSpaces(*model).isEmpty();
    if (software && noModel) {
        const QString s = unicode::trimmedSpaces(*software);
        if (unicode::uppercase(s).startsWith(QLatin1String("DJI ")) && s.toUcs4().size() > 4) {
            const QList<uint> scalars = s.toUcs4();
            const QString rest =
                QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()) + 4, scalars.size() - 4);
            return {make ? *make : QStringLiteral("DJI"), rest};
        }
    }
    return {make, model};
}

std::optional<CameraMaker> CameraName::maker(const QString& brand)
{
    for (const BrandRow& row : brands()) {
        if (row.brand == brand)
            return row.maker;
    }
    return std::nullopt;
}

std::optional<QString> CameraName::brandName(const std::optional<QString>& make, const std::optional<QString>& model)
{
    const QString mk = make ? unicode::lowercase(*make) : QString();
    const QString md = model ? unicode::lowercase(*model) : QString();
    if (md.startsWith(QLatin1String("pentax")))
        return QStringLiteral("Pentax");
    for (const BrandRow& row : brands()) {
        if (mk.contains(row.key))
            return row.brand;
    }
    if (mk.isEmpty()) {
        for (const QString& prefix : sonyModelPrefixes()) {
            if (md.startsWith(prefix))
                return QStringLiteral("Sony");
        }
        for (const BrandRow& row : brands()) {
            if (md.startsWith(row.key))
                return row.brand;
        }
        return std::nullopt;
    }
    if (make) {
        const QString trimmedMake = unicode::trimmedSpaces(*make);
        const QStringList words = trimmedMake.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty())
            return detail_CameraName::capitalised(words.first());
    }
    return std::nullopt;
}

std::optional<QString> CameraName::display(const std::optional<QString>& make, const std::optional<QString>& model,
                                           const std::optional<QString>& software)
{
    const auto [resolvedMake, resolvedModel] = resolved(make, model, software);
    if (!resolvedModel)
        return std::nullopt;
    QString m = unicode::trimmed(*resolvedModel);
    if (m.isEmpty())
        return std::nullopt;

    const std::optional<QString> brand = brandName(resolvedMake, m);
    if (brand && m.size() >= brand->size() && unicode::lowercase(m.left(brand->size())) == unicode::lowercase(*brand)) {
        m = unicode::trimmedSpaces(m.mid(brand->size()));
    }

    if (brand == QLatin1String("DJI")) {
        if (!m.contains(QLatin1Char(' ')) && detail_CameraName::hasLowercase(m))
            m = detail_CameraName::splitWords(m);
    } else if (brand == QLatin1String("Sony")) {
        m = detail_CameraName::polishSony(m);
    }

    if (!brand)
        return m;
    if (m.isEmpty())
        return *brand;
    if (*brand == QLatin1String("Apple") && unicode::lowercase(m).startsWith(QLatin1String("ip")))
        return m;
    return *brand + QLatin1Char(' ') + m;
}

} // namespace kelvast
