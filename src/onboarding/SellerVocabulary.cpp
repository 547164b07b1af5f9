#include "onboarding/SellerVocabulary.h"

#include "core/Clock.h"
#include "core/CompanyDomain.h"
#include "core/NetworkClient.h"
#include "platform/UserDefaults.h"
#include "records/BackendServices.h"
#include "records/OnboardingReport.h"

#include <QLoggingCategory>
#include <QPromise>

#include <memory>

namespace ph::onboarding {
namespace {

Q_LOGGING_CATEGORY(lcSellerVocabulary, "com.Tarnwick.Mirel.onboarding.SellerVocabulary", QtInfoMsg)

// Trimmed, blanks and repeats (ignoring case) left out, in order.
QStringList cleaned(const QStringList &texts)
{
    QStringList kept;
    for (const QString &text : texts) {
        const QString trimmed = text.simplified();
        if (!trimmed.isEmpty() && !kept.contains(trimmed, Qt::CaseInsensitive))
            kept.append(trimmed);
    }
    return kept;
}

std::optional<QStringList> competitorsOf(const records::OnboardingReport &report)
{
    if (report.mainCompetitors)
        return cleaned(*report.mainCompetitors);
    if (report.sellerKnowledge && report.sellerKnowledge->competitors) {
        QStringList names;
        for (const records::SellerKnowledgeCompetitor &competitor : *report.sellerKnowledge->competitors)
            names.append(competitor.name.value_or(QString()));
        return cleaned(names);
    }
    return std::nullopt;
}

std::optional<QStringList> productsOf(const records::OnboardingReport &report)
{
    QStringList names;
    const auto bucketNames = [&names](const QList<records::ProductBucket> &buckets) {
        for (const records::ProductBucket &bucket : buckets)
            names.append(bucket.bucketName);
    };
    if (report.selectedProductBucket && !report.selectedProductBucket->isEmpty()) {
        bucketNames(*report.selectedProductBucket);
    } else if (report.sellerKnowledge && report.sellerKnowledge->products) {
        for (const records::SellerKnowledgeProduct &product : *report.sellerKnowledge->products)
            names.append(product.name.value_or(QString()));
    } else if (report.productBuckets) {
        bucketNames(*report.productBuckets);
    } else {
        return std::nullopt;
    }
    return cleaned(names);
}

} // namespace

void SellerVocabulary::store(const records::OnboardingReport &report, platform::UserDefaults &defaults)
{
    const auto keep = [&defaults](const char *key, const std::optional<QStringList> &list) {
        if (list && defaults.stringList(QLatin1String(key)) != *list)
            defaults.set(QLatin1String(key), *list);
    };
    const std::optional<QStringList> competitors = competitorsOf(report);
    const std::optional<QStringList> products = productsOf(report);
    std::optional<QStringList> aliases;
    if (report.sellerKnowledge)
        aliases = cleaned(report.sellerKnowledge->asrAliases());
    keep(kCompetitorsKey, competitors);
    keep(kProductsKey, products);
    keep(kAliasesKey, aliases);
    qCDebug(lcSellerVocabulary, "Kept %lld competitors, %lld products, %lld aliases",
            static_cast<long long>(competitors.value_or(QStringList()).size()),
            static_cast<long long>(products.value_or(QStringList()).size()),
            static_cast<long long>(aliases.value_or(QStringList()).size()));
}

SellerVocabulary SellerVocabulary::stored(const platform::UserDefaults &defaults)
{
    return {cleaned(defaults.stringList(QLatin1String(kCompetitorsKey))),
            cleaned(defaults.stringList(QLatin1String(kProductsKey))),
            cleaned(defaults.stringList(QLatin1String(kAliasesKey)))};
}

recorder::OrvoPromptBuilder::Sources SellerVocabulary::promptSources(const QString &firstName,
                                                                     const platform::UserDefaults &defaults)
{
    recorder::OrvoPromptBuilder::Sources sources;
    if (!firstName.trimmed().isEmpty())
        sources.firstName = firstName.trimmed();
    const QString company = defaults.string(QString::fromLatin1(kSellerCompanyNameKey)).trimmed();
    if (!company.isEmpty())
        sources.companyName = company;
    const SellerVocabulary vocabulary = stored(defaults);
    sources.competitors = vocabulary.competitors;
    sources.products = vocabulary.products;
    sources.asrAliases = vocabulary.asrAliases;
    return sources;
}

QFuture<recorder::OrvoPromptBuilder::Sources> SellerVocabulary::refreshedPromptSources(const NetworkClient &client,
                                                                                       const QString &firstName,
                                                                                       platform::UserDefaults &defaults,
                                                                                       Clock &clock)
{
    using Sources = recorder::OrvoPromptBuilder::Sources;
    auto promise = std::make_shared<QPromise<Sources>>();
    promise->start();
    // The first of the report and the wait answers; the other finds it done.
    const auto answer = [promise, firstName, &defaults] {
        if (promise->future().isFinished())
            return;
        promise->addResult(promptSources(firstName, defaults));
        promise->finish();
    };
    records::OnboardingService(client).report<records::OnboardingReport>(
        nullptr, [answer, &defaults](const APIResult<records::OnboardingReport> &reply) {
            if (reply) {
                storeSellerCompany(reply.value().productOrServiceUrl, reply.value().companyName, defaults);
                store(reply.value(), defaults);
            } else {
                qCInfo(lcSellerVocabulary, "The onboarding report could not be fetched; the stored profile stays");
            }
            answer();
        });
    clock.singleShot(kReportWait, nullptr, answer);
    return promise->future();
}

} // namespace ph::onboarding
