#pragma once

#include <QString>

namespace ph::recorder {

// A length of audio as the recorder's notices say it: "3 min 26 s", "40 s".
QString audioLengthText(qint64 seconds);

} // namespace ph::recorder
