// Small sprites built in memory for the sprite tests.
#pragma once

#include <cstring>
#include <vector>

#include "engine/gfx_encode.h"
#include "engine/sprite.h"
#include "platform/stream.h"

namespace SpriteFixtures {

// A sprite of the given layout whose frames are made from 16-bit or 32-bit pixel arrays.
inline void Layout(Gfx::TSprite& s, int encoding, int composition, int bits, int blend, int w, int h,
                  uint32_t key = Gfx::NoColorKey, uint32_t shadowKey = Gfx::NoColorKey) {
    // Clear empties the sprite, so call Layout before AddFrame: the encoder is given this sprite
    // and works from its layout.
    s.Clear();
    // The low byte is the encoding and the high byte the composition: 3 and 2 give 0x0203.
    // FormatWord is packed the same way, so 32 bits with blend 0x80 give 0x8020.
    s.EncodingWord = uint16_t(encoding | composition << 8);
    s.FormatWord = uint16_t(bits | blend << 8);
    s.Width = int16_t(w);
    s.Height = int16_t(h);
    s.ColorKey = key;
    s.ShadowKey = shadowKey;
}

// The array must hold Width x Height pixels in the layout's format; only its address is passed on,
// so its length is not checked here. 24-bit pixels go in as three bytes each.
template <typename Pixel>
inline void AddFrame(Gfx::TSprite& s, const std::vector<Pixel>& pixels, const std::vector<uint8_t>* dark = nullptr) {
    s.Frames.push_back(Gfx::EncodeFrame(s, reinterpret_cast<const uint8_t*>(pixels.data()),
                                        dark ? dark->data() : nullptr));
}

inline std::vector<uint8_t> Save(const Gfx::TSprite& s) {
    Platform::MemoryStream m;
    s.SaveToStream(m);
    return m.Bytes();
}

inline void Load(Gfx::TSprite& s, const std::vector<uint8_t>& bytes) {
    Platform::MemoryStream m(bytes);
    s.LoadFromStream(m);
}

// A stored header of 40 bytes followed by raw frame bytes, for hand-made records.
struct Record {
    std::vector<uint8_t> b;
    Record& u8(uint8_t v) { b.push_back(v); return *this; }
    // Low byte first: 0x1234 is stored as 0x34, 0x12.
    Record& u16(uint16_t v) { u8(uint8_t(v)); return u8(uint8_t(v >> 8)); }
    Record& u32(uint32_t v) { u16(uint16_t(v)); return u16(uint16_t(v >> 16)); }
    Record& bytes(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
    // The casts cut values without a check, which lets a test store a width of 0xFFFF that reads
    // back as -1.
    static Record Header(int encoding, int composition, int bits, int blend, int count, int w, int h,
                         uint32_t key = Gfx::NoColorKey, uint32_t shadowKey = Gfx::NoColorKey) {
        Record r;
        r.u32(7).u32(Gfx::GfxSignature).u8(uint8_t(encoding)).u8(uint8_t(composition)).u16(0);
        r.u8(uint8_t(bits)).u8(uint8_t(blend)).u16(uint16_t(count)).u16(uint16_t(w)).u16(uint16_t(h));
        r.u16(0).u16(0).u32(key).u32(shadowKey).u32(0).u32(0);
        return r;
    }
    // Both sizes come from the vectors, so a false size has to be written with u32. On a temporary
    // record, copy the result within the same expression.
    Record& Frame(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& shadow = {}) {
        u32(uint32_t(pixels.size())).u32(uint32_t(shadow.size())).u32(0);
        return bytes(pixels).bytes(shadow);
    }
};

}  // namespace SpriteFixtures
