#pragma once

// A design-review board of the "What matters now" list, for developer builds:
// the list side by side for four fixed situations, each fed through the real
// ranking (one item with a meeting imminent, a full list at the cap, long
// texts, and a quiet day that must stay blank).

#include "recorder/OrvoUpcomingMonitor.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

class QQuickView;

namespace ph::recorderui {

class OrvoAideItemsModel;

// The board's columns, one row each: its caption and its ranked items (an
// OrvoAideItemsModel).
class OrvoAideColumnsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by OrvoAidePreviewModel")
public:
    enum Role { CaptionRole = Qt::UserRole + 1, ItemsRole };

    explicit OrvoAideColumnsModel(QObject *parent = nullptr);
    ~OrvoAideColumnsModel() override;

    void append(const QString &caption, std::unique_ptr<OrvoAideItemsModel> items);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QStringList m_captions;
    std::vector<std::unique_ptr<OrvoAideItemsModel>> m_models;
};

class OrvoAidePreviewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::recorderui::OrvoAideColumnsModel *columns READ columns CONSTANT)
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

    OrvoAideColumnsModel *columns() const { return m_columns; }

private:
    OrvoAideColumnsModel *m_columns;
};

// The board's window, 1360 by 460, not yet shown; none when it cannot load.
std::unique_ptr<QQuickView> makeAidePreviewWindow();

} // namespace ph::recorderui
