#include "speech/OrvoModelManager.h"

#include "core/BuildKind.h"
#include "core/Loopback.h"
#include "platform/Folders.h"
#include "speech/ModelLoads.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QSet>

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

// What the check of a model file found: nothing wrong (it matched its
// digest, or it has none to match), or why it is no use.
enum class FileCheck { Usable, Damaged, NotTheExpectedModel };

// whisper.cpp's model files begin with ggml's magic number, little-endian.
constexpr char kModelMagic[] = "lmgg";

// Whether the file's SHA-256 is `hex` (any case); an empty `hex` is not
// checked. A file that differs is damaged when it does not even begin as a
// speech model file does (empty, overwritten, of another format), else it is
// not the expected model (cut short, or another version). Runs on a model
// load's thread.
FileCheck checkFile(const QString &path, const QByteArray &hex)
{
    if (hex.isEmpty())
        return FileCheck::Usable;
    const QFileInfo info(path);
    const QString key = fileKey(info);
    {
        QMutexLocker locker(&verifiedLock);
        if (verifiedFiles.contains(key))
            return FileCheck::Usable;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileCheck::Damaged;
    const bool looksLikeAModel = file.peek(4) == QByteArray(kModelMagic);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return FileCheck::Damaged;
    if (hash.result().toHex() != hex.toLower())
        return looksLikeAModel ? FileCheck::NotTheExpectedModel : FileCheck::Damaged;
    QMutexLocker locker(&verifiedLock);
    verifiedFiles.insert(key);
    return FileCheck::Usable;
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
    // Tells the manager of a file set aside, and why.
    std::function<void(const QString &, LocalSTTError why)> setAside;
    // Tells the manager of a file that loaded.
    std::function<void(const QString &)> loaded;
    // Why the first file set aside was: what the load says when no other
    // file loads in its place.
    std::optional<LocalSTTError> failure;

    void reject(const QString &file, LocalSTTError why)
    {
        moveAside(file);
        setAside(file, why);
        if (!failure)
            failure = why;
    }
    void finish(const RecognizerLoadResult &result)
    {
        promise->addResult(result);
        promise->finish();
    }
};

// Loads the first candidate from `index` on that exists and matches its
// digest; a file whose digest differs, or that whisper refuses while another
// candidate follows, is set aside and the next one tried. Runs on a model
// load's thread, which nothing waits for (a quit does not wait for a slow
// read).
void tryCandidates(const std::shared_ptr<LoadJob> &job, qsizetype index)
{
    for (; index < job->candidates.size(); ++index) {
        const QString file = job->candidates.at(index);
        if (!QFileInfo::exists(file))
            continue;
        if (const FileCheck check = checkFile(file, job->digests.at(index)); check != FileCheck::Usable) {
            job->reject(file,
                        check == FileCheck::Damaged ? LocalSTTError::Damaged : LocalSTTError::NotTheExpectedModel);
            continue;
        }
        job->load(file).then([job, file, index](const RecognizerLoadResult &result) {
            // The last file whisper refuses stays where it is: nothing else
            // would be loaded in its place.
            if (!result && result.error() == LocalSTTError::CouldNotInitializeContext
                && index + 1 < job->candidates.size()) {
                job->reject(file, LocalSTTError::CouldNotInitializeContext);
                startModelLoad([job, index] { tryCandidates(job, index + 1); });
                return;
            }
            if (result)
                job->loaded(file);
            job->finish(result);
        });
        return;
    }
    job->finish(RecognizerLoadResult(job->failure.value_or(LocalSTTError::ModelNotFound)));
}

// What a failure leaves the user to do.
enum class Remedy { Connection, Later, Disk };

// The sentence a user reads: what happened, that recordings are kept, and
// what to do. The particulars (the server's reason, file names, folders)
// belong to the details.
QString failureSentence(const QString &what, Remedy remedy)
{
    const QString kept = QStringLiteral(" Recordings are kept and transcribed once the model is in place.");
    switch (remedy) {
    case Remedy::Connection: return what + kept + QStringLiteral(" Check the internet connection, then retry.");
    case Remedy::Later: return what + kept + QStringLiteral(" Retry in a while.");
    case Remedy::Disk: return what + kept + QStringLiteral(" Make room on the disk, then retry.");
    }
    return what + kept;
}

QString sentenceEnd(QString text)
{
    text = text.trimmed();
    while (text.endsWith(u'.'))
        text.chop(1);
    return text.isEmpty() ? text : text + u'.';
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

QString OrvoModelManager::setAsideText(LocalSTTError why)
{
    QString what;
    switch (why) {
    case LocalSTTError::Damaged: what = QStringLiteral("The speech model file on this computer is damaged"); break;
    case LocalSTTError::NotTheExpectedModel:
        what = QStringLiteral("The speech model file on this computer is not the expected one (its checksum "
                              "differs)");
        break;
    case LocalSTTError::CouldNotInitializeContext:
    case LocalSTTError::ModelNotFound:
        what = QStringLiteral("The speech model file on this computer could not be read (it is damaged or not a "
                              "speech model)");
        break;
    }
    return what
        + QStringLiteral(" and has been set aside. Recordings are kept and transcribed once the model is in place. "
                         "Retry to download it again.");
}

QString OrvoModelManager::setAsideDetails(const QString &path, LocalSTTError why)
{
    const QFileInfo file(path);
    const QString where = QStringLiteral("%1 in %2").arg(file.fileName(), QDir::toNativeSeparators(file.path()));
    QString what;
    switch (why) {
    case LocalSTTError::Damaged:
        what = QStringLiteral("%1 is not a speech model file: its checksum differs from the published model's, "
                              "and it does not begin as a model file does (it may have been overwritten).")
                   .arg(where);
        break;
    case LocalSTTError::NotTheExpectedModel:
        what = QStringLiteral("%1 is not the published model (its checksum differs): it may be cut short or "
                              "another version of the model.")
                   .arg(where);
        break;
    case LocalSTTError::CouldNotInitializeContext:
    case LocalSTTError::ModelNotFound: what = QStringLiteral("The speech model could not read %1.").arg(where); break;
    }
    return what + QStringLiteral(" It has been set aside as %1.rejected and is not used.").arg(file.fileName());
}

QString OrvoModelManager::placeByHandText() const
{
    if (m_settings.baseModelSha256.size() != 64)
        return {};
    return QStringLiteral("To set the model up without the download, put %1 into %2. The README gives its checksum; "
                          "a file that does not match it is set aside.")
        .arg(QLatin1String(kBaseFileName), QDir::toNativeSeparators(m_settings.modelsFolder));
}

QString OrvoModelManager::upgradeErrorDetails() const
{
    if (!m_upgradeError)
        return {};
    QStringList parts;
    if (!m_upgradeReason.isEmpty())
        parts.append(m_upgradeReason);
    if (const QString byHand = placeByHandText(); !byHand.isEmpty())
        parts.append(byHand);
    return parts.join(u'\n');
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

void OrvoModelManager::retry()
{
    if (findModelInPlace()) {
        qCInfo(lcModel) << "Retry: the speech model is in place";
        return;
    }
    qCInfo(lcModel) << "Retry: fetching the speech model";
    upgradeToBase();
}

bool OrvoModelManager::findModelInPlace()
{
    if (!QFileInfo::exists(baseModelFilePath()))
        return false;
    if (m_activeModel == ActiveModel::Base && !m_upgradeError)
        return true;
    qCInfo(lcModel) << "base.en found in place";
    setActiveModel(ActiveModel::Base);
    if (m_upgradeError) {
        m_upgradeError.reset();
        m_upgradeReason.clear();
        emit upgradeErrorChanged();
    }
    emit hasModelChanged();
    return true;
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
        fail(QStringLiteral("This copy of Parleyhound has no download for the speech model. Recordings are kept and "
                            "transcribed once a model is in place; the README says how to set one up by hand."),
             QStringLiteral("The model's download address or checksum is not set up."));
        return;
    }
    if (!platform::Folders::ensurePrivateDirectory(m_settings.modelsFolder)) {
        fail(failureSentence(QStringLiteral("The speech model could not be saved on this computer."), Remedy::Disk),
             QStringLiteral("The folder %1 could not be created.")
                 .arg(QDir::toNativeSeparators(m_settings.modelsFolder)));
        return;
    }
    // A partial file left by an earlier run is started over: made afresh,
    // private to the user (never through a link left in its place).
    QFile::remove(partialFilePath());
    m_partial = std::make_unique<QFile>(partialFilePath());
    if (!m_partial->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        m_partial.reset();
        fail(failureSentence(QStringLiteral("The speech model could not be saved on this computer."), Remedy::Disk),
             QStringLiteral("%1 could not be written.").arg(QDir::toNativeSeparators(partialFilePath())));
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
        return stopTooLarge();
    setProgress(m_received, status == 200 && declared > 0 ? declared : 0);
}

void OrvoModelManager::stopTooLarge()
{
    stopDownload(QStringLiteral("The speech model download was stopped: it was larger than any speech model."),
                 int(Remedy::Later), QStringLiteral("The download passed %1 MB.").arg(m_settings.maxModelBytes >> 20));
}

// Ends the download from this side; onFinished then reports why.
void OrvoModelManager::stopDownload(const QString &what, int remedy, const QString &reason)
{
    if (!m_stopped)
        m_stopped = Stopped {what, remedy, reason};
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
        return stopTooLarge();
    if (m_partial->write(data) != data.size())
        return stopDownload(
            QStringLiteral("The speech model could not be saved on this computer."), int(Remedy::Disk),
            QStringLiteral("%1 could not be written.").arg(QDir::toNativeSeparators(partialFilePath())));
    m_hash->addData(data);
    setProgress(m_received + data.size(), m_expected);
}

void OrvoModelManager::onFinished()
{
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    if (reply->bytesAvailable() > 0)
        onReadyRead();
    const std::optional<Stopped> stopped = std::exchange(m_stopped, std::nullopt);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);

    // What the user reads, and the particulars for the details.
    std::optional<std::pair<QString, QString>> problem;
    const auto failed = [&](const QString &what, Remedy remedy, const QString &reason) {
        problem = {failureSentence(what, remedy), reason};
    };
    const auto refusedWith = [&](int code) {
        failed(QStringLiteral("The download server did not provide the speech model."), Remedy::Later,
               QStringLiteral("The server answered the model download with status %1.").arg(code));
    };
    if (stopped)
        failed(stopped->what, Remedy(stopped->remedy), stopped->reason);
    else if (status != 0 && status != 200)
        refusedWith(status);
    else if (reply->error() == QNetworkReply::OperationCanceledError)
        failed(QStringLiteral("The speech model download stalled."), Remedy::Connection,
               QStringLiteral("The server sent nothing for %1 seconds.").arg(m_settings.stallTimeoutMs / 1000));
    else if (reply->error() != QNetworkReply::NoError && m_received == 0)
        failed(QStringLiteral("The speech model could not be downloaded: the download server could not be reached."),
               Remedy::Connection, sentenceEnd(reply->errorString()));
    else if (reply->error() != QNetworkReply::NoError)
        failed(QStringLiteral("The speech model download broke off."), Remedy::Connection,
               sentenceEnd(reply->errorString()));
    else if (status != 200)
        refusedWith(status);
    else if (declared.isValid() && declared.toLongLong() != m_received)
        failed(QStringLiteral("The speech model download ended early."), Remedy::Connection,
               QStringLiteral("%1 of %2 bytes arrived.").arg(m_received).arg(declared.toLongLong()));
    else if (m_hash->result().toHex() != m_settings.baseModelSha256.toLower())
        failed(QStringLiteral("The downloaded speech model was damaged on the way and is not used."),
               Remedy::Connection, QStringLiteral("The downloaded file did not match its checksum."));
    else if (!m_partial->flush() || (m_partial->close(), !replaceFile(partialFilePath(), baseModelFilePath())))
        failed(QStringLiteral("The speech model could not be saved on this computer."), Remedy::Disk,
               QStringLiteral("%1 could not be written.").arg(QDir::toNativeSeparators(baseModelFilePath())));

    m_reply = nullptr;
    m_hash.reset();
    if (problem) {
        m_partial->remove();
        m_partial.reset();
        fail(problem->first, problem->second);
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

void OrvoModelManager::fail(const QString &description, const QString &reason)
{
    m_upgradeError = description;
    m_upgradeReason = reason;
    qCCritical(lcModel).noquote() << "base.en download failed:" << description << reason;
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

void OrvoModelManager::setAside(const QString &path, LocalSTTError why)
{
    qCWarning(lcModel) << (path == baseModelFilePath() ? "base.en" : "tiny.en") << "set aside";
    if (path == baseModelFilePath())
        setActiveModel(ActiveModel::Tiny);
    m_upgradeError = setAsideText(why);
    m_upgradeReason = setAsideDetails(path, why);
    emit upgradeErrorChanged();
    emit hasModelChanged();
}

void OrvoModelManager::modelLoaded(const QString &path)
{
    // The larger model loads: whatever kept it from the recorder is over
    // (put in place by hand after a failed download, say).
    if (path == baseModelFilePath())
        findModelInPlace();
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
        // Told on the manager's thread, before the load's result.
        const auto setAside = [self](const QString &file, LocalSTTError why) {
            if (OrvoModelManager *manager = self.data()) {
                QMetaObject::invokeMethod(manager, [self, file, why] {
                    if (self)
                        self->setAside(file, why);
                });
            }
        };
        const auto loaded = [self](const QString &file) {
            if (OrvoModelManager *manager = self.data()) {
                QMetaObject::invokeMethod(manager, [self, file] {
                    if (self)
                        self->modelLoaded(file);
                });
            }
        };
        auto job = std::make_shared<LoadJob>(LoadJob {promise, candidates, digests, load, setAside, loaded, {}});
        startModelLoad([job] { tryCandidates(job, 0); });
        return future;
    };
}

} // namespace ph::speech

#include "moc_OrvoModelManager.cpp"
