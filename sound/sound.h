// The sound unit: the console's four channels, their frame sequencer, the mixer and the
// output. It only listens: the bus tells it of each write to 0xFF10-0xFF3F, the end of each
// frame tells it to hand over that frame's samples, and a reset or a loaded state restarts it
// from silence. Nothing the emulated program reads or the state file holds comes from here;
// the registers keep their stored values in IoRegs, and the unit keeps its own view of them
// as the sound circuits see them (power-off clears that view, not IoRegs).
//
// Time is the machine's TotalCycles: the unit catches up to it before each write and at the
// frame end. Each channel's output is stepped at the cycles it changes, and every step goes,
// split by its position within the output sample period, into a buffer of differences whose
// running sum is the channel mix integrated over each sample period (band-limited by that box
// filter); the console's DC-blocking high-pass follows per side.
#pragma once
#include <cstdint>

// Starts the unit for the run. With output, opens the host's sound output (a device played in
// real time or a recorder). Without one the unit listens only with followChannels, and then
// follows just the channels' on/off state (for SoundChannelsActive), computing no samples.
void StartSound(bool output, bool followChannels);
// Stops listening and forgets the output (tests).
void StopSound();

// A write from the bus to 0xFF10-0xFF3F at the current TotalCycles, while the unit listens:
// catches up to that time, then applies it.
void SoundWrite(uint16_t address, uint8_t value);
// NR52 bits 3-0 as the sound circuits hold them now (bit n-1: channel n plays); 0 while the
// unit does not listen.
uint8_t SoundChannelsActive();

// At the end of every frame, rendered or skipped: catches up and hands the finished samples
// to the output, keeping a real-time device's queue at its target fill.
void SoundEndFrame();

// The frame sequencer's clock: by default the unit counts its own steps; in the published mode
// it follows the divider, and steps only when told that the system counter's bit 12 fell.
void SoundFollowDivider(bool follow);
// The system counter's bit 12 fell at that cycle (not before the unit's time): the sequencer steps.
void SoundDividerStep(uint64_t cycle);

// After a reset or a loaded state: the unit takes its register view from IoRegs, every
// channel off, and continues from silence at the current TotalCycles without a click.
void SoundRestart();

// true while the program does not run at real speed (no speed limit, fast-forward): a real-time
// device's sound fades out and no samples are computed; false resumes from silence. A recorder
// keeps recording.
void SoundSetMuted(bool muted);
// Before the program waits (a message waiting for a key, the reset pause): the sound fades out
// now, and resumes from silence with the next frame handed over.
void SoundHold();
