#pragma once

// What the onboarding learnt about the seller that the recorder listens for:
// the competitors, the products and the names to hear (the speech lexicon's
// aliases). It is kept in the settings with the other onboarding keys of the
// signed-in account (AccountKeys), written each time the onboarding report
// arrives (a rebuilt report replaces it), and read at every recording's
// start as the recognizer's prompt sources, whose competitors also light the
// recording's competitor chips. Main thread only.

#include "recorder/OrvoPromptBuilder.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <chrono>

namespace ph {
class Clock;
class NetworkClient;
} // namespace ph
namespace ph::platform {
class UserDefaults;
}
namespace ph::records {
struct OnboardingReport;
}

namespace ph::onboarding {

struct SellerVocabulary
{
    static constexpr char kCompetitorsKey[] = "ph_seller_competitors";
    static constexpr char kProductsKey[] = "ph_seller_products";
    static constexpr char kAliasesKey[] = "ph_seller_asr_aliases";

    QStringList competitors;
    QStringList products;
    QStringList asrAliases;

    // From a report: the competitors the seller kept (else the analysis's),
    // the products the seller chose (else the analysis's), the lexicon's
    // aliases. A list the report does not carry stays unset (absent).
    static void store(const records::OnboardingReport &report, platform::UserDefaults &defaults);
    static SellerVocabulary stored(const platform::UserDefaults &defaults);

    // The recorder's prompt sources: the first name, the seller's company and
    // the stored lists.
    static recorder::OrvoPromptBuilder::Sources promptSources(const QString &firstName,
                                                              const platform::UserDefaults &defaults);

    // How long a recording's start waits for the report: its capture starts
    // only once the prompt is built.
    static constexpr std::chrono::milliseconds kReportWait {3000};

    // The recorder's provider, run at every recording's start: the onboarding
    // report is fetched again and, when it comes, the seller's company
    // ("ph_seller_company_url", "ph_seller_company_name", each only when not
    // blank) and the lists are stored from it; the sources are then read from
    // what is stored. A failed fetch leaves every stored value as it was; a
    // report that takes longer than kReportWait gives the sources stored
    // before, and still refreshes them for the next recording when it comes.
    static QFuture<recorder::OrvoPromptBuilder::Sources> refreshedPromptSources(const NetworkClient &client,
                                                                                const QString &firstName,
                                                                                platform::UserDefaults &defaults,
                                                                                Clock &clock);
};

} // namespace ph::onboarding
