/*
 * Turns symbol names into image URLs and serves those URLs by painting recoloured SVG files.
 * source() finds the symbol's file in iconTable() and puts file and colour into a URL; when QML
 * loads it, IconProvider::requestImage() takes the two apart again, so both ends must agree on the
 * format. create() installs the provider in the engine and has to run before such a URL is loaded.
 * The table does not change once built, while the SVG cache and the set of reported names each
 * have a mutex.
 */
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
    {"arrow.down", "regular/arrow-down.svg"},
    {"arrow.left", "regular/arrow-left.svg"},
    {"arrow.right", "regular/arrow-right.svg"},
    {"arrow.right.circle", "regular/arrow-circle-right.svg"},
    {"arrow.triangle.2.circlepath", "regular/arrows-clockwise.svg"},
    {"arrow.turn.down.right", "regular/arrow-elbow-down-right.svg"},
    {"arrow.up", "regular/arrow-up.svg"},
    {"arrow.up.doc", "regular/file-arrow-up.svg"},
    {"arrow.up.right", "regular/arrow-up-right.svg"},
    {"arrow.uturn.backward", "regular/arrow-u-up-left.svg"},
    {"arrow.uturn.backward.circle", "regular/arrow-u-up-left.svg"},
    {"at", "regular/at.svg"},
    {"bell", "regular/bell.svg"},
    {"bolt", "regular/lightning.svg"},
    {"briefcase.fill", "fill/briefcase-fill.svg"},
    {"bubble.left", "regular/chat-circle.svg"},
    {"bubble.left.and.bubble.right", "regular/chats.svg"},
    {"bubble.left.and.bubble.right.fill", "fill/chats-fill.svg"},
    {"building.2", "regular/building-office.svg"},
    {"building.2.fill", "fill/building-office-fill.svg"},
    {"calendar", "regular/calendar-blank.svg"},
    {"character.book.closed", "regular/book.svg"},
    {"chart.bar.doc.horizontal.fill", "fill/file-text-fill.svg"},
    {"chart.bar.fill", "fill/chart-bar-fill.svg"},
    {"chart.bar.xaxis", "regular/chart-bar.svg"},
    {"checklist", "regular/list-checks.svg"},
    {"checkmark", "regular/check.svg"},
    {"checkmark.circle", "regular/check-circle.svg"},
    {"checkmark.circle.fill", "fill/check-circle-fill.svg"},
    {"checkmark.seal.fill", "fill/seal-check-fill.svg"},
    {"checkmark.shield.fill", "fill/shield-check-fill.svg"},
    {"chevron.down", "bold/caret-down-bold.svg"},
    {"chevron.left", "bold/caret-left-bold.svg"},
    {"chevron.right", "bold/caret-right-bold.svg"},
    {"chevron.up", "bold/caret-up-bold.svg"},
    {"circle", "regular/circle.svg"},
    {"circle.dotted", "regular/circle-dashed.svg"},
    {"circle.lefthalf.filled", "fill/circle-half-fill.svg"},
    {"circle.slash", "regular/prohibit.svg"},
    {"clock", "regular/clock.svg"},
    {"clock.arrow.circlepath", "regular/clock-counter-clockwise.svg"},
    {"clock.fill", "fill/clock-fill.svg"},
    {"cylinder.split.1x2", "regular/database.svg"},
    {"doc.badge.arrow.up", "regular/file-arrow-up.svg"},
    {"doc.on.doc", "regular/copy.svg"},
    {"doc.text", "regular/file-text.svg"},
    {"doc.text.magnifyingglass", "regular/file-magnifying-glass.svg"},
    {"dollarsign.circle", "regular/currency-circle-dollar.svg"},
    {"dollarsign.circle.fill", "fill/currency-circle-dollar-fill.svg"},
    {"ellipsis", "regular/dots-three.svg"},
    {"envelope", "regular/envelope.svg"},
    {"exclamationmark", "regular/exclamation-mark.svg"},
    {"exclamationmark.circle", "regular/warning-circle.svg"},
    {"exclamationmark.circle.fill", "fill/warning-circle-fill.svg"},
    {"exclamationmark.triangle", "regular/warning.svg"},
    {"exclamationmark.triangle.fill", "fill/warning-fill.svg"},
    {"eye", "regular/eye.svg"},
    {"eye.fill", "fill/eye-fill.svg"},
    {"eye.slash", "regular/eye-slash.svg"},
    {"eye.slash.fill", "fill/eye-slash-fill.svg"},
    {"flag", "regular/flag.svg"},
    {"flag.2.crossed", "regular/flag.svg"},
    {"flag.fill", "fill/flag-fill.svg"},
    {"folder", "regular/folder.svg"},
    {"gearshape", "regular/gear-six.svg"},
    {"globe", "regular/globe.svg"},
    {"gobackward.15", "regular/arrow-counter-clockwise.svg"},
    {"hand.raised", "regular/hand.svg"},
    {"hand.tap.fill", "fill/hand-tap-fill.svg"},
    {"hand.thumbsdown", "regular/thumbs-down.svg"},
    {"hand.thumbsdown.fill", "fill/thumbs-down-fill.svg"},
    {"hand.thumbsup", "regular/thumbs-up.svg"},
    {"hand.thumbsup.fill", "fill/thumbs-up-fill.svg"},
    {"hourglass", "regular/hourglass.svg"},
    {"house", "regular/house.svg"},
    {"icloud.and.arrow.up", "regular/cloud-arrow-up.svg"},
    {"info.circle", "regular/info.svg"},
    {"info.circle.fill", "fill/info-fill.svg"},
    {"key.fill", "fill/key-fill.svg"},
    {"keyboard.fill", "fill/keyboard-fill.svg"},
    {"largecircle.fill.circle", "fill/radio-button-fill.svg"},
    {"lightbulb", "regular/lightbulb.svg"},
    {"line.3.horizontal.decrease", "regular/funnel.svg"},
    {"link", "regular/link.svg"},
    {"lock", "regular/lock.svg"},
    {"magnifyingglass", "regular/magnifying-glass.svg"},
    {"megaphone.fill", "fill/megaphone-fill.svg"},
    {"mic", "regular/microphone.svg"},
    {"mic.fill", "fill/microphone-fill.svg"},
    {"mic.slash.fill", "fill/microphone-slash-fill.svg"},
    {"minus", "regular/minus.svg"},
    {"paperclip", "regular/paperclip.svg"},
    {"paperplane.fill", "fill/paper-plane-right-fill.svg"},
    {"pause.circle", "regular/pause-circle.svg"},
    {"pause.fill", "fill/pause-fill.svg"},
    {"pencil", "regular/pencil-simple.svg"},
    {"person", "regular/user.svg"},
    {"person.2", "regular/users.svg"},
    {"person.2.badge.gearshape", "regular/user-gear.svg"},
    {"person.2.fill", "fill/users-fill.svg"},
    {"person.3.fill", "fill/users-three-fill.svg"},
    {"person.circle", "regular/user-circle.svg"},
    {"person.circle.fill", "fill/user-circle-fill.svg"},
    {"phone", "regular/phone.svg"},
    {"phone.arrow.down.left", "regular/phone-incoming.svg"},
    {"phone.arrow.up.right", "regular/phone-outgoing.svg"},
    {"phone.arrow.up.right.fill", "fill/phone-outgoing-fill.svg"},
    {"phone.fill", "fill/phone-fill.svg"},
    {"pin", "regular/push-pin.svg"},
    {"pin.fill", "fill/push-pin-fill.svg"},
    {"play.circle", "regular/play-circle.svg"},
    {"play.fill", "fill/play-fill.svg"},
    {"plus", "regular/plus.svg"},
    {"power", "regular/power.svg"},
    {"questionmark.bubble", "regular/chat-circle-dots.svg"},
    {"questionmark.circle", "regular/question.svg"},
    {"quote.opening", "fill/quotes-fill.svg"},
    {"rectangle.3.group", "regular/squares-four.svg"},
    {"rectangle.portrait.and.arrow.right", "regular/sign-out.svg"},
    {"scope", "regular/crosshair.svg"},
    {"shield", "regular/shield.svg"},
    {"shield.lefthalf.filled", "regular/shield-warning.svg"},
    {"shippingbox", "regular/package.svg"},
    {"shippingbox.fill", "fill/package-fill.svg"},
    {"slider.horizontal.3", "regular/sliders-horizontal.svg"},
    {"sparkles", "regular/sparkle.svg"},
    {"speaker.wave.2.fill", "fill/speaker-high-fill.svg"},
    {"square.and.arrow.down", "regular/download-simple.svg"},
    {"square.and.arrow.up", "regular/export.svg"},
    {"square.and.pencil", "regular/note-pencil.svg"},
    {"square.grid.2x2.fill", "fill/squares-four-fill.svg"},
    {"star.circle.fill", "fill/star-fill.svg"},
    {"star.fill", "fill/star-fill.svg"},
    {"stop.fill", "fill/stop-fill.svg"},
    {"tag", "regular/tag.svg"},
    {"target", "regular/target.svg"},
    {"text.alignleft", "regular/text-align-left.svg"},
    {"text.book.closed.fill", "fill/book-fill.svg"},
    {"text.viewfinder", "regular/scan.svg"},
    {"timer", "regular/timer.svg"},
    {"trash", "regular/trash.svg"},
    {"tray.full", "regular/tray.svg"},
    {"video.badge.waveform.fill", "fill/video-conference-fill.svg"},
    {"video.fill", "fill/video-camera-fill.svg"},
    {"wand.and.stars", "regular/magic-wand.svg"},
    {"waveform", "bold/waveform-bold.svg"},
    {"waveform.circle.fill", "fill/waveform-fill.svg"},
    {"waveform.path.ecg", "regular/heartbeat.svg"},
    {"waveform.slash", "regular/waveform-slash.svg"},
    {"wifi.exclamationmark", "regular/wifi-x.svg"},
    {"xmark", "regular/x.svg"},
    {"xmark.circle.fill", "fill/x-circle-fill.svg"},
};

