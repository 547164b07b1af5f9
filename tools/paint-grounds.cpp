// Paints the onboarding's three ground pictures, calm landscapes in the
// shell's light palette, into PNG files:
//
//   g++ -std=c++20 -O2 -fPIC tools/paint-grounds.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/paint-grounds
//   /tmp/paint-grounds src/onboarding/grounds
//
// Every stroke comes from a seeded generator, so the same program paints the
// same pictures. The pictures are committed; the build does not run this.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

namespace {

// Draws three 960 by 1200 landscapes and saves each as a PNG in the folder given on the command
// line. Each picture function seeds its own generator, fills the sheet with a sky, then stacks
// glows, strokes and hills from far to near, and finishes with grain. Nearly everything after the
// sky goes through `layer`, so later calls cover earlier ones. The helpers share one generator per
// picture, so adding, removing or reordering a random draw changes everything random painted after
// it.
constexpr int kWidth = 960;
constexpr int kHeight = 1200;

// One sine term of a ridge; amplitude and period are in pixels, phase in radians.
struct Wave
{
    double amplitude;
    double period;
    double phase;
};

// A soft ridge line: a few sine waves over a base height.
class Ridge
{
public:
    // Wave 0 is the tallest and longest, and each further wave is 1.8 times lower and about 2.2
    // times shorter. With `shortest` 90 and four waves, the first period is 90 * 2.2^3 = 958,
    // varied by up to 20 percent either way, and the last lies between 72 and 108. Each wave takes
    // two draws, period before phase, so changing `waves` also shifts the random values of
    // whatever is painted next.
    Ridge(std::mt19937 &random, double base, double height, int waves, double shortest)
        : m_base(base)
    {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < waves; ++i) {
            const double period = shortest * std::pow(2.2, waves - 1 - i) * (0.8 + 0.4 * unit(random));
            m_waves.push_back({height / std::pow(1.8, i), period, unit(random) * 2 * M_PI});
        }
    }
    // Picture y of the ridge at x. Since y grows downwards, each wave is subtracted, scaled to lie
    // between 0 and its amplitude, so the line never sinks below `m_base`. The waves can add up to
    // more than `height`: about 1.86 times it for three waves and 2.04 times for four.
    double at(double x) const
    {
        double y = m_base;
        for (const Wave &wave : m_waves)
            y -= wave.amplitude * (0.5 + 0.5 * std::sin(x / wave.period * 2 * M_PI + wave.phase));
        return y;
    }

private:
    // The lowest the ridge can reach, as a picture y.
    double m_base;
    std::vector<Wave> m_waves;
};

// Closes the line `top` into a shape down to the bottom. It overshoots the sides and the bottom by
// 10 pixels so the antialiased outline stays out of sight. The step of 4 from -10 lands exactly on
// 970, the right end.
QPainterPath areaBelow(const std::function<double(double)> &top)
{
    QPainterPath path;
    path.moveTo(-10, kHeight + 10);
    for (int x = -10; x <= kWidth + 10; x += 4)
        path.lineTo(x, top(x));
    path.lineTo(kWidth + 10, kHeight + 10);
    path.closeSubpath();
    return path;
}

