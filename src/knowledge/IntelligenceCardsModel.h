#pragma once

#include "design/TextRowsModel.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace ph::knowledge {

// One card of a seller-intelligence list. Each list fills the parts its
// cards show (SellerIntelligenceController says which); an empty text is
// not shown.
struct IntelligenceCard
{
    QString id; // the record's stable identity
    QString kind; // which of a list's two sources made the card
    QString title;
    QString subtitle;
    QString body;
    QString letter; // an avatar's letter
    QString logoDomain; // a logo's domain or address; empty: none
    QString tag;
    QString calloutLabel;
    QString callout;
    QString firstField;
    QString secondField;
    QStringList firstList;
    QStringList secondList;
    QStringList tags;

    friend bool operator==(const IntelligenceCard &, const IntelligenceCard &) = default;
};

// The cards of one shown list, keyed by their records' identities: a new
// list with the same identities in the same order changes rows in place
// (one dataChanged each, the lists of texts kept as objects); any other new
// list replaces the whole list. Each row's lists of texts are
// design::TextRowsModel objects the model owns.
class IntelligenceCardsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the seller-intelligence view")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        CardIdRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        SubtitleRole,
        BodyRole,
        LetterRole,
        LogoDomainRole,
        TagRole,
        CalloutLabelRole,
        CalloutRole,
        FirstFieldRole,
        SecondFieldRole,
        FirstListRole,
        SecondListRole,
        TagsRole,
        IndexRole,
    };

    explicit IntelligenceCardsModel(QObject *parent = nullptr);
    ~IntelligenceCardsModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const IntelligenceCard &card(int row) const { return m_rows[size_t(row)].card; }
    void setCards(const QList<IntelligenceCard> &cards);

signals:
    void countChanged();

private:
    struct Row
    {
        IntelligenceCard card;
        std::unique_ptr<design::TextRowsModel> firstList;
        std::unique_ptr<design::TextRowsModel> secondList;
        std::unique_ptr<design::TextRowsModel> tags;
    };
    static Row makeRow(const IntelligenceCard &card);

    std::vector<Row> m_rows;
};

// The glossary's cards that match the search (the term or the meaning,
// ignoring letter case and the spaces around the search), in their order.
class GlossaryFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the seller-intelligence view")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit GlossaryFilterModel(QObject *parent = nullptr);

    int count() const { return rowCount(); }
    void setQuery(const QString &query);

signals:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_queryKey;
};

// The first `limit` rows of its source, so that a long list comes on screen
// a batch at a time instead of all in one frame. Raising the limit inserts
// the rows it uncovers.
class RevealModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the seller-intelligence view")
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
public:
    explicit RevealModel(QObject *parent = nullptr);

    int limit() const { return m_limit; }
    void setLimit(int limit);

signals:
    void limitChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_limit = 0;
};

} // namespace ph::knowledge
