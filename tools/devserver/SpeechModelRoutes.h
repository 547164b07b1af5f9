#pragma once

#include <QByteArray>
#include <QString>

namespace ph::devserver {

class DevServer;

// Stands in for the speech model host: serves one model file (the generated
// test model) as "/models/ggml-tiny.en.bin" and "/models/ggml-base.en.bin",
// and its digest as "/models/SHA256SUMS". The file is read once, at the
// first request. Returns the file's SHA-256 in hex (empty when it cannot be
// read; the routes then answer 404).
QByteArray serveSpeechModels(DevServer &server, const QString &modelFile);

} // namespace ph::devserver
