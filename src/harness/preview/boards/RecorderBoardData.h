#pragma once

// What the recorder widget's boards hand the widget's real views: the four
// summary cards, the expanded card's sample lines (and none), and the newest
// of the sample levels, as the widget's controller hands its newest level.

#include "design/TextRowsModel.h"

#include <QAbstractItemModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

namespace ph::recorder {
class TranscriptLinesModel;
}

namespace ph::harness {

// One summary card as OrvoSummaryCard takes it.
class BoardSummary : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by RecorderBoardData")
    Q_PROPERTY(QString headline READ headline CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *actions READ actions CONSTANT)
    Q_PROPERTY(int moreCount READ moreCount CONSTANT)
public:
    BoardSummary(const QString &headline, const QStringList &actions, int moreCount, QObject *parent);

    QString headline() const { return m_headline; }
    design::TextRowsModel *actions() const { return m_actions; }
    int moreCount() const { return m_moreCount; }

private:
    QString m_headline;
    design::TextRowsModel *m_actions;
    int m_moreCount;
};

class RecorderBoardData : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // S1 to S4, in order (BoardSummary).
    Q_PROPERTY(QVariantList summaries READ summaries CONSTANT)
    Q_PROPERTY(QAbstractItemModel *sampleLines READ sampleLines CONSTANT)
    Q_PROPERTY(QAbstractItemModel *noLines READ noLines CONSTANT)
    Q_PROPERTY(double level READ level CONSTANT)
    // What the widget shows when a recording fails to start without a reason.
    Q_PROPERTY(QString errorMessage READ errorMessage CONSTANT)
public:
    explicit RecorderBoardData(QObject *parent = nullptr);
    ~RecorderBoardData() override;

    QVariantList summaries() const
    {
        QVariantList list;
        for (QObject *summary : m_summaries)
            list.append(QVariant::fromValue(summary));
        return list;
    }
    QAbstractItemModel *sampleLines() const;
    QAbstractItemModel *noLines() const;
    double level() const;
    QString errorMessage() const;

private:
    QList<QObject *> m_summaries;
    recorder::TranscriptLinesModel *m_sampleLines;
    recorder::TranscriptLinesModel *m_noLines;
};

} // namespace ph::harness
