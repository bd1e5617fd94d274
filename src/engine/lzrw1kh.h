// LZRW1-KH decompression of sprite pixel data: single chunks and length-prefixed chunk sequences.
// Both are bounded by their input and output buffers and report malformed data instead of
// reading or writing outside them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gfx {

// The flag byte of a chunk that holds its bytes as they are.
constexpr uint8_t LZRW1KHStoredFlag = 0x80;

// Expands one chunk of length bytes into output (room for capacity bytes). Answers the number of
// bytes written, or -1 when the chunk is malformed: an item past the chunk's end, output past
// capacity, or a copy from before the start of output.
int64_t DecompressLZRW1KH(const uint8_t* chunk, size_t length, uint8_t* output, size_t capacity);

// Expands a sequence of {u16 length, chunk} of total bytes back to back into output. Copies may
// reach back into the output of earlier chunks of the same sequence. Answers the bytes written or
// -1 for malformed data (including a chunk length that runs past total).
int64_t DecompressChunkSequence(const uint8_t* source, size_t total, uint8_t* output, size_t capacity);
// What DecompressChunkSequence would answer for output of capacity bytes, without writing: data
// is checked at load without being expanded.
int64_t MeasureChunkSequence(const uint8_t* source, size_t total, size_t capacity);

}  // namespace Gfx
