#include "onboarding/DockViewModel.h"

#include "livecoach/Decode.h"
#include "onboarding/FollowState.h"
#include "onboarding/OnboardingCueTrigger.h"

namespace ph::onboarding {

namespace {

QList<records::ProductBucket> productList(const std::optional<records::OnboardingReport> &report)
{
    if (!report)
        return {};
    if (report->selectedProductBucket)
        return *report->selectedProductBucket;
    return report->productBuckets.value_or(QList<records::ProductBucket>());
}

} // namespace

DockViewModel::DockViewModel(QObject *parent)
    : QObject(parent)
    , m_facts(new RowListModel({QStringLiteral("label"), QStringLiteral("value")}, this))
    , m_productRows(new design::TextRowsModel(this))
    , m_buyerRows(new design::TextRowsModel(this))
    , m_rivalRows(new design::TextRowsModel(this))
{ }

void DockViewModel::setOnboarding(OnboardingState *state)
{
    if (!followState(m_state, state, this,
                     {&OnboardingState::reportChanged, &OnboardingState::awaitingFullReportChanged,
                      &OnboardingState::cueRevealedChanged, &OnboardingState::stepChanged},
                     &DockViewModel::refresh))
        return;
    if (m_state)
        connect(m_state->capabilities(), &CapabilityListModel::summaryChanged, this, &DockViewModel::changed);
    emit onboardingChanged();
    refresh();
}

int DockViewModel::step() const
{
    if (m_step >= 0)
        return m_step;
    return m_state ? int(m_state->step()) : int(OnboardingStep::UrlEntry);
}

void DockViewModel::setStep(int step)
{
    if (m_step == step)
        return;
    m_step = step;
    refresh();
}

std::optional<records::OnboardingReport> DockViewModel::shown() const
{
    return m_state ? m_state->shownReport() : std::nullopt;
}

void DockViewModel::refresh()
{
    QList<QVariantMap> rows;
    for (const auto &[label, value] : knownFacts(shown()))
        rows.append({{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    m_facts->setRows(rows);
    m_productRows->setTexts(productNames());
    m_buyerRows->setTexts(buyerNames());
    m_rivalRows->setTexts(rivalNames());
    emit changed();
}

QStringList DockViewModel::competitorNames(const std::optional<records::OnboardingReport> &report)
{
    QStringList names;
    if (!report)
        return names;
    for (const QString &name : report->mainCompetitors.value_or(QStringList())) {
        if (!name.trimmed().isEmpty())
            names.append(name);
    }
    return names;
}

QStringList DockViewModel::buyerRoleNames(const std::optional<records::OnboardingReport> &report)
{
    QStringList names;
    if (!report)
        return names;
    for (const records::BuyerRole &role : report->idealBuyerRoles.value_or(QList<records::BuyerRole>())) {
        if (role.role && !role.role->trimmed().isEmpty())
            names.append(role.role->trimmed());
    }
    return names;
}

QList<std::pair<QString, QString>> DockViewModel::knownFacts(const std::optional<records::OnboardingReport> &report)
{
    QList<std::pair<QString, QString>> facts;
    if (!report)
        return facts;
    const QString overview = report->companyOverview.value_or(QString()).trimmed();
    if (!overview.isEmpty())
        facts.append({QStringLiteral("What you do"), overview.left(120)});
    const QList<records::ProductBucket> products = productList(report);
    if (!products.isEmpty()) {
        QStringList names;
        for (const records::ProductBucket &product : products.mid(0, 3))
            names.append(product.bucketName);
        facts.append({QStringLiteral("You sell"), names.join(QStringLiteral(", "))});
    }
    return facts;
}

std::optional<livecoach::CueFrame> DockViewModel::demoCue() const
{
    if (!m_state || !m_state->cueRevealed() || !m_state->report())
        return std::nullopt;
    return OnboardingCueTrigger::demoCue(*shown());
}

QString DockViewModel::card() const
{
    const auto report = shown();
    const QString analysis = knownFacts(report).isEmpty() ? QStringLiteral("empty") : QStringLiteral("soFar");
    switch (OnboardingStep(step())) {
    case OnboardingStep::UrlEntry: return QStringLiteral("empty");
    case OnboardingStep::Analysis: return analysis;
    case OnboardingStep::ProductBuckets: return productList(report).isEmpty() ? analysis : QStringLiteral("grounded");
    case OnboardingStep::WhoYouSellTo: return buyerRoleNames(report).isEmpty() ? analysis : QStringLiteral("buyers");
    case OnboardingStep::Confirm: return demoCue() ? QStringLiteral("firstCue") : analysis;
    case OnboardingStep::Connect: return QStringLiteral("prepped");
    case OnboardingStep::Prove: return QStringLiteral("armed");
    case OnboardingStep::Permissions: return QStringLiteral("hearing");
    case OnboardingStep::Enrollment:
        return !competitorNames(report).isEmpty() || !companyName().isEmpty() ? QStringLiteral("words") : analysis;
    }
    return QStringLiteral("empty");
}

int DockViewModel::cardSpacing() const
{
    const QString kind = card();
    return kind == QLatin1String("empty") || kind == QLatin1String("hearing") || kind == QLatin1String("firstCue") ? 8
                                                                                                                   : 10;
}

QString DockViewModel::companyName() const
{
    const auto report = shown();
    return report && report->companyName ? *report->companyName : QStringLiteral("Your company");
}

QString DockViewModel::companyUrl() const
{
    const auto report = shown();
    return report ? report->productOrServiceUrl.value_or(QString()) : QString();
}

bool DockViewModel::namesCompany() const
{
    const auto report = shown();
    return report && report->companyName && !report->companyName->isEmpty();
}

QStringList DockViewModel::productNames() const
{
    QStringList names;
    for (const records::ProductBucket &product : productList(shown()).mid(0, 4))
        names.append(product.bucketName);
    return names;
}

QStringList DockViewModel::buyerNames() const
{
    return buyerRoleNames(shown()).mid(0, 4);
}

QStringList DockViewModel::rivalNames() const
{
    return competitorNames(shown()).mid(0, 3);
}

QString DockViewModel::firstRival() const
{
    const QStringList names = competitorNames(shown());
    return names.isEmpty() ? QString() : names.first();
}

QVariant DockViewModel::cuePill() const
{
    return OnboardingCueTrigger::cuePill(demoCue(), false);
}

QString DockViewModel::cueDetail() const
{
    const auto cue = demoCue();
    return cue ? cue->detail.value_or(QString()) : QString();
}

QString DockViewModel::preppedCompany() const
{
    const QString rival = firstRival();
    return rival.isEmpty() ? QStringLiteral("Ruvu") : rival;
}

QString DockViewModel::preppedWho() const
{
    const QStringList names = buyerRoleNames(shown());
    return names.isEmpty() ? QStringLiteral("Head of Sales") : names.first();
}

QString DockViewModel::preppedAsk() const
{
    const auto report = shown();
    const QStringList pains = report ? report->painsSolved.value_or(QStringList()) : QStringList();
    return pains.isEmpty() ? QStringLiteral("What they are using today") : pains.first().left(60);
}

QString DockViewModel::readyText() const
{
    if (!m_state)
        return {};
    const QList<Capability> &capabilities = m_state->capabilities()->capabilities();
    return QStringLiteral("%1/%2 ready").arg(Capability::armedCount(capabilities)).arg(capabilities.size());
}

QString DockViewModel::nextHint() const
{
    if (!m_state)
        return {};
    const auto next = Capability::nextToUnlock(m_state->capabilities()->capabilities());
    return next && next->unlock ? *next->unlock : QString();
}

} // namespace ph::onboarding

#include "moc_DockViewModel.cpp"
