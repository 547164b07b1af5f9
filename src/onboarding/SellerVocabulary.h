#pragma once

// What the onboarding learnt about the seller that the recorder listens for:
// the competitors, the products and the names to hear (the speech lexicon's
// aliases). It is kept in the settings with the other onboarding keys of the
// signed-in account (AccountKeys), written each time the onboarding report
// arrives (a rebuilt report replaces it), and read at every recording's
// start as the recognizer's prompt sources, whose competitors also light the
// recording's competitor chips. Main thread only.

#include "recorder/OrvoPromptBuilder.h"

#include <QString>
#include <QStringList>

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
};

} // namespace ph::onboarding
