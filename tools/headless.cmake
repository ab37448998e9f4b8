# The headless runner: the whole program on the headless host, for ROM developers, CI and
# benchmarks.
find_package(PNG REQUIRED)
add_library(lumo_runner STATIC tools/headless/script.cpp)
target_link_libraries(lumo_runner PUBLIC lumo_core lumo_host_headless)
add_executable(lumo-headless tools/headless/runner.cpp)
target_link_libraries(lumo-headless PRIVATE lumo_runner lumo_core lumo_host_headless PNG::PNG)
