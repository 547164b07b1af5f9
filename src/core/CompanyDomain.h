#pragma once

// A company's web domain from what the client holds: a website, a company
// name or a person's e-mail address. Nothing when no trustworthy domain can
// be derived. Pure functions.

#include <QString>

#include <optional>

namespace ph {

// A website ("https://www.Acme.com/x", "acme.com") gives its host without
// "www."; a name ("Acme", "Acme Cloud Phone") gives "acme.com" when every
// word after the first is a product noise word.
std::optional<QString> domainFromNameOrURL(const std::optional<QString> &text);

// The domain of an address, unless it belongs to a public mail service.
std::optional<QString> domainFromEmail(const std::optional<QString> &text);

} // namespace ph
