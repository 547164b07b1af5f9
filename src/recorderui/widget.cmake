# The floating widget's forms and their root, with the view models of the
# brief card and of the newest transcript lines.
list(APPEND RECORDERUI_SOURCES
    OrvoBriefCard.cpp OrvoBriefCard.h
    OrvoRecentLines.cpp OrvoRecentLines.h
)
set_source_files_properties(qml/OrvoMotion.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
list(APPEND RECORDERUI_QML_FILES
    qml/OrvoBarContent.qml
    qml/OrvoBriefSectionTitle.qml
    qml/OrvoBriefThreadList.qml
    qml/OrvoBriefView.qml
    qml/OrvoCallKindChip.qml
    qml/OrvoDetectedBar.qml
    qml/OrvoErrorBar.qml
    qml/OrvoFormSlot.qml
    qml/OrvoIdleBar.qml
    qml/OrvoMotion.qml
    qml/OrvoPauseButton.qml
    qml/OrvoProcessingBar.qml
    qml/OrvoShareHidden.qml
    qml/OrvoShield.qml
    qml/OrvoShieldRecording.qml
    qml/OrvoShieldRest.qml
    qml/OrvoSignalChip.qml
    qml/OrvoSignalsRow.qml
    qml/OrvoStopButton.qml
    qml/OrvoSummaryCard.qml
    qml/OrvoTalkRatio.qml
    qml/OrvoWaveform.qml
    qml/OrvoWidgetExpanded.qml
    qml/OrvoWidgetRoot.qml
    qml/RecordPill.qml
)
