#include "settings/SellerProfileModels.h"

#include "design/SettingsBlocks.h"

#include <algorithm>

namespace ph::settings {
namespace {

QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QStringList list(const std::optional<QStringList> &value, qsizetype limit = -1)
{
    const QStringList all = value.value_or(QStringList());
    return limit < 0 ? all : all.mid(0, limit);
}

// A bullet list shows its first few lines; the rest is never drawn, so the
// cards carry no more than those.
constexpr qsizetype kBullets = design::blocks::kBulletListRows;

std::unique_ptr<design::TextRowsModel> textRows(const QStringList &texts)
{
    auto model = std::make_unique<design::TextRowsModel>();
    model->setTexts(texts);
    return model;
}

} // namespace

// ---- ProfileCardsModel

ProfileCardsModel::ProfileCardsModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

ProfileCardsModel::~ProfileCardsModel() = default;

int ProfileCardsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ProfileCardsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case CardIdRole: return row.card.id;
    case TitleRole: return text(row.card.title);
    case HasTitleRole: return row.card.title.has_value();
    case BodyRole: return row.card.body;
    case CaptionRole: return text(row.card.caption);
    case HasCaptionRole: return row.card.caption.has_value();
    case LetterRole: return row.card.letter;
    case DetailRole: return row.card.detail;
    case TagsRole: return QVariant::fromValue(row.tags.get());
    case BulletsRole: return QVariant::fromValue(row.bullets.get());
    case MoreBulletsRole: return QVariant::fromValue(row.moreBullets.get());
    case IndexRole: return index.row();
    default: return {};
    }
}

QHash<int, QByteArray> ProfileCardsModel::roleNames() const
{
    return {
        {CardIdRole, "cardId"},
        {TitleRole, "title"},
        {HasTitleRole, "hasTitle"},
        {BodyRole, "body"},
        {CaptionRole, "caption"},
        {HasCaptionRole, "hasCaption"},
        {LetterRole, "letter"},
        {DetailRole, "detail"},
        {TagsRole, "tags"},
        {BulletsRole, "bullets"},
        {MoreBulletsRole, "moreBullets"},
        {IndexRole, "index"},
    };
}

void ProfileCardsModel::setCards(QList<ProfileCard> cards)
{
    if (std::equal(cards.cbegin(), cards.cend(), m_rows.cbegin(), m_rows.cend(),
                   [](const ProfileCard &card, const Row &row) { return card == row.card; }))
        return;
    const int before = count();
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(size_t(cards.size()));
    for (ProfileCard &card : cards) {
        Row row;
        row.tags = textRows(card.tags);
        row.bullets = textRows(card.bullets);
        row.moreBullets = textRows(card.moreBullets);
        row.card = std::move(card);
        m_rows.push_back(std::move(row));
    }
    endResetModel();
    if (count() != before)
        emit countChanged();
}

// ---- SellerProfile

SellerProfile::SellerProfile(QObject *parent)
    : QObject(parent)
    , m_keyFeatures(std::make_unique<design::TextRowsModel>())
    , m_competitors(std::make_unique<design::TextRowsModel>())
    , m_products(std::make_unique<ProfileCardsModel>())
    , m_buyerRoles(std::make_unique<ProfileCardsModel>())
    , m_companyTypes(std::make_unique<design::TextRowsModel>())
    , m_companySizes(std::make_unique<design::TextRowsModel>())
    , m_industries(std::make_unique<ProfileCardsModel>())
    , m_personas(std::make_unique<ProfileCardsModel>())
    , m_wins(std::make_unique<ProfileCardsModel>())
    , m_callTypes(std::make_unique<design::TextRowsModel>())
{ }

SellerProfile::~SellerProfile() = default;

ProfileCard SellerProfile::personaCard(const records::PersonaItem &persona, int index)
{
    ProfileCard card;
    card.id = QString::number(index);
    const bool named = persona.story && persona.story->name;
    const QString name = named ? *persona.story->name : QStringLiteral("Persona %1").arg(index + 1);
    card.title = name;
    card.letter = named ? name.left(1).toUpper() : QStringLiteral("?");
    if (persona.example) {
        QStringList parts;
        for (const auto &part : {persona.example->role, persona.example->department, persona.example->industry}) {
            if (part)
                parts.append(*part);
        }
        card.caption = parts.join(QStringLiteral(" · "));
    }
    if (persona.story)
        card.body = text(persona.story->description);
    card.detail = text(persona.valueProposition);
    card.bullets = list(persona.topPainPoints, kPersonaPainsShown);
    return card;
}

