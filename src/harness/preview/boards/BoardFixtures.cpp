#include "harness/preview/boards/BoardFixtures.h"

#include <algorithm>
#include <cmath>

namespace ph::harness::BoardFixtures {

// ---- call player board

const QList<CallSection> &callSections()
{
    static const QList<CallSection> sections {
        {0, QStringLiteral("Introductions and the three Halvard sites"), {}, QStringLiteral("Both"), false},
        {252, QStringLiteral("Current contract and what it costs"),
         QStringLiteral("$4,200 a month, 7 months left on the term"), QStringLiteral("Maren Okafor"), true},
        {1180, QStringLiteral("Compliance: where the recordings are stored"),
         QStringLiteral("No answer given on the call"), QStringLiteral("Maren Okafor"), false},
        {1904, QStringLiteral("Next steps and who signs"), {}, QStringLiteral("Both"), true},
    };
    return sections;
}

const QList<double> &callPeaks()
{
    static const QList<double> peaks = [] {
        QList<double> values;
        values.reserve(160);
        for (int i = 0; i < 160; ++i) {
            const double x = i / 160.0;
            const double first = (x - 0.22) / 0.1;
            const double second = (x - 0.63) / 0.14;
            const double peak = 0.25 + 0.55 * std::exp(-first * first) + 0.65 * std::exp(-second * second)
                + 0.12 * std::abs(std::sin(1.7 * i));
            // Single precision, as the waveform's decoder hands peaks over.
            values.append(double(float(std::min(1.0, peak))));
        }
        return values;
    }();
    return peaks;
}

} // namespace ph::harness::BoardFixtures
