/*
 * Holds four typed objection rows and turns them into string-keyed maps for a QML table. The typed
 * rows are built once in a local static and shared; the QObject keeps no state of its own, and its
 * getter builds the maps anew from those rows at each read.
 */
#include "harness/preview/boards/ChartsPreviewData.h"

#include <QVariantMap>

namespace ph::harness {

namespace BoardFixtures {

const QList<Objection> &objections()
{
    // The ids are random: they stay the same for the life of the process but differ from run to
    // run, so nothing may be stored or compared by them across runs.
    static const QList<Objection> rows {
        {QUuid::createUuid(), QStringLiteral("It's more than we budgeted for this year"), 12, 7,
         QStringLiteral("2 days ago"), QStringLiteral("agreed"), QStringLiteral("Answered")},
        {QUuid::createUuid(), QStringLiteral("Where are the recordings actually stored?"), 9, 6,
         QStringLiteral("yesterday"), QStringLiteral("atRisk"), QStringLiteral("Thin answer")},
        {QUuid::createUuid(), QStringLiteral("We already have something that does this"), 6, 5,
         QStringLiteral("9 days ago"), QStringLiteral("agreed"), QStringLiteral("Answered")},
        {QUuid::createUuid(), QStringLiteral("Who signs off on a compliance review?"), 4, 3, QStringLiteral("today"),
         QStringLiteral("neutral"), QStringLiteral("No answer yet")},
    };
    return rows;
}

} // namespace BoardFixtures

ChartsPreviewData::ChartsPreviewData(QObject *parent)
    : QObject(parent)
{ }

QVariantList ChartsPreviewData::objections() const
{
    QVariantList rows;
    // The namespace is needed: a bare objections() would find this method and not the fixture
    // function.
    for (const BoardFixtures::Objection &row : BoardFixtures::objections())
        rows.append(QVariantMap {{QStringLiteral("id"), row.id.toString(QUuid::WithoutBraces)},
                                 {QStringLiteral("text"), row.text},
                                 {QStringLiteral("heard"), row.heard},
                                 {QStringLiteral("accounts"), row.accounts},
                                 {QStringLiteral("last"), row.last},
                                 {QStringLiteral("state"), row.state},
                                 {QStringLiteral("stateLabel"), row.stateLabel}});
    return rows;
}

} // namespace ph::harness

#include "moc_ChartsPreviewData.cpp"
