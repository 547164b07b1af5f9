/*
 * Exposes the readiness entries to QML as a flat list whose length never changes after
 * construction. An update rebuilds all entries, compares them with the rows held and announces
 * only those that differ, followed by one signal for the summary properties computed from the
 * rows.
 */
#include "onboarding/CapabilityListModel.h"

namespace ph::onboarding {

CapabilityListModel::CapabilityListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_rows(Capability::build(std::nullopt, false, false, false))
{ }

int CapabilityListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent has to report zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CapabilityListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Capability &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return row.name;
    case IdRole: return row.id;
    case PromiseRole: return row.promise;
    case StateRole: return stateKey(row.state.kind);
    case HaveRole: return row.state.have;
    case WantRole: return row.state.want;
    // A missing hint and an empty one look the same to QML.
    case UnlockRole: return row.unlock.value_or(QString());
    case IsFirstRole: return index.row() == 0;
    default: return {};
    }
}

QHash<int, QByteArray> CapabilityListModel::roleNames() const
{
    return {
        {IdRole, "capabilityId"}, {NameRole, "name"}, {PromiseRole, "promise"}, {StateRole, "capabilityState"},
        {HaveRole, "have"},       {WantRole, "want"}, {UnlockRole, "unlock"},   {IsFirstRole, "isFirst"},
    };
}

QString CapabilityListModel::nextToUnlock() const
{
    const auto next = Capability::nextToUnlock(m_rows);
    return next ? next->id : QString();
}

void CapabilityListModel::update(const std::optional<records::OnboardingReport> &report, bool micGranted,
                                 bool systemAudioGranted, bool dictionarySeeded)
{
    const QList<Capability> rows = Capability::build(report, micGranted, systemAudioGranted, dictionarySeeded);
    bool changed = false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The comparison covers all fields, so a change in the hint or the counts alone also
        // refreshes the row. Indexing m_rows with i requires build to return the same number of
        // entries in the same order each time.
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        changed = true;
        const QModelIndex at = index(int(i));
        emit dataChanged(at, at);
    }
    // Sent after the loop, so armedCount and nextToUnlock are read from fully updated rows, and
    // once however many rows changed.
    if (changed)
        emit summaryChanged();
}

} // namespace ph::onboarding

#include "moc_CapabilityListModel.cpp"
