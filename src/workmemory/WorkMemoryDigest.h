#pragma once

// What work memory keeps of the windows the user worked in: one visit per
// stretch of captures of one application, window and site.

#include <QDateTime>
#include <QString>

#include <optional>

namespace ph::workmemory {

struct WorkMemoryDigest
{
    struct Visit
    {
        QDateTime capturedAt;
        QString appName;
        std::optional<QString> windowTitle;
        std::optional<QString> domain; // the site's host name, for a browser
        int represents = 1; // how many captures the visit stands for
        friend bool operator==(const Visit &, const Visit &) = default;
    };
};

} // namespace ph::workmemory
