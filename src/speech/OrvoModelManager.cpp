#include "speech/OrvoModelManager.h"

#include "core/BuildKind.h"
#include "core/Loopback.h"
#include "platform/Folders.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>

Q_LOGGING_CATEGORY(lcModel, "com.Tarnwick.Mirel.speech.OrvoModel", QtInfoMsg)

namespace ph::speech {
namespace {

// Replaces `to` with `from` in one step (both in one folder).
bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Files whose digest matched in this process ("path|size|modified"), so a
// model is read through once, not at every load.
QMutex verifiedLock;
QSet<QString> verifiedFiles;

QString fileKey(const QFileInfo &info)
{
    return info.absoluteFilePath() + u'|' + QString::number(info.size()) + u'|'
        + QString::number(info.lastModified().toMSecsSinceEpoch());
}

// Whether the file's SHA-256 is `hex` (any case); an empty `hex` is not
// checked. Runs on a pool thread.
bool digestMatches(const QString &path, const QByteArray &hex)
{
    if (hex.isEmpty())
        return true;
    const QFileInfo info(path);
    const QString key = fileKey(info);
    {
        QMutexLocker locker(&verifiedLock);
        if (verifiedFiles.contains(key))
            return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || hash.result().toHex() != hex.toLower())
        return false;
    QMutexLocker locker(&verifiedLock);
    verifiedFiles.insert(key);
    return true;
}

// Moves a model file aside (".rejected"), so it is neither loaded nor found
// again; it stays there for the user to look at. An earlier one set aside is
// replaced. A file that cannot be moved stays where it is: its digest keeps
// it from being loaded.
void moveAside(const QString &path)
{
    const QString aside = path + QStringLiteral(".rejected");
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        qCWarning(lcModel) << "A refused model file could not be moved aside";
}

// One load through the manager's loader: the candidate files in order, with
// their digests.
struct LoadJob
{
    std::shared_ptr<QPromise<RecognizerLoadResult>> promise;
    QStringList candidates;
    QList<QByteArray> digests;
    RecognizerLoader load;
    // Tells the manager; true: whisper refused the file, else its digest.
    std::function<void(const QString &, bool refused)> setAside;
};

// Loads the first candidate from `index` on that exists and matches its
// digest; a file whisper refuses is set aside and the next one tried. Runs on
// a pool thread.
void tryCandidates(const std::shared_ptr<LoadJob> &job, qsizetype index)
{
    for (; index < job->candidates.size(); ++index) {
        const QString file = job->candidates.at(index);
        if (!QFileInfo::exists(file))
            continue;
        if (!digestMatches(file, job->digests.at(index))) {
            moveAside(file);
            job->setAside(file, false);
            continue;
        }
        job->load(file).then([job, file, index](const RecognizerLoadResult &result) {
            if (!result && result.error() == LocalSTTError::CouldNotInitializeContext
                && index + 1 < job->candidates.size()) {
                moveAside(file);
                job->setAside(file, true);
                QThreadPool::globalInstance()->start([job, index] { tryCandidates(job, index + 1); });
                return;
            }
            job->promise->addResult(result);
            job->promise->finish();
        });
        return;
    }
    job->promise->addResult(RecognizerLoadResult(LocalSTTError::ModelNotFound));
    job->promise->finish();
}

// A transfer that failed on the way, with the network's reason.
QString brokeOffText(QString reason)
{
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return QStringLiteral("The model download broke off: %1.").arg(reason);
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
    const QString models = platform::Folders::appData() + QStringLiteral("/Models");
    // The installed small model when the build installs one, else the one the
    // set-up puts into the user's data folder.
    QString small = QStringLiteral(PH_WHISPER_BUNDLED_MODEL);
    if (small.isEmpty() || !QFileInfo::exists(small))
        small = models + u'/' + QLatin1String(kSmallFileName);
    QUrl url(QStringLiteral(PH_WHISPER_BASE_MODEL_URL));
    if (developerBuild() && qEnvironmentVariableIsSet("PH_SPEECH_MODEL_URL"))
        url = QUrl(qEnvironmentVariable("PH_SPEECH_MODEL_URL"));
    Settings settings;
    settings.resourceModelPath = small;
    settings.modelsFolder = models;
    settings.baseModelUrl = url;
    settings.baseModelSha256 = QByteArrayLiteral(PH_WHISPER_BASE_MODEL_SHA256);
    // A developer's own model (the generated test model the development
    // backend serves) is pinned to its own digest.
    if (developerBuild() && qEnvironmentVariableIsSet("PH_SPEECH_MODEL_SHA256"))
        settings.baseModelSha256 = qgetenv("PH_SPEECH_MODEL_SHA256");
    settings.requireHttps = !developerBuild();
    settings.resourceModelSha256 = QByteArrayLiteral(PH_WHISPER_SMALL_MODEL_SHA256);
    return settings;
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

int OrvoModelManager::percent() const
{
    if (m_expected <= 0)
        return 0;
    return int(std::clamp<qint64>(m_received * 100 / m_expected, 0, 100));
}

QString OrvoModelManager::progressText() const
{
    if (!isUpgrading())
        return {};
    return QStringLiteral("Downloading the speech model — %1 %").arg(percent());
}

QString OrvoModelManager::setAsideText(const QString &path, const QByteArray &publishedSha256, bool refused)
{
    const QFileInfo file(path);
    const QString where = QStringLiteral("%1 in %2").arg(file.fileName(), QDir::toNativeSeparators(file.path()));
    const QString aside = QStringLiteral(" It has been set aside as %1.rejected and is not used.").arg(file.fileName());
    if (refused || publishedSha256.isEmpty())
        return QStringLiteral("The speech model could not read %1.").arg(where) + aside;
    return QStringLiteral("%1 is not the published model: its SHA-256 is not %2.")
               .arg(where, QString::fromLatin1(publishedSha256.toLower()))
        + aside;
}

QString OrvoModelManager::placeByHandText() const
{
    if (m_settings.baseModelSha256.size() != 64)
        return {};
    return QStringLiteral(" To set it up without the download, put %1 (SHA-256 %2) into %3.")
        .arg(QLatin1String(kBaseFileName), QString::fromLatin1(m_settings.baseModelSha256.toLower()),
             QDir::toNativeSeparators(m_settings.modelsFolder));
}

void OrvoModelManager::setProgress(qint64 received, qint64 expected)
{
    if (received == m_received && expected == m_expected)
        return;
    m_received = received;
    m_expected = expected;
    emit progressChanged();
}

bool OrvoModelManager::ensureModel()
{
    if (activeModelPath())
        return true;
    upgradeToBase();
    return isUpgrading();
}

void OrvoModelManager::upgradeToBase()
{
    // With no small model in place (no model ships inside the application
    // here), the larger one is fetched all the same: it is then the only
    // model the recorder has.
    if (QFileInfo::exists(baseModelFilePath()) || isUpgrading())
        return;
    const bool hadError = m_upgradeError.has_value();
    m_upgradeError.reset();
    if (hadError)
        emit upgradeErrorChanged();

    const QUrl url = m_settings.baseModelUrl;
    // Plain http only from this computer (a development server), in every
    // build; where https is required, not even from there.
    const bool allowedAddress
        = isAllowedWebAddress(url) && (!m_settings.requireHttps || url.scheme() == QLatin1String("https"));
    if (!allowedAddress || m_settings.baseModelSha256.size() != 64) {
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
    setProgress(0, 0);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A server that sends nothing for this long ends the download (it is
    // measured from the last bytes received, so a slow line keeps going).
    request.setTransferTimeout(m_settings.stallTimeoutMs);
    m_reply = m_network->get(request);
    // The network thread reads no further ahead than this: what has arrived
    // is counted (and stopped at the bound) before more is taken, so a reply
    // without a length cannot pile up in memory unseen.
    m_reply->setReadBufferSize(kReadAhead);
    // The share is counted here from the bytes read and the announced size.
    // (The reply's own progress signal is rationed: a burst that arrives
    // soon after the request, followed by a pause, would show 0 % until the
    // next bytes.)
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &OrvoModelManager::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &OrvoModelManager::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &OrvoModelManager::onFinished);
    emit isUpgradingChanged();
    emit progressChanged();
}

void OrvoModelManager::onMetaData()
{
    // Only a successful answer's length is the model's size.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (status == 200 && declared > m_settings.maxModelBytes)
        return stopDownload(tooLargeText());
    setProgress(m_received, status == 200 && declared > 0 ? declared : 0);
}

QString OrvoModelManager::tooLargeText() const
{
    return QStringLiteral("The model download was stopped: it is larger than any speech model (over %1 MB).")
        .arg(m_settings.maxModelBytes >> 20);
}

// Ends the download from this side; onFinished then reports `why`.
void OrvoModelManager::stopDownload(const QString &why)
{
    if (!m_stopped)
        m_stopped = why;
    m_reply->abort();
}

void OrvoModelManager::onReadyRead()
{
    if (m_stopped)
        return;
    if (m_expected <= 0)
        onMetaData();
    // Stopped there, the reply may have finished already (abort() reports it
    // at once).
    if (m_stopped || !m_reply)
        return;
    const QByteArray data = m_reply->readAll();
    if (m_received + data.size() > m_settings.maxModelBytes)
        return stopDownload(tooLargeText());
    if (m_partial->write(data) != data.size())
        return stopDownload(QStringLiteral("The speech model could not be saved."));
    m_hash->addData(data);
    setProgress(m_received + data.size(), m_expected);
}

void OrvoModelManager::onFinished()
{
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    if (reply->bytesAvailable() > 0)
        onReadyRead();
    const std::optional<QString> stopped = std::exchange(m_stopped, std::nullopt);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);

    std::optional<QString> problem;
    if (stopped)
        problem = stopped;
    else if (status != 0 && status != 200)
        problem = QStringLiteral("The server answered the model download with status %1.").arg(status);
    else if (reply->error() == QNetworkReply::OperationCanceledError)
        problem = QStringLiteral("The model download stopped: the server sent nothing for %1 seconds.")
                      .arg(m_settings.stallTimeoutMs / 1000);
    else if (reply->error() != QNetworkReply::NoError)
        problem = brokeOffText(reply->errorString());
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
        fail(*problem + placeByHandText());
        return;
    }
    m_partial.reset();
    {
        // Checked as it arrived: no second read before the first load.
        QMutexLocker locker(&verifiedLock);
        verifiedFiles.insert(fileKey(QFileInfo(baseModelFilePath())));
    }
    setActiveModel(ActiveModel::Base);
    qCInfo(lcModel) << "base.en ready — ORVO upgraded from tiny.en";
    emit isUpgradingChanged();
    emit progressChanged();
    emit hasModelChanged();
    emit upgradeFinished();
}

void OrvoModelManager::fail(const QString &description)
{
    m_upgradeError = description;
    qCCritical(lcModel).noquote() << "base.en download failed:" << description;
    emit upgradeErrorChanged();
    emit isUpgradingChanged();
    emit progressChanged();
    emit upgradeFinished();
}

QByteArray OrvoModelManager::expectedDigest(const QString &path) const
{
    if (path == baseModelFilePath())
        return m_settings.baseModelSha256;
    if (path == m_settings.resourceModelPath)
        return m_settings.resourceModelSha256;
    return {};
}

void OrvoModelManager::setAside(const QString &path, bool refused)
{
    qCWarning(lcModel) << (path == baseModelFilePath() ? "base.en" : "tiny.en") << "set aside";
    if (path == baseModelFilePath())
        setActiveModel(ActiveModel::Tiny);
    m_upgradeError = setAsideText(path, expectedDigest(path), refused);
    emit upgradeErrorChanged();
    emit hasModelChanged();
}

RecognizerLoader OrvoModelManager::loader(RecognizerLoader load)
{
    QPointer<OrvoModelManager> self(this);
    return [self, load](const QString &path) -> QFuture<RecognizerLoadResult> {
        auto promise = std::make_shared<QPromise<RecognizerLoadResult>>();
        QFuture<RecognizerLoadResult> future = promise->future();
        promise->start();
        if (!self) {
            promise->addResult(RecognizerLoadResult(LocalSTTError::ModelNotFound));
            promise->finish();
            return future;
        }
        // The candidates in order: the asked file, then the other model.
        QStringList candidates {path};
        const QString base = self->baseModelFilePath();
        const QString small = self->m_settings.resourceModelPath;
        for (const QString &other : {base, small}) {
            if (other != path && !other.isEmpty() && (path == base || path == small))
                candidates.append(other);
        }
        QList<QByteArray> digests;
        for (const QString &candidate : candidates)
            digests.append(self->expectedDigest(candidate));
        const auto setAside = [self](const QString &file, bool refused) {
            QMetaObject::invokeMethod(self.data(), [self, file, refused] {
                if (self)
                    self->setAside(file, refused);
            });
        };
        auto job = std::make_shared<LoadJob>(LoadJob {promise, candidates, digests, load, setAside});
        QThreadPool::globalInstance()->start([job] { tryCandidates(job, 0); });
        return future;
    };
}

} // namespace ph::speech

#include "moc_OrvoModelManager.cpp"
