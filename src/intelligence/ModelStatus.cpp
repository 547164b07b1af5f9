/*
 * Runs the model's probe on a one-thread pool and posts its end to the application object, so that
 * the flags and signals are handled on one thread. A request made during a look only sets a flag,
 * which the finishing look turns into one more look before it announces a result.
 */
#include "intelligence/ModelStatus.h"

#include "intelligence/OnDeviceSummarizer.h"

#include <QCoreApplication>
#include <QPointer>

namespace ph::intelligence {

ModelStatus::ModelStatus(std::unique_ptr<LanguageModel> model, QObject *parent)
    : QObject(parent)
    , m_model(model ? std::move(model) : makeSystemLanguageModel())
{
    m_worker.setMaxThreadCount(1);
}

ModelStatus::~ModelStatus()
{
    // The running probe holds a raw pointer to the model, so the model must outlive it: interrupt
    // first, then wait for the pool.
    m_model->interrupt(true);
    m_worker.waitForDone();
}

ModelAvailability ModelStatus::availability() const
{
    return m_model->availability();
}

std::optional<QString> ModelStatus::availabilityText() const
{
    return intelligence::availabilityText(availability());
}

void ModelStatus::checkAgain()
{
    if (m_checking) {
        m_again = true;
        return;
    }
    startCheck();
}

void ModelStatus::startCheck()
{
    m_checking = true;
    m_again = false;
    emit checkingChanged();
    LanguageModel *model = m_model.get();
    QPointer<ModelStatus> self(this);
    m_worker.start([model, self] {
        model->probe();
        // `self` is only read on its own thread, where it is cleared.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (!self)
                    return;
                // Three requests during one look give one further look, and changed() waits until
                // no request is left.
                if (self->m_again)
                    return self->startCheck();
                self->m_checking = false;
                emit self->checkingChanged();
                emit self->changed();
            },
            Qt::QueuedConnection);
    });
}

ModelStatus &ModelStatus::shared()
{
    static QPointer<ModelStatus> status;
    if (!status)
        status = new ModelStatus(nullptr, QCoreApplication::instance());
    return *status;
}

} // namespace ph::intelligence

#include "moc_ModelStatus.cpp"
