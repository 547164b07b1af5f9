#pragma once

#include "meetings/MeetingModel.h"

#include <QList>

#include <memory>

namespace ph::platform::x11 {
class WindowList;
struct WindowInfo;
} // namespace ph::platform::x11

namespace ph::meetings {

// Meetings running in a web browser: one entry per browser and meeting
// service found, named after the browser. Called on the detector's
// background thread.
class BrowserMeetingSource
{
public:
    virtual ~BrowserMeetingSource() = default;
    virtual QList<DetectedMeetingApp> browserMeetings() = 0;
};

// Reads the titles of the browsers' windows (the front tab's page title) and
// recognises the services by the titles their meeting pages carry.
class WindowTitleMeetingSource final : public BrowserMeetingSource
{
public:
    explicit WindowTitleMeetingSource(std::unique_ptr<platform::x11::WindowList> windows);
    ~WindowTitleMeetingSource() override;

    QList<DetectedMeetingApp> browserMeetings() override;

    // The meeting services a page title names, in pattern order.
    static QList<MeetingType> meetingTypesOfTitle(const QString &title);
    // The browser windows' meetings: in window order, then pattern order; one
    // entry per browser and type.
    static QList<DetectedMeetingApp> meetingsIn(const QList<platform::x11::WindowInfo> &windows);

private:
    std::unique_ptr<platform::x11::WindowList> m_windows;
};

} // namespace ph::meetings
