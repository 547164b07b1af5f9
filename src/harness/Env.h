#pragma once

// The developer harnesses' switches: environment variables named "PH_...",
// read again on every call and never cached, so the answers are cheap, free
// of side effects and safe from any thread. In a user build (core/BuildKind.h)
// no switch is read: every variable counts as absent.
//
// "Present" means the variable exists, whatever its value, the empty value
// included. Value tests compare the whole value exactly and case-sensitively
// (nothing is trimmed: "1 " is not "1"); prefix and suffix tests treat an
// absent variable as the empty text.

#include "dashboard/DashboardTab.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace ph::harness {

class Env
{
public:
    Env() = delete;

    // The raw reads: none when the variable is absent (or in a user build).
    static std::optional<QString> value(const char *name);
    static bool isPresent(const char *name);
    // The value, the empty text when absent.
    static QString text(const char *name);
    static bool equals(const char *name, QStringView expected);

    // The surface preview: "PH_SURFACE_PREVIEW" holds "1" or a board name.
    static bool isPreviewEnabled();
    // The value of "PH_SURFACE_PREVIEW" (the board name, "1" for the root
    // board); empty when the preview is not enabled.
    static QString previewName();
    // "PH_SURFACE_PREVIEW_FIXTURE", the empty text when absent.
    static QString fixtureRoute();
    // The preview is on and the route names a fixture route (a real screen
    // over fixtures in place of the boards).
    static bool isFixtureRoute();
    // The preview is on and the route starts with "live-": the screens load
    // for real.
    static bool isLiveFixtureRoute();
    // A fixture route that is not live: the screens take fixture data.
    static bool usesFixtureData() { return isFixtureRoute() && !isLiveFixtureRoute(); }
    // The dashboard's landing tab from "PH_SURFACE_PREVIEW_TAB" (fixture data only).
    static std::optional<dashboard::DashboardTab> fixtureTab();
    // The tab, call, brief and settings page the route's suffix asks for.
    static std::optional<dashboard::DashboardTab> fixtureRouteTab();
    static std::optional<qint64> fixtureInsightsCallId();
    static std::optional<qint64> fixtureBriefCallId();
    static std::optional<QString> fixtureSubPage();
    // "PH_SURFACE_PREVIEW_EXPANDED" is "1" (whether or not the preview is on).
    static bool isExpandedPreview();

    // "PH_ORVO_SELFTEST" is exactly "1".
    static bool isRecorderSelfTestRequested();
    // "PH_MENUBAR_PROBE" is exactly "1".
    static bool isMenuBarProbeRequested();
    // Any switch of a harness launch is present (a second copy runs beside
    // the first, and starts nothing that records or writes its stores).
    static bool isHarnessLaunch();

    // The switches of a harness launch, in the order they are tested.
    static const QList<const char *> &harnessLaunchSwitches();

    // The board names "PH_SURFACE_PREVIEW" accepts, "1" last.
    static const QStringList &previewNames();
};

} // namespace ph::harness
