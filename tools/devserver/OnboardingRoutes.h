#pragma once

#include "devserver/DevServer.h"

#include <QHash>
#include <QString>

#include <chrono>

#include <nlohmann/json.hpp>

namespace ph::devserver {

// The backend's onboarding for the development server: each account's
// onboarding status ("api/onboarding/status/") and analysis report
// ("api/onboarding/reports/"). A started analysis is "queued", then
// "in_progress", and "completed" after a number of report reads; tests can
// make it fail, stall, or make the report or status routes answer an error.
// New accounts start "not_started" without a report.
class OnboardingRoutes
{
public:
    // Reads of a started report before it is "completed" (the first read of
    // a started report is "queued", the next ones "in_progress").
    static constexpr int kDefaultReadsUntilComplete = 3;

    // Sets an account's status; "completed" and "step_*" give it a finished
    // report, "not_started" none.
    void setStatus(const QString &email, const QString &status);
    QString status(const QString &email) const;
    // The report of an account as the routes answer it; null when none.
    nlohmann::json report(const QString &email) const;

    void setReadsUntilComplete(int reads) { m_readsUntilComplete = reads; }
    // The next analysis (or the one running) ends "failed".
    void failAnalysis() { m_fail = true; }
    // Analyses stay "in_progress" until this is switched off.
    void stallAnalysis(bool stall) { m_stall = stall; }
    // 0: answer normally; else every report request answers this status.
    void setReportErrorStatus(int status) { m_reportError = status; }
    // 0: answer normally; else every status change answers this status.
    void setStatusWriteErrorStatus(int status) { m_statusWriteError = status; }
    // 0: answer normally; else every status read answers this status.
    void setStatusReadErrorStatus(int status) { m_statusReadError = status; }
    // Every report read is answered after this long.
    void setReportDelay(std::chrono::milliseconds delay) { m_reportDelay = delay; }
    // Every status change from now on is answered only once the gate
    // returned here is opened.
    std::shared_ptr<ReplyGate> holdStatusWrites() { return m_statusWriteGate = std::make_shared<ReplyGate>(); }
    // Every report read from now on is answered only once the gate returned
    // here is opened.
    std::shared_ptr<ReplyGate> holdReports() { return m_reportGate = std::make_shared<ReplyGate>(); }

    // ---- Report updates (the confirmation step's edits).
    // Replaces an account's report as it stands (its status kept).
    void setReport(const QString &email, const nlohmann::json &report);
    // Every report update is answered after this long.
    void setUpdateDelay(std::chrono::milliseconds delay) { m_updateDelay = delay; }
    // Every report update from now on is answered (its change made at once)
    // only once the gate returned here is opened.
    std::shared_ptr<ReplyGate> holdUpdates() { return m_updateGate = std::make_shared<ReplyGate>(); }
    // 0: answer normally; else every report update answers this status.
    void setUpdateErrorStatus(int status) { m_updateError = status; }
    // A finished report of the demo company.
    static nlohmann::json sampleReport(const QString &status = QStringLiteral("completed"));

    // --- Switches for the onboarding screens' tests ---
    // false: finished analyses find no product buckets (the report has none).
    void setOffersBuckets(bool offers) { m_offersBuckets = offers; }
    // The next `count` report updates answer `status` (and change nothing).
    void failUpdates(int count, int status = 500)
    {
        m_failingUpdates = count;
        m_updateFailure = status;
    }

    Reply handle(const Request &request, const QString &email, const nlohmann::json &body);

private:
    struct Account
    {
        QString status = QStringLiteral("not_started");
        nlohmann::json report; // null: none
        int reads = 0; // reads of the running analysis
        bool running = false;
    };

    Account &account(const QString &email);
    Reply answer(const Request &request, const QString &email, const nlohmann::json &body);
    Reply reportReply(Account &account);
    Reply updateReply(Account &account, const nlohmann::json &body);

    QHash<QString, Account> m_accounts;
    int m_readsUntilComplete = kDefaultReadsUntilComplete;
    bool m_fail = false;
    bool m_stall = false;
    int m_reportError = 0;
    int m_statusWriteError = 0;
    int m_statusReadError = 0;
    bool m_offersBuckets = true;
    std::chrono::milliseconds m_updateDelay {0};
    std::chrono::milliseconds m_reportDelay {0};
    std::shared_ptr<ReplyGate> m_statusWriteGate;
    std::shared_ptr<ReplyGate> m_reportGate;
    std::shared_ptr<ReplyGate> m_updateGate;
    int m_failingUpdates = 0;
    int m_updateFailure = 500;
    int m_updateError = 0;
};

} // namespace ph::devserver
