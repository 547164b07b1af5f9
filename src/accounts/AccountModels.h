/*
 * Pairs each of four list models with a plain row struct that holds mostly finished display text,
 * so the models do no formatting. A model keeps its rows in a KeyedRows member together with a
 * function that yields a row's key, and setRows is its one way to change them. Key and equality
 * play different parts: the key says which row it is, the defaulted comparison whether anything in
 * it differs. QML can use the models but not create them.
 */
#pragma once

// The lists the accounts screens show: one row per account, and an account's
// commitments, people and conversations. Rows are keyed (account key, thread
// id, person id, meeting id), so a rebuild changes only the rows that changed.

#include "calls/KeyedRows.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QtQml/qqmlregistration.h>

namespace ph::accounts {

// All fields take part in the comparison, selected included. Moving the selection from one account
// to another therefore makes two rows differ, although their texts are the same.
struct AccountRowData
{
    // Has to be unique within a list, since indexOf stops at the first match.
    QString key;
    QString name;
    qsizetype openCount = 0;
    QString openText; // "4 open", "Nothing outstanding"
    QString lastContactText; // relative; empty without meetings
    bool selected = false;
    friend bool operator==(const AccountRowData &, const AccountRowData &) = default;
};

class AccountListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the accounts screen")
    PH_KEYED_ROWS_ACCESS
public:
    enum Role {
        // Starts above Qt::UserRole, so the values do not collide with Qt's own roles such as
        // DisplayRole.
        KeyRole = Qt::UserRole + 1,
        NameRole,
        OpenCountRole,
        OpenTextRole,
        LastContactRole, // empty without meetings
        SelectedRole,
    };
    Q_ENUM(Role)

    explicit AccountListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Refers to the model's own list, so its contents change with the next setRows; copy it to
    // keep a snapshot.
    const QList<AccountRowData> &rows() const { return m_rows.rows(); }
    int indexOf(const QString &key) const;
    void setRows(QList<AccountRowData> rows);

private:
    // The key function is held as a plain function pointer, so it can carry no state and must work
    // from the row alone.
    calls::KeyedRows<AccountRowData, QString (*)(const AccountRowData &)> m_rows;
};

// updatedText depends on the time of the rebuild as well as on the thread. A row can therefore
// differ from its predecessor although nobody touched the thread, for example when "1 hour ago"
// becomes "2 hours ago".
struct ThreadRowData
{
    QString id;
    QString text;
    QString updatedText; // relative
    friend bool operator==(const ThreadRowData &, const ThreadRowData &) = default;
};

// One group of open commitments.
class AccountThreadsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by an account's detail")
    PH_KEYED_ROWS_ACCESS
public:
    // Numbering starts afresh in each model: Qt::UserRole + 1 is the thread id here but the person
    // id in AccountPeopleModel. A role value is meaningful only with its own model.
    enum Role { ThreadIdRole = Qt::UserRole + 1, TextRole, UpdatedRole };
    Q_ENUM(Role)

    explicit AccountThreadsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ThreadRowData> &rows() const { return m_rows.rows(); }
    void setRows(QList<ThreadRowData> rows);

private:
    calls::KeyedRows<ThreadRowData, QString (*)(const ThreadRowData &)> m_rows;
};

struct PersonRowData
{
    QString id;
    QString name;
    QString role; // empty when absent
    QString callsText; // "1 call", "3 calls"
    friend bool operator==(const PersonRowData &, const PersonRowData &) = default;
};

// The enum entry for a person's role is PersonRoleRole, the last part being the suffix the other
// entries have too.
class AccountPeopleModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by an account's detail")
    PH_KEYED_ROWS_ACCESS
public:
    enum Role { PersonIdRole = Qt::UserRole + 1, NameRole, PersonRoleRole, CallsRole };
    Q_ENUM(Role)

    explicit AccountPeopleModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<PersonRowData> &rows() const { return m_rows.rows(); }
    void setRows(QList<PersonRowData> rows);

private:
    calls::KeyedRows<PersonRowData, QString (*)(const PersonRowData &)> m_rows;
};

// dateText has no year, so two meetings a year apart can show the same date and title; only id
// tells them apart.
struct MeetingRowData
{
    QString id;
    QString dateText; // "4 Mar"
    QString title;
    friend bool operator==(const MeetingRowData &, const MeetingRowData &) = default;
};

class AccountMeetingsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by an account's detail")
    PH_KEYED_ROWS_ACCESS
public:
    enum Role { MeetingIdRole = Qt::UserRole + 1, DateRole, TitleRole };
    Q_ENUM(Role)

    explicit AccountMeetingsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MeetingRowData> &rows() const { return m_rows.rows(); }
    void setRows(QList<MeetingRowData> rows);

private:
    calls::KeyedRows<MeetingRowData, QString (*)(const MeetingRowData &)> m_rows;
};

} // namespace ph::accounts