// A box blur of the whole picture, three passes (close to a Gaussian).
QImage blurred(const QImage &source, int radius)
{
    // The code below reads pixels as QRgb, which needs a 32-bit format. Premultiplied colour also
    // lets transparent pixels weigh nothing in the averages, so soft edges don't take on a dark
    // fringe.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<int> sums(4);
    for (int pass = 0; pass < 3; ++pass) {
        // A horizontal sweep, then a vertical one on its result, equals a square box blur at a far
        // lower cost. Each sweep writes to a fresh image, because the window still needs the
        // unblurred neighbours.
        for (int horizontal = 1; horizontal >= 0; --horizontal) {
            QImage out(image.size(), image.format());
            const int lines = horizontal ? h : w;
            const int length = horizontal ? w : h;
            for (int line = 0; line < lines; ++line) {
                auto pixel = [&](const QImage &img, int i) -> QRgb {
                    // Past either end the edge pixel repeats, so a hill that runs off the picture
                    // stays opaque at the border instead of fading out.
                    i = std::clamp(i, 0, length - 1);
                    return horizontal ? reinterpret_cast<const QRgb *>(img.constScanLine(line))[i]
                                      : reinterpret_cast<const QRgb *>(img.constScanLine(i))[line];
                };
                std::fill(sums.begin(), sums.end(), 0);
                // Fills the window for pixel 0; from there it only slides, so the cost per pixel
                // doesn't grow with the radius.
                for (int i = -radius; i <= radius; ++i) {
                    const QRgb p = pixel(image, i);
                    sums[0] += qRed(p), sums[1] += qGreen(p), sums[2] += qBlue(p), sums[3] += qAlpha(p);
                }
                const int n = 2 * radius + 1;
                for (int i = 0; i < length; ++i) {
                    const QRgb value = qRgba(sums[0] / n, sums[1] / n, sums[2] / n, sums[3] / n);
                    if (horizontal)
                        reinterpret_cast<QRgb *>(out.scanLine(line))[i] = value;
                    else
                        reinterpret_cast<QRgb *>(out.scanLine(i))[line] = value;
                    // Moves the window on by one. With radius 2 at i = 0 it covers -2 to 2; index
                    // -2 leaves and 3 enters, giving -1 to 3 for i = 1. Both reads must come from
                    // `image`, not `out`.
                    const QRgb leaving = pixel(image, i - radius);
                    const QRgb entering = pixel(image, i + radius + 1);
                    sums[0] += qRed(entering) - qRed(leaving);
                    sums[1] += qGreen(entering) - qGreen(leaving);
                    sums[2] += qBlue(entering) - qBlue(leaving);
                    sums[3] += qAlpha(entering) - qAlpha(leaving);
                }
            }
            image = out;
        }
    }
    return image;
}

// Paints a layer on its own transparent sheet, blurs it by `blur` and lays it
// over the picture: far layers are softer than near ones.
void layer(QImage &picture, int blur, const std::function<void(QPainter &)> &paint)
{
    QImage sheet(picture.size(), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the sheet is blurred and reassigned below.
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
    }
    if (blur > 0)
        sheet = blurred(sheet, blur);
    QPainter p(&picture);
    p.drawImage(0, 0, sheet);
}

// Must come first in a picture: a new QImage holds undefined pixels, and this opaque fill covers
// them all. Below `horizonY` the gradient simply continues in the horizon colour.
void sky(QImage &picture, const QColor &top, const QColor &middle, const QColor &horizon, double horizonY)
{
    QPainter p(&picture);
    QLinearGradient gradient(0, 0, 0, horizonY);
    gradient.setColorAt(0, top);
    gradient.setColorAt(0.55, middle);
    gradient.setColorAt(1, horizon);
    p.fillRect(picture.rect(), gradient);
}

// Both stops share one colour and differ only in alpha, so the light fades without a tinted rim.
// Beyond `radius` the last stop carries on, fully transparent. The gradient is soft already, hence
// no blur.
void glow(QImage &picture, QPointF centre, double radius, const QColor &colour, double strength)
{
    layer(picture, 0, [&](QPainter &p) {
        QRadialGradient gradient(centre, radius);
        QColor inner = colour;
        inner.setAlphaF(strength);
        QColor outer = colour;
        outer.setAlphaF(0);
        gradient.setColorAt(0, inner);
        gradient.setColorAt(1, outer);
        p.fillRect(QRectF(0, 0, kWidth, kHeight), gradient);
    });
}

// Long, faint horizontal strokes: clouds in the sky, ripples on water.
void strokes(QImage &picture, std::mt19937 &random, QRectF area, int count, const QColor &colour, double alpha,
             double thickness, int blur)
{
    layer(picture, blur, [&](QPainter &p) {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < count; ++i) {
            // `area` bounds where strokes start, not where they end; it isn't a clip.
            const double y = area.top() + unit(random) * area.height();
            const double length = area.width() * (0.15 + 0.45 * unit(random));
            // The start lies between 0.3 of a length left of the area and its right edge, so
            // strokes are cut by both sides of the picture instead of lining up at a margin. Over
            // a width of 960 lengths run from 144 to 576.
            const double x = area.left() - length * 0.3 + unit(random) * (area.width() + length * 0.3);
            QColor c = colour;
            c.setAlphaF(alpha * (0.4 + 0.6 * unit(random)));
            QPen pen(c, thickness * (0.5 + unit(random)), Qt::SolidLine, Qt::RoundCap);
            p.setPen(pen);
            // Tilts the stroke by at most 1.5 pixels up or down.
            p.drawLine(QPointF(x, y), QPointF(x + length, y + (unit(random) - 0.5) * 3));
        }
    });
}

