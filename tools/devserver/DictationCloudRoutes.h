#pragma once

#include "devserver/DevServer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace ph::devserver {

class Backend;

// The cloud speech and chat services dictation calls, as OpenAI-compatible
// endpoints on the devserver:
//   Groq:    "/groq/openai/v1/audio/transcriptions", "/groq/openai/v1/chat/completions"
//   OpenAI:  "/openai/v1/audio/transcriptions",      "/openai/v1/chat/completions"
//   hosted:  "/api/dictation/groq/audio/transcriptions", "/api/dictation/groq/chat/completions"
// Groq and OpenAI take the user's key as bearer token (groqKey, openAIKey;
// another key is answered 401); the hosted routes take the backend's signed-in
// access tokens (an expired one is answered 401, so the client refreshes).
//
// Speech: a multipart form with "model", "response_format", an optional
// "prompt" and the file "audio.wav", which must be a 16 kHz mono 16-bit WAV
// (else 400); a silent file is answered {"text": ""}, one with sound
// {"text": transcript}. Chat: {"choices": [{"message": {"content": ...}}]}
// with the answer of `chatAnswer` (by default the user message as it came),
// or "H" for a key test (max_tokens 1).
//
// Scripted failures go first, in order: failNext() with a status, a body that
// is not JSON, or no answer in time (a reply 30 s late: a client with a short
// deadline sees a transport failure). DevServer::enqueue underneath.
class DictationCloudRoutes : public QObject
{
    Q_OBJECT
public:
    enum class Service { Groq, OpenAI, Hosted };
    enum class Endpoint { Speech, Chat };
    enum class Failure { NotJSON, Stalled };

    DictationCloudRoutes(DevServer &server, Backend &backend, QObject *parent = nullptr);

    static QString path(Service service, Endpoint endpoint);

    QString groqKey = QStringLiteral("gsk_test_key");
    QString openAIKey = QStringLiteral("sk-test-key");
    QString transcript = QStringLiteral("We met at the trade fair.");
    double loudRms = 0.01; // a file whose RMS (of -1...1 samples) reaches this carries sound
    std::function<QString(const QString &systemPrompt, const QString &text)> chatAnswer;

    void failNext(Service service, Endpoint endpoint, int status, const QByteArray &body = "{}");
    void failNext(Service service, Endpoint endpoint, Failure failure);

    // What the last speech request carried.
    struct Upload
    {
        QString model;
        QString prompt;
        bool hasPrompt = false;
        QByteArray file;
        double rms = 0;
    };
    const Upload &lastUpload() const { return m_lastUpload; }
    int speechRequests() const { return m_speechRequests; }
    int chatRequests() const { return m_chatRequests; }

    // The parts of a multipart form (name -> bytes); empty when it does not parse.
    static QMap<QString, QByteArray> formParts(const Request &request);

private:
    Reply speech(Service service, const Request &request);
    Reply chat(Service service, const Request &request);
    bool authorised(Service service, const Request &request) const;

    DevServer &m_server;
    Backend &m_backend;
    Upload m_lastUpload;
    int m_speechRequests = 0;
    int m_chatRequests = 0;
};

} // namespace ph::devserver
