#include "meetinglibrary/Feature.h"

#include "intelligence/MeetingSummarizer.h"
#include "intelligence/Resummarize.h"
#include "meetinglibrary/OrvoMeetingDetail.h"
#include "recorder/OrvoHistoryStore.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sequences.h"

namespace ph::meetinglibrary {

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("meetings.detail"), shell::Placement::Detail, QStringLiteral("meeting"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/MeetingLibrary/OrvoMeetingDetailView.qml"))});
    // Regenerating a summary uses the summarizer a fresh recording gets. A
    // test that set its own services keeps them.
    context.launch.add(shell::LaunchPhase::MeetingServices, QStringLiteral("meeting-library"), [] {
        OrvoMeetingDetail::Services services = OrvoMeetingDetail::defaultServices();
        if (services.resummarizer)
            return;
        // Kept for the life of the process (never destroyed after the
        // application object, whose threads they use).
        static auto *summarizer = new intelligence::MeetingSummarizer;
        static auto *resummarizer
            = new intelligence::OrvoResummarizer(recorder::OrvoHistoryStore::shared(), *summarizer);
        services.resummarizer = resummarizer;
        OrvoMeetingDetail::setDefaultServices(services);
    });
}

} // namespace ph::meetinglibrary
