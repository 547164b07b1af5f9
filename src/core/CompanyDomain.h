#pragma once

// A company's web domain from what the client holds: a website, a company
// name or a person's e-mail address. Nothing when no trustworthy domain can
// be derived. Pure functions.

#include <QSet>
#include <QString>

#include <optional>

namespace ph {
namespace platform {
class UserDefaults;
}

// Where the onboarding report leaves the seller's company (user defaults).
inline constexpr char kSellerCompanyURLKey[] = "ph_seller_company_url";
inline constexpr char kSellerCompanyNameKey[] = "ph_seller_company_name";

// A website ("https://www.Acme.com/x", "acme.com") gives its host without
// "www."; a name ("Acme", "Acme Cloud Phone") gives "acme.com" when every
// word after the first is a product noise word.
std::optional<QString> domainFromNameOrURL(const std::optional<QString> &text);

// A website as typed, sent as an address: trimmed, its http or https scheme
// (in any letter case) written in lower case, https put in front when it has
// none; empty stays empty.
QString websiteWithScheme(const QString &typed);

// The domain of an address, unless it belongs to a public mail service.
std::optional<QString> domainFromEmail(const std::optional<QString> &text);

// Where the signed-in account's e-mail domain is kept (user defaults).
inline constexpr char kUserEmailDomainKey[] = "ph_user_email_domain";

// The lower-cased part after the "@" of an address made of exactly two
// non-empty pieces; none otherwise.
std::optional<QString> emailDomain(const QString &email);

// Stores the lower-cased domain of `email` under "ph_user_email_domain", or
// removes the key when there is no e-mail or no domain.
void storeUserEmailDomain(const std::optional<QString> &email, platform::UserDefaults &defaults);

// The user's own domains: the stored account domain, the seller company's
// domain and `extra`, each trimmed of spaces and tabs and lower-cased; empty
// ones left out.
QSet<QString> ownEmailDomains(const std::optional<QString> &extra, const platform::UserDefaults &defaults);

// The seller's company domain: from the stored website, else from the stored
// company name.
std::optional<QString> sellerCompanyDomain(const platform::UserDefaults &defaults);

// Keeps the seller's company from a freshly received onboarding report: the
// trimmed website and name, each only when it is not blank (a blank value
// leaves the earlier one).
void storeSellerCompany(const std::optional<QString> &url, const std::optional<QString> &name,
                        platform::UserDefaults &defaults);

} // namespace ph
