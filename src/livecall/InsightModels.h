#pragma once

// The insight lists of a running call as the call panels show them: every
// insight kind in arrival order (InsightListModel), the guidance insights in
// arrival order (GuidanceListModel), and either of them newest first
// (NewestFirstModel, an order over the same rows, not a copy). Roles carry the
// views' names, not the backend's keys:
//
//   insightId          the insight's conversation id
//   kind               "objection", "guidance", "coach" or "callOpener"
//   timestamp          the time text as sent
//   text               what to say or read: the response of an objection or
//                      a guidance insight, the coach's message, the first
//                      call opener
//   statement          what was said that the insight answers
//   isVisited          the user has seen it (false for the coach)
//   term, summary, strength, followUpQuestions, useSummary (guidance; summary
//                      and strength are the updated ones when given)
//   objectionType, objectionStage, reason, handleNow (objection)
//   currentStage, nextStage, offTopic (coach)
//   openers            every call opener (call opener)
//
// A role that the row's kind does not have, or a value the insight lacks,
// reads as undefined. Main thread only.

#include "livecall/LiveListModel.h"
#include "livecoach/Insights.h"

#include <QList>

namespace ph::livecall {

enum InsightRole {
    InsightIdRole = Qt::UserRole + 1,
    KindRole,
    TimestampRole,
    TextRole,
    StatementRole,
    IsVisitedRole,
    TermRole,
    SummaryRole,
    StrengthRole,
    FollowUpQuestionsRole,
    UseSummaryRole,
    ObjectionTypeRole,
    ObjectionStageRole,
    ReasonRole,
    HandleNowRole,
    CurrentStageRole,
    NextStageRole,
    OffTopicRole,
    OpenersRole,
};

// A list whose rows have a time: what NewestFirstModel orders by.
class TimedListModel : public ph::livecall::LiveListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using LiveListModel::LiveListModel;

    // The row's time as the newest-first order compares it.
    virtual const livecoach::TimestampKey &timestampKey(int row) const = 0;
    QHash<int, QByteArray> roleNames() const override;
};

class InsightListModel : public ph::livecall::TimedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by LiveCallState")

public:
    // The newest entries kept (insights, guidance and coaching tips alike):
    // more than the panels show; the oldest leave as new ones come.
    static constexpr int kMaxEntries = 100;

    explicit InsightListModel(QObject *parent = nullptr);

    const QList<livecoach::AnyInsight> &items() const { return m_items; }

    // Replaces the entry of the insight's id (one dataChanged), else appends.
    void upsert(livecoach::AnyInsight insight);
    // Removes the entries of `id`; returns how many went.
    int remove(const QString &id);
    // Marks every entry seen (one dataChanged over all rows).
    void markAllVisited();
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const livecoach::TimestampKey &timestampKey(int row) const override { return m_keys.at(row); }

private:
    QList<livecoach::AnyInsight> m_items;
    QList<livecoach::TimestampKey> m_keys;
};

class GuidanceListModel : public ph::livecall::TimedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by LiveCallState")

public:
    static constexpr int kMaxEntries = InsightListModel::kMaxEntries;

    explicit GuidanceListModel(QObject *parent = nullptr);

    const QList<livecoach::GuidanceInsight> &items() const { return m_items; }

    // The row of the insight with that conversation id; -1 when none.
    int indexOf(const QString &id) const;
    void append(livecoach::GuidanceInsight insight);
    void replace(int row, livecoach::GuidanceInsight insight);
    // Removes the entries of `id`; returns how many went.
    int remove(const QString &id);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const livecoach::TimestampKey &timestampKey(int row) const override { return m_keys.at(row); }

private:
    QList<livecoach::GuidanceInsight> m_items;
    QList<livecoach::TimestampKey> m_keys;
};

// The rows of a TimedListModel newest first, by the times the timestamps name
// (see livecoach::TimestampKey); equal times keep the source's order. It keeps
// only the order: data comes from the source row. A changed row whose time
// moves it is moved (beginMoveRows), then reported changed.
class NewestFirstModel : public ph::livecall::LiveListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by LiveCallState")

public:
    explicit NewestFirstModel(TimedListModel *source, QObject *parent = nullptr);

    TimedListModel *sourceModel() const { return m_source; }
    // The source row shown at `row` (check it against the source's rows when
    // reading from a handler of the source's signals).
    int sourceRow(int row) const { return m_order.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_source->roleNames(); }

private:
    // Source row `a` shows before source row `b`.
    bool before(int a, int b) const;
    // Where source row `row` belongs among the rows shown (which lack it).
    int placeOf(int row) const;
    void sourceRowsInserted(int first, int last);
    void sourceRowsAboutToBeRemoved(int first, int last);
    void sourceRowsRemoved(int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void rebuild();

    TimedListModel *m_source;
    QList<int> m_order; // source rows, in the order shown
    bool m_sourceResetting = false;
};

} // namespace ph::livecall