// A fine grain, as of paper, so the flat washes read as painted.
void grain(QImage &picture, std::mt19937 &random, int strength)
{
    // Strength 3 gives whole steps from -3 to 3.
    std::uniform_int_distribution<int> noise(-strength, strength);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // One value for all three channels changes the brightness and leaves the hue nearly
            // alone. `qRgb` also sets alpha to 255, so this belongs on a finished, opaque picture.
            const int n = noise(random);
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
}

// Fills everything from the ridge to the bottom of the picture, so hills must be painted from far
// to near. The gradient starts at the highest crest, so lower stretches of the ridge start further
// into it. It ends at the picture's bottom edge, not at the overshoot of `areaBelow`.
void hills(QImage &picture, const Ridge &ridge, const QColor &top, const QColor &bottom, int blur)
{
    layer(picture, blur, [&](QPainter &p) {
        const QPainterPath area = areaBelow([&](double x) { return ridge.at(x); });
        const QRectF bounds = area.boundingRect();
        QLinearGradient gradient(0, bounds.top(), 0, std::min<double>(kHeight, bounds.bottom()));
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawPath(area);
    });
}

// Still water: a pale sky over a far shore and its reflection in a lake.
QImage stillWater()
{
    std::mt19937 random(11);
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const double shore = kHeight * 0.56;
    sky(picture, QColor(0xDC, 0xE4, 0xE6), QColor(0xEE, 0xEE, 0xE8), QColor(0xF8, 0xF3, 0xEA), shore);
    glow(picture, {kWidth * 0.62, shore - 120}, 420, QColor(0xFF, 0xF4, 0xE0), 0.85);
    strokes(picture, random, {0, kHeight * 0.08, double(kWidth), kHeight * 0.3}, 40, QColor(0xFF, 0xFF, 0xFF), 0.55, 14,
            6);
    const Ridge far(random, shore, 120, 4, 90);
    const Ridge near(random, shore + 6, 52, 4, 60);
    hills(picture, far, QColor(0xB9, 0xC6, 0xC9), QColor(0xCF, 0xD8, 0xD6), 3);
    hills(picture, near, QColor(0x9F, 0xB1, 0xAD), QColor(0xB8, 0xC4, 0xBD), 1);
    // The lake: the sky turned over, calmer and a shade deeper, then the
    // shore's reflection.
    layer(picture, 0, [&](QPainter &p) {
        // Both hills reach down to the bottom of the picture; this opaque fill hides them below
        // the shore.
        QLinearGradient water(0, shore, 0, kHeight);
        water.setColorAt(0, QColor(0xE4, 0xE6, 0xE0));
        water.setColorAt(0.4, QColor(0xD6, 0xDF, 0xDF));
        water.setColorAt(1, QColor(0xC4, 0xD2, 0xD4));
        p.fillRect(QRectF(0, shore, kWidth, kHeight - shore), water);
    });
    layer(picture, 4, [&](QPainter &p) {
        QPainterPath reflection;
        reflection.moveTo(-10, shore);
        for (int x = -10; x <= kWidth + 10; x += 4)
            reflection.lineTo(x, 2 * shore - near.at(x) * 0.35 - shore * 0.65);
        reflection.lineTo(kWidth + 10, shore);
        reflection.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xA9, 0xB9, 0xB6, 110));
        p.drawPath(reflection);
    });
    // Sits under the sky's glow, at the same x, as its reflection.
    glow(picture, {kWidth * 0.62, shore + 160}, 300, QColor(0xFF, 0xF8, 0xEC), 0.5);
    strokes(picture, random, {0, shore + 20, double(kWidth), kHeight - shore - 20}, 140, QColor(0xFF, 0xFF, 0xFF), 0.5,
            2.2, 1);
    strokes(picture, random, {0, shore + 60, double(kWidth), kHeight - shore - 60}, 60, QColor(0x8F, 0xA4, 0xA6), 0.25,
            1.6, 1);
    // Reeds on the near bank, bottom left.
    layer(picture, 1, [&](QPainter &p) {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < 70; ++i) {
            const double x = unit(random) * kWidth * 0.45;
            const double base = kHeight + 5;
            // Reeds shrink away from the left edge: up to 260 pixels at x = 0, but at most 107 at
            // x = 432, the far end of the range.
            const double tall = 90 + 170 * unit(random) * (1 - x / (kWidth * 0.5));
            QColor c(0x7E, 0x8C, 0x7A);
            c.setAlphaF(0.35 + 0.35 * unit(random));
            p.setPen(QPen(c, 1.4 + 1.6 * unit(random), Qt::SolidLine, Qt::RoundCap));
            QPainterPath reed;
            reed.moveTo(x, base);
            reed.quadTo(x + 6 * (unit(random) - 0.3), base - tall * 0.6, x + 18 * (unit(random) - 0.2), base - tall);
            p.drawPath(reed);
        }
    });
    grain(picture, random, 3);
    return picture;
}

