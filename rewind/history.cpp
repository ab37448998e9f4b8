// The history: frames taken at the ends of frames, groups begun and dropped, steps back.
#include <algorithm>
#include <cstring>

#include "core/bus.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/savestate.h"
#include "rewind/rewind.h"
#include "video/render.h"

namespace {

constexpr uint32_t PictureSize = LcdWidth * LcdHeight;
constexpr size_t MinimumGroupRoom = 64 << 10;  // bytes a first group starts with
constexpr size_t SpareShare = 4;               // a group's spare room: a quarter of its size

size_t GroupBytes(const RewindGroup& group) {
  return group.Records.capacity() + group.RecordEnds.capacity() * sizeof(uint32_t);
}

size_t BufferBytes() {
  const RewindState& r = Rewind;
  return r.Newest.capacity() + r.Plain.capacity() + r.Packed.capacity();
}

// Where the runs of the frame being taken have got to.
struct Taking {
  uint32_t At;       // frame offset of the next piece
  uint32_t LastEnd;  // frame offset where the last run ended
  uint8_t* Out;      // next byte of Plain
  bool Shadow;       // ShadowMemory may differ from Newest's copy
};

// A piece that would reach past the frame (a state whose length changed, which no cartridge's
// does) is left out rather than written past Newest.
void TakePiece(const uint8_t* data, uint32_t size, void* context) {
  Taking& taking = *static_cast<Taking*>(context);
  if (size > Rewind.FrameSize - taking.At) return;
  if (data != Machine.ShadowMemory || taking.Shadow)
    taking.Out = TakeRuns(data, size, taking.At, Rewind.Newest.data(), taking.LastEnd, taking.Out);
  taking.At += size;
}

// The machine and the picture become Newest; the runs of their difference from the frame
// Newest held go to Plain. Returns the runs' length. Shadow memory, most of a state and
// rarely written, is compared only after a write into it, and always for a new group.
uint32_t TakeFrame(bool whole) {
  Taking taking{0, 0, Rewind.Plain.data(), whole || Machine.ShadowMemoryWritten != 0};
  ForEachStatePiece(TakePiece, &taking);
  TakePiece(Picture.LcdBuffer, PictureSize, &taking);
  Machine.ShadowMemoryWritten = 0;
  return uint32_t(taking.Out - Rewind.Plain.data());
}

// A group that is complete keeps little spare room: more than a quarter of its size goes.
void CloseGroup(RewindGroup& group) {
  if (group.Records.capacity() - group.Records.size() <= group.Records.size() / SpareShare) return;
  Rewind.Bytes -= GroupBytes(group);
  group.Records.shrink_to_fit();
  Rewind.Bytes += GroupBytes(group);
}

// A new group gets room for what the group before took and a quarter more, so that it
// seldom grows, each growth being a copy and fresh memory to fault in.
void BeginGroup() {
  RewindState& r = Rewind;
  size_t room = MinimumGroupRoom;
  if (!r.Groups.empty()) {
    const size_t before = r.Groups.back().Records.size();
    room = std::max(room, before + before / SpareShare);
    CloseGroup(r.Groups.back());
  }
  r.Groups.emplace_back();
  r.Groups.back().Records.reserve(std::min<size_t>(room, r.ByteLimit / RewindGroupShare));
  r.Groups.back().RecordEnds.reserve(RewindGroupFrames);
  r.Bytes += GroupBytes(r.Groups.back());
}

void DropOldestGroup() {
  RewindState& r = Rewind;
  r.Frames -= r.Groups.front().RecordEnds.size();
  r.Bytes -= GroupBytes(r.Groups.front());
  r.Groups.pop_front();
}

// The oldest group goes while the frames after it still cover the depth, or while the
// history takes more than its limit; the newest group always stays.
void DropWhatTheLimitsAsk() {
  RewindState& r = Rewind;
  while (r.Groups.size() > 1 &&
         (r.Frames - r.Groups.front().RecordEnds.size() > r.FrameLimit || r.Bytes > r.ByteLimit))
    DropOldestGroup();
}

void AppendRecord(RewindGroup& group, const uint8_t* record, size_t size) {
  RewindState& r = Rewind;
  r.Bytes -= GroupBytes(group);
  group.Records.insert(group.Records.end(), record, record + size);
  group.RecordEnds.push_back(uint32_t(group.Records.size()));
  r.Bytes += GroupBytes(group);
  r.Frames++;
}

// Record k of a group.
bool UnpackFrom(const RewindGroup& group, size_t k, uint8_t* frame) {
  const uint32_t begin = k == 0 ? 0 : group.RecordEnds[k - 1];
  RewindState& r = Rewind;
  return UnpackRecord(group.Records.data() + begin, group.RecordEnds[k] - begin, frame, r.FrameSize, r.Plain.data());
}

// Newest becomes the last frame of the newest group: its whole frame, then every difference.
bool RebuildNewest() {
  RewindState& r = Rewind;
  const RewindGroup& group = r.Groups.back();
  for (size_t k = 0; k < group.RecordEnds.size(); k++)
    if (!UnpackFrom(group, k, r.Newest.data())) return false;
  return true;
}

// One frame fewer; false when a record could not be read.
bool DropNewestFrame() {
  RewindState& r = Rewind;
  RewindGroup& group = r.Groups.back();
  const size_t last = group.RecordEnds.size() - 1;
  if (last == 0) {
    r.Bytes -= GroupBytes(group);
    r.Groups.pop_back();
    r.Frames--;
    return RebuildNewest();
  }
  if (!UnpackFrom(group, last, r.Newest.data())) return false;
  r.Bytes -= GroupBytes(group);
  group.Records.resize(group.RecordEnds[last - 1]);
  group.RecordEnds.pop_back();
  r.Bytes += GroupBytes(group);
  r.Frames--;
  return true;
}

void ClearGroups() {
  RewindState& r = Rewind;
  r.Groups.clear();
  r.Frames = 0;
  r.Bytes = BufferBytes();
}

}  // namespace

