# Gives a Windows program `target` its icon, a version resource that
# describes it as `description` and, where a third argument names one, its
# manifest.
function(domainsammler_windows_resources target description)
  set(PROGRAM ${target})
  set(DESCRIPTION ${description})
  set(ICON ${PROJECT_SOURCE_DIR}/packaging/windows/domainsammler.ico)
  set(MANIFEST "")
  if(ARGC GREATER 2)
    set(MANIFEST "1 24 \"${ARGV2}\"")  # RT_MANIFEST for the process
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc}
                 @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
