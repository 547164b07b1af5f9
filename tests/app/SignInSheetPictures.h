#pragma once

// What the sign-in sheet must look like over the window, read from two
// pictures of it taken before and after the sheet opened: the page behind is
// dimmed (a corner far darker than before), no cut word of it stands out
// beside the sheet (the strip along the sheet's right edge is close to one
// shade), and its blur leaves no smudge of colour (the page is nearly grey,
// but the coloured edges of its text, sampled sparsely, would show as
// coloured blots left of the sheet), and nothing of the page turns into a
// dark blot (icons drawn as black blocks): where a patch of the page was
// light, none of it is darker than a third of its dimmed shade. Empty when all
// hold, else what was seen.

#include <QImage>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <iterator>

namespace ph::test {

inline QString signInSheetFault(const QImage &before, const QImage &withSheet, const QRectF &sheetArea)
{
    const QPoint corner(4, withSheet.height() - 4);
    const int behind = qGray(before.pixel(corner));
    const int dimmed = qGray(withSheet.pixel(corner));
    if (dimmed >= behind - 40)
        return QStringLiteral("the page behind is not dimmed: %1 over %2").arg(dimmed).arg(behind);
    const qreal scale = withSheet.devicePixelRatio();
    int lightest = 0;
    int darkest = 255;
    for (int y = int(sheetArea.top() * scale); y < int(sheetArea.bottom() * scale); ++y) {
        for (int x = int((sheetArea.right() + 4) * scale); x < int((sheetArea.right() + 60) * scale); ++x) {
            lightest = std::max(lightest, qGray(withSheet.pixel(x, y)));
            darkest = std::min(darkest, qGray(withSheet.pixel(x, y)));
        }
    }
    if (lightest - darkest >= 40)
        return QStringLiteral("something stands out beside the sheet: shades %1 to %2").arg(darkest).arg(lightest);
    int colourful = 0;
    for (int y = 0; y < withSheet.height(); ++y) {
        for (int x = 0; x < int((sheetArea.left() - 4) * scale); ++x) {
            const QRgb pixel = withSheet.pixel(x, y);
            const int channels[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
            colourful = std::max(colourful,
                                 *std::max_element(std::begin(channels), std::end(channels))
                                     - *std::min_element(std::begin(channels), std::end(channels)));
        }
    }
    if (colourful >= 24)
        return QStringLiteral("the blurred page shows smudges of colour: channels %1 apart").arg(colourful);
    const double dimming = double(dimmed) / std::max(1, behind);
    constexpr int patch = 16;
    const int left = std::min(before.width(), int((sheetArea.left() - 4) * scale));
    for (int top = 0; top + patch <= std::min(before.height(), withSheet.height()); top += patch) {
        for (int x0 = 0; x0 + patch <= left; x0 += patch) {
            int sum = 0;
            int darkest = 255;
            for (int y = top; y < top + patch; ++y) {
                for (int x = x0; x < x0 + patch; ++x) {
                    sum += qGray(before.pixel(x, y));
                    darkest = std::min(darkest, qGray(withSheet.pixel(x, y)));
                }
            }
            const double shade = double(sum) / (patch * patch);
            if (shade >= 180 && darkest < shade * dimming / 3)
                return QStringLiteral("a dark blot at %1,%2: shade %3 where the page was %4")
                    .arg(x0)
                    .arg(top)
                    .arg(darkest)
                    .arg(int(shade));
        }
    }
    return {};
}

} // namespace ph::test
