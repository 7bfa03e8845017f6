# The dynamic loader's cache (ldconfig), renewed where a shared library was
# installed or removed in a folder the loader searches: without it a
# program linked with the library cannot load it until the next ldconfig.
# Included by the install (pw_loader_cache_after_install) and by the
# uninstall (pw_loader_cache_renew).

# Whether FOLDER is one the dynamic loader searches (its configured folders
# and the built-in ones, as ldconfig lists them).
function(pw_loader_searches folder out)
  set(${out} FALSE PARENT_SCOPE)
  find_program(_ldconfig ldconfig PATHS /sbin /usr/sbin NO_CACHE)
  if(NOT _ldconfig OR NOT IS_DIRECTORY "${folder}")
    return()
  endif()
  execute_process(COMMAND ${_ldconfig} -v -N -X OUTPUT_VARIABLE _listing ERROR_QUIET)
  file(REAL_PATH "${folder}" _folder)
  string(REGEX MATCHALL "(^|\n)/[^:\n]*:" _lines "${_listing}")
  foreach(_line ${_lines})
    string(REGEX REPLACE "^\n?(/[^:]*):$" "\\1" _searched "${_line}")
    if(IS_DIRECTORY "${_searched}")
      file(REAL_PATH "${_searched}" _searched)
      if(_searched STREQUAL _folder)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

# Runs ldconfig for a change (WHAT) in FOLDER, one the loader searches: as
# root, whose cache it is; else says that it is to be run.
function(pw_loader_cache_renew folder what)
  execute_process(COMMAND id -u OUTPUT_VARIABLE _uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_program(_ldconfig ldconfig PATHS /sbin /usr/sbin NO_CACHE)
  if(_uid STREQUAL "0")
    execute_process(COMMAND ${_ldconfig} RESULT_VARIABLE _result)
    if(_result EQUAL 0)
      message(STATUS "Renewed the dynamic loader's cache (ldconfig) for ${what} ${folder}")
      return()
    endif()
  endif()
  message(WARNING "Run ldconfig as root: the dynamic loader's cache does not yet know ${what} ${folder}")
endfunction()

# After the install: the library's folder, where this install wrote
# PW_LIBRARY_FILE and DESTDIR is not set (a staging folder is the
# packager's, whose package renews the cache when it is installed).
function(pw_loader_cache_after_install)
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
  endif()
  foreach(_file ${CMAKE_INSTALL_MANIFEST_FILES})
    get_filename_component(_name "${_file}" NAME)
    if(_name STREQUAL PW_LIBRARY_FILE)
      get_filename_component(_folder "${_file}" DIRECTORY)
      pw_loader_searches("${_folder}" _searched)
      if(_searched)
        pw_loader_cache_renew("${_folder}" "the library installed in")
      else()
        message(STATUS "${_folder} is not a folder the dynamic loader searches: a program linked with "
                       "${PW_LIBRARY_FILE} runs with LD_LIBRARY_PATH=${_folder}")
      endif()
    endif()
  endforeach()
endfunction()
