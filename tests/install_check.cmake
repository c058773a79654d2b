# Stages an install of the build BUILD into STAGE with DESTDIR and prefix /usr, then checks what
# a packager gets: the program folder with executables, signed drivers (unchanged bytes) and data
# files, links in bin that run the program from its folder, and a valid desktop entry with its
# icon and file types. Run by CTest: cmake -DBUILD=... -DSTAGE=... -DGUI=ON|OFF -P install_check.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}):\n${out}\n${err}")
endif()

set(root ${STAGE}/usr)
set(expected
  lib/tintrack/tintrack-cli lib/tintrack/simulator.drv lib/tintrack/argyll.drv
  lib/tintrack/default.lng lib/tintrack/default.val lib/tintrack/CIE_D65.ill lib/tintrack/Tintrack.html
  lib/tintrack/Tintrack.en.html
  bin/tintrack-cli
  share/applications/tintrack.desktop
  share/icons/hicolor/scalable/apps/tintrack.svg
  share/mime/packages/tintrack.xml)
if(GUI)
  list(APPEND expected lib/tintrack/tintrack bin/tintrack)
endif()
foreach(f ${expected})
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "not installed: /usr/${f}")
  endif()
endforeach()
# Nothing lands outside the prefix.
file(GLOB top RELATIVE ${STAGE} ${STAGE}/*)
if(NOT top STREQUAL "usr")
  message(FATAL_ERROR "installed outside /usr: ${top}")
endif()

# The links are relative, so the staged tree works wherever it is unpacked.
file(READ_SYMLINK ${root}/bin/tintrack-cli link)
if(NOT link STREQUAL "../lib/tintrack/tintrack-cli")
  message(FATAL_ERROR "bin/tintrack-cli links to '${link}'")
endif()
foreach(drv simulator argyll)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILD}/bin/${drv}.drv ${root}/lib/tintrack/${drv}.drv
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${drv}.drv changed on install: its signature no longer holds")
  endif()
endforeach()

# Started through its link, the command-line tool finds the drivers in its own folder and trusts them.
set(home ${STAGE}-home)
file(REMOVE_RECURSE ${home})
file(MAKE_DIRECTORY ${home})
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${home} XDG_CONFIG_HOME=${home}/config XDG_DATA_HOME=${home}/data
                        ${root}/bin/tintrack-cli drivers
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${home})
if(NOT rc EQUAL 0 OR NOT out MATCHES "simulator\\.drv\t[^\t\n]*\tok")
  message(FATAL_ERROR "installed tintrack-cli drivers (${rc}):\n${out}\n${err}")
endif()

find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} ${root}/share/applications/tintrack.desktop
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR out MATCHES "error:")
    message(FATAL_ERROR "desktop-file-validate:\n${out}\n${err}")
  endif()
else()
  message(STATUS "desktop-file-validate not found: the desktop entry is not validated")
endif()
file(REMOVE_RECURSE ${STAGE})
message(STATUS "install staged and checked")
