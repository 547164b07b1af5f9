#pragma once

// The backgrounds board's summary card, as QML reads it: a meeting title as
// the headline and one next step, through the card's own content rules.

#include "design/TextRowsModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ph::harness {

class GroundsBoardData : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString headline READ headline CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *actions READ actions CONSTANT)
    Q_PROPERTY(int moreCount READ moreCount CONSTANT)
public:
    explicit GroundsBoardData(QObject *parent = nullptr);

    QString headline() const { return m_headline; }
    design::TextRowsModel *actions() const { return m_actions; }
    int moreCount() const { return m_moreCount; }

private:
    QString m_headline;
    design::TextRowsModel *m_actions;
    int m_moreCount = 0;
};

} // namespace ph::harness
