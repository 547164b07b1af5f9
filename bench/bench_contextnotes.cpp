// Context notes and live chips. Budgets on the development machine, a mean
// over budget is reported as an error:
// - the owed-items ranking of 1,000 threads against 200 meetings: 2 ms (it
//   runs on every refresh of the upcoming-meeting monitor);
// - the work-habit tally of 20,000 visits, a third of them keyed by their
//   window titles: 100 ms;
// - the live chips of a two-hour recording, one line at a time: 20 ms in all.

#include "intelligence/AideNotes.h"
#include "intelligence/AideRanking.h"
#include "intelligence/OrvoSignalsModel.h"
#include "recorder/TranscriptLinesModel.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

using namespace ph::intelligence;
using ph::recorder::OrvoThread;
using ph::workmemory::WorkMemoryDigest;

namespace {

void BM_RankThousandThreads(benchmark::State &state)
{
    const QDateTime now(QDate(2025, 5, 5), QTime(9, 0), Qt::UTC);
    AideRanking::Input input;
    input.now = now;
    // 200 meetings of 150 companies over the next two days, some past.
    for (int i = 0; i < 200; ++i) {
        const QString key = QStringLiteral("company%1.example").arg(i % 150);
        input.meetings.append({key, QStringLiteral("Company %1").arg(i % 150), now.addSecs(qint64(i - 20) * 797)});
    }
    // 1,000 threads of 300 companies, every owner and state, up to 30 days old.
    for (int i = 0; i < 1000; ++i) {
        const QString key = QStringLiteral("company%1.example").arg(i % 300);
        const auto owner
            = std::array {OrvoThread::Owner::You, OrvoThread::Owner::Them, OrvoThread::Owner::Unknown}[i % 3];
        const auto state = i % 7 == 0 ? OrvoThread::State::Resolved : OrvoThread::State::Open;
        input.threads.append(OrvoThread {QString::number(i),
                                         key,
                                         QStringLiteral(" Send the revised proposal %1 ").arg(i),
                                         owner,
                                         {},
                                         state,
                                         now.addSecs(-qint64(i) * 2593)});
        input.companyNames.insert(key, QStringLiteral("Company %1").arg(i % 300));
    }
    ph::bench::timedAgainstBudget(
        state, [&] { return AideRanking::rank(input); }, 2.0);
}
BENCHMARK(BM_RankThousandThreads)->Unit(benchmark::kMillisecond);

void BM_TallyTwentyThousandVisits(benchmark::State &state)
{
    const QStringList domains {"app.hubspot.com", "mail.google.com", "en.wikipedia.org",  "www.youtube.com",
                               "acme.example",    "pipedrive.com",   "stackoverflow.com", "newtab"};
    const QStringList titles {"\u25d0 Acme renewal - Audio playing", "vim deal.md \u2014 80\u00d724",
                              "!! Pipeline - 12 new items", "Forecast - Google Chrome - Work"};
    const QStringList apps {"Firefox", "Slack", "Zotero", "Salesforce", "Terminal"};
    QList<WorkMemoryDigest::Visit> visits;
    const QDateTime start(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < 20000; ++i) {
        std::optional<QString> domain;
        if (i % 3 != 0)
            domain = domains.at(i % domains.size());
        visits.append({start.addSecs(qint64(i) * 97), apps.at(i % apps.size()),
                       titles.at(i % titles.size()) + QStringLiteral(" %1").arg(i % 40), domain, i % 5});
    }
    const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
    ph::bench::timedAgainstBudget(
        state, [&] { return AideNotes::tally(visits, zone); }, 100.0);
}
BENCHMARK(BM_TallyTwentyThousandVisits)->Unit(benchmark::kMillisecond);

// Lines that only grow, as the recorder's list does while recording.
class GrowingLines : public QAbstractListModel
{
public:
    void append(const QString &text)
    {
        beginInsertRows({}, int(m_texts.size()), int(m_texts.size()));
        m_texts.append(text);
        endInsertRows();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_texts.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == ph::recorder::TranscriptLinesModel::TextRole ? QVariant(m_texts.at(index.row())) : QVariant();
    }

private:
    QStringList m_texts;
};

void BM_LiveChipsTwoHours(benchmark::State &state)
{
    // A line every 5 seconds for two hours, the price and the competitor late.
    QStringList lines;
    for (int i = 0; i < 1440; ++i) {
        QString text
            = QStringLiteral("Our team reviewed the rollout plan and the onboarding timeline again (%1).").arg(i);
        if (i == 1300)
            text = QStringLiteral("Northwind quoted $45,000 for the year.");
        lines.append(text);
    }
    const QStringList competitors {"Contoso", "Fabrikam", "North Wind", "Tailspin"};
    ph::bench::timedAgainstBudget(
        state,
        [&] {
            GrowingLines model;
            OrvoSignalsModel chips;
            chips.setCompetitors(competitors);
            chips.setLines(&model);
            for (const QString &line : lines)
                model.append(line);
            return chips.count();
        },
        20.0);
}
BENCHMARK(BM_LiveChipsTwoHours)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