// Builds the hash on first use. C++ runs a static local's initialiser once even when several
// threads arrive together, and the table does not change afterwards, so readers need no lock. Two
// symbols may share a file, as flag and flag.2.crossed do, but a symbol listed twice would keep
// its later row.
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

// The ":/" prefix makes QFile read from Qt's resource system. File names are appended as they are,
// so the trailing slash is needed.
const QString kResourceRoot = QStringLiteral(":/Parleyhound/Design/symbols/");

// Draws an icon file of the set in the colour of the request. The set's files
// paint with "currentColor", which is replaced by the colour asked for.
class IconProvider : public QQuickImageProvider
{
public:
    IconProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    { }

    // Qt may call this from several threads for asynchronous images. The image, renderer and
    // painter are local, and the shared cache is reached through load(), which locks.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        // The id regular/eye.svg?c=80ff0000 splits into the file regular/eye.svg and the query
        // c=80ff0000. Without a question mark q is -1, and left(-1) returns the whole id.
        const qsizetype q = id.indexOf(QLatin1Char('?'));
        const QString file = id.left(q);
        // source() leaves out the # because it would begin a URL fragment, so it is put back here.
        // Eight digits read as alpha, red, green, blue: 80ff0000 is red at about half opacity.
        const QColor colour = QColor::fromString(u'#' + QUrlQuery(id.mid(q + 1)).queryItemValue(QStringLiteral("c")));
        QByteArray svg = load(file);
        // A size with a side of zero or less, such as 24 x 0, falls back to 32 x 32.
        const QSize out = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(32, 32);
        if (size)
            *size = out;
        QImage image(out, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it is cleared before being painted or
        // returned.
        image.fill(Qt::transparent);
        // An unlisted or unreadable file gives a blank image of the chosen size, not a null one,
        // which QML would report as a failed load.
        if (svg.isEmpty())
            return image;
        // The SVG text gets the colour without its alpha, which is applied as painter opacity
        // below. QByteArray's copy-on-write keeps the cached bytes unchanged, with currentColor
        // still in place for the next colour.
        svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
        QSvgRenderer renderer(svg);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(colour.alphaF());
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(out)));
        return image;
    }

