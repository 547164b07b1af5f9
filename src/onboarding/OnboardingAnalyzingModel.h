#pragma once

#include "onboarding/OnboardingState.h"
#include "records/OnboardingReport.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

#include <array>
#include <optional>

namespace ph::onboarding {

// The analysis screen's four discovery lines and the rule that ticks them:
// a line is done once its part of the report has arrived, the first open line
// is active, the others wait.
class DiscoveryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the analysis screen's model")
public:
    enum class ItemState { Waiting, Active, Done };
    Q_ENUM(ItemState)
    enum Role { IconRole = Qt::UserRole + 1, TextRole, ItemStateRole, IsLastRole };

    struct Line
    {
        const char *icon;
        const char *text;
    };
    static const std::array<Line, 4> kLines;

    explicit DiscoveryListModel(QObject *parent = nullptr);

    // Which lines the report fills (in line order).
    static std::array<bool, 4> doneLines(const std::optional<records::OnboardingReport> &report);
    static std::array<ItemState, 4> states(const std::array<bool, 4> &done);

    void setReport(const std::optional<records::OnboardingReport> &report);
    ItemState state(int row) const { return m_states.at(size_t(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::array<ItemState, 4> m_states;
};

// The analysis screen: the report it is given (as the container hands it
// over, the trusted part while the full report is awaited) drives the lines.
// While the poll has given up the screen says why and offers to keep waiting.
class OnboardingAnalyzingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::onboarding::OnboardingState *onboarding READ onboarding WRITE setOnboarding NOTIFY changed)
    // A records::OnboardingReport, or nothing.
    Q_PROPERTY(QVariant report READ report WRITE setReport NOTIFY reportChanged)
    Q_PROPERTY(ph::onboarding::DiscoveryListModel *lines READ lines CONSTANT)
    Q_PROPERTY(bool showsRetry READ showsRetry NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    explicit OnboardingAnalyzingModel(QObject *parent = nullptr);

    OnboardingState *onboarding() const { return m_state; }
    void setOnboarding(OnboardingState *state);
    QVariant report() const { return m_report; }
    void setReport(const QVariant &report);
    DiscoveryListModel *lines() const { return m_lines; }
    bool showsRetry() const;
    QString errorText() const;

    Q_INVOKABLE void retry();

signals:
    void changed();
    void reportChanged();

private:
    QPointer<OnboardingState> m_state;
    QVariant m_report;
    DiscoveryListModel *m_lines;
};

} // namespace ph::onboarding
