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

void AppendBlock(std::vector<uint8_t>& image, const char* tag, const std::vector<uint8_t>& bytes) {
  image.insert(image.end(), tag, tag + 4);
  for (size_t i = 0; i < 4; i++) image.push_back(uint8_t(bytes.size() >> (8 * i)));
  image.insert(image.end(), bytes.begin(), bytes.end());
}

// The blocks after the layout, up to the first one that runs past the end of the file.
void ReadBlocks(const std::vector<uint8_t>& image) {
  size_t at = StateFileSize();
  while (image.size() - at >= StateBlockHeaderSize) {
    const uint8_t* header = image.data() + at;
    const uint8_t* lengthBytes = header + 4;
    const uint64_t length = GetLittleEndian(lengthBytes, 4);
    at += StateBlockHeaderSize;
    if (length > image.size() - at) return;
    if (std::memcmp(header, StateControllerTag, 4) == 0) DecodeControllerExtras(image.data() + at, length);
    at += length;
  }
}

bool StateIsAcceptable(const std::vector<uint8_t>& image) {
  if (image.size() < StateFileSize()) return false;  // also covers files too short for magic and CRC
  if (std::memcmp(image.data(), StateMagic, StateMagicSize) != 0) return false;
  const uint8_t* crc = image.data() + StateMagicSize;
  return GetLittleEndian(crc, 4) == Cart.RomCrc32;
}

}  // namespace

uint32_t StateFileSize() { return StateFixedSize + StateCartRamSize(); }

// What the published mode holds between two instructions beyond the stored fields (a TIMA
// reload due, a DMA or serial transfer under way) is settled first (Mode.Settle).
std::vector<uint8_t> EncodeState() {
  Mode.Settle();
  std::vector<uint8_t> image(StateFileSize());
  uint8_t* out = image.data();
  std::memcpy(out, StateMagic, StateMagicSize);
  out += StateMagicSize;
  PutLittleEndian(out, Cart.RomCrc32, 4);
  ForEachStateField([&out](auto&& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_arithmetic_v<T>) {
      PutLittleEndian(out, AsBits(field), sizeof(T));
    } else {
      std::memcpy(out, field.data(), field.size());
      out += field.size();
    }
  });
  const std::vector<uint8_t> extras = EncodeControllerExtras();
  if (!extras.empty()) AppendBlock(image, StateControllerTag, extras);
  return image;
}

// The whole file is checked before the first field is read, so a refused or truncated file
// never changes the machine, and no read goes past the data.
bool DecodeState(const std::vector<uint8_t>& image) {
  if (!StateIsAcceptable(image)) return false;
  const uint8_t* in = image.data() + StateFieldsOffset;
  ForEachStateField([&in](auto&& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_arithmetic_v<T>) {
      field = FromBits<T>(GetLittleEndian(in, sizeof(T)));
    } else {
      std::memcpy(field.data(), in, field.size());
      in += field.size();
    }
  });
  ReadBlocks(image);
  MbcStateLoaded();
  Mode.Restart();
  Hooks.StateLoaded();
  return true;
}
