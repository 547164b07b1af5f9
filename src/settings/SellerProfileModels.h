#pragma once

#include "design/TextRowsModel.h"
#include "records/OnboardingReport.h"

#include <QAbstractListModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace ph::settings {

// One card of the seller profile as its list shows it: a product, a product
// group, an industry, a persona, a buyer role or a "how you win" item. Each
// kind fills the parts it has; the lists of texts are models of their own.
struct ProfileCard
{
    QString id;
    std::optional<QString> title; // none: no title line
    QString body; // empty: not shown
    std::optional<QString> caption; // the persona's role line; none: not shown
    QString letter; // the persona's avatar letter
    QString detail; // the persona's value proposition
    QStringList tags;
    QStringList bullets;
    QStringList moreBullets;

    friend bool operator==(const ProfileCard &, const ProfileCard &) = default;
};

// The cards of one of the profile's lists. The whole list is replaced when a
// profile with other cards arrives (a reset; the same cards again change
// nothing, so the views keep what they drew); each row's lists of texts are
// design::TextRowsModel objects the model owns.
class ProfileCardsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the seller profile")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        CardIdRole = Qt::UserRole + 1,
        TitleRole,
        HasTitleRole,
        BodyRole,
        CaptionRole,
        HasCaptionRole,
        LetterRole,
        DetailRole,
        TagsRole,
        BulletsRole,
        MoreBulletsRole,
        IndexRole,
    };

    explicit ProfileCardsModel(QObject *parent = nullptr);
    ~ProfileCardsModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    void setCards(QList<ProfileCard> cards);

signals:
    void countChanged();

private:
    struct Row
    {
        ProfileCard card;
        std::unique_ptr<design::TextRowsModel> tags;
        std::unique_ptr<design::TextRowsModel> bullets;
        std::unique_ptr<design::TextRowsModel> moreBullets;
    };
    std::vector<Row> m_rows;
};

// What the seller profile shows of a report, section by section, with the
// empty cards' wording while a re-analysis runs or not. Main thread.
class SellerProfile : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the settings page")
    Q_PROPERTY(bool showsCompany READ showsCompany NOTIFY changed)
    Q_PROPERTY(QString companyOverview READ companyOverview NOTIFY changed)
    Q_PROPERTY(QString averageDealSize READ averageDealSize NOTIFY changed)
    Q_PROPERTY(ph::design::TextRowsModel *keyFeatures READ keyFeatures CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *competitors READ competitors CONSTANT)
    Q_PROPERTY(ph::settings::ProfileCardsModel *products READ products CONSTANT)
    Q_PROPERTY(bool productsAreGroups READ productsAreGroups NOTIFY changed)
    Q_PROPERTY(QString productsEmptyText READ productsEmptyText NOTIFY changed)
    Q_PROPERTY(bool showsBuyers READ showsBuyers NOTIFY changed)
    Q_PROPERTY(bool showsBuyerSummary READ showsBuyerSummary NOTIFY changed)
    Q_PROPERTY(QString idealCustomer READ idealCustomer NOTIFY changed)
    Q_PROPERTY(ph::settings::ProfileCardsModel *buyerRoles READ buyerRoles CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *companyTypes READ companyTypes CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *companySizes READ companySizes CONSTANT)
    Q_PROPERTY(ph::settings::ProfileCardsModel *industries READ industries CONSTANT)
    Q_PROPERTY(ph::settings::ProfileCardsModel *personas READ personas CONSTANT)
    Q_PROPERTY(QString buyersEmptyText READ buyersEmptyText NOTIFY changed)
    Q_PROPERTY(bool showsHowYouWin READ showsHowYouWin NOTIFY changed)
    Q_PROPERTY(ph::settings::ProfileCardsModel *wins READ wins CONSTANT)
    Q_PROPERTY(ph::design::TextRowsModel *callTypes READ callTypes CONSTANT)
public:
    static constexpr int kWinsShown = 5;
    static constexpr int kPersonaPainsShown = 4;

    explicit SellerProfile(QObject *parent = nullptr);
    ~SellerProfile() override;

    // Shows `report` (nothing for none) with the stored call types.
    void show(const std::optional<records::OnboardingReport> &report, const QStringList &callTypes);
    // The empty cards' wording follows whether a re-analysis runs.
    void setRegenerating(bool regenerating);

    bool showsCompany() const { return m_showsCompany; }
    QString companyOverview() const { return m_companyOverview; }
    QString averageDealSize() const { return m_averageDealSize; }
    design::TextRowsModel *keyFeatures() const { return m_keyFeatures.get(); }
    design::TextRowsModel *competitors() const { return m_competitors.get(); }
    ProfileCardsModel *products() const { return m_products.get(); }
    bool productsAreGroups() const { return m_productsAreGroups; }
    QString productsEmptyText() const;
    bool showsBuyers() const { return m_showsBuyerSummary || m_industries->count() > 0 || m_personas->count() > 0; }
    bool showsBuyerSummary() const { return m_showsBuyerSummary; }
    QString idealCustomer() const { return m_idealCustomer; }
    ProfileCardsModel *buyerRoles() const { return m_buyerRoles.get(); }
    design::TextRowsModel *companyTypes() const { return m_companyTypes.get(); }
    design::TextRowsModel *companySizes() const { return m_companySizes.get(); }
    ProfileCardsModel *industries() const { return m_industries.get(); }
    ProfileCardsModel *personas() const { return m_personas.get(); }
    QString buyersEmptyText() const;
    bool showsHowYouWin() const { return m_wins->count() > 0 || m_callTypes->count() > 0; }
    ProfileCardsModel *wins() const { return m_wins.get(); }
    design::TextRowsModel *callTypes() const { return m_callTypes.get(); }

    // The persona's card parts as the list shows them.
    static ProfileCard personaCard(const records::PersonaItem &persona, int index);

signals:
    void changed();

private:
    bool m_regenerating = false;
    bool m_showsCompany = false;
    QString m_companyOverview;
    QString m_averageDealSize;
    bool m_productsAreGroups = false;
    bool m_showsBuyerSummary = false;
    QString m_idealCustomer;
    std::unique_ptr<design::TextRowsModel> m_keyFeatures;
    std::unique_ptr<design::TextRowsModel> m_competitors;
    std::unique_ptr<ProfileCardsModel> m_products;
    std::unique_ptr<ProfileCardsModel> m_buyerRoles;
    std::unique_ptr<design::TextRowsModel> m_companyTypes;
    std::unique_ptr<design::TextRowsModel> m_companySizes;
    std::unique_ptr<ProfileCardsModel> m_industries;
    std::unique_ptr<ProfileCardsModel> m_personas;
    std::unique_ptr<ProfileCardsModel> m_wins;
    std::unique_ptr<design::TextRowsModel> m_callTypes;
};

} // namespace ph::settings
