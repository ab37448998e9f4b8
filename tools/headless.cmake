# The headless runner: the whole program on the headless host, for ROM developers, CI and
# benchmarks.
add_library(lumo_runner STATIC tools/headless/script.cpp)
target_link_libraries(lumo_runner PUBLIC lumo_core lumo_host_headless)
add_executable(lumo-headless tools/headless/runner.cpp)
target_link_libraries(lumo-headless PRIVATE lumo_runner lumo_core lumo_host_headless)
target_compile_definitions(lumo-headless PRIVATE LUMO_VERSION="${PROJECT_VERSION}")

# The runner's own tests start the built program on cartridges made by the tests.
function(lumo_headless_attach_tests)
  if(TARGET runner_test)
    add_dependencies(runner_test lumo-headless demo_cartridge)
    target_compile_definitions(runner_test PRIVATE
      LUMO_HEADLESS_RUNNER="$<TARGET_FILE:lumo-headless>"
      LUMO_DEMO_CARTRIDGE="${CMAKE_BINARY_DIR}/demo.gb")
  endif()
  # The battery test kills the running program.
  if(TARGET battery_autosave_test)
    add_dependencies(battery_autosave_test lumo-headless)
    target_compile_definitions(battery_autosave_test PRIVATE LUMO_HEADLESS_RUNNER="$<TARGET_FILE:lumo-headless>")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lumo_headless_attach_tests)
