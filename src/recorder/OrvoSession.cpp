/*
 * Ties one transcription coordinator to a speech model manager, its own or the shared one, and
 * announces changes of the summary and the live signals model.
 */
#include "recorder/OrvoSession.h"

namespace ph::recorder {

OrvoSession::OrvoSession(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_ownModels(dependencies.modelSettings
                      ? std::make_unique<speech::OrvoModelManager>(std::move(*dependencies.modelSettings))
                      : nullptr)
    , m_models(m_ownModels ? m_ownModels.get() : &speech::OrvoModelManager::shared())
    , m_coordinator(std::make_unique<OrvoTranscriptionCoordinator>(*m_models, std::move(dependencies.coordinator)))
{ }

OrvoSession::~OrvoSession()
{
    // The coordinator stops its capture before the models go.
    m_coordinator.reset();
}

void OrvoSession::setLastSummary(std::optional<OrvoSummary> summary)
{
    if (m_lastSummary == summary)
        return;
    m_lastSummary = std::move(summary);
    emit lastSummaryChanged();
}

void OrvoSession::setLiveSignals(QAbstractListModel *model)
{
    // The model is not owned: the QPointer turns null when it is destroyed, without a
    // liveSignalsChanged().
    if (m_liveSignals == model)
        return;
    m_liveSignals = model;
    emit liveSignalsChanged();
}

} // namespace ph::recorder

#include "moc_OrvoSession.cpp"
