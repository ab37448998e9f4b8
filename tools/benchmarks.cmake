# Micro-benchmarks of the hot routines (Google Benchmark), built only where the library is
# installed; scripts/bench.sh runs them with the whole-program benchmark.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  file(GLOB LUMO_MICRO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/bench/micro/*.cpp)
  add_executable(lumo-micro ${LUMO_MICRO_SOURCES})
  target_link_libraries(lumo-micro PRIVATE lumo_core lumo_host_headless benchmark::benchmark_main)
  target_compile_definitions(lumo-micro PRIVATE LUMO_BUSY_CARTRIDGE="${CMAKE_BINARY_DIR}/busy.gb")
  add_dependencies(lumo-micro busy_cartridge)
endif()
