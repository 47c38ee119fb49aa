# The report engine's stages: one static library per folder of src/report.
#
# ventor_report_stage(<folder> SOURCES ... [STAGES <folders it uses>] [LIBS ...] [PRIVATE_LIBS ...])
# makes ventor_report_<folder>, linked to the stages it names and nothing else of the engine.
# Two checks keep the direction: every stage is linked whole on its own (a symbol taken from a
# stage it does not name fails the build), and the test report_layers reads the includes of
# every file (a header of a stage it does not name, directly or through one it does, fails).
function(ventor_report_stage folder)
  cmake_parse_arguments(S "" "" "SOURCES;STAGES;LIBS;PRIVATE_LIBS" ${ARGN})
  set(lib ventor_report_${folder})
  add_library(${lib} STATIC ${S_SOURCES})
  set(stageLibs ${S_STAGES})
  list(TRANSFORM stageLibs PREPEND ventor_report_)
  target_link_libraries(${lib} PUBLIC ${stageLibs} ventor_util ${S_LIBS} PRIVATE ${S_PRIVATE_LIBS})
  string(REPLACE ";" "," uses "${S_STAGES}")
  set_property(GLOBAL APPEND PROPERTY VENTOR_REPORT_STAGES "${folder}:${uses}")

  set(main ${CMAKE_CURRENT_BINARY_DIR}/${lib}_link_check.cpp)
  file(WRITE ${main} "// Links every object of ${lib} with only the libraries it declares.\nint main() { return 0; }\n")
  add_executable(${lib}_link_check ${main})
  target_link_libraries(${lib}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
endfunction()