void SizeHistory() {
  RewindState& r = Rewind;
  EmptyHistory();
  if (r.Seconds == 0) return;
  r.FrameLimit = (uint64_t(r.Seconds) * CyclesPerSecond + CyclesPerFrame - 1) / CyclesPerFrame;
  r.ByteLimit = std::max<uint64_t>(r.Seconds * RewindBytesPerSecond, RewindMinimumBytes);
  r.StateSize = EncodedStateSize();
  r.FrameSize = r.StateSize + PictureSize;
  r.Newest.assign(r.FrameSize, 0);
  r.Plain.assign(MaxDifferenceSize(r.FrameSize), 0);
  r.Packed.assign(MaxRecordSize(r.FrameSize), 0);
  ClearGroups();
}

// The first frame, and the first after the history was emptied, is taken against whatever
// Newest held: only its whole record counts.
void RecordFrame() {
  RewindState& r = Rewind;
  const bool whole = r.Groups.empty() || r.Groups.back().RecordEnds.size() >= RewindGroupFrames ||
                     r.Groups.back().Records.size() > r.ByteLimit / RewindGroupShare;
  const uint32_t runs = TakeFrame(whole);
  size_t size = 0;
  if (whole) {
    BeginGroup();
    size = PackRecord(RecordWhole, r.Newest.data(), r.FrameSize, r.Packed.data(), r.Packed.size());
  } else {
    size = PackRecord(RecordDifference, r.Plain.data(), runs, r.Packed.data(), r.Packed.size());
  }
  AppendRecord(r.Groups.back(), r.Packed.data(), size);
  DropWhatTheLimitsAsk();
}

bool StepBack(uint32_t count) {
  RewindState& r = Rewind;
  if (r.Frames == 0) return false;
  for (uint32_t k = 0; k < count && r.Frames > 1; k++) {
    if (!DropNewestFrame()) {
      ClearGroups();  // the next frame taken begins a new group
      return false;
    }
  }
  if (!DecodeState(r.Newest.data(), r.StateSize)) {
    ClearGroups();
    return false;
  }
  std::memcpy(Picture.LcdBuffer, r.Newest.data() + r.StateSize, PictureSize);
  return true;
}

// Moved-from containers give their memory back; clearing would keep it.
void EmptyHistory() {
  RewindState& r = Rewind;
  r.Groups = std::deque<RewindGroup>();
  r.Newest = std::vector<uint8_t>();
  r.Plain = std::vector<uint8_t>();
  r.Packed = std::vector<uint8_t>();
  r.Frames = 0;
  r.Bytes = 0;
}
