#pragma once

// Whether the on-device model can write summaries, as the interface shows it:
// the last look's result, and "Check again", which looks on a worker thread
// (a model server may take seconds to answer) and signals when it is done.
// Main thread.

#include "intelligence/LanguageModel.h"

#include <QObject>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace ph::intelligence {

class ModelStatus : public QObject
{
    Q_OBJECT
public:
    // Without a model, the model of this computer (makeSystemLanguageModel).
    explicit ModelStatus(std::unique_ptr<LanguageModel> model = {}, QObject *parent = nullptr);
    // Ends a look in progress.
    ~ModelStatus() override;

    // What the latest look found, this object's or the summarizer's.
    ModelAvailability availability() const;
    std::optional<QString> availabilityText() const;
    bool checking() const { return m_checking; }

    // Looks again; a request while a look runs is answered by one more look
    // after it.
    void checkAgain();

    // The process's status, over the model of this computer.
    static ModelStatus &shared();

signals:
    // A look ended (its result may equal the previous one).
    void changed();
    void checkingChanged();

private:
    void startCheck();

    std::unique_ptr<LanguageModel> m_model;
    QThreadPool m_worker;
    bool m_checking = false;
    bool m_again = false;
};

} // namespace ph::intelligence
