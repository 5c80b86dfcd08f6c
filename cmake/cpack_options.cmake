# Settings CPack applies per generator, when it runs.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  # File Explorer's "Extract All" unpacks into a folder named after the zip already: the files
  # sit at the zip's top, so that the programs are one folder down, in linden-<version>-win64\.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