// Hills: rolling sage hills fading into a warm haze.
QImage rollingHills()
{
    std::mt19937 random(23);
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    sky(picture, QColor(0xE3, 0xE8, 0xE3), QColor(0xF1, 0xEF, 0xE6), QColor(0xF7, 0xEF, 0xE0), kHeight * 0.5);
    glow(picture, {kWidth * 0.3, kHeight * 0.3}, 380, QColor(0xFF, 0xF6, 0xE4), 0.8);
    strokes(picture, random, {0, kHeight * 0.06, double(kWidth), kHeight * 0.25}, 36, QColor(0xFF, 0xFF, 0xFF), 0.6, 16,
            7);
    struct Band
    {
        double base;
        double height;
        QColor top;
        QColor bottom;
        int blur;
    };
    // Far to near: bases move down, colours darken and the blur drops. `base` is a fraction of the
    // picture height, `height` is in pixels.
    const Band bands[] = {
        {0.47, 110, QColor(0xCB, 0xD3, 0xCB), QColor(0xD9, 0xDD, 0xD2), 4},
        {0.55, 120, QColor(0xB7, 0xC4, 0xB2), QColor(0xC9, 0xD0, 0xBE), 3},
        {0.64, 130, QColor(0xA2, 0xB3, 0x9A), QColor(0xBA, 0xC2, 0xA9), 2},
        {0.75, 140, QColor(0x8E, 0xA2, 0x86), QColor(0xA9, 0xB3, 0x95), 1},
        {0.88, 120, QColor(0x7C, 0x91, 0x74), QColor(0x95, 0xA2, 0x84), 1},
    };
    for (const Band &band : bands) {
        const Ridge ridge(random, kHeight * band.base, band.height, 3, 150);
        hills(picture, ridge, band.top, band.bottom, band.blur);
        // Light on the crest and a few furrows, faint.
        layer(picture, 2, [&](QPainter &p) {
            QColor light(0xFF, 0xFB, 0xF0);
            light.setAlphaF(0.35);
            p.setPen(QPen(light, 3));
            QPainterPath crest;
            // Two pixels below the ridge, so the 3 pixel line lies on the hill and not on the sky
            // behind it.
            crest.moveTo(-10, ridge.at(-10) + 2);
            for (int x = -10; x <= kWidth + 10; x += 4)
                crest.lineTo(x, ridge.at(x) + 2);
            p.drawPath(crest);
        });
    }
    // Laid over the finished hills, this is what makes them fade into haze; the earlier glow
    // lights only the sky.
    glow(picture, {kWidth * 0.3, kHeight * 0.45}, 500, QColor(0xFF, 0xF4, 0xE2), 0.35);
    grain(picture, random, 3);
    return picture;
}

