#include "design/Icons.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QMutex>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QSet>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace ph::design {

Q_DECLARE_LOGGING_CATEGORY(lcTheme)

namespace {

struct Entry
{
    const char *symbol;
    const char *file;
};

// Symbol names as the views write them, to files of the bundled icon set.
// Filled symbols use its "fill" weight; chevrons its "bold" weight.
constexpr Entry kIcons[] = {
    {"arrow.clockwise", "regular/arrow-clockwise.svg"},
    {"arrow.left", "regular/arrow-left.svg"},
    {"arrow.right", "regular/arrow-right.svg"},
    {"arrow.turn.down.right", "regular/arrow-elbow-down-right.svg"},
    {"arrow.up.right", "regular/arrow-up-right.svg"},
    {"bell", "regular/bell.svg"},
    {"bolt", "regular/lightning.svg"},
    {"bubble.left", "regular/chat-circle.svg"},
    {"building.2", "regular/building-office.svg"},
    {"calendar", "regular/calendar-blank.svg"},
    {"checkmark", "regular/check.svg"},
    {"checkmark.circle.fill", "fill/check-circle-fill.svg"},
    {"chevron.down", "bold/caret-down-bold.svg"},
    {"chevron.left", "bold/caret-left-bold.svg"},
    {"chevron.right", "bold/caret-right-bold.svg"},
    {"chevron.up", "bold/caret-up-bold.svg"},
    {"clock", "regular/clock.svg"},
    {"doc.on.doc", "regular/copy.svg"},
    {"doc.text", "regular/file-text.svg"},
    {"ellipsis", "regular/dots-three.svg"},
    {"envelope", "regular/envelope.svg"},
    {"exclamationmark.triangle", "regular/warning.svg"},
    {"eye", "regular/eye.svg"},
    {"eye.slash", "regular/eye-slash.svg"},
    {"folder", "regular/folder.svg"},
    {"gearshape", "regular/gear-six.svg"},
    {"globe", "regular/globe.svg"},
    {"gobackward.15", "regular/arrow-counter-clockwise.svg"},
    {"hand.raised", "regular/hand.svg"},
    {"house", "regular/house.svg"},
    {"info.circle", "regular/info.svg"},
    {"line.3.horizontal.decrease", "regular/funnel.svg"},
    {"link", "regular/link.svg"},
    {"lock", "regular/lock.svg"},
    {"magnifyingglass", "regular/magnifying-glass.svg"},
    {"mic", "regular/microphone.svg"},
    {"mic.fill", "fill/microphone-fill.svg"},
    {"pause.fill", "fill/pause-fill.svg"},
    {"pencil", "regular/pencil-simple.svg"},
    {"person", "regular/user.svg"},
    {"person.2", "regular/users.svg"},
    {"phone", "regular/phone.svg"},
    {"phone.arrow.down.left", "regular/phone-incoming.svg"},
    {"phone.arrow.up.right", "regular/phone-outgoing.svg"},
    {"play.fill", "fill/play-fill.svg"},
    {"plus", "regular/plus.svg"},
    {"questionmark.circle", "regular/question.svg"},
    {"rectangle.portrait.and.arrow.right", "regular/sign-out.svg"},
    {"sparkles", "regular/sparkle.svg"},
    {"square.and.arrow.down", "regular/download-simple.svg"},
    {"square.and.arrow.up", "regular/export.svg"},
    {"stop.fill", "fill/stop-fill.svg"},
    {"trash", "regular/trash.svg"},
    {"tray.full", "regular/tray.svg"},
    {"waveform", "regular/waveform.svg"},
    {"xmark", "regular/x.svg"},
    {"xmark.circle.fill", "fill/x-circle-fill.svg"},
};

const QHash<QString, QString> &iconTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const Entry &e : kIcons)
            t.insert(QString::fromLatin1(e.symbol), QString::fromLatin1(e.file));
        return t;
    }();
    return table;
}

const QString kResourceRoot = QStringLiteral(":/Parleyhound/Design/symbols/");

// Draws an icon file of the set in the colour of the request. The set's files
// paint with "currentColor", which is replaced by the colour asked for.
class IconProvider : public QQuickImageProvider
{
public:
    IconProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    { }

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        const qsizetype q = id.indexOf(QLatin1Char('?'));
        const QString file = id.left(q);
        const QColor colour = QColor::fromString(u'#' + QUrlQuery(id.mid(q + 1)).queryItemValue(QStringLiteral("c")));
        QByteArray svg = load(file);
        const QSize out = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(32, 32);
        if (size)
            *size = out;
        QImage image(out, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        if (svg.isEmpty())
            return image;
        svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
        QSvgRenderer renderer(svg);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(colour.alphaF());
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(out)));
        return image;
    }

private:
    QByteArray load(const QString &file)
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_files.constFind(file);
        if (it != m_files.constEnd())
            return *it;
        QByteArray bytes;
        // Only files of the table are ever read.
        const auto &values = iconTable();
        if (std::find(values.begin(), values.end(), file) != values.end()) {
            QFile f(kResourceRoot + file);
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
        }
        m_files.insert(file, bytes);
        return bytes;
    }

    QMutex m_mutex;
    QHash<QString, QByteArray> m_files;
};

} // namespace

QString iconFile(const QString &symbol)
{
    return iconTable().value(symbol);
}

Icons::Icons(QObject *parent)
    : QObject(parent)
{ }

Icons *Icons::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    if (!qmlEngine->imageProvider(providerId()))
        qmlEngine->addImageProvider(providerId(), new IconProvider);
    return new Icons;
}

QString Icons::providerId()
{
    return QStringLiteral("phicon");
}

bool Icons::has(const QString &symbol) const
{
    return iconTable().contains(symbol);
}

QString Icons::source(const QString &symbol, const QColor &colour) const
{
    const QString file = iconFile(symbol);
    if (file.isEmpty()) {
        static QMutex mutex;
        static QSet<QString> reported;
        QMutexLocker lock(&mutex);
        if (!symbol.isEmpty() && !reported.contains(symbol)) {
            reported.insert(symbol);
            qCWarning(lcTheme, "No icon for the symbol \"%s\"", qUtf8Printable(symbol));
        }
        return {};
    }
    return QStringLiteral("image://%1/%2?c=%3").arg(providerId(), file, colour.name(QColor::HexArgb).mid(1));
}

} // namespace ph::design
