/*
 * Answers logo, favicon and calendar-day requests with pictures drawn on demand. Each route in
 * serveLogos works out only a name and a size; png() turns them into a 404 or an image reply, and
 * logoPng() does the drawing. refuseLogos registers the same three paths with a fixed 404.
 */
#include "devserver/LogoRoutes.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>

namespace ph::devserver {
namespace {

Reply png(const QString &domain, const QString &size)
{
    if (domain.isEmpty() || domain.startsWith(u"missing"))
        return Reply::json(404, R"({"detail":"Not found."})");
    bool ok = false;
    // A missing or non-numeric size parses as 0, which the clamp lifts to 8, so `ok` has to pick
    // the default of 64 below. "1000" gives 512, "2" gives 8 and "abc" gives 64.
    const int pixels = std::clamp(size.toInt(&ok), 8, 512);
    Reply reply = Reply::empty(200);
    reply.body = logoPng(domain, ok ? pixels : 64);
    reply.headers = {{"Content-Type", "image/png"}};
    return reply;
}

} // namespace

QByteArray logoPng(const QString &domain, int pixels)
{
    const QByteArray digest = QCryptographicHash::hash(domain.toUtf8(), QCryptographicHash::Sha1);
    // The quint8 cast keeps bytes above 127 from going negative where char is signed. Bytes 0 to
    // 255 spread over hues 0 to 359: 128 * 359 / 255 is 180.
    const QColor colour = QColor::fromHsv(int(quint8(digest.at(0))) * 359 / 255, 160, 200);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const double inset = pixels * 0.28;
        painter.drawEllipse(QRectF(inset, inset, pixels - 2 * inset, pixels - 2 * inset));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void serveLogos(DevServer &server)
{
    server.route("GET", QStringLiteral("/logos/*"), [](const Request &request) {
        const QString domain = request.path.mid(int(qstrlen("/logos/")));
        return png(domain, QUrlQuery(request.query).queryItemValue(QStringLiteral("size")));
    });
    // Google Calendar's logo of a day of the month, as its image host
    // serves it: "calendar_<day>_2x.png" for days 1 to 31 without a
    // leading zero; anything else is not found.
    server.route("GET", QStringLiteral("/calendar/images/dynamiclogo_2020q4/*"), [](const Request &request) {
        const QString file = request.path.section(u'/', -1);
        static const QRegularExpression pattern(QStringLiteral("^calendar_([1-9]|[12][0-9]|3[01])_2x\\.png$"));
        const QRegularExpressionMatch match = pattern.match(file);
        if (!match.hasMatch())
            return Reply::json(404, R"({"detail":"Not found."})");
        // The prefix keeps the name from being empty or starting with "missing", so png() never
        // refuses a valid day.
        return png(QStringLiteral("calendar-") + match.captured(1), QStringLiteral("128"));
    });
    server.route("GET", QStringLiteral("/s2/favicons"), [](const Request &request) {
        const QUrlQuery query(request.query);
        // Decoded before hashing, so escaped and plain spellings of a domain get the same colour.
        return png(query.queryItemValue(QStringLiteral("domain"), QUrl::FullyDecoded),
                   query.queryItemValue(QStringLiteral("sz")));
    });
}

void refuseLogos(DevServer &server)
{
    const Reply unknown = Reply::json(404, R"({"detail":"Not found."})");
    for (const QString &path : {QStringLiteral("/logos/*"), QStringLiteral("/calendar/images/dynamiclogo_2020q4/*"),
                                QStringLiteral("/s2/favicons")})
        server.route("GET", path, [unknown](const Request &) { return unknown; });
}

} // namespace ph::devserver
