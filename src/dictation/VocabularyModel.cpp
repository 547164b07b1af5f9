/*
 * Shows the store's vocabulary as list rows and writes edits back to it. Every edit copies the
 * store's list, changes the copy and hands it to setVocabulary; none touches m_rows directly. The
 * rows follow only when the store signals a change and sync compares the new list with m_rows by
 * entry id, choosing the smallest notification that describes the difference. Because both own
 * edits and outside changes take this path, the views see them alike. Once the store is destroyed,
 * edits do nothing and the last rows stay.
 */
#include "dictation/VocabularyModel.h"

#include "dictation/PreferencesStore.h"

namespace ph::dictation {
namespace {

// Compares ids only, so an entry whose text was edited still counts as the same row. The caller
// must keep both ranges inside their lists; a count of zero is a match.
bool sameIds(const QList<Vocabulary::Entry> &a, qsizetype aFrom, const QList<Vocabulary::Entry> &b, qsizetype bFrom,
             qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        if (a[aFrom + i].id != b[bFrom + i].id)
            return false;
    }
    return true;
}

} // namespace

VocabularyModel::VocabularyModel(PreferencesStore &store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(&store)
    , m_rows(store.vocabulary())
{
    connect(&store, &PreferencesStore::vocabularyChanged, this, &VocabularyModel::sync);
}

int VocabularyModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must report no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant VocabularyModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index from another model, one past the end or one with a parent, so the at()
    // below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Vocabulary::Entry &entry = m_rows.at(index.row());
    switch (role) {
    case FromRole:
    case Qt::DisplayRole: return entry.from;
    case ToRole: return entry.to;
    case CaseInsensitiveRole: return entry.caseInsensitive;
    default: return {};
    }
}

QHash<int, QByteArray> VocabularyModel::roleNames() const
{
    return {{FromRole, "from"}, {ToRole, "to"}, {CaseInsensitiveRole, "caseInsensitive"}};
}

bool VocabularyModel::add(const QString &from, const QString &to, bool caseInsensitive)
{
    if (!m_store || from.trimmed().isEmpty())
        return false;
    QList<Vocabulary::Entry> entries = m_store->vocabulary();
    entries.append(Vocabulary::Entry::make(from.trimmed(), to, caseInsensitive));
    m_store->setVocabulary(entries);
    return true;
}

// The row is checked against the store's list, since that is the list being changed. The entry is
// altered in place and keeps its id, which lets sync report a changed row and not a removal and an
// insert. Only `from` is trimmed; spaces in `to` are kept.
bool VocabularyModel::update(int row, const QString &from, const QString &to, bool caseInsensitive)
{
    if (!m_store || row < 0 || row >= m_store->vocabulary().size() || from.trimmed().isEmpty())
        return false;
    QList<Vocabulary::Entry> entries = m_store->vocabulary();
    Vocabulary::Entry &entry = entries[row];
    entry.from = from.trimmed();
    entry.to = to;
    entry.caseInsensitive = caseInsensitive;
    m_store->setVocabulary(entries);
    return true;
}

void VocabularyModel::remove(int row)
{
    if (!m_store || row < 0 || row >= m_store->vocabulary().size())
        return;
    QList<Vocabulary::Entry> entries = m_store->vocabulary();
    entries.removeAt(row);
    m_store->setVocabulary(entries);
}

// Unlike add, this accepts an empty `from`, as the user has yet to type it. With three entries
// stored it returns 3, the new last row; -1 means the store is gone.
int VocabularyModel::addBlank()
{
    if (!m_store)
        return -1;
    QList<Vocabulary::Entry> entries = m_store->vocabulary();
    entries.append(Vocabulary::Entry::make({}, {}, true));
    m_store->setVocabulary(entries);
    return int(entries.size() - 1);
}

// Shared by the cell setters: `change` gets a reference into a copy, which is then stored whole.
// Nothing is trimmed or refused here, so a half-typed or empty cell is kept, and a row out of
// range is ignored.
template<typename Change> void VocabularyModel::edit(int row, Change change)
{
    if (!m_store || row < 0 || row >= m_store->vocabulary().size())
        return;
    QList<Vocabulary::Entry> entries = m_store->vocabulary();
    change(entries[row]);
    m_store->setVocabulary(entries);
}

