/*
 * Loads a whisper model and decodes mono samples into trimmed, timed segments on a worker thread
 * of its own. A load gives either an error or a shared recognizer, whose calls queue on that one
 * thread and answer through futures. A decode polls two shared atomics, the closed flag and a
 * cancel counter, and a call stopped by either ends as a canceled future instead of an error.
 * Teardown must end the worker before the whisper context is freed, since a running decode still
 * uses it.
 */
#include "speech/LocalSTT.h"

#include "speech/ModelLoads.h"
#include "speech/ThreadWaiting.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <whisper.h>

#include <algorithm>
#include <atomic>
#include <mutex>

Q_LOGGING_CATEGORY(lcLocalSTT, "com.Tarnwick.Mirel.speech.LocalSTT", QtInfoMsg)
// whisper.cpp's and ggml's own lines: model details, timings. Off unless asked
// for (QT_LOGGING_RULES="com.Tarnwick.Mirel.speech.whisper.debug=true").
Q_LOGGING_CATEGORY(lcWhisper, "com.Tarnwick.Mirel.speech.whisper", QtInfoMsg)

namespace ph::speech {
namespace {

// Set by the first load that succeeds and not cleared when a recognizer goes, so it tells that a
// context was loaded at some time, not that one is held now.
std::atomic<bool> g_contextLoaded {false};

void whisperLog(ggml_log_level, const char *text, void *)
{
    // The text brings its own line ends, which would leave blank lines in the log; a text of line
    // ends alone is dropped.
    QByteArray line(text);
    while (line.endsWith('\n'))
        line.chop(1);
    if (!line.isEmpty())
        qCDebug(lcWhisper).noquote() << QString::fromUtf8(line);
}

void routeWhisperLogging()
{
    static std::once_flag once;
    std::call_once(once, [] { whisper_log_set(whisperLog, nullptr); });
}

bool isTrimmed(QChar c)
{
    // Takes tabs and Unicode space separators, the no-break space among them. Line feeds are in
    // neither group, so they stay in a segment's text.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString localSTTErrorText(LocalSTTError error)
{
    switch (error) {
    case LocalSTTError::ModelNotFound: return QStringLiteral("the speech model file is missing.");
    case LocalSTTError::CouldNotInitializeContext:
        return QStringLiteral("the speech model file is damaged or is not a speech model.");
    case LocalSTTError::Damaged: return QStringLiteral("the speech model file is damaged.");
    case LocalSTTError::NotTheExpectedModel:
        return QStringLiteral("the speech model file is not the expected one (its checksum differs).");
    }
    // Reached only by a value outside the enumerators; without a default case the compiler can
    // warn when a new error has no text.
    return {};
}

QString transcriptionErrorText(TranscriptionError error)
{
    switch (error) {
    case TranscriptionError::DecodeFailed: return QStringLiteral("the speech decoder failed on the audio.");
    case TranscriptionError::GivenUp: return QStringLiteral("the transcription was given up.");
    case TranscriptionError::NoModel: return QStringLiteral("no speech model could be loaded.");
    }
    return {};
}

bool whisperContextLoaded()
{
    return g_contextLoaded.load();
}

class LocalSTT::Worker
{
public:
    Worker()
    {
        // One thread makes the calls run one after another, as they share one whisper context.
        // With no expiry, that thread stays alive between calls.
        m_pool.setMaxThreadCount(1);
        m_pool.setExpiryTimeout(-1);
    }
    ~Worker() { m_pool.waitForDone(); }
    QThreadPool m_pool;
};

LocalSTT::LoadResult LocalSTT::load(const QString &modelPath)
{
    // Checked first so that a missing file is told apart from one whisper cannot read, which also
    // gives no context.
    if (!QFile::exists(modelPath))
        return LocalSTTError::ModelNotFound;
    // Comes before the context is made so that the model's loading lines go to the log category
    // too.
    routeWhisperLogging();
    static std::once_flag waitingNoted;
    std::call_once(waitingNoted, [] {
        if (!threadWaitingIsGoverned())
            qCInfo(lcLocalSTT) << "Decoding threads wait as OMP_WAIT_POLICY or GOMP_SPINCOUNT says";
    });
    whisper_context_params params = whisper_context_default_params();
    params.flash_attn = true;
    whisper_context *context = whisper_init_from_file_with_params(QFile::encodeName(modelPath).constData(), params);
    if (!context) {
        qCCritical(lcLocalSTT) << "whisper_init failed for" << modelPath;
        return LocalSTTError::CouldNotInitializeContext;
    }
    g_contextLoaded = true;
    // The last holder may let go on the recognizer's own worker (a
    // completion released there): a worker cannot wait for itself, so the
    // recognizer then goes on another thread, still after its worker is idle.
    return std::shared_ptr<LocalSTT>(new LocalSTT(context), [](LocalSTT *stt) {
        if (stt->m_workerThread.load() == QThread::currentThread())
            QThreadPool::globalInstance()->start([stt] { delete stt; });
        else
            delete stt;
    });
}

QFuture<LocalSTT::LoadResult> LocalSTT::loadInBackground(const QString &modelPath)
{
    auto promise = std::make_shared<QPromise<LoadResult>>();
    QFuture<LoadResult> future = promise->future();
    promise->start();
    // On a thread nothing waits for: a quit does not wait for the read.
    startModelLoad([promise, modelPath] {
        promise->addResult(load(modelPath));
        promise->finish();
    });
    return future;
}

RecognizerLoader LocalSTT::loader()
{
    return [](const QString &modelPath) {
        // The continuation has no context object, so it runs on the thread that finishes the load,
        // or at once on the caller's if the load is already done. It only turns the concrete
        // recognizer into its interface type and passes an error on unchanged.
        return loadInBackground(modelPath).then([](const LoadResult &loaded) -> RecognizerLoadResult {
            if (!loaded)
                return loaded.error();
            return std::shared_ptr<SpeechRecognizer>(loaded.value());
        });
    };
}

LocalSTT::LocalSTT(whisper_context *context)
    : m_context(context)
    , m_worker(std::make_unique<Worker>())
{ }

LocalSTT::~LocalSTT()
{
    // The order matters: the running decode is told to stop and waited for, then the pool goes,
    // and only then the context it was reading.
    shutDown();
    m_worker.reset();
    whisper_free(m_context);
}

void LocalSTT::cancelCurrent()
{
    // Stops only the decode under way. With the counter at 4, a running call began under 4 and
    // gives up once it reads 5; a queued call notes 5 when it begins and runs normally.
    ++m_cancelGeneration;
}

void LocalSTT::shutDown()
{
    // Set before the wait, so that a decode under way gives up at its next check instead of being
    // waited for to its end.
    m_closed = true;
    // Calls not begun are dropped: their promises complete canceled as they go.
    m_worker->m_pool.clear();
    m_worker->m_pool.waitForDone();
}

void LocalSTT::setParameterHook(ParameterHook hook)
{
    m_hook = std::move(hook);
}

QFuture<TranscriptionResult> LocalSTT::transcribe(std::vector<float> samples, const QString &language,
                                                  const std::optional<QString> &prompt)
{
    auto promise = std::make_shared<QPromise<TranscriptionResult>>();
    QFuture<TranscriptionResult> future = promise->future();
    promise->start();
    // After a shutdown the caller still gets a finished future, canceled and without a result.
    if (m_closed) {
        future.cancel();
        promise->finish();
        return future;
    }
    m_worker->m_pool.start([this, promise, samples = std::move(samples), language, prompt] {
        // Noted before any work, so that the deleter given in load can tell when the last holder
        // lets go on this very thread.
        m_workerThread = QThread::currentThread();
        // The flag is read again here because the recognizer may have closed while the call was
        // queued. No result, from this or from a decode given up, becomes a cancellation.
        if (auto result = m_closed ? std::nullopt : run(samples, language, prompt))
            promise->addResult(std::move(*result));
        else
            promise->future().cancel();
        promise->finish();
    });
    return future;
}

int LocalSTT::threadCount(int processors)
{
    // Leaves two processors to the rest of the machine, within 1 to 8 threads: 2 processors give
    // 1, 6 give 4, 16 give 8.
    return std::min(std::max(processors - 2, 1), 8);
}

whisper_full_params LocalSTT::decodeParameters(int threads, const char *language, const char *prompt)
{
    // The result keeps the language and prompt pointers without copying the text, so both strings
    // must outlive the decode.
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.n_threads = threads;
    params.translate = false;
    // Each call starts without the text of the one before, so separate recordings do not influence
    // each other.
    params.no_context = true;
    params.single_segment = false;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    params.offset_ms = 0;
    params.language = language;
    if (prompt && *prompt) {
        params.initial_prompt = prompt;
        // Puts the prompt before every window of a long recording, not just the first.
        params.carry_initial_prompt = true;
    }
    return params;
}

std::optional<TranscriptSegment> LocalSTT::makeSegment(const char *text, qint64 t0, qint64 t1)
{
    const QString raw = QString::fromUtf8(text ? text : "");
    qsizetype begin = 0;
    qsizetype end = raw.size();
    while (begin < end && isTrimmed(raw.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(raw.at(end - 1)))
        --end;
    if (begin == end)
        return std::nullopt;
    // Whisper counts time in hundredths of a second, so a t0 of 150 becomes 1500 ms.
    return TranscriptSegment {QUuid::createUuid(), raw.mid(begin, end - begin), t0 * 10, t1 * 10};
}

namespace {

// What whisper asks between the steps of a decode (on one thread): whether
// to stop. It also lets the decode's threads follow the machine's load.
struct CancelCheck
{
    const std::atomic<bool> *closed;
    const std::atomic<quint64> *generation;
    // The counter's value when the decode began; any other value now means a cancel came since.
    quint64 begunUnder;
    DecodeThreads *threads;

    static bool abort(void *data)
    {
        auto *check = static_cast<CancelCheck *>(data);
        // Done at every poll, before the answer, as this callback is the only regular chance to
        // adapt the threads during a decode.
        check->threads->recheck();
        return givenUp(check);
    }
    static bool givenUp(const CancelCheck *check)
    {
        return check->closed->load() || check->generation->load() != check->begunUnder;
    }
};

} // namespace

std::optional<TranscriptionResult> LocalSTT::run(const std::vector<float> &samples, const QString &language,
                                                 const std::optional<QString> &prompt)
{
    if (samples.empty())
        return TranscriptionResult(QList<TranscriptSegment>());
    // Named locals keep the UTF-8 bytes alive until whisper_full returns, since the parameters
    // only point at them.
    const QByteArray languageText = language.toUtf8();
    const QByteArray promptText = prompt.value_or(QString()).toUtf8();
    whisper_full_params params
        = decodeParameters(threadCount(QThread::idealThreadCount()), languageText.constData(), promptText.constData());
    // The hook sees the finished defaults and may change them, the thread count included, which is
    // read just after. The abort callback is set later, so a hook cannot displace it.
    if (m_hook)
        m_hook(params);
    DecodeThreads threads(params.n_threads);
    CancelCheck check {&m_closed, &m_cancelGeneration, m_cancelGeneration.load(), &threads};
    params.abort_callback = &CancelCheck::abort;
    params.abort_callback_user_data = &check;
    const int failed = whisper_full(m_context, params, samples.data(), int(samples.size()));
    // Asked before the return code, because an aborted decode also returns a failure and would be
    // reported as DecodeFailed. A cancel that lands just as the decode completes discards its text
    // as well.
    if (CancelCheck::givenUp(&check)) {
        qCInfo(lcLocalSTT) << "A decode of" << samples.size() << "samples was given up";
        return std::nullopt;
    }
    if (failed != 0) {
        qCCritical(lcLocalSTT) << "whisper_full failed on" << samples.size() << "samples";
        return TranscriptionResult(TranscriptionError::DecodeFailed);
    }
    QList<TranscriptSegment> segments;
    const int count = whisper_full_n_segments(m_context);
    for (int i = 0; i < count; ++i) {
        // Segments of nothing but blanks are skipped, so a successful result may hold fewer
        // segments than whisper counted, or none.
        if (auto segment
            = makeSegment(whisper_full_get_segment_text(m_context, i), whisper_full_get_segment_t0(m_context, i),
                          whisper_full_get_segment_t1(m_context, i)))
            segments.append(std::move(*segment));
    }
    return TranscriptionResult(std::move(segments));
}

} // namespace ph::speech
