# Gives a Windows program `target` its icon and a version resource that
# describes it as `description`.
function(domainsammler_windows_resources target description)
  set(PROGRAM ${target})
  set(DESCRIPTION ${description})
  set(ICON ${PROJECT_SOURCE_DIR}/packaging/windows/domainsammler.ico)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc}
                 @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
