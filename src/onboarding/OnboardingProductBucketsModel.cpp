/*
 * Keeps the seller's chosen bucket names apart from the report's rows and hands both to the list
 * that QML draws. A new report in the onboarding state flows through refreshBuckets into the rows;
 * a click flows through toggle into the set of names and from there to the rows' selection role.
 * The form's texts become one more bucket, either through add or when Continue gathers the list.
 * Saving and the error text are read from the state on demand, so the state's signals for them are
 * passed on as changed.
 */
#include "onboarding/OnboardingProductBucketsModel.h"

#include "onboarding/FollowState.h"
#include "onboarding/OnboardingState.h"
#include "onboarding/OnboardingURLModel.h"

namespace ph::onboarding {

BucketListModel::BucketListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void BucketListModel::setBuckets(const QList<records::ProductBucket> &buckets)
{
    // An equal list returns before any model signal, so a poll that brings the same buckets leaves
    // the view untouched.
    if (buckets == m_buckets)
        return;
    // With A and B held and A, B, C arriving, row 2 alone is inserted and the view keeps the rows
    // it has. If A or B differs, the prefix test fails and the whole model resets.
    if (buckets.size() > m_buckets.size() && buckets.mid(0, m_buckets.size()) == m_buckets) {
        beginInsertRows({}, int(m_buckets.size()), int(buckets.size()) - 1);
        m_buckets = buckets;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_buckets = buckets;
    endResetModel();
}

void BucketListModel::setSelected(const QSet<QString> &selected)
{
    // The old set is needed to find the rows whose state flipped. Names without a row are kept
    // silently; data looks names up on each read, so they count as soon as their row arrives.
    const QSet<QString> before = m_selected;
    m_selected = selected;
    for (int row = 0; row < int(m_buckets.size()); ++row) {
        const QString &name = m_buckets.at(row).bucketName;
        if (before.contains(name) != selected.contains(name))
            emit dataChanged(index(row), index(row), {IsSelectedRole});
    }
}

int BucketListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so any valid parent must report none.
    return parent.isValid() ? 0 : int(m_buckets.size());
}

QVariant BucketListModel::data(const QModelIndex &index, int role) const
{
    // Turns away indexes that are out of range or have a parent, so the at() below stays within
    // the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const records::ProductBucket &bucket = m_buckets.at(index.row());
    switch (role) {
    case NameRole: return bucket.bucketName;
    case DescriptionRole: return bucket.description.value_or(QString());
    // A missing and an empty description both read as false here, and both give an empty text for
    // DescriptionRole.
    case HasDescriptionRole: return bucket.description && !bucket.description->isEmpty();
    case IsSelectedRole: return m_selected.contains(bucket.bucketName);
    default: return {};
    }
}

QHash<int, QByteArray> BucketListModel::roleNames() const
{
    return {{NameRole, "bucketName"},
            {DescriptionRole, "bucketDescription"},
            {HasDescriptionRole, "hasDescription"},
            {IsSelectedRole, "isSelected"}};
}

OnboardingProductBucketsModel::OnboardingProductBucketsModel(QObject *parent)
    : QObject(parent)
    , m_buckets(new BucketListModel(this))
{ }

void OnboardingProductBucketsModel::setOnboarding(OnboardingState *state)
{
    // Both signals lead to refreshBuckets because shownReport depends on the report and on the
    // awaiting flag.
    if (!followState(m_state, state, this,
                     {&OnboardingState::reportChanged, &OnboardingState::awaitingFullReportChanged},
                     &OnboardingProductBucketsModel::refreshBuckets))
        return;
    if (m_state) {
        connect(m_state, &OnboardingState::isLoadingChanged, this, &OnboardingProductBucketsModel::changed);
        connect(m_state, &OnboardingState::errorChanged, this, &OnboardingProductBucketsModel::changed);
    }
    // The state may already hold a report, for which no further signal would come.
    refreshBuckets();
}

void OnboardingProductBucketsModel::refreshBuckets()
{
    // No state, no report and a report without buckets all end as an empty list. The chosen names
    // are left alone, so a choice survives a refresh of the report.
    const std::optional<records::OnboardingReport> report
        = m_state ? m_state->shownReport() : std::optional<records::OnboardingReport>();
    m_buckets->setBuckets(report ? report->productBuckets.value_or(QList<records::ProductBucket>())
                                 : QList<records::ProductBucket>());
    emit changed();
}

void OnboardingProductBucketsModel::setShowCustomField(bool show)
{
    if (m_showCustomField == show)
        return;
    m_showCustomField = show;
    emit changed();
}

void OnboardingProductBucketsModel::setCustomName(const QString &name)
{
    if (m_customName == name)
        return;
    m_customName = name;
    emit changed();
}

void OnboardingProductBucketsModel::setCustomDesc(const QString &description)
{
    if (m_customDesc == description)
        return;
    m_customDesc = description;
    emit changed();
}

bool OnboardingProductBucketsModel::isSaving() const
{
    return m_state && m_state->isLoading();
}

QString OnboardingProductBucketsModel::errorText() const
{
    return m_state ? m_state->errorText() : QString();
}

QList<records::ProductBucket> OnboardingProductBucketsModel::bucketsToSend() const
{
    QList<records::ProductBucket> list;
    // Walks the rows and not the set, since a QSet has no order: with rows A, B, C and C chosen
    // before A, the result is A, C.
    for (const records::ProductBucket &bucket : m_buckets->buckets()) {
        if (m_selected.contains(bucket.bucketName))
            list.append(bucket);
    }
    const QString name = OnboardingURLModel::trimmedBlanks(m_customName);
    // A closed form keeps its texts, but they are not sent; a name of blanks counts as none.
    if (m_showCustomField && !name.isEmpty()) {
        const QString description = OnboardingURLModel::trimmedBlanks(m_customDesc);
        list.append({name, description.isEmpty() ? std::nullopt : std::optional(description)});
    }
    return list;
}

void OnboardingProductBucketsModel::appeared()
{
    if (m_state && isEmpty())
        m_state->refreshReport();
}

void OnboardingProductBucketsModel::toggle(int row)
{
    if (row < 0 || row >= int(m_buckets->buckets().size()))
        return;
    const QString name = m_buckets->buckets().at(row).bucketName;
    // remove tells whether the name was there, so one call both tests and clears: a chosen name is
    // dropped, any other goes on to the insert.
    if (!m_selected.remove(name))
        m_selected.insert(name);
    m_buckets->setSelected(m_selected);
    emit changed();
}

void OnboardingProductBucketsModel::toggleForm()
{
    setShowCustomField(!m_showCustomField);
}

void OnboardingProductBucketsModel::add()
{
    if (!m_state || isSaving())
        return;
    const QString name = OnboardingURLModel::trimmedBlanks(m_customName);
    if (name.isEmpty())
        return;
    const QString description = OnboardingURLModel::trimmedBlanks(m_customDesc);
    // The reply can come after this model is gone, hence the guarded pointer. The new row is not
    // appended here; it arrives with the report that the state fetches again after the add.
    m_state->addProductBucketThen(name, description.isEmpty() ? std::nullopt : std::optional(description),
                                  [self = QPointer(this)](bool added) {
                                      // A failed add keeps what was typed, to send again.
                                      if (!self || !added)
                                          return;
                                      // Written to the fields directly, so that one changed signal
                                      // covers all three.
                                      self->m_customName.clear();
                                      self->m_customDesc.clear();
                                      self->m_showCustomField = false;
                                      emit self->changed();
                                  });
}

void OnboardingProductBucketsModel::continueOn()
{
    // canContinue covers a running save too, and it needs a chosen name: a bucket typed into the
    // form does not enable Continue by itself.
    if (!m_state || !canContinue())
        return;
    m_state->selectProductBuckets(bucketsToSend());
}

void OnboardingProductBucketsModel::skip()
{
    if (!m_state || isSaving())
        return;
    m_state->skipProductBuckets();
}

} // namespace ph::onboarding

#include "moc_OnboardingProductBucketsModel.cpp"
