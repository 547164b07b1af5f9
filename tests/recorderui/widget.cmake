# Tests of the recorder's widget part: the rules of its view models, and its
# forms drawn offscreen (pictures in build/screenshots/recorderui).
ph_add_test(tst_orvowidgetmodels LABEL recorderui SOURCES tst_orvowidgetmodels.cpp FakeRecording.h
    LIBS ph_recorderui)
ph_add_test(tst_orvowidgetviews LABEL recorderui SOURCES tst_orvowidgetviews.cpp FakeRecording.h
    ../support/WindowPictures.h LIBS ph_recorderui Qt6::Quick)
target_compile_definitions(tst_orvowidgetviews PRIVATE PH_SCREENSHOT_DEFAULT_DIR="${CMAKE_BINARY_DIR}/screenshots/recorderui")
# The widget's root in the live-coach widget's face, as the floating panel hosts it.
ph_add_test(tst_orvowidgethost LABEL recorderui SOURCES tst_orvowidgethost.cpp FakeRecording.h
    ../support/WindowPictures.h LIBS ph_platform_audio_fake ph_recorderui ph_widget Qt6::Quick)
target_compile_definitions(tst_orvowidgethost PRIVATE PH_SCREENSHOT_DEFAULT_DIR="${CMAKE_BINARY_DIR}/screenshots/recorderui")
