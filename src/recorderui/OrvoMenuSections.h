#pragma once

// The data of the tray menu's two upper blocks: the owed items under "What
// matters now" (a list the view draws as it comes: the ranking already chose
// and ordered at most three), and the next meeting with a company met before.

#include "design/TextRowsModel.h"
#include "recorder/OrvoUpcomingMonitor.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ph::recorderui {

class OrvoAideItemsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the menu and the preview board")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { TextRole = Qt::UserRole + 1, EvidenceRole };

    explicit OrvoAideItemsModel(QObject *parent = nullptr);

    // Replaces the items (nothing happens when they are the same).
    void setItems(const QList<recorder::RankedItem> &items);
    const QList<recorder::RankedItem> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<recorder::RankedItem> m_items;
};

class OrvoNextMeetingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the menu")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QString meetingCount READ meetingCount NOTIFY changed)
    // At most two open threads' texts, one row each (role "text").
    Q_PROPERTY(ph::design::TextRowsModel *threads READ threadRows CONSTANT)
    Q_PROPERTY(QString recap READ recap NOTIFY changed)
public:
    static constexpr int kMaxThreads = 2;

    explicit OrvoNextMeetingModel(QObject *parent = nullptr);

    // The brief's threads that are still open, in the brief's order.
    static QList<recorder::OrvoThread> openThreads(const recorder::OrvoBrief &brief);
    // "Next: Acme in 14 min", the minutes truncated, 0 once it began.
    static QString headerFor(const recorder::OrvoNudge &nudge, const QDateTime &now);

    // The nudge to show (none hides the block), read at `now`.
    void show(const std::optional<recorder::OrvoNudge> &nudge, const QDateTime &now);

    bool shown() const { return m_shown; }
    QString header() const { return m_header; }
    // "3rd meeting".
    QString meetingCount() const { return m_meetingCount; }
    // At most two open threads' texts.
    QStringList threads() const { return m_threads; }
    design::TextRowsModel *threadRows() const { return m_threadRows; }
    // The first line of the last meeting's recap; empty without one.
    QString recap() const { return m_recap; }

signals:
    void changed();

private:
    bool m_shown = false;
    QString m_header;
    QString m_meetingCount;
    QStringList m_threads;
    QString m_recap;
    design::TextRowsModel *m_threadRows;
};

} // namespace ph::recorderui
