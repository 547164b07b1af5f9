#pragma once

// One row of the backend's integration status list (GET
// "api/integration/status/"). A row is strict (flags must be JSON booleans);
// the list keeps the rows that decode and counts the ones it left out.

#include "records/Wire.h"

namespace ph::records {

struct IntegrationStatusItem
{
    QString integrationType; // the backend's name of the integration
    bool isConnected = false;
    bool isExpired = false;

    const QString &id() const { return integrationType; }
    static IntegrationStatusItem fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const IntegrationStatusItem &, const IntegrationStatusItem &) = default;
};

// The reply: a JSON array of rows. Anything but an array fails.
struct IntegrationStatusList
{
    QList<IntegrationStatusItem> items;
    qint64 droppedRows = 0;

    static IntegrationStatusList fromJson(const Json &value);
};

} // namespace ph::records
