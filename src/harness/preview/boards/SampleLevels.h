#pragma once

// The recorder boards' sample meter: eleven fixed levels and the elapsed text
// beside them, so every picture of the widget shows the same waveform.

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace ph::harness {

namespace SampleLevels {

inline constexpr std::array<double, 11> kLevels {0.35, 0.7, 0.45, 1.0, 0.6, 0.85, 0.3, 0.75, 0.5, 0.9, 0.4};

QList<double> levels();
QString elapsedText();

} // namespace SampleLevels

// The same values for QML ("SampleLevelsData.levels", ".elapsed").
class SampleLevelsData : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QList<double> levels READ levels CONSTANT)
    Q_PROPERTY(QString elapsed READ elapsed CONSTANT)
public:
    explicit SampleLevelsData(QObject *parent = nullptr);

    QList<double> levels() const { return SampleLevels::levels(); }
    QString elapsed() const { return SampleLevels::elapsedText(); }
};

} // namespace ph::harness
