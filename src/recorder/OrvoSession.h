#pragma once

// The recorder of the running application: the speech model manager, the one
// recording coordinator every caller goes through and the summary last shown.
// What follows a finished recording (recordingFinished) belongs to the
// recorder's widget. The application's composition root makes one and passes
// it to whoever needs it.

#include "recorder/OrvoSummary.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "speech/OrvoModelManager.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace ph::recorder {

class OrvoSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ph::recorder::OrvoTranscriptionCoordinator *coordinator READ coordinatorObject CONSTANT)
    Q_PROPERTY(ph::speech::OrvoModelManager *models READ modelsObject CONSTANT)
    Q_PROPERTY(bool hasLastSummary READ hasLastSummary NOTIFY lastSummaryChanged)
    // The running recording's chips (competitor named, price mentioned), as
    // meeting intelligence computes them; installed by the application.
    Q_PROPERTY(QAbstractListModel *liveSignals READ liveSignals NOTIFY liveSignalsChanged)
public:
    struct Dependencies
    {
        // A model manager of the session's own with these settings; unset,
        // the process's one manager (OrvoModelManager::shared()), which the
        // voice calibration uses too.
        std::optional<speech::OrvoModelManager::Settings> modelSettings;
        OrvoTranscriptionCoordinator::Dependencies coordinator;
    };

    explicit OrvoSession(Dependencies dependencies, QObject *parent = nullptr);
    ~OrvoSession() override;

    speech::OrvoModelManager &models() { return *m_models; }
    OrvoTranscriptionCoordinator &coordinator() { return *m_coordinator; }

    const std::optional<OrvoSummary> &lastSummary() const { return m_lastSummary; }
    bool hasLastSummary() const { return m_lastSummary.has_value(); }
    void setLastSummary(std::optional<OrvoSummary> summary);

    QAbstractListModel *liveSignals() const { return m_liveSignals; }
    void setLiveSignals(QAbstractListModel *model);

signals:
    void lastSummaryChanged();
    void liveSignalsChanged();

private:
    OrvoTranscriptionCoordinator *coordinatorObject() const { return m_coordinator.get(); }
    speech::OrvoModelManager *modelsObject() const { return m_models; }

    std::unique_ptr<speech::OrvoModelManager> m_ownModels;
    speech::OrvoModelManager *m_models;
    std::unique_ptr<OrvoTranscriptionCoordinator> m_coordinator;
    std::optional<OrvoSummary> m_lastSummary;
    QPointer<QAbstractListModel> m_liveSignals;
};

} // namespace ph::recorder
