# Helper programs that tests run as separate processes.

# tintrack_crash: opens a log, installs the crash handler and faults in a chosen way.
add_executable(tintrack_crash ${CMAKE_CURRENT_SOURCE_DIR}/programs/crash_program.cpp)
target_link_libraries(tintrack_crash PRIVATE tintrack_core)
add_dependencies(tintrack_tests tintrack_crash)