// Arrival: a warm morning over a valley, a path running to the light.
QImage arrival()
{
    std::mt19937 random(37);
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const double horizon = kHeight * 0.52;
    sky(picture, QColor(0xE9, 0xE4, 0xDE), QColor(0xF6, 0xE9, 0xDA), QColor(0xFB, 0xE6, 0xCC), horizon);
    const QPointF sun(kWidth * 0.6, horizon - 150);
    glow(picture, sun, 520, QColor(0xFF, 0xE3, 0xB8), 0.9);
    glow(picture, sun, 120, QColor(0xFF, 0xF6, 0xE6), 1.0);
    layer(picture, 2, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xFA, 0xF0, 235));
        p.drawEllipse(sun, 46, 46);
    });
    strokes(picture, random, {0, kHeight * 0.1, double(kWidth), kHeight * 0.28}, 34, QColor(0xFF, 0xF4, 0xE6), 0.7, 15,
            7);
    const Ridge far(random, horizon + 10, 100, 3, 160);
    hills(picture, far, QColor(0xD4, 0xC6, 0xBA), QColor(0xE2, 0xD6, 0xC6), 4);
    const Ridge middle(random, horizon + 90, 100, 3, 150);
    hills(picture, middle, QColor(0xB9, 0xB8, 0xA2), QColor(0xCB, 0xC6, 0xAE), 2);
    const Ridge near(random, horizon + 230, 90, 3, 140);
    hills(picture, near, QColor(0x9B, 0xA3, 0x88), QColor(0xB0, 0xB2, 0x93), 1);
    // Warm light raking over the near hill.
    glow(picture, {sun.x(), horizon + 200}, 420, QColor(0xFF, 0xEC, 0xCC), 0.35);
    strokes(picture, random, {0, horizon + 260, double(kWidth), kHeight - horizon - 260}, 90, QColor(0x7F, 0x8B, 0x6E),
            0.22, 2, 1);
    // The path: wide at the bottom, narrowing to a point on the middle ridge.
    layer(picture, 2, [&](QPainter &p) {
        QPainterPath path;
        const double endX = sun.x() - 20;
        // Takes its height from the same ridge that was painted, so the tip stays 8 pixels under
        // the crest whatever shape the seed gives.
        const double endY = middle.at(endX) + 8;
        path.moveTo(kWidth * 0.2, kHeight + 10);
        path.cubicTo(kWidth * 0.42, kHeight * 0.86, kWidth * 0.3, kHeight * 0.74, endX - 3, endY);
        // The tip is 6 pixels wide. The second curve returns from here to the bottom edge, where
        // the path spans x = 192 to about 538.
        path.lineTo(endX + 3, endY);
        path.cubicTo(kWidth * 0.42, kHeight * 0.74, kWidth * 0.66, kHeight * 0.86, kWidth * 0.56, kHeight + 10);
        path.closeSubpath();
        QLinearGradient sand(0, endY, 0, kHeight);
        sand.setColorAt(0, QColor(0xF3, 0xE3, 0xCC, 200));
        sand.setColorAt(1, QColor(0xE6, 0xD6, 0xBD, 235));
        p.setPen(Qt::NoPen);
        p.setBrush(sand);
        p.drawPath(path);
    });
    grain(picture, random, 3);
    return picture;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: paint-grounds <folder>\n");
        return 2;
    }
    // Also creates missing parent folders and accepts an existing one. The result isn't checked
    // here; a folder that can't be made shows up as a failed save.
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const struct
    {
        const char *name;
        QImage (*paint)();
    } grounds[] = {{"GroundStillWater", stillWater}, {"GroundHills", rollingHills}, {"GroundArrival", arrival}};
    for (const auto &ground : grounds) {
        // The pictures are opaque after the grain, so dropping the alpha channel loses nothing.
        const QImage picture = ground.paint().convertToFormat(QImage::Format_RGB888);
        const QString path = out.filePath(QString::fromLatin1(ground.name) + QStringLiteral(".png"));
        // For PNG a low quality number means stronger compression, not loss. The first failure
        // ends the run with 1, and pictures already written stay.
        if (!picture.save(path, "PNG", 9)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
