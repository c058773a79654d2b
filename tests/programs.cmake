# Helper programs that tests run as separate processes.

# tintrack_crash_plugin: a module the crash program loads with dlopen(), as drivers are loaded.
add_library(tintrack_crash_plugin MODULE ${CMAKE_CURRENT_SOURCE_DIR}/programs/crash_plugin.cpp)

# tintrack_crash: opens a log, installs the crash handler and faults in a chosen way.
add_executable(tintrack_crash ${CMAKE_CURRENT_SOURCE_DIR}/programs/crash_program.cpp)
target_link_libraries(tintrack_crash PRIVATE tintrack_core Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(tintrack_crash PRIVATE
  TINTRACK_CRASH_PLUGIN="$<TARGET_FILE:tintrack_crash_plugin>")
add_dependencies(tintrack_crash tintrack_crash_plugin)
add_dependencies(tintrack_tests tintrack_crash)
