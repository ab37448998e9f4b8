// Whole-program runs for the tests that run one program two ways and compare: the start-up
// sequence as RunProgram runs it, and everything a frame can differ in, as one line of text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// FNV-1a over bytes, eight at a time.
uint64_t Hash(const void* data, size_t size, uint64_t hash = 1469598103934665603ull);
// The whole machine, without the cartridge RAM banks past the first four, which no program of
// these tests reaches.
uint64_t MachineHash();
// Registers, counters, the main loop's marks, the notice, pacing and the host's clock, and
// hashes of the machine, the emulated screen, the input latches and (withScreen) the host's
// framebuffer: a failure shows both lines.
std::string Snapshot(bool withScreen);
// The start-up sequence of the program, as RunProgram runs it, up to the main loop.
bool StartProgram(const std::vector<std::string>& arguments);
// A file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadFile(const char* path);
