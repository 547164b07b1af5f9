#pragma once

// What a developer harness prints and how it ends the process: whole lines,
// each written and flushed at once (so nothing is lost when the process ends
// right after), and an exit that skips the application's terminate steps.

#include <QStringList>
#include <QStringView>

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
};

} // namespace ph::harness
