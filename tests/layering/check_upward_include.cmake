# The layering test (cmake -DBUILD=<build folder> -P): the colour-layer file that includes an
# application header must fail to build on that include, and the same file must build against the
# application layer, so that the failure is the layer boundary and not a missing or broken header.
# Compilers word the error differently (GCC: "app/startup.h: No such file or directory", Clang:
# "'app/startup.h' file not found"): an error line that names the header is what counts.
function(build target)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${target}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(rc ${rc} PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

build(tintrack_layer_violation)
if(rc EQUAL 0)
  message(FATAL_ERROR "The colour layer built with an include of the application layer:\n${out}")
endif()
if(NOT out MATCHES "error[^\n]*app/startup\\.h")
  message(FATAL_ERROR "The build failed, but not on the upward include:\n${out}")
endif()

build(tintrack_layer_control)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The same file does not build against the application layer either:\n${out}")
endif()
message(STATUS "The upward include fails to build; against the application layer it builds")
