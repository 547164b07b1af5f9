#pragma once

// What the front window shows, for a question asked from the Ask overlay:
// read with work memory's window reader, exclusion rules and redactor, and
// sent as the "screen" block in front of the other context.

#include "records/Chat.h"
#include "workmemory/WorkMemoryAXReader.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace ph::workmemory {
class DomainCategoryIndex;
class WorkMemoryWindowSource;
} // namespace ph::workmemory

namespace ph::ask {

struct AskFrontApp;
struct AskWindowRead;

struct AskWindowContext
{
    QString appName;
    std::optional<QString> windowTitle; // redacted
    std::optional<QString> text; // redacted and capped; none when too little was readable
    std::optional<QString> domain; // the page's host
    bool readFoundNothing = false; // read, but under kMinimumText characters

    static constexpr qsizetype kTextCap = 6000;
    static constexpr qsizetype kMinimumText = 80;

    // Why a reading gave no context.
    enum class Refusal {
        NoReading, // no focused window, or it could not be read
        Application, // an excluded application
        SensitiveSite, // a banking, health or adult site
        ListsNotLoaded, // a web page while the domain lists are not loaded
    };
    // A reading of the application's focused window turned into a context.
    static AskWindowRead fromReading(const std::optional<workmemory::WorkMemoryAXReader::Reading> &reading,
                                     const QString &bundleId, const QString &appName,
                                     const workmemory::DomainCategoryIndex &domains);
    // What is sent when the read gave nothing: the application's name, and
    // its window title through the redactor unless the refusal was about a
    // sensitive site (or lists not yet loaded), when the title stays here.
    static AskWindowContext fallback(const QString &appName, const std::optional<QString> &rawTitle, Refusal refusal);
    // At most kTextCap characters, cut after the last whole line that fits.
    static QString capText(const QString &text);
    // The "screen" block: the window's text, or a sentence saying what the
    // user looks at.
    static records::ChatContextBlock screenBlock(const AskWindowContext &context);

    friend bool operator==(const AskWindowContext &, const AskWindowContext &) = default;
};

// A reading's context, or why there is none.
struct AskWindowRead
{
    std::optional<AskWindowContext> context;
    AskWindowContext::Refusal refusal = AskWindowContext::Refusal::NoReading; // when there is no context
};

// Reads the front application's window away from the main thread.
class AskWindowReader : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<AskWindowContext> &context)>;

    // `windows` outlives the reader; the shipped domain lists when `domains` is none.
    explicit AskWindowReader(workmemory::WorkMemoryWindowSource &windows,
                             const workmemory::DomainCategoryIndex *domains = nullptr, QObject *parent = nullptr);
    ~AskWindowReader() override;

    // Nothing for an application without an id or name or an excluded one;
    // else its window read (or the fallback). `title` is the window's title
    // as the desktop gives it. `done` runs on the main thread, not at all once
    // this reader is gone.
    void read(const AskFrontApp &app, const std::optional<QString> &title, Done done);

private:
    workmemory::WorkMemoryWindowSource &m_windows;
    const workmemory::DomainCategoryIndex *m_domains;
    QThreadPool m_pool;
};

} // namespace ph::ask
