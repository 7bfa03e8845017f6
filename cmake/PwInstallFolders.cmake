# What the install writes, noted for the uninstall: the files in
# PW_INSTALL_FILES_FILE, each by its whole path (below DESTDIR where one is
# given, which install_manifest.txt leaves out), and the folders it makes
# in PW_INSTALL_FOLDERS_FILE; the uninstall removes the files, then those
# folders it leaves empty. A package's staging install (CPack's) is not
# noted. Included by the install
# before it writes a file (pw_install_folders_before: each folder of
# PW_INSTALL_DESTINATIONS, relative to the prefix or absolute, and of the
# trees PW_INSTALL_TREES, SOURCE=DESTINATION, each subfolder of SOURCE
# landing below DESTINATION, that is not there yet, with the folders above
# it up to the first that is) and after the last
# (pw_install_folders_after: those of them that are there now, and the
# files). A folder noted by an earlier install stays noted.

function(pw_install_is_packaging out)
  if("${CMAKE_INSTALL_PREFIX}$ENV{DESTDIR}" MATCHES "/_CPack_Packages/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# DESTINATION as the install writes it: below DESTDIR, an absolute one
# too, as file(INSTALL) puts it.
function(pw_install_full_path destination out)
  if(NOT IS_ABSOLUTE "${destination}")
    set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  set(${out} "$ENV{DESTDIR}${destination}" PARENT_SCOPE)
endfunction()

function(pw_install_folders_before)
  set(_folders)
  set(_destinations ${PW_INSTALL_DESTINATIONS})
  foreach(_tree ${PW_INSTALL_TREES})
    string(REPLACE "=" ";" _tree "${_tree}")
    list(GET _tree 0 _source)
    list(GET _tree 1 _destination)
    file(GLOB_RECURSE _below LIST_DIRECTORIES true RELATIVE "${_source}" "${_source}/*")
    foreach(_entry ${_below})
      if(IS_DIRECTORY "${_source}/${_entry}")
        list(APPEND _destinations "${_destination}/${_entry}")
      endif()
    endforeach()
  endforeach()
  foreach(_destination ${_destinations})
    pw_install_full_path("${_destination}" _folder)
    cmake_path(NORMAL_PATH _folder)
    string(REGEX REPLACE "(.)/$" "\\1" _folder "${_folder}")
    while(NOT EXISTS "${_folder}" AND NOT _folder STREQUAL "/")
      list(APPEND _folders "${_folder}")
      cmake_path(GET _folder PARENT_PATH _folder)
    endwhile()
  endforeach()
  set(PW_INSTALL_FOLDERS_MISSING ${_folders} PARENT_SCOPE)
endfunction()

function(pw_install_folders_after)
  pw_install_is_packaging(_packaging)
  if(_packaging)
    return()
  endif()
  set(_files)
  foreach(_file ${CMAKE_INSTALL_MANIFEST_FILES})
    list(APPEND _files "$ENV{DESTDIR}${_file}")
  endforeach()
  list(JOIN _files "\n" _text)
  file(WRITE "${PW_INSTALL_FILES_FILE}" "${_text}\n")
  set(_folders)
  foreach(_folder ${PW_INSTALL_FOLDERS_MISSING})
    if(IS_DIRECTORY "${_folder}")
      list(APPEND _folders "${_folder}")
    endif()
  endforeach()
  if(EXISTS "${PW_INSTALL_FOLDERS_FILE}")
    file(STRINGS "${PW_INSTALL_FOLDERS_FILE}" _noted)
    list(APPEND _folders ${_noted})
  endif()
  list(REMOVE_DUPLICATES _folders)
  list(SORT _folders)
  list(JOIN _folders "\n" _text)
  if(_folders)
    file(WRITE "${PW_INSTALL_FOLDERS_FILE}" "${_text}\n")
  endif()
endfunction()