private:
    // Returns a file's bytes from the cache, reading them on the first request. The lock is held
    // during the read too, so two threads asking for the same new file do not both read it. The
    // returned copy stays valid when the hash later grows.
    QByteArray load(const QString &file)
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_files.constFind(file);
        if (it != m_files.constEnd())
            return *it;
        QByteArray bytes;
        // Only files of the table are ever read.
        const auto &values = iconTable();
        // The table is keyed by symbol, so finding a file means walking its values; the cache
        // limits that to the first request for a name.
        if (std::find(values.begin(), values.end(), file) != values.end()) {
            QFile f(kResourceRoot + file);
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
        }
        // Empty results are stored as well: an unlisted name or a failed open is not tried again
        // while this provider lives.
        m_files.insert(file, bytes);
        return bytes;
    }

    QMutex m_mutex;
    // Holds the SVG text by file name, before recolouring, so one entry serves every colour and
    // size.
    QHash<QString, QByteArray> m_files;
};

} // namespace

QString iconFile(const QString &symbol)
{
    return iconTable().value(symbol);
}

// Private in the class, so QML cannot construct the singleton itself and goes through create(),
// which also installs the image provider.
Icons::Icons(QObject *parent)
    : QObject(parent)
{ }

// QML calls this factory to make the singleton for an engine. The engine takes ownership of the
// provider added here, so each engine has its own provider and SVG cache.
Icons *Icons::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    if (!qmlEngine->imageProvider(providerId()))
        qmlEngine->addImageProvider(providerId(), new IconProvider);
    return new Icons;
}

// Stands in the host position of the URL, where QUrl lower-cases text, so the id should stay in
// lower case.
QString Icons::providerId()
{
    return QStringLiteral("phicon");
}

// Looks in the table without logging, so a name can be probed here without the warning source()
// gives.
bool Icons::has(const QString &symbol) const
{
    return iconTable().contains(symbol);
}

// For eye in opaque red, the part after the provider id is regular/eye.svg?c=ffff0000. As the
// colour belongs to the URL, a changed colour makes a new URL and so a new image request.
QString Icons::source(const QString &symbol, const QColor &colour) const
{
    const QString file = iconFile(symbol);
    if (file.isEmpty()) {
        // Both are static, so an unknown name is warned about once per process, whichever Icons
        // object is asked.
        static QMutex mutex;
        static QSet<QString> reported;
        QMutexLocker lock(&mutex);
        // An empty symbol yields an empty URL without a warning.
        if (!symbol.isEmpty() && !reported.contains(symbol)) {
            reported.insert(symbol);
            qCWarning(lcTheme, "No icon for the symbol \"%s\"", qUtf8Printable(symbol));
        }
        return {};
    }
    return QStringLiteral("image://%1/%2?c=%3").arg(providerId(), file, colour.name(QColor::HexArgb).mid(1));
}

} // namespace ph::design

#include "moc_Icons.cpp"
