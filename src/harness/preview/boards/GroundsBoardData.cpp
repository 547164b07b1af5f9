/*
 * Builds one fixed summary card at construction and copies its parts out for QML.
 */
#include "harness/preview/boards/GroundsBoardData.h"

#include "design/TextRowsModel.h"
#include "intelligence/SummaryCardContent.h"

namespace ph::harness {

GroundsBoardData::GroundsBoardData(QObject *parent)
    : QObject(parent)
    , m_actions(new design::TextRowsModel(this))
{
    const auto content = intelligence::SummaryCardContent::make(
        QStringLiteral("Pricing review: Halvardo"), {QStringLiteral("You: Send the migration one-pager (due Friday)")});
    // The properties are CONSTANT, with no change signal, so they get their values here, before
    // QML can read them.
    m_headline = content.headline;
    m_actions->setTexts(content.actions);
    m_moreCount = content.moreCount;
}

} // namespace ph::harness

#include "moc_GroundsBoardData.cpp"
