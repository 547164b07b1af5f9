#include "speech/OrvoModelManager.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QThreadPool>

#include <cstdio>

Q_LOGGING_CATEGORY(lcModel, "com.Tarnwick.Mirel.speech.OrvoModel", QtInfoMsg)

namespace ph::speech {
namespace {

// Replaces `to` with `from` in one step (both in one folder).
bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The larger model when it loads, else the small one; a larger model whisper
// refuses is moved aside and `refused` called.
LocalSTT::LoadResult loadPreferringBase(const QString &base, const std::optional<QString> &resource,
                                        const std::function<void()> &refused)
{
    if (QFileInfo::exists(base)) {
        LocalSTT::LoadResult loaded = LocalSTT::load(base);
        if (loaded || loaded.error() != LocalSTTError::CouldNotInitializeContext)
            return loaded;
        const QString aside = base + QStringLiteral(".rejected");
        QFile::remove(aside);
        QFile::rename(base, aside);
        qCWarning(lcModel) << "base.en refused by whisper; moved aside, using tiny.en";
        refused();
    }
    if (!resource)
        return LocalSTTError::ModelNotFound;
    return LocalSTT::load(*resource);
}

} // namespace

QString OrvoModelManager::rawValue(ActiveModel model)
{
    return model == ActiveModel::Base ? QStringLiteral("base.en") : QStringLiteral("tiny.en");
}

std::optional<OrvoModelManager::ActiveModel> OrvoModelManager::fromRawValue(const QString &raw)
{
    if (raw == QLatin1String("tiny.en"))
        return ActiveModel::Tiny;
    if (raw == QLatin1String("base.en"))
        return ActiveModel::Base;
    return std::nullopt;
}

OrvoModelManager::Settings OrvoModelManager::buildSettings()
{
    return Settings {
        QStringLiteral(PH_WHISPER_BUNDLED_MODEL),
        platform::Folders::appData() + QStringLiteral("/Models"),
        QUrl(QStringLiteral(PH_WHISPER_BASE_MODEL_URL)),
        QByteArrayLiteral(PH_WHISPER_BASE_MODEL_SHA256),
        !PH_DEVELOPER_BUILD,
    };
}

OrvoModelManager::OrvoModelManager(QObject *parent)
    : OrvoModelManager(buildSettings(), parent)
{ }

OrvoModelManager::OrvoModelManager(Settings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_network(new QNetworkAccessManager(this))
{
    if (QFileInfo::exists(baseModelFilePath()))
        m_activeModel = ActiveModel::Base;
}

OrvoModelManager::~OrvoModelManager()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    if (m_partial)
        m_partial->remove();
}

OrvoModelManager &OrvoModelManager::shared()
{
    static OrvoModelManager *manager = new OrvoModelManager;
    return *manager;
}

QString OrvoModelManager::baseModelFilePath() const
{
    return m_settings.modelsFolder + u'/' + QLatin1String(kBaseFileName);
}

QString OrvoModelManager::partialFilePath() const
{
    return baseModelFilePath() + QStringLiteral(".download");
}

std::optional<QString> OrvoModelManager::resourceModelPath() const
{
    if (m_settings.resourceModelPath.isEmpty() || !QFileInfo::exists(m_settings.resourceModelPath))
        return std::nullopt;
    return m_settings.resourceModelPath;
}

std::optional<QString> OrvoModelManager::activeModelPath() const
{
    const QString base = baseModelFilePath();
    if (QFileInfo::exists(base))
        return base;
    return resourceModelPath();
}

void OrvoModelManager::setActiveModel(ActiveModel model)
{
    if (model == m_activeModel)
        return;
    m_activeModel = model;
    emit activeModelChanged();
}

bool OrvoModelManager::downloadConfigured() const
{
    return m_settings.baseModelUrl.isValid() && m_settings.baseModelSha256.size() == 64;
}

void OrvoModelManager::upgradeToBase()
{
    if (QFileInfo::exists(baseModelFilePath()) || isUpgrading() || !resourceModelPath())
        return;
    const bool hadError = m_upgradeError.has_value();
    m_upgradeError.reset();
    if (hadError)
        emit upgradeErrorChanged();

    const QUrl url = m_settings.baseModelUrl;
    if (!url.isValid() || (m_settings.requireHttps && url.scheme() != QLatin1String("https"))
        || m_settings.baseModelSha256.size() != 64) {
        fail(QStringLiteral("The model's download address or checksum is not set up."));
        return;
    }
    if (!platform::Folders::ensurePrivateDirectory(m_settings.modelsFolder)) {
        fail(QStringLiteral("The folder for speech models could not be created."));
        return;
    }
    // A partial file left by an earlier run is started over.
    m_partial = std::make_unique<QFile>(partialFilePath());
    if (!m_partial->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_partial.reset();
        fail(QStringLiteral("The speech model could not be saved."));
        return;
    }
    m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    m_received = 0;

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &OrvoModelManager::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &OrvoModelManager::onFinished);
    emit isUpgradingChanged();
}

void OrvoModelManager::onReadyRead()
{
    const QByteArray data = m_reply->readAll();
    m_received += data.size();
    m_hash->addData(data);
    m_partial->write(data);
}

void OrvoModelManager::onFinished()
{
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    if (reply->bytesAvailable() > 0)
        onReadyRead();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);

    std::optional<QString> problem;
    if (status != 0 && status != 200)
        problem = QStringLiteral("The server answered the model download with status %1.").arg(status);
    else if (reply->error() != QNetworkReply::NoError)
        problem = reply->errorString();
    else if (status != 200)
        problem = QStringLiteral("The server answered the model download with status %1.").arg(status);
    else if (declared.isValid() && declared.toLongLong() != m_received)
        problem = QStringLiteral("The model download ended early (%1 of %2 bytes).")
                      .arg(m_received)
                      .arg(declared.toLongLong());
    else if (m_hash->result().toHex() != m_settings.baseModelSha256.toLower())
        problem = QStringLiteral("The downloaded model did not match its checksum.");
    else if (!m_partial->flush() || (m_partial->close(), !replaceFile(partialFilePath(), baseModelFilePath())))
        problem = QStringLiteral("The speech model could not be saved.");

    m_reply = nullptr;
    m_hash.reset();
    if (problem) {
        m_partial->remove();
        m_partial.reset();
        fail(*problem);
        return;
    }
    m_partial.reset();
    setActiveModel(ActiveModel::Base);
    qCInfo(lcModel) << "base.en ready — ORVO upgraded from tiny.en";
    emit isUpgradingChanged();
    emit upgradeFinished();
}

void OrvoModelManager::fail(const QString &description)
{
    m_upgradeError = description;
    qCCritical(lcModel).noquote() << "base.en download failed:" << description;
    emit upgradeErrorChanged();
    emit isUpgradingChanged();
    emit upgradeFinished();
}

QFuture<LocalSTT::LoadResult> OrvoModelManager::loadActiveModel()
{
    auto promise = std::make_shared<QPromise<LocalSTT::LoadResult>>();
    QFuture<LocalSTT::LoadResult> future = promise->future();
    promise->start();
    const QString base = baseModelFilePath();
    const std::optional<QString> resource = resourceModelPath();
    QPointer<OrvoModelManager> self(this);
    QThreadPool::globalInstance()->start([promise, base, resource, self] {
        promise->addResult(loadPreferringBase(base, resource, [self] {
            QMetaObject::invokeMethod(self.data(), [self] {
                if (self)
                    self->setActiveModel(ActiveModel::Tiny);
            });
        }));
        promise->finish();
    });
    return future;
}

} // namespace ph::speech
