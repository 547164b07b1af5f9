#pragma once

#include "devserver/DevServer.h"

namespace ph::devserver {

// The company-logo and favicon services, as the application asks them when
// its configuration points them at the development backend:
// "GET /logos/<domain>?size=N..." and "GET /s2/favicons?domain=D&sz=N" answer
// a PNG of N pixels whose colour follows the domain. A domain that starts
// with "missing" is answered 404, as the services do for unknown companies.
// Google Calendar's day logos ("GET /calendar/images/dynamiclogo_2020q4/
// calendar_<day>_2x.png") answer the picture of "calendar-<day>".
void serveLogos(DevServer &server);

// The same three services answering 404 for every picture, as they do for a
// company they do not know: the application then draws its own letter tiles.
// Routed after serveLogos, these answers win.
void refuseLogos(DevServer &server);

// The picture both routes answer for a domain (tests compare it).
QByteArray logoPng(const QString &domain, int pixels);

} // namespace ph::devserver
