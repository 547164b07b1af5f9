/*
 * Gathers the recorder boards' fixture data once, in the constructor, and hands out the same
 * objects from then on. Each fixture summary becomes a BoardSummary, and the sample lines fill one
 * of two line models. All of them are children of the RecorderBoardData object and are deleted
 * with it.
 */
#include "harness/preview/boards/RecorderBoardData.h"

#include "harness/preview/boards/BoardFixtures.h"
#include "harness/preview/boards/SampleLevels.h"
#include "recorder/TranscriptLinesModel.h"
#include "recorderui/OrvoWidgetController.h"

namespace ph::harness {

BoardSummary::BoardSummary(const QString &headline, const QStringList &actions, int moreCount, QObject *parent)
    : QObject(parent)
    , m_headline(headline)
    , m_actions(new design::TextRowsModel(this))
    , m_moreCount(moreCount)
{
    // The rows model is this object's child, so the pointer QML reads lives as long as the
    // summary.
    m_actions->setTexts(actions);
}

RecorderBoardData::RecorderBoardData(QObject *parent)
    : QObject(parent)
    , m_sampleLines(new recorder::TranscriptLinesModel(this))
    , m_noLines(new recorder::TranscriptLinesModel(this))
{
    for (const intelligence::SummaryCardContent &content : BoardFixtures::recorderSummaries())
        m_summaries.append(new BoardSummary(content.headline, content.actions, content.moreCount, this));
    m_sampleLines->setLines(BoardFixtures::recorderSampleLines());
}

RecorderBoardData::~RecorderBoardData() = default;

QAbstractItemModel *RecorderBoardData::sampleLines() const
{
    return m_sampleLines;
}

QAbstractItemModel *RecorderBoardData::noLines() const
{
    // No lines are ever set on this model here, which gives the boards their empty case.
    return m_noLines;
}

double RecorderBoardData::level() const
{
    // The last of the sample levels, 0.4, counts as the newest.
    return SampleLevels::kLevels.back();
}

QString RecorderBoardData::errorMessage() const
{
    return recorderui::OrvoWidgetController::kCheckMicrophone;
}

} // namespace ph::harness

#include "moc_RecorderBoardData.cpp"
