// The inner pixel loops of the graphics module: colour packing, rectangle conversions, keyed and
// tinted row copies, the run-encoded row decoders of sprite frames, shadow halving and scaling.
//
// Pixels are reached through void pointers and copied with memcpy: run-encoded data puts 16-bit
// pixels at odd addresses, and a locked rectangle may start anywhere in its surface.
//
// Every decoder of encoded rows is bounded: it reads no byte at or after `end`, writes no more
// pixels than it is given room for, and answers nullptr for a row that breaks the format.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform {
class Surface;
}

namespace Gfx {

// Colours are 0x00RRGGBB unless a routine says otherwise.
uint16_t PackRGB565(uint32_t colour);
uint16_t PackRGB555(uint32_t colour);
// Low 16 bits 565 -> 555; the bits above bit 15 pass through unchanged.
uint32_t RGB565To555(uint32_t pixel);
uint32_t UnpackRGB565(uint32_t pixel);
uint32_t UnpackRGB555(uint32_t pixel);

// Strides in bytes. Source and target may be the same memory when the pixel size stays.
void ConvertRect565To555(const void* source, void* target, int width, int height, ptrdiff_t sourceStride,
                         ptrdiff_t targetStride);
void WidenRect24To32(const void* source, void* target, int width, int height, ptrdiff_t sourceStride,
                     ptrdiff_t targetStride);
void NarrowRect32To24(const void* source, void* target, int width, int height, ptrdiff_t sourceStride,
                      ptrdiff_t targetStride);

// Copy each pixel that differs from key (the pixel zero-extended to 32 bits), so 0xFFFFFFFF
// matches no 16- or 24-bit pixel.
void CopyRowKeyed16(const void* source, void* target, int count, uint32_t key);
void CopyRowKeyed24(const void* source, void* target, int count, uint32_t key);
void CopyRowKeyed32(const void* source, void* target, int count, uint32_t key);

// Glyph rows: target = pixel + colour for every pixel that differs from key. The 16-bit form
// compares and adds in 16 bits; the 24-bit form adds in 32 bits and keeps the low three bytes.
void TintRowKeyed16(const void* source, void* target, int count, uint32_t key, uint32_t colour);
void TintRowKeyed24(const void* source, void* target, int count, uint32_t key, uint32_t colour);
void TintRowKeyed32(const void* source, void* target, int count, uint32_t key, uint32_t colour);

// Byte-run rows (16-bit pixels): control byte 1..127 literal pixels, -1..-128 one pixel repeated,
// 0 ends the row. The whole-row decoders answer the position after the 0 byte only when exactly
// width pixels were described; they never write more than width pixels.
const uint8_t* DecodeByteRunRow(const uint8_t* row, const uint8_t* end, void* target, int width);
// A repeat run of the key is skipped; literal pixels are written even when they equal the key.
const uint8_t* DecodeByteRunRowKeyed(const uint8_t* row, const uint8_t* end, void* target, int width,
                                     uint32_t key);
// Passes over skip pixels, writes count pixels as the keyed decoder does, steps over the rest.
const uint8_t* DecodeByteRunRowPart(const uint8_t* row, const uint8_t* end, void* target, int skip, int count,
                                    uint32_t key);
const uint8_t* SkipByteRunRow(const uint8_t* row, const uint8_t* end);
// 565 -> 555 of every literal and repeat pixel, in place.
uint8_t* ConvertByteRunRow(uint8_t* row, const uint8_t* end);
// Number of pixels the row describes, or -1 when it is malformed; next receives the row's end.
int MeasureByteRunRow(const uint8_t* row, const uint8_t* end, const uint8_t** next);

// Word-run rows (16-bit pixels): u16 row length L (2 = transparent row), then control words of two
// signed bytes, low byte first, each byte's data after the word: 1..127 literal, -1..-32 and -128
// repeat, -33..-127 a transparent run of -c-32 pixels; a high byte of 0 ends the row. Rows never
// write more than width (or count) pixels; the answer is row + L.
const uint8_t* DecodeWordRunRow(const uint8_t* row, const uint8_t* end, void* target, int width, uint32_t fill);
const uint8_t* DecodeWordRunRowKeyed(const uint8_t* row, const uint8_t* end, void* target, int width);
const uint8_t* DecodeWordRunRowPart(const uint8_t* row, const uint8_t* end, void* target, int skip, int count);
const uint8_t* SkipWordRunRow(const uint8_t* row, const uint8_t* end);
uint8_t* ConvertWordRunRow(uint8_t* row, const uint8_t* end);
// Pixels the row describes (transparent runs included), or -1 when malformed; next = row + L.
int MeasureWordRunRow(const uint8_t* row, const uint8_t* end, const uint8_t** next);

// Whether a whole row paints all of its width pixels itself: it describes exactly width pixels,
// has no transparent run, and no pixel of it equals key (0xFFFFFFFF: none). next receives the
// row's end; false for a malformed row.
bool IsByteRunRowSolid(const uint8_t* row, const uint8_t* end, int width, uint32_t key, const uint8_t** next);
bool IsWordRunRowSolid(const uint8_t* row, const uint8_t* end, int width, uint32_t key, const uint8_t** next);

// Shadow-mask rows: u16 length L, then signed bytes: c < 0 halves the next -c pixels, c >= 0 skips
// c pixels. mask clears the lowest bit of each channel (0xF7DE for 565, 0x7BDE for 555). Halving
// stops at width (count) pixels; the answer is row + L.
constexpr uint16_t ShadowMask565 = 0xF7DE;
constexpr uint16_t ShadowMask555 = 0x7BDE;
const uint8_t* ShadeRow16(const uint8_t* row, const uint8_t* end, void* target, int width, uint16_t mask);
const uint8_t* ShadeRowPart16(const uint8_t* row, const uint8_t* end, void* target, int skip, int count,
                              uint16_t mask);
// The same masks over 24-bit pixels (each byte halved) and 32-bit pixels ((p >> 1) & 0x7F7F7F).
const uint8_t* ShadeRow24(const uint8_t* row, const uint8_t* end, void* target, int skip, int count);
const uint8_t* ShadeRow32(const uint8_t* row, const uint8_t* end, void* target, int skip, int count);
const uint8_t* SkipShadowRow(const uint8_t* row, const uint8_t* end);
// Pixels the mask row covers, or -1 when malformed (L < 3 or past end).
int MeasureShadowRow(const uint8_t* row, const uint8_t* end, const uint8_t** next);

// Nearest-neighbour resize of 32-bit pixels (truncating index arithmetic; a target side of 1
// samples index 0).
void ScaleNearest(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target, int targetWidth,
                  int targetHeight);

// Writes width x height 0xAARRGGBB pixels to the top-left of a texture or surface in its own
// format and clears the rest of it to 0. Raises "Surface lock failed." when it cannot lock.
void UploadARGB(Platform::Surface& surface, const uint32_t* pixels, int width, int height);
// The same from pixels stored as bytes B, G, R, A.
void UploadARGB(Platform::Surface& surface, const uint8_t* pixels, int width, int height);

}  // namespace Gfx
