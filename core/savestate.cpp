// Save states: every field of the layout in file order, little-endian, without padding.
#include "core/savestate.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <type_traits>

#include "cart/mbc.h"
#include "cart/rom.h"
#include "core/hooks.h"
#include "core/interrupts.h"
#include "core/machine.h"
#include "core/mode.h"

namespace {

constexpr uint32_t CartRamBase = 0xA000;  // index of bank 0's first byte in CartRam
constexpr uint32_t CartRamCapacity = CartRamArraySize - 1 - CartRamBase;  // 256 banks of 8 KB
constexpr uint32_t StateFieldsOffset = StateMagicSize + 4;                // after magic and CRC
constexpr uint32_t NumbersBufferSize = 128;  // numbers gathered between two areas (at most 99 bytes)

// The cartridge RAM bytes a state holds: CartRamSize, kept inside the CartRam area.
uint32_t StateCartRamSize() { return uint32_t(std::clamp<int64_t>(Cart.CartRamSize, 0, CartRamCapacity)); }

// Calls field() with every field from offset 20 on, in file order: numbers (stored with their
// own width) and byte areas (stored whole). Writing and reading share this one list.
template <typename Field>
void ForEachStateField(Field field) {
  MachineState& m = Machine;
  field(m.A), field(m.B), field(m.C), field(m.D), field(m.E), field(m.F), field(m.H), field(m.L);
  field(m.PC), field(m.SP);
  field(m.IME), field(m.HaltBug), field(m.Halted);
  field(m.TimerAccumulator), field(m.TotalCycles), field(m.PaceReference);
  field(m.LastJoypadNibble), field(m.JoypadNibble), field(m.NextInputPoll);
  field(std::span(Input.ButtonState)), field(std::span(Input.FunctionLatch));
  field(m.LineCycles), field(m.FrameCycles), field(m.CurrentLine), field(m.LastLy), field(m.LastRenderedLine);
  field(std::span(m.WorkRam)), field(std::span(m.HighRam));
  field(std::span(m.CartRam + CartRamBase, StateCartRamSize()));
  field(std::span(m.VideoRam)), field(std::span(m.Oam)), field(std::span(m.IoRegs)), field(std::span(m.ShadowMemory));
  field(m.RamBank), field(m.RomBank), field(m.Mbc1Model), field(m.Mbc1HighBits), field(m.BootImageMapped);
  field(m.DividerCountdown);
}

void PutLittleEndian(uint8_t*& out, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; i++) *out++ = uint8_t(value >> (8 * i));
}

uint64_t GetLittleEndian(const uint8_t*& in, size_t size) {
  uint64_t value = 0;
  for (size_t i = 0; i < size; i++) value |= uint64_t(*in++) << (8 * i);
  return value;
}

template <typename T>
uint64_t AsBits(T value) {
  if constexpr (std::is_floating_point_v<T>)
    return std::bit_cast<uint64_t>(value);
  else
    return uint64_t(value);
}

template <typename T>
T FromBits(uint64_t bits) {
  if constexpr (std::is_floating_point_v<T>)
    return std::bit_cast<T>(bits);
  else
    return T(bits);
}

// The blocks after the layout, up to the first one that runs past the end of the image.
void ReadBlocks(const uint8_t* image, size_t size) {
  size_t at = StateFileSize();
  while (size - at >= StateBlockHeaderSize) {
    const uint8_t* header = image + at;
    const uint8_t* lengthBytes = header + 4;
    const uint64_t length = GetLittleEndian(lengthBytes, 4);
    at += StateBlockHeaderSize;
    if (length > size - at) return;
    if (std::memcmp(header, StateControllerTag, 4) == 0) DecodeControllerExtras(image + at, length);
    at += length;
  }
}

bool StateIsAcceptable(const uint8_t* image, size_t size) {
  if (size < StateFileSize()) return false;  // also covers files too short for magic and CRC
  if (std::memcmp(image, StateMagic, StateMagicSize) != 0) return false;
  const uint8_t* crc = image + StateMagicSize;
  return GetLittleEndian(crc, 4) == Cart.RomCrc32;
}

}  // namespace

uint32_t StateFileSize() { return StateFixedSize + StateCartRamSize(); }

uint32_t EncodedStateSize() {
  const size_t extras = EncodeControllerExtras().size();
  return StateFileSize() + (extras == 0 ? 0 : StateBlockHeaderSize + uint32_t(extras));
}

// What the published mode holds between two instructions beyond the stored fields (a TIMA
// reload due, a DMA or serial transfer under way) is settled first (Mode.Settle).
std::vector<uint8_t> EncodeState() {
  Mode.Settle();
  std::vector<uint8_t> image;
  image.reserve(StateFileSize() + StateBlocksLimit);  // the layout and the blocks a reader takes
  ForEachStatePiece(
      [](const uint8_t* data, uint32_t size, void* context) {
        std::vector<uint8_t>& image = *static_cast<std::vector<uint8_t>*>(context);
        image.insert(image.end(), data, data + size);
      },
      &image);
  return image;
}

// The controller's block, when there is one, is its header gathered with the numbers before
// it, then its bytes. The published mode's components are brought to the clock first, so that
// the fields hold where they stand.
void ForEachStatePiece(StatePieceVisitor visit, void* context) {
  Mode.CatchUp();
  uint8_t numbers[NumbersBufferSize];
  uint8_t* out = numbers;
  auto flush = [&] {
    if (out != numbers) visit(numbers, uint32_t(out - numbers), context);
    out = numbers;
  };
  std::memcpy(out, StateMagic, StateMagicSize);
  out += StateMagicSize;
  PutLittleEndian(out, Cart.RomCrc32, 4);
  ForEachStateField([&](auto&& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_arithmetic_v<T>) {
      if (out + sizeof(T) > numbers + NumbersBufferSize) flush();
      PutLittleEndian(out, AsBits(field), sizeof(T));
    } else {
      flush();
      visit(field.data(), uint32_t(field.size()), context);
    }
  });
  const std::vector<uint8_t> extras = EncodeControllerExtras();
  if (!extras.empty()) {
    if (out + StateBlockHeaderSize > numbers + NumbersBufferSize) flush();
    std::memcpy(out, StateControllerTag, 4);
    out += 4;
    PutLittleEndian(out, extras.size(), 4);
    flush();
    visit(extras.data(), uint32_t(extras.size()), context);
  }
  flush();
}

// The whole file is checked before the first field is read, so a refused or truncated file
// never changes the machine, and no read goes past the data.
bool DecodeState(const std::vector<uint8_t>& image) { return DecodeState(image.data(), image.size()); }

bool DecodeState(const uint8_t* image, size_t size) {
  if (!StateIsAcceptable(image, size)) return false;
  const uint8_t* in = image + StateFieldsOffset;
  ForEachStateField([&in](auto&& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_arithmetic_v<T>) {
      field = FromBits<T>(GetLittleEndian(in, sizeof(T)));
    } else {
      std::memcpy(field.data(), in, field.size());
      in += field.size();
    }
  });
  ReadBlocks(image, size);
  MbcStateLoaded();
  Mode.Restart();
  Machine.ShadowMemoryWritten = 1;
  Hooks.StateLoaded();
  return true;
}
