#include "harness/HarnessOutput.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace ph::harness {

namespace {

void writeAll(int descriptor, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(left));
        if (written < 0)
            return; // a closed stream: the line is lost, the harness goes on
        data += written;
        left -= written;
    }
}

} // namespace

void HarnessOutput::line(QStringView text)
{
    std::fflush(stdout);
    writeAll(STDOUT_FILENO, text.toUtf8() + '\n');
}

void HarnessOutput::lines(const QStringList &texts)
{
    for (const QString &text : texts)
        line(text);
}

void HarnessOutput::errorLine(QStringView text)
{
    std::fflush(stderr);
    writeAll(STDERR_FILENO, text.toUtf8() + '\n');
}

void HarnessOutput::exitNow(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

} // namespace ph::harness
