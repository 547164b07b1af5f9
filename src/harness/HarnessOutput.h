#pragma once

// What a developer harness prints and how it ends the process: whole lines,
// each written and flushed at once (so nothing is lost when the process ends
// right after), and an exit that skips the application's terminate steps.

#include <QByteArray>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace ph::harness {

class HarnessOutput
{
public:
    HarnessOutput() = delete;

    // One line on standard output (UTF-8, a newline added), flushed.
    static void line(QStringView text);
    static void lines(const QStringList &texts);
    // One line on standard error, in one write.
    static void errorLine(QStringView text);
    // Flushes both streams and ends the process at once with `status`: no
    // terminate step, exit handler or destructor runs.
    [[noreturn]] static void exitNow(int status);

    // A new folder only this user can enter, named `prefix` and six random
    // characters, in the runtime folder ($XDG_RUNTIME_DIR) or else the
    // temporary one; empty when it could not be made.
    static QString privateFolder(const QString &prefix);
    // Writes `bytes` at `path`, replacing the contents of a plain file of
    // this user there; a symbolic link, a pipe or anything else is refused
    // and left as it is. Nothing on success, else why not.
    static std::optional<QString> writeFile(const QString &path, const QByteArray &bytes);
};

} // namespace ph::harness
