#include "design/Theme.h"

#include "design/Palette.h"

#include <QColor>
#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <QtQml/qqmlextensionplugin.h>

#include <mutex>

// Whoever registers the fonts also gets the Parleyhound.Design QML module.
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)

namespace ph::design {

Q_LOGGING_CATEGORY(lcTheme, "com.Tarnwick.Mirel.design", QtInfoMsg)

namespace {

bool isLetterOrDigit(QChar c)
{
    return c.isLetterOrNumber();
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

const QHash<QString, QColor> &colourTable()
{
    static const QHash<QString, QColor> table = [] {
        QHash<QString, QColor> t;
#define PH_ADD_COLOUR(name, hex) t.insert(QStringLiteral(#name), colorFromHex(u"" hex));
        PH_PALETTE_TOKENS(PH_ADD_COLOUR)
        PH_LEGACY_COLOURS(PH_ADD_COLOUR)
#undef PH_ADD_COLOUR
        QColor soft = t.value(QStringLiteral("phHairSoft"));
        soft.setAlphaF(0.6f);
        t.insert(QStringLiteral("phHairSoft"), soft);
        return t;
    }();
    return table;
}

} // namespace

QColor colorFromHex(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !isLetterOrDigit(text[begin]))
        ++begin;
    while (end > begin && !isLetterOrDigit(text[end - 1]))
        --end;
    QStringView rest = text.mid(begin, end - begin);
    if (rest.size() > 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X') && hexDigit(rest[2]) >= 0)
        rest = rest.mid(2);

    quint64 value = 0;
    for (QChar c : rest) {
        const int digit = hexDigit(c);
        if (digit < 0)
            break;
        // The scanner saturates on overflow; only the low 24 bits matter, and
        // a saturated value reads as white.
        if (value > (std::numeric_limits<quint64>::max() >> 4)) {
            value = std::numeric_limits<quint64>::max();
            break;
        }
        value = (value << 4) | quint64(digit);
    }
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QColor namedColor(QStringView name)
{
    return colourTable().value(name.toString());
}

TextFace faceForWeight(int weight)
{
    switch (weight) {
    case QFont::DemiBold:
    case QFont::Bold:
    case QFont::ExtraBold:
    case QFont::Black: return TextFace::Bold;
    default: return TextFace::Regular;
    }
}

QString textFamily()
{
    return QStringLiteral("Alegreya Sans");
}

QString displayFamily()
{
    return QStringLiteral("Newsreader");
}

static void setSize(QFont &font, double size)
{
    font.setPixelSize(qMax(1, qRound(size)));
}

QFont faceFont(TextFace face, double size)
{
    QFont font(textFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(face == TextFace::Bold ? QFont::Bold : QFont::Normal);
    font.setItalic(face == TextFace::Italic);
    setSize(font, size);
    return font;
}

QFont textFont(double size, int weight)
{
    return faceFont(faceForWeight(weight), size);
}

QFont displayFont(double size, const QString &family)
{
    const QString trimmed = family.trimmed();
    QFont font(trimmed.isEmpty() ? QStringLiteral("serif") : trimmed);
    font.setStyleHint(QFont::Serif);
    font.setWeight(QFont::Medium);
    setSize(font, size);
    return font;
}

QFont displayFont(double size)
{
    return displayFont(size, displayFamily());
}

int registerBundledFonts()
{
    static int registered = 0;
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList files;
        QDirIterator it(QStringLiteral(":/Parleyhound/Design/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
        while (it.hasNext())
            files << it.next();
        std::sort(files.begin(), files.end());
        for (const QString &file : std::as_const(files)) {
            const int id = QFontDatabase::addApplicationFont(file);
            if (id >= 0)
                ++registered;
            else
                qCDebug(lcTheme, "Font file %s did not load", qUtf8Printable(file));
        }
    });
    return registered;
}

} // namespace ph::design
