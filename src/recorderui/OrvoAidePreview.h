#pragma once

// A design-review board of the "What matters now" list, for developer builds:
// the list side by side for four fixed situations, each fed through the real
// ranking (one item with a meeting imminent, a full list at the cap, long
// texts, and a quiet day that must stay blank).

#include "recorder/OrvoUpcomingMonitor.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

#include <memory>
#include <vector>

class QQuickView;

namespace ph::recorderui {

class OrvoAideItemsModel;

class OrvoAidePreviewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Each column: {caption, items (an OrvoAideItemsModel)}.
    Q_PROPERTY(QVariantList columns READ columns CONSTANT)
public:
    struct Column
    {
        QString caption;
        QList<recorder::OrvoThread> threads;
        QList<recorder::RankedMeeting> meetings;
    };

    // The four situations, their times relative to `reference`.
    static QList<Column> fixtures(const QDateTime &reference);
    // What the ranking makes of a column at `reference`.
    static QList<recorder::RankedItem> rankedItems(const Column &column, const QDateTime &reference);

    // Built once, at the current time.
    explicit OrvoAidePreviewModel(QObject *parent = nullptr);
    ~OrvoAidePreviewModel() override;

    QVariantList columns() const { return m_columns; }

private:
    std::vector<std::unique_ptr<OrvoAideItemsModel>> m_models;
    QVariantList m_columns;
};

// The board's window, 1360 by 460, not yet shown; none when it cannot load.
std::unique_ptr<QQuickView> makeAidePreviewWindow();

} // namespace ph::recorderui
