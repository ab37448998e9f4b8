# gbasm, the project's assembler, and what it builds: the start-up program (compiled into
# lumo_core as StartupImage), the demo cartridge and the benchmark and measurement cartridges.
add_library(lumo_gbasm STATIC
  tools/gbasm/lexer.cpp tools/gbasm/expressions.cpp tools/gbasm/encoder.cpp
  tools/gbasm/directives.cpp tools/gbasm/assembler.cpp tools/gbasm/output.cpp)
target_include_directories(lumo_gbasm PUBLIC ${CMAKE_SOURCE_DIR})
add_executable(gbasm tools/gbasm/main.cpp)
target_link_libraries(gbasm PRIVATE lumo_gbasm)

# The start-up program, assembled into a C++ array.
set(LUMO_STARTUP_SOURCE ${CMAKE_BINARY_DIR}/generated/startup_image.cpp)
add_custom_command(
  OUTPUT ${LUMO_STARTUP_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND gbasm --size 256 --cpp-array StartupImage --cpp-include core/machine.h
          -o ${LUMO_STARTUP_SOURCE} ${CMAKE_SOURCE_DIR}/core/startup.asm
  DEPENDS gbasm ${CMAKE_SOURCE_DIR}/core/startup.asm
  COMMENT "Assembling the start-up program")
target_sources(lumo_core PRIVATE ${LUMO_STARTUP_SOURCE})

# Cartridges assembled from tools/: name, source, size; each lands in the build directory.
file(GLOB LUMO_ASM_INCLUDES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/include/*.inc)
function(lumo_cartridge target name source size)
  file(GLOB extra_includes CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/demo/*.inc ${CMAKE_SOURCE_DIR}/tools/bench/*.inc)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${name}
    COMMAND gbasm --size ${size} --fill 0xFF --fix-checksums -o ${CMAKE_BINARY_DIR}/${name} ${source}
    DEPENDS gbasm ${source} ${LUMO_ASM_INCLUDES} ${extra_includes}
    COMMENT "Assembling ${name}")
  add_custom_target(${target} ALL DEPENDS ${CMAKE_BINARY_DIR}/${name})
endfunction()

lumo_cartridge(demo_cartridge demo.gb ${CMAKE_SOURCE_DIR}/tools/demo/demo.asm 32768)
lumo_cartridge(busy_cartridge busy.gb ${CMAKE_SOURCE_DIR}/tools/bench/busy.asm 65536)
lumo_cartridge(waiting_cartridge waiting.gb ${CMAKE_SOURCE_DIR}/tools/bench/waiting.asm 32768)
lumo_cartridge(game_cartridge game.gb ${CMAKE_SOURCE_DIR}/tools/bench/game.asm 65536)
lumo_cartridge(music_cartridge music.gb ${CMAKE_SOURCE_DIR}/tools/bench/music.asm 32768)

# The assembler's tests link its library and read the assembled cartridges; the test
# programs are made after this file is read, so this runs at the end of the directory.
function(lumo_gbasm_attach_tests)
  foreach(test asm_test programs_test halt_batch_test fast_loop_test)
    if(TARGET ${test})
      target_link_libraries(${test} PRIVATE lumo_gbasm)
      add_dependencies(${test} demo_cartridge busy_cartridge waiting_cartridge game_cartridge)
      target_compile_definitions(${test} PRIVATE
        LUMO_DEMO_CARTRIDGE="${CMAKE_BINARY_DIR}/demo.gb"
        LUMO_BUSY_CARTRIDGE="${CMAKE_BINARY_DIR}/busy.gb"
        LUMO_WAITING_CARTRIDGE="${CMAKE_BINARY_DIR}/waiting.gb"
        LUMO_GAME_CARTRIDGE="${CMAKE_BINARY_DIR}/game.gb"
        LUMO_STARTUP_SOURCE_FILE="${CMAKE_SOURCE_DIR}/core/startup.asm")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lumo_gbasm_attach_tests)
