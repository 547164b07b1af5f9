#pragma once

// A folder made read-only for as long as the guard lives. The tests run as
// root on the build machines, where mode bits alone stop nothing: the guard
// then also takes the permission override (CAP_DAC_OVERRIDE) out of the
// calling thread's effective capabilities, and gives it back at the end.

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ph::test {

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        struct stat info
        { };
        if (::stat(m_path.constData(), &info) == 0)
            m_mode = info.st_mode & 07777;
        ::chmod(m_path.constData(), 0500);
        setOverride(false);
    }
    ~ReadOnlyFolder()
    {
        setOverride(true);
        ::chmod(m_path.constData(), m_mode);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

private:
    static void setOverride(bool on)
    {
        __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return;
        const unsigned bit = 1u << CAP_DAC_OVERRIDE;
        if (on)
            data[0].effective |= data[0].permitted & bit;
        else
            data[0].effective &= ~bit;
        ::syscall(SYS_capset, &header, data);
    }

    QByteArray m_path;
    mode_t m_mode = 0700;
};

} // namespace ph::test
