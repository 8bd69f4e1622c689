# Install rules of the program (layout in VantrelInstallLayout.cmake). The
# build tree's data folders also hold CMake's own files, which name build
# paths: those stay behind. `cmake --install build --strip` strips the program.
install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(cmake_leftovers PATTERN CMakeFiles EXCLUDE PATTERN cmake_install.cmake EXCLUDE)
install(DIRECTORY ${CMAKE_BINARY_DIR}/static/ DESTINATION ${VANTREL_DATA_INSTALL_DIR}/static
        ${cmake_leftovers})
install(DIRECTORY ${CMAKE_BINARY_DIR}/driver/ DESTINATION ${VANTREL_DATA_INSTALL_DIR}/driver
        ${cmake_leftovers})
# Video recording runs the system ffmpeg through the installed copy's browser
# folder, as in the build tree.
install(CODE "
  set(data_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTREL_DATA_INSTALL_DIR}\")
  execute_process(
    COMMAND \"${CMAKE_COMMAND}\" -DDRIVER_DIR=\${data_dir}/driver
            -DBROWSERS_DIR=\${data_dir}/managed-browsers
            -P \"${PROJECT_SOURCE_DIR}/driver/link_system_ffmpeg.cmake\"
    COMMAND_ERROR_IS_FATAL ANY)
")
