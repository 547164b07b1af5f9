#pragma once

#include "recorder/OrvoEnrollment.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace ph::onboarding {

// The lines the user reads, numbered from 1, each cut into runs of plain
// text and the line's own names (every occurrence, ignoring case).
class EnrollmentLinesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the enrolment step's model")
public:
    enum Role { NumberRole = Qt::UserRole + 1, TextRole, RunsRole };

    struct Run
    {
        QString text;
        bool name = false;
        friend bool operator==(const Run &, const Run &) = default;
    };
    static QList<Run> runs(const recorder::OrvoEnrollment::Phrase &phrase);

    using QAbstractListModel::QAbstractListModel;

    void setPhrases(const QList<recorder::OrvoEnrollment::Phrase> &phrases);
    const QList<recorder::OrvoEnrollment::Phrase> &phrases() const { return m_phrases; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<recorder::OrvoEnrollment::Phrase> m_phrases;
};

// The review of one judged reading: a summary of the names heard, one row
// per missed name (a word to teach, a taught word, or a name not caught) and,
// for a microphone check without names, the line that says it came through.
// Each row is a lead in the quiet colour, the name stressed, and a tail.
class EnrollmentReviewModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the enrolment step's model")
public:
    enum Role { KindRole = Qt::UserRole + 1, LeadRole, NameRole, TailRole, HeardRole, ProblemRole };

    enum class Kind { Summary, Teach, Taught, Missed, MicCheck };
    struct Row
    {
        Kind kind = Kind::Missed;
        QString name; // the missed name, or the names heard
        QString heard; // Teach and Taught: the word heard in its place
        QString problem; // Teach: why the last save failed
        friend bool operator==(const Row &, const Row &) = default;
    };
    static QString kindName(Kind kind);
    static QString lead(const Row &row, int heardCount);
    static QString tail(const Row &row);

    using QAbstractListModel::QAbstractListModel;

    // A new review: rows replaced.
    void setRows(const QList<Row> &rows, int heardCount);
    // One miss changed (taught, or its save failed).
    void updateRow(int row, const Row &value);
    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Row> m_rows;
    int m_heardCount = 0;
};

} // namespace ph::onboarding
