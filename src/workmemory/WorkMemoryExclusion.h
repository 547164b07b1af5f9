#pragma once

// Which windows work memory never reads: this application itself, password
// managers, system credential prompts, terminals, and banking, health and
// adult sites looked up in the domain lists that ship inside the program.

#include "workmemory/WorkMemoryCapture.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

class QFile;

namespace ph::workmemory {

// Lower case for identifier and host matching (ICU, root locale).
QString lowerCased(QStringView text);

// The refusal for an application, by its identifier (an application id or a
// window class) and, when known, its process id: ourselves, a password
// manager, a system credential surface or a terminal, in that order; the
// identifier matches an entry when it starts with it, ignoring case.
std::optional<ExclusionReason> exclusionForBundleId(QStringView bundleId, std::optional<qint64> pid = std::nullopt);

// The lower-case host of a page address or a bare domain: scheme, user
// information, path, query, fragment, a numeric port and trailing dots go.
// Nothing when no host is left.
std::optional<QString> normalizedHost(QStringView address);

// A sorted list of domains kept as its raw bytes (mapped when the file
// allows) with the offset of every line; searched without building strings.
// One lower-case domain per line, LF ends, ascending byte order.
class SortedDomainFile
{
public:
    // Nothing when the file cannot be read or is 2 GiB or larger.
    static std::optional<SortedDomainFile> load(const QString &path);
    static SortedDomainFile fromBytes(QByteArray bytes);

    qsizetype lineCount() const { return qsizetype(m_lineStarts.size()); }
    // Whether `domain` (UTF-8) is one whole line.
    bool contains(QByteArrayView domain) const;

private:
    void indexLines();
    QByteArrayView line(qsizetype index) const;

    std::shared_ptr<QFile> m_mapped; // keeps the mapping alive
    QByteArray m_owned;
    const char *m_data = nullptr;
    qsizetype m_size = 0;
    std::vector<qint32> m_lineStarts;
};

// The loaded domain lists.
class DomainCategoryIndex
{
public:
    // The lists shipped with the program (its resources, nothing else),
    // loaded once on first use.
    static const DomainCategoryIndex &shared();
    // The lists among the program's resources under `resourceFolder`; no
    // other place is looked at.
    static DomainCategoryIndex loadShipped(const QString &resourceFolder = QStringLiteral(":/Parleyhound/WorkMemory"));
    // The three files "domains-banking.txt", "domains-health.txt" and
    // "domains-adult.txt" of `folder`; missing ones stay empty.
    static DomainCategoryIndex loadFolder(const QString &folder);

    // One set entry per line that is not empty and does not start with "#",
    // trimmed and lower-cased.
    static QSet<QString> parseList(const QByteArray &utf8);

    // The host and its parent domains of two or more labels, most specific first.
    static QStringList candidates(const QString &host);
    // The category of the first candidate listed: banking, then health, then adult.
    std::optional<DomainCategory> category(const QString &host) const;

    // Banking and health hold domains and the adult list has a line.
    bool isLoaded() const;

    QSet<QString> banking;
    QSet<QString> health;
    std::optional<SortedDomainFile> adult;
};

// What the fixed capture policy refuses.
struct CapturePolicy
{
    QList<DomainCategory> blockedDomainCategories;
    std::optional<QSet<QString>> captureScopeBundleIds; // none: every application
    static const CapturePolicy &shared(); // all three categories, no scope list
};

// The rules for one reading, in order: the application, the capture scope,
// then the page's host against the lists (nothing from the web while the
// lists are missing). Nothing when the reading may be read.
std::optional<ExclusionReason> exclusionFor(QStringView bundleId, std::optional<qint64> pid,
                                            const std::optional<QString> &pageAddress,
                                            const DomainCategoryIndex &index = DomainCategoryIndex::shared(),
                                            const CapturePolicy &policy = CapturePolicy::shared());

} // namespace ph::workmemory
