#pragma once

// The list models of a stored meeting's detail: the transcript's speaker
// turns, the commitments to triage, plain text rows (key points, open
// questions), the people named, and the topics with their two views (the
// player's markers and the outline's sections). Each changes its rows in
// place where it can: a new speaker name or word correction is dataChanged,
// never a reset.

#include "recorder/OrvoMeeting.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptFormatter.h"
#include "recorder/OrvoVocabulary.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace ph::meetinglibrary {

class TurnListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The meeting's detail makes its turns.")
public:
    enum Role {
        TurnIdRole = Qt::UserRole + 1,
        SpeakerLabelRole, // "You", the voice's name, "Speaker <id>", "Unknown participant"
        OffsetLabelRole, // "0:07", from the first line
        TextRole, // the merged text with the word corrections applied
        IsMeRole,
        CanRenameRole, // a far-end voice with an id
        SpeakerIdRole,
        PlayAtRole, // seconds from the meeting's start, at least 0
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // New turns: a reset only when they differ from the shown ones.
    void setTurns(const QList<recorder::OrvoTranscriptFormatter::Turn> &turns, const recorder::OrvoMeeting &meeting);
    // The labels of far-end turns follow the names.
    void setNames(const QMap<QString, QString> &names);
    // The texts follow the corrections.
    void setCorrections(const QList<recorder::OrvoVocabulary::Entry> &entries);

    const recorder::OrvoTranscriptFormatter::Turn &turn(int row) const { return m_turns.at(row); }
    QString shownText(int row) const;

private:
    QList<recorder::OrvoTranscriptFormatter::Turn> m_turns;
    QStringList m_offsets;
    QList<double> m_playAt;
    mutable QStringList m_texts; // corrected, made when first asked for
    mutable QList<bool> m_textReady;
    QMap<QString, QString> m_names;
    QList<recorder::OrvoVocabulary::Entry> m_entries;
    recorder::OrvoVocabulary::Compiled m_corrections;
};

class CommitmentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The meeting's detail makes its commitments.")
public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1, // owner|due|task
        DisplayTextRole,
        GroupTitleRole, // upper case, shown above the first row of a group; empty without groups
        FirstInGroupRole,
        StateRole, // "candidate", "open", "handled"
        ButtonsRole, // [{ verdict, title, symbol }]
        TriageableRole, // in a group: triaged with buttons (else a plain step)
    };

    struct Row
    {
        recorder::OrvoSummary::ActionItem item;
        QString group; // empty: no groups (no item has an owner)
        bool firstInGroup = false;
        recorder::OrvoCommitmentState state = recorder::OrvoCommitmentState::Candidate;
        friend bool operator==(const Row &, const Row &) = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Mine, others', then unassigned, each in summary order; without any
    // owner one plain list. The state of each from the stored verdicts.
    static QList<Row> rowsFor(const QList<recorder::OrvoSummary::ActionItem> &items,
                              const recorder::OrvoDecisionStore &decisions, const QUuid &meetingId);
    void setRows(const QList<Row> &rows);
    bool triageable() const;
    const Row &row(int index) const { return m_rows.at(index); }

private:
    QList<Row> m_rows;
};

// One text per row (key points, open questions).
class TextListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The meeting's detail fills its texts.")
public:
    enum Role { TextRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setTexts(const QStringList &texts);

private:
    QStringList m_texts;
};

class PeopleListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The meeting's detail fills its people.")
public:
    enum Role { NameRole = Qt::UserRole + 1, RoleTextRole, SideRole, ContextRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setPeople(const QList<recorder::OrvoSummary::Person> &people);
    // "Us", "Them", or empty for an unknown side.
    static QString sideText(recorder::OrvoSummary::Person::Side side);

private:
    QList<recorder::OrvoSummary::Person> m_people;
};

class TopicListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The meeting's detail fills its topics.")
public:
    enum Role { TitleRole = Qt::UserRole + 1, AtRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setTopics(const QList<recorder::OrvoSummary::Topic> &topics);
    const QList<recorder::OrvoSummary::Topic> &topics() const { return m_topics; }

private:
    QList<recorder::OrvoSummary::Topic> m_topics;
};

// The player's markers: one per topic, at its start, named by its title.
class MarkerListModel : public TopicListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The meeting's detail fills its markers.")
public:
    enum Role { AtRole = Qt::UserRole + 1, LabelRole };

    using TopicListModel::TopicListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// The outline's sections: one per topic, from its start; none is captured.
class SectionListModel : public TopicListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The meeting's detail fills its sections.")
public:
    enum Role { AtRole = Qt::UserRole + 1, TitleRole, CapturedRole };

    using TopicListModel::TopicListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ph::meetinglibrary