void SellerProfile::show(const std::optional<records::OnboardingReport> &shown, const QStringList &callTypes)
{
    const records::OnboardingReport report = shown.value_or(records::OnboardingReport {});

    m_companyOverview = text(report.companyOverview);
    m_averageDealSize = text(report.averageDealSize);
    m_keyFeatures->setTexts(list(report.keyFeatures, kBullets));
    m_competitors->setTexts(list(report.mainCompetitors));
    m_showsCompany = !m_companyOverview.isEmpty() || !list(report.keyFeatures).isEmpty() || m_competitors->count() > 0;

    QList<ProfileCard> products;
    const QList<records::ProductMapping> mappings = report.productMappings.value_or(QList<records::ProductMapping> {});
    m_productsAreGroups = mappings.isEmpty();
    if (!mappings.isEmpty()) {
        for (const records::ProductMapping &mapping : mappings) {
            ProfileCard card;
            card.id = mapping.id();
            card.title = mapping.productName;
            card.body = text(mapping.plainSummary);
            card.bullets = list(mapping.topPainPoints, kBullets);
            card.moreBullets = list(mapping.outcomes, kBullets);
            products.append(std::move(card));
        }
    } else {
        // The chosen groups when the report has that field, even empty.
        const QList<records::ProductBucket> buckets = report.selectedProductBucket
            ? *report.selectedProductBucket
            : report.productBuckets.value_or(QList<records::ProductBucket> {});
        for (const records::ProductBucket &bucket : buckets) {
            ProfileCard card;
            card.id = bucket.id();
            card.title = bucket.bucketName;
            card.body = text(bucket.description);
            products.append(std::move(card));
        }
    }
    m_products->setCards(std::move(products));

    m_idealCustomer = text(report.idealCustomer);
    QList<ProfileCard> roles;
    const QList<records::BuyerRole> buyerRoles = report.idealBuyerRoles.value_or(QList<records::BuyerRole> {});
    for (qsizetype i = 0; i < buyerRoles.size(); ++i) {
        // A role without a name shows nothing.
        if (text(buyerRoles[i].role).isEmpty())
            continue;
        ProfileCard card;
        card.id = QString::number(i);
        card.title = buyerRoles[i].role;
        card.body = text(buyerRoles[i].caresAbout);
        roles.append(std::move(card));
    }
    m_buyerRoles->setCards(std::move(roles));
    m_companyTypes->setTexts(list(report.sellToCompany));
    m_companySizes->setTexts(list(report.sellToCompanySize));
    m_showsBuyerSummary = !m_idealCustomer.isEmpty() || !buyerRoles.isEmpty() || m_companyTypes->count() > 0
        || m_companySizes->count() > 0;

    QList<ProfileCard> industries;
    for (const records::ServedIndustry &industry :
         report.servedIndustriesArray.value_or(QList<records::ServedIndustry> {})) {
        ProfileCard card;
        card.id = industry.id();
        card.title = industry.industryName;
        card.tags = list(industry.roles);
        card.bullets = list(industry.painPoints, kBullets);
        card.moreBullets = list(industry.outcomes, kBullets);
        industries.append(std::move(card));
    }
    m_industries->setCards(std::move(industries));

    QList<ProfileCard> personas;
    const QList<records::PersonaItem> items = report.personasArray.value_or(QList<records::PersonaItem> {});
    for (qsizetype i = 0; i < items.size(); ++i)
        personas.append(personaCard(items[i], int(i)));
    m_personas->setCards(std::move(personas));

    QList<ProfileCard> wins;
    const QList<records::ChallengeSolution> helps = report.howItHelps.value_or(QList<records::ChallengeSolution> {});
    for (qsizetype i = 0; i < helps.size() && i < kWinsShown; ++i) {
        ProfileCard card;
        card.id = QString::number(i);
        if (!text(helps[i].challenge).isEmpty())
            card.title = helps[i].challenge;
        card.body = text(helps[i].solution);
        wins.append(std::move(card));
    }
    m_wins->setCards(std::move(wins));
    m_callTypes->setTexts(callTypes);
    emit changed();
}

void SellerProfile::setRegenerating(bool regenerating)
{
    if (m_regenerating == regenerating)
        return;
    m_regenerating = regenerating;
    emit changed();
}

QString SellerProfile::productsEmptyText() const
{
    return m_regenerating ? QStringLiteral("Research is running. Products will appear here when it finishes.")
                          : QStringLiteral("No products yet. Use Redo analysis above to rebuild from your company "
                                           "website.");
}

QString SellerProfile::buyersEmptyText() const
{
    return m_regenerating
        ? QStringLiteral("Research is running. Buyer roles and personas will appear when it finishes.")
        : QStringLiteral("No buyer intel yet. Use Redo analysis above after products are selected "
                         "in onboarding.");
}

} // namespace ph::settings

#include "moc_SellerProfileModels.cpp"
