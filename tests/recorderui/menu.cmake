# Tests of the recorder's menu part: its rules and actions over a real
# coordinator on the in-memory sound server, and its pictures offscreen.
ph_add_test(tst_menurules LABEL recorderui SOURCES tst_menurules.cpp MenuFixture.h ../support/RecordingRig.h
    ../support/ScriptedRecognizer.h
    LIBS ph_platform_fake ph_platform_audio_fake ph_recorderui ph_preview ph_platform ENV TZ=America/New_York)
ph_add_test(tst_menupictures LABEL recorderui SOURCES tst_menupictures.cpp MenuFixture.h ../support/RecordingRig.h
    ../support/ScriptedRecognizer.h ../support/WindowPictures.h
    LIBS ph_platform_fake ph_platform_audio_fake ph_recorderui ph_preview ph_platform Qt6::Quick Qt6::Network ENV
    TZ=America/New_York)
target_compile_definitions(tst_menupictures PRIVATE
    PH_SCREENSHOT_DEFAULT_DIR="${CMAKE_BINARY_DIR}/screenshots")
# The menu's window and the focus on the test services' X server.
ph_add_test(tst_menupopupwindow LABEL recorderui SOURCES tst_menupopupwindow.cpp MenuFixture.h
    ../support/RecordingRig.h ../support/ScriptedRecognizer.h ../support/WindowTestMain.h
    LIBS ph_platform_fake ph_platform_audio_fake ph_recorderui ph_platform Qt6::Quick Qt6::Widgets ENV
    TZ=America/New_York)
set_tests_properties(tst_menupopupwindow PROPERTIES RESOURCE_LOCK xserver)
