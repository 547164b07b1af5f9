#include "knowledge/IntelligenceCardsModel.h"

#include "knowledge/SellerIntelligence.h"

#include <algorithm>

namespace ph::knowledge {

IntelligenceCardsModel::IntelligenceCardsModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

IntelligenceCardsModel::~IntelligenceCardsModel() = default;

int IntelligenceCardsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant IntelligenceCardsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    const IntelligenceCard &card = row.card;
    switch (role) {
    case CardIdRole: return card.id;
    case KindRole: return card.kind;
    case TitleRole: return card.title;
    case SubtitleRole: return card.subtitle;
    case BodyRole: return card.body;
    case LetterRole: return card.letter;
    case LogoDomainRole: return card.logoDomain;
    case TagRole: return card.tag;
    case CalloutLabelRole: return card.calloutLabel;
    case CalloutRole: return card.callout;
    case FirstFieldRole: return card.firstField;
    case SecondFieldRole: return card.secondField;
    case FirstListRole: return QVariant::fromValue(row.firstList.get());
    case SecondListRole: return QVariant::fromValue(row.secondList.get());
    case TagsRole: return QVariant::fromValue(row.tags.get());
    case IndexRole: return index.row();
    default: return {};
    }
}

QHash<int, QByteArray> IntelligenceCardsModel::roleNames() const
{
    return {
        {CardIdRole, "cardId"},
        {KindRole, "kind"},
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {BodyRole, "body"},
        {LetterRole, "letter"},
        {LogoDomainRole, "logoDomain"},
        {TagRole, "tag"},
        {CalloutLabelRole, "calloutLabel"},
        {CalloutRole, "callout"},
        {FirstFieldRole, "firstField"},
        {SecondFieldRole, "secondField"},
        {FirstListRole, "firstList"},
        {SecondListRole, "secondList"},
        {TagsRole, "tags"},
        {IndexRole, "index"},
    };
}

IntelligenceCardsModel::Row IntelligenceCardsModel::makeRow(const IntelligenceCard &card)
{
    Row row {card, std::make_unique<design::TextRowsModel>(), std::make_unique<design::TextRowsModel>(),
             std::make_unique<design::TextRowsModel>()};
    row.firstList->setTexts(card.firstList);
    row.secondList->setTexts(card.secondList);
    row.tags->setTexts(card.tags);
    return row;
}

void IntelligenceCardsModel::setCards(const QList<IntelligenceCard> &cards)
{
    const bool sameKeys = qsizetype(m_rows.size()) == cards.size()
        && std::equal(m_rows.begin(), m_rows.end(), cards.begin(),
                      [](const Row &row, const IntelligenceCard &card) { return row.card.id == card.id; });
    if (sameKeys) {
        for (qsizetype i = 0; i < cards.size(); ++i) {
            Row &row = m_rows[size_t(i)];
            if (row.card == cards[i])
                continue;
            row.card = cards[i];
            row.firstList->setTexts(row.card.firstList);
            row.secondList->setTexts(row.card.secondList);
            row.tags->setTexts(row.card.tags);
            const QModelIndex changed = index(int(i));
            emit dataChanged(changed, changed);
        }
        return;
    }
    const int before = count();
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(size_t(cards.size()));
    for (const IntelligenceCard &card : cards)
        m_rows.push_back(makeRow(card));
    endResetModel();
    if (count() != before)
        emit countChanged();
}

// ---- GlossaryFilterModel

GlossaryFilterModel::GlossaryFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &GlossaryFilterModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &GlossaryFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &GlossaryFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &GlossaryFilterModel::countChanged);
}

void GlossaryFilterModel::setQuery(const QString &query)
{
    const QString key = glossaryQueryKey(query);
    if (key == m_queryKey)
        return;
    m_queryKey = key;
    invalidateFilter();
}

bool GlossaryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    return glossaryMatches(row.data(IntelligenceCardsModel::TitleRole).toString(),
                           row.data(IntelligenceCardsModel::BodyRole).toString(), m_queryKey);
}

// ---- RevealModel

RevealModel::RevealModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{ }

void RevealModel::setLimit(int limit)
{
    limit = std::max(0, limit);
    if (m_limit == limit)
        return;
    m_limit = limit;
    invalidateRowsFilter();
    emit limitChanged();
}

bool RevealModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return sourceRow < m_limit;
}

} // namespace ph::knowledge

#include "moc_IntelligenceCardsModel.cpp"
