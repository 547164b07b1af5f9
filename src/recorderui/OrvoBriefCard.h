#pragma once

// What the pre-meeting brief card shows of the armed meeting's brief: the
// heading ("12th meeting with Acme · 3 days ago"), the open and the handled
// threads as they stand in the thread store now, the last recap lines, the
// people and the agenda. The brief comes from the widget controller (or is
// set directly); the thread states are read from the store on every change
// of it, so a thread resolved anywhere moves between the lists at once.
// Resolve and reopen write to the store; the card itself never does.

#include "design/TextRowsModel.h"
#include "recorder/MeetingIntelligence.h"
#include "recorderui/OrvoWidgetController.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

#include <optional>

namespace ph::recorder {
class OrvoThreadStore;
}

namespace ph::recorderui {

// Threads of one list of the card, at most `limit` rows, each keyed by the
// thread's id so a thread that leaves or joins is one row removed or added.
class OrvoBriefThreads : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by OrvoBriefCard")
public:
    enum Role { ThreadIdRole = Qt::UserRole + 1, TextRole, OwnerRole, ResolvedRole };

    explicit OrvoBriefThreads(int limit, QObject *parent = nullptr);

    void setThreads(QList<recorder::OrvoThread> threads);
    const QList<recorder::OrvoThread> &threads() const { return m_threads; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    int m_limit;
    QList<recorder::OrvoThread> m_threads;
};

// The people who usually attend, at most four: name, count ("3×", empty for
// someone new today) and whether they are new today.
class OrvoBriefPeople : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by OrvoBriefCard")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, CountRole, IsNewRole };

    using QAbstractListModel::QAbstractListModel;

    void setPeople(QList<recorder::OrvoBrief::BriefPerson> people);
    int count() const { return int(m_people.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<recorder::OrvoBrief::BriefPerson> m_people;
};

class OrvoBriefCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        ph::recorderui::OrvoWidgetController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool hasBrief READ hasBrief NOTIFY briefChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY briefChanged)
    Q_PROPERTY(ph::recorderui::OrvoBriefThreads *openThreads READ openThreads CONSTANT)
    Q_PROPERTY(ph::recorderui::OrvoBriefThreads *handledThreads READ handledThreads CONSTANT)
    Q_PROPERTY(int openCount READ openCount NOTIFY threadsChanged)
    Q_PROPERTY(int handledCount READ handledCount NOTIFY threadsChanged)
    // The last recap lines, one row each (role "text").
    Q_PROPERTY(ph::design::TextRowsModel *recap READ recapRows CONSTANT)
    Q_PROPERTY(ph::recorderui::OrvoBriefPeople *people READ people CONSTANT)
    Q_PROPERTY(bool hasAgenda READ hasAgenda NOTIFY briefChanged)
    Q_PROPERTY(QString agenda READ agenda NOTIFY briefChanged)
public:
    static constexpr int kThreadRows = 3;
    static constexpr int kRecapLines = 2;
    static constexpr int kPeople = 4;

    explicit OrvoBriefCard(QObject *parent = nullptr);

    OrvoWidgetController *controller() const { return m_controller; }
    void setController(OrvoWidgetController *controller);
    // The brief shown when no controller gives one.
    void setBrief(std::optional<recorder::OrvoBrief> brief);
    // The store read and written (RecorderUi's threads when none).
    void setThreadStore(recorder::OrvoThreadStore *store);

    bool hasBrief() const { return m_brief.has_value(); }
    QString heading() const;
    OrvoBriefThreads *openThreads() const { return m_open; }
    OrvoBriefThreads *handledThreads() const { return m_handled; }
    int openCount() const { return m_openCount; }
    int handledCount() const { return m_handledCount; }
    QStringList recap() const;
    design::TextRowsModel *recapRows() const { return m_recapRows; }
    OrvoBriefPeople *people() const { return m_people; }
    bool hasAgenda() const { return m_brief && m_brief->agenda.has_value(); }
    QString agenda() const { return hasAgenda() ? *m_brief->agenda : QString(); }

    Q_INVOKABLE void resolve(const QString &threadId);
    Q_INVOKABLE void reopen(const QString &threadId);

signals:
    void controllerChanged();
    void briefChanged();
    void threadsChanged();

private:
    recorder::OrvoThreadStore &store() const;
    void takeBrief();
    void refreshThreads();

    QPointer<OrvoWidgetController> m_controller;
    QPointer<recorder::OrvoThreadStore> m_store;
    QMetaObject::Connection m_storeConnection;
    std::optional<recorder::OrvoBrief> m_brief;
    OrvoBriefPeople *m_people;
    OrvoBriefThreads *m_open;
    OrvoBriefThreads *m_handled;
    design::TextRowsModel *m_recapRows;
    int m_openCount = 0;
    int m_handledCount = 0;
};

} // namespace ph::recorderui
