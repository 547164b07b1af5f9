/*
 * Copies the constant sample levels into a QList, the form QML reads, and supplies the fixed
 * elapsed text.
 */
#include "harness/preview/boards/SampleLevels.h"

namespace ph::harness {

QList<double> SampleLevels::levels()
{
    return {kLevels.cbegin(), kLevels.cend()};
}

QString SampleLevels::elapsedText()
{
    return QStringLiteral("12:04");
}

SampleLevelsData::SampleLevelsData(QObject *parent)
    : QObject(parent)
{ }

} // namespace ph::harness

#include "moc_SampleLevels.cpp"
