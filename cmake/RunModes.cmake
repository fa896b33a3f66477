# What each mode of scripts/run needs, as one target a mode (run_<mode>): the mode's programs and
# the components it registers, and nothing else - no test, benchmark or fuzz program - so that a
# first run builds in minutes.
#
# vocaline_run_mode(MODE PROGRAMS targets... MODULES targets...): the target run_MODE builds them
# all; the build folder's run/MODE.modules lists the MODULES' files, one a line in the order given,
# for the mode's script to register (the list is the one place that names them).
function(vocaline_run_mode mode)
    cmake_parse_arguments(ARG "" "" "PROGRAMS;MODULES" ${ARGN})
    add_custom_target(run_${mode})
    add_dependencies(run_${mode} ${ARG_PROGRAMS} ${ARG_MODULES})
    set(files)
    foreach(module ${ARG_MODULES})
        list(APPEND files "$<TARGET_FILE:${module}>")
    endforeach()
    list(JOIN files "\n" lines)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/run/${mode}.modules CONTENT "${lines}\n")
endfunction()

# scripts/run-vlspeak4: the main program, with the doubles first, then the real components over
# them, so that the one double left is the pop-up menu library's, outside the system; vlrun lists
# the voices the run's machine offers; vlfolders checks the run's folders.
# With --speech-server it also registers the speech-server engine (run/speech_server.modules).
vocaline_run_mode(vlspeak4
    PROGRAMS VLspeak4 vlregsvr vlvoices vlbrowser vlrun vlfolders qlSpeechServerPlugin
    MODULES AppDoubles Config Locale FirstRun qlCommunicationControl qlSpeechControlBase
            qlSpeechControl qlSapi5Plugin vlhtmlctrl Toolbar vl4tray Linkscout ReaderWin VLPopup
            Shadeover VLHook MBColorPicker ExtInstall Translator VLDictionary Dictionary PdfWatch)
vocaline_run_mode(speech_server PROGRAMS vlrun MODULES qlSpeechServerPlugin)
# vlrun registers its own components (tools/RunScenario/MachineSetup.cpp); the page mode is vlrun's.
vocaline_run_mode(vlrun PROGRAMS vlrun)
vocaline_run_mode(page PROGRAMS vlrun)
vocaline_run_mode(commsprobe PROGRAMS CommsProbe vlregsvr MODULES qlCommunicationControl)
vocaline_run_mode(engineprobe PROGRAMS EngineProbe vlregsvr
    MODULES qlSpeechControlBase qlECIPlugin vl_eci)
vocaline_run_mode(ctrltest PROGRAMS CtrlTest vlregsvr MODULES vlhtmlctrl)
