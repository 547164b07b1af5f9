/*
 * Provides two list models for the enrolment step: the lines to read and the review of a reading.
 * The first stores phrases and cuts them into plain and name runs each time the runs are asked
 * for. The second stores rows of plain facts and composes the wording around the name in lead()
 * and tail() when read, so a row changes its sentence simply by changing its kind. Whole lists are
 * replaced with a model reset, while a single review row is updated in place.
 */
#include "onboarding/OnboardingEnrollmentLists.h"

#include <QVariantMap>

namespace ph::onboarding {

QList<EnrollmentLinesModel::Run> EnrollmentLinesModel::runs(const recorder::OrvoEnrollment::Phrase &phrase)
{
    // Marks every occurrence of every name, searching on from the end of the
    // previous one.
    const QString &text = phrase.text;
    // One flag per character lets names overlap or touch: such stretches simply merge into one
    // run.
    QList<bool> marked(text.size(), false);
    for (const QString &token : phrase.knownTokens) {
        // An empty token would match without moving the search position on, and the loop below
        // would never end.
        if (token.isEmpty())
            continue;
        qsizetype from = 0;
        while (true) {
            const qsizetype at = text.indexOf(token, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            for (qsizetype i = at; i < at + token.size(); ++i)
                marked[i] = true;
            from = at + token.size();
        }
    }
    QList<Run> list;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A new run starts where the flag flips. For "Acme or Acme" with the token "acme" this
        // gives "Acme" (name), " or " (plain), "Acme" (name); joined again, the runs are exactly
        // the text. An empty text gives no runs.
        if (list.isEmpty() || list.last().name != marked.at(i))
            list.append({QString(), marked.at(i)});
        list.last().text.append(text.at(i));
    }
    return list;
}

void EnrollmentLinesModel::setPhrases(const QList<recorder::OrvoEnrollment::Phrase> &phrases)
{
    // Equal phrases skip the reset, so reloading the same script does not make the view rebuild
    // its rows.
    if (m_phrases == phrases)
        return;
    beginResetModel();
    m_phrases = phrases;
    endResetModel();
}

int EnrollmentLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_phrases.size());
}

QVariant EnrollmentLinesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto &phrase = m_phrases.at(index.row());
    switch (role) {
    case NumberRole: return index.row() + 1;
    case TextRole:
    case Qt::DisplayRole: return phrase.text;
    case RunsRole: {
        QVariantList list;
        for (const Run &run : runs(phrase))
            list.append(QVariantMap {{QStringLiteral("text"), run.text}, {QStringLiteral("name"), run.name}});
        return list;
    }
    default: return {};
    }
}

QHash<int, QByteArray> EnrollmentLinesModel::roleNames() const
{
    // This replaces the default role names, so QML sees these three and has no name for
    // Qt::DisplayRole, though data() answers it.
    return {{NumberRole, "number"}, {TextRole, "lineText"}, {RunsRole, "runs"}};
}

QString EnrollmentReviewModel::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Summary: return QStringLiteral("summary");
    case Kind::Teach: return QStringLiteral("teach");
    case Kind::Taught: return QStringLiteral("taught");
    case Kind::Missed: return QStringLiteral("missed");
    case Kind::MicCheck: return QStringLiteral("micCheck");
    }
    return {};
}

// The text before the stressed name. The count matters for the summary alone: 1 gives "Got it: "
// and 3 gives "Got all 3: ". A microphone check has no name, so its whole sentence stands here and
// its tail is empty.
QString EnrollmentReviewModel::lead(const Row &row, int heardCount)
{
    switch (row.kind) {
    case Kind::Summary: return heardCount == 1 ? tr("Got it: ") : tr("Got all %1: ").arg(heardCount);
    case Kind::Teach: return tr("Heard \"%1\". Teach it ").arg(row.heard);
    case Kind::Taught: return tr("Got it. We’ll write ");
    case Kind::Missed: return tr("Didn’t quite catch ");
    case Kind::MicCheck: return tr("Mic’s coming through clearly. You’re set.");
    }
    return {};
}

QString EnrollmentReviewModel::tail(const Row &row)
{
    switch (row.kind) {
    case Kind::Teach: return QStringLiteral("?");
    case Kind::Taught: return tr(" from now on");
    case Kind::Missed: return tr(". Read it again whenever you like.");
    case Kind::Summary:
    case Kind::MicCheck: return {};
    }
    return {};
}

void EnrollmentReviewModel::setRows(const QList<Row> &rows, int heardCount)
{
    // Resets even for equal rows, because the count is replaced along with them and the summary's
    // lead is built from it.
    beginResetModel();
    m_rows = rows;
    m_heardCount = heardCount;
    endResetModel();
}

void EnrollmentReviewModel::updateRow(int row, const Row &value)
{
    // A row out of range or an equal value is ignored without a signal.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row) == value)
        return;
    m_rows[row] = value;
    // No roles are listed, which tells views that any of them may have changed: a new kind alters
    // the lead and the tail as well.
    emit dataChanged(index(row), index(row));
}

int EnrollmentReviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant EnrollmentReviewModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KindRole: return kindName(row.kind);
    case LeadRole: return lead(row, m_heardCount);
    case NameRole: return row.name;
    case TailRole: return tail(row);
    case HeardRole: return row.heard;
    case ProblemRole: return row.problem;
    default: return {};
    }
}

QHash<int, QByteArray> EnrollmentReviewModel::roleNames() const
{
    return {{KindRole, "kind"}, {LeadRole, "lead"},   {NameRole, "name"},
            {TailRole, "tail"}, {HeardRole, "heard"}, {ProblemRole, "problem"}};
}

} // namespace ph::onboarding

#include "moc_OnboardingEnrollmentLists.cpp"
