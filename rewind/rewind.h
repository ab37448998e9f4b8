// Rewind: the last minutes of play kept frame by frame, and the game run backwards while the
// rewind key is held. The main loop hands each finished frame over at its next look at the
// host clock, between two steps of a turn and still in V-blank (RewindFrameEnd), only when a
// history is kept; the emulated machine sees nothing of it until the key puts an earlier frame
// back, exactly as it was at that point (a cartridge clock, as after a loaded state, counts on
// by the host's time since).
//
// A frame is the machine as a save state holds it, the controller's block included, followed
// by the picture (Picture.LcdBuffer). The
// history is a row of groups: a group begins with a whole frame, and each frame after it is
// kept as its difference from the frame before (the bytes XORed with the earlier frame's, the
// unchanged stretches left out). Records of RecordCompressedFrom bytes or more are compressed
// with LZ4. A step back XORs the newest difference out of the newest frame; a step back over
// the start of a group rebuilds the last frame of the group before from its whole frame,
// decoding at most RewindGroupFrames - 1 differences. The oldest group goes first, once the
// depth is held without it or the memory limit is reached.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

constexpr uint8_t RewindScanCode = 14;           // Backspace ("kb.bks"), unless a binding takes it
constexpr uint32_t DesktopRewindSeconds = 300;   // the desktop program's depth without --rewind
constexpr uint32_t MaxRewindSeconds = 3600;      // the largest depth --rewind accepts
constexpr uint64_t RewindBytesPerSecond = (uint64_t(64) << 20) / 300;  // memory limit per second of depth
constexpr uint64_t RewindMinimumBytes = uint64_t(2) << 20;  // memory limit of short histories
constexpr uint32_t RewindGroupFrames = 256;      // frames per group: one whole frame, then differences
constexpr uint32_t RewindGroupShare = 4;         // a group takes at most 1/4 of the limit; then a new one begins
extern const char* const RewindNotice;           // "REWIND", drawn in the top right corner while rewinding

// ---- Doors (rewind/play.cpp)

// At start-up, after the reset: sizes the history for Rewind.Seconds and notes whether a
// binding has taken the rewind key. With 0 seconds nothing is kept and nothing allocated.
void StartRewind();
// Whether a history is kept; the main loop then calls RewindFrameEnd.
inline bool RewindRecording();
// A frame has ended (called between two steps of a turn): adds it to the history, or, while the
// rewind key is held, runs the game backwards (one frame per console frame, up to the
// fast-forward factor with the fast-forward key held, sound muted, the notice shown) until it
// is released or the window is closed. True when the machine now stands at an earlier frame:
// the caller moves its own marks along with TotalCycles.
bool RewindFrameEnd();

// ---- State

// Frames of one group: its records one after the other, and where each ends.
struct RewindGroup {
  std::vector<uint8_t> Records;
  std::vector<uint32_t> RecordEnds;  // end of frame k's record within Records; 1..RewindGroupFrames entries
};

struct RewindState {
  uint32_t Seconds = 0;            // depth, 0..MaxRewindSeconds; 0: off (the command line's setting)
  bool KeyFree = false;            // no binding uses the rewind key
  uint64_t FrameLimit = 0;         // frames that cover Seconds of play
  uint64_t ByteLimit = 0;          // memory the history may take, its buffers included
  uint32_t StateSize = 0;          // bytes of the state part of a frame (EncodedStateSize)
  uint32_t FrameSize = 0;          // StateSize + the picture's bytes
  std::vector<uint8_t> Newest;     // the newest frame kept (FrameSize bytes); frames are taken into it
  std::vector<uint8_t> Plain;      // a record before compression or after decompression
  std::vector<uint8_t> Packed;     // a record compressed
  std::deque<RewindGroup> Groups;  // oldest first
  uint64_t Frames = 0;             // frames held in the groups
  uint64_t Bytes = 0;              // memory taken: the groups' storage and the three buffers
};
extern RewindState Rewind;

inline bool RewindRecording() { return Rewind.Seconds != 0; }

// ---- The history (rewind/history.cpp)

// Sizes the buffers and limits for Rewind.Seconds and the cartridge loaded; empties the history.
void SizeHistory();
// Takes the machine and LcdBuffer as the newest frame, then drops the oldest groups the
// limits ask for.
void RecordFrame();
// Drops the newest frames, at most count and never the oldest, then puts the newest frame left
// into the machine (as a loaded state reads it: PaceReference and the latches as saved) and
// its picture into LcdBuffer. False, with nothing changed, when the history is empty; a
// record that cannot be read empties the history and leaves the machine as it was.
bool StepBack(uint32_t count);
// Empties the history and frees the memory of its buffers.
void EmptyHistory();

// ---- Records (rewind/records.cpp)
// A record: its kind (one byte), the length of its plain bytes (four bytes, little-endian),
// then the plain bytes compressed as one LZ4 block, or, below RecordCompressedFrom plain
// bytes, the plain bytes as they are (the kind then has RecordStored set). A whole frame's plain bytes are the frame;
// a difference's are runs of changed bytes, each the count of unchanged bytes before it, its
// length times 4 plus its packing (both as base-128 numbers, low seven bits first), and then
// its bytes XORed with the earlier frame's: whole (packing 0), or, when all of them are small
// enough, two to a byte (1) or four to a byte (2), low bits first.

enum RewindRecordKind : uint8_t { RecordWhole = 1, RecordDifference = 2 };
constexpr uint8_t RecordStored = 0x80;            // with a kind: the plain bytes are not compressed
constexpr uint32_t RecordHeaderSize = 5;
// Packed runs compress by a tenth or a fifth at a cost of a third of taking a frame, whole
// frames by twenty to a hundred times: the smaller records are kept as they are.
constexpr uint32_t RecordCompressedFrom = 2048;

// The largest plain bytes of a difference between two frames of frameSize bytes.
size_t MaxDifferenceSize(uint32_t frameSize);
// The largest record of a frame of frameSize bytes.
size_t MaxRecordSize(uint32_t frameSize);
// Compares a piece of a frame (size bytes, which lie at offset `at` of the frame) with the same
// bytes of earlier, a whole frame: every stretch that differs is written to out as a run, and
// earlier takes the piece's bytes, so that once every piece has been taken, earlier is the
// frame and out holds the difference. lastEnd is the frame offset where the last run ended
// (0 before the first piece). Returns the new end of out, which has room for
// MaxDifferenceSize bytes in all.
uint8_t* TakeRuns(const uint8_t* piece, uint32_t size, uint32_t at, uint8_t* earlier, uint32_t& lastEnd, uint8_t* out);
// Makes plain bytes (a whole frame, or a difference's runs) a record of that kind, compressed
// from RecordCompressedFrom bytes on, of at most capacity bytes (MaxRecordSize is enough);
// returns its length.
size_t PackRecord(RewindRecordKind kind, const uint8_t* plain, uint32_t plainSize, uint8_t* record, size_t capacity);
// Applies a record to frame: a whole frame replaces it, a difference is XORed into it (so the
// same difference takes the earlier frame to the later one and back). plain is room for the
// plain bytes (MaxDifferenceSize bytes). Every length and run is checked before frame is
// touched: false, with frame unchanged, for a damaged record.
bool UnpackRecord(const uint8_t* record, size_t size, uint8_t* frame, uint32_t frameSize, uint8_t* plain);