void VocabularyModel::setFrom(int row, const QString &from)
{
    edit(row, [&](Vocabulary::Entry &entry) { entry.from = from; });
}

void VocabularyModel::setTo(int row, const QString &to)
{
    edit(row, [&](Vocabulary::Entry &entry) { entry.to = to; });
}

void VocabularyModel::setCaseInsensitive(int row, bool caseInsensitive)
{
    edit(row, [&](Vocabulary::Entry &entry) { entry.caseInsensitive = caseInsensitive; });
}

// All lines are gathered into one copy and stored once, so a paste causes a single write however
// many lines it has.
int VocabularyModel::paste(const QString &text)
{
    if (!m_store)
        return 0;
    QList<Vocabulary::Entry> entries = m_store->vocabulary();
    const qsizetype before = entries.size();
    for (const QString &line : text.split(u'\n')) {
        qsizetype at = -1;
        qsizetype width = 0;
        // The separators are tried in this order and the first kind found wins, wherever it
        // stands: "a -> b", a tab and "c" splits at the tab, leaving the arrow inside the heard
        // text.
        for (const QString &separator : {QStringLiteral("\t"), QStringLiteral("->"), QStringLiteral("\u2192")}) {
            at = line.indexOf(separator);
            if (at >= 0) {
                width = separator.size();
                break;
            }
        }
        if (at < 0)
            continue;
        // In "teh -> the" the arrow is at 4 and 2 wide, so the sides are "teh " and " the" before
        // trimming. Trimming also drops the carriage return of Windows line ends.
        const QString from = line.left(at).trimmed();
        const QString to = line.mid(at + width).trimmed();
        if (from.isEmpty() || to.isEmpty())
            continue;
        entries.append(Vocabulary::Entry::make(from, to, true));
    }
    if (entries.size() == before)
        return 0;
    m_store->setVocabulary(entries);
    return int(entries.size() - before);
}

// Tries the cases from cheapest to broadest. Precise signals let a view keep its selection and
// scroll position, which a reset would lose.
void VocabularyModel::sync()
{
    if (!m_store)
        return;
    const QList<Vocabulary::Entry> &next = m_store->vocabulary();
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = next.size();

    if (newCount == oldCount && sameIds(m_rows, 0, next, 0, oldCount)) {
        for (qsizetype i = 0; i < newCount; ++i) {
            if (!(m_rows[i] == next[i])) {
                m_rows[i] = next[i];
                emit dataChanged(index(int(i)), index(int(i)));
            }
        }
        return;
    }
    // Rows added at the end (a paste of several lines).
    if (newCount > oldCount + 1 && sameIds(m_rows, 0, next, 0, oldCount)) {
        // The range is inclusive: going from 2 rows to 5 announces rows 2 to 4. A single added row
        // is left to the next case, which also handles an insert in the middle.
        beginInsertRows({}, int(oldCount), int(newCount - 1));
        m_rows = next;
        endInsertRows();
        emit countChanged();
        return;
    }
    // One row added or removed somewhere, the others as they were.
    if (newCount == oldCount + 1 || newCount + 1 == oldCount) {
        const bool added = newCount > oldCount;
        const qsizetype shorter = std::min(oldCount, newCount);
        qsizetype at = 0;
        // Stops at the first row whose id differs, or at the end of the shorter list when the
        // extra row is the last one.
        while (at < shorter && m_rows[at].id == next[at].id)
            ++at;
        // Checks that the tails match once the extra row is skipped. Going from ids 1, 2, 3 to 1,
        // 3 gives `at` 1, and the old list from 2 matches the new one from 1, so row 1 was
        // removed.
        const bool rest = added ? sameIds(m_rows, at, next, at + 1, oldCount - at)
                                : sameIds(m_rows, at + 1, next, at, newCount - at);
        if (rest) {
            if (added) {
                beginInsertRows({}, int(at), int(at));
                m_rows.insert(at, next[at]);
                endInsertRows();
            } else {
                beginRemoveRows({}, int(at), int(at));
                m_rows.removeAt(at);
                endRemoveRows();
            }
            emit countChanged();
            return;
        }
    }
    // Reached for reorderings, several removals at once or a replaced list, where no single insert
    // or removal describes the change.
    beginResetModel();
    m_rows = next;
    endResetModel();
    if (oldCount != newCount)
        emit countChanged();
}

} // namespace ph::dictation

#include "moc_VocabularyModel.cpp"
