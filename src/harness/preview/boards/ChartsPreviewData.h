#pragma once

// The charts board's table: four objections as customers raise them, how
// often and where, and whether the team has an answer. Built once per process.

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QUuid>
#include <QVariantList>

namespace ph::harness {

namespace BoardFixtures {

struct Objection
{
    QUuid id;
    QString text;
    int heard = 0;
    int accounts = 0;
    QString last; // "yesterday", "2 days ago"
    // The answer badge's level: "agreed", "atRisk", "failed" or "neutral".
    QString state;
    QString stateLabel;
};

const QList<Objection> &objections();

} // namespace BoardFixtures

// The objections as the data table's rows ({id, text, heard, accounts, last,
// state, stateLabel}).
class ChartsPreviewData : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList objections READ objections CONSTANT)
public:
    explicit ChartsPreviewData(QObject *parent = nullptr);

    QVariantList objections() const;
};

} // namespace ph::harness
