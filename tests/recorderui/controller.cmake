# Tests of the recorder's controller part.
ph_add_test(tst_widgetcontroller LABEL recorderui
    SOURCES tst_widgetcontroller.cpp ../support/RecordingRig.h ../support/ScriptedRecognizer.h
    LIBS ph_platform_audio_fake ph_recorderui ph_platform TIMEOUT 300)
# The widget end to end: its root over the real controller, the recording on
# the test services' PulseAudio and the real processing, driven with the mouse
# (pictures in build/screenshots/recorderui).
ph_add_test(tst_widgetendtoend LABEL recorderui
    SOURCES tst_widgetendtoend.cpp ProcessingRig.h ../capture/PulseTestTools.h ../support/ScriptedRecognizer.h
    ../support/WindowPictures.h
    LIBS ph_recorderui ph_platform Qt6::Quick TIMEOUT 600)
target_compile_definitions(tst_widgetendtoend PRIVATE
    PH_SCREENSHOT_DEFAULT_DIR="${CMAKE_BINARY_DIR}/screenshots/recorderui")
