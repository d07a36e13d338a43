# The licence texts of the libraries the programs link (the Debian packages'
# copyright files and the licences they refer to, from 3rdPartyLicenses/ of
# the sources), copied beside each program into "3rdPartyLicenses", where
# the About boxes point.
file(GLOB TES_LICENSE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/3rdPartyLicenses/*.txt)

function(tes_licenses_beside target)
  set(beside ${CMAKE_CURRENT_BINARY_DIR}/3rdPartyLicenses)
  set(copies)
  foreach(file IN LISTS TES_LICENSE_FILES)
    get_filename_component(name ${file} NAME)
    list(APPEND copies ${beside}/${name})
  endforeach()
  add_custom_command(
    OUTPUT ${copies}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${beside}
    COMMAND ${CMAKE_COMMAND} -E copy ${TES_LICENSE_FILES} ${beside}
    DEPENDS ${TES_LICENSE_FILES}
    COMMENT "Copying the licence texts beside ${target}"
    VERBATIM)
  add_custom_target(${target}_licenses DEPENDS ${copies})
  add_dependencies(${target} ${target}_licenses)
endfunction()
