/*
 * Scrambles and unscrambles bytes with two repeating sequences, the table and the complemented
 * key. Both are indexed from the byte's position in the whole data, so a piece can be processed
 * alone if its position is given. Apply does the work in both directions and remembers where it
 * stopped, which spares consecutive calls the divisions. The key must not be empty, as its length
 * is a divisor.
 */
#include "foundation/scramble.h"

#include <algorithm>

#include "platform/paths.h"

namespace Data {

namespace {

// Bytes scrambled between two updates of the key and table positions.
constexpr size_t kPiece = 512;

// The table's first ScramblePrime bytes (the only ones used) repeated for one piece past them.
constexpr std::array<uint8_t, ScramblePrime + kPiece> MakeRepeatedTable() {
    // A piece starts below ScramblePrime and reads at most kPiece bytes on, so the inner loops
    // need no wrap test.
    std::array<uint8_t, ScramblePrime + kPiece> repeated{};
    for (size_t i = 0; i < repeated.size(); ++i) repeated[i] = ScrambleTable[i % ScramblePrime];
    return repeated;
}
constexpr std::array<uint8_t, ScramblePrime + kPiece> RepeatedTable = MakeRepeatedTable();

}  // namespace

// Folder and letter case are dropped, so each way of writing the path gives the same key.
std::string ScrambleKey(const std::string& fileName) {
    return Platform::LowerCaseAscii(Platform::ExtractFileName(fileName));
}

uint32_t HashFileName(const std::string& key) {
    uint32_t h = 0, sum = 0;
    // The first four characters form a little-endian number: "ab" gives 0x6261. Sums wrap at 32
    // bits, which is part of the result.
    for (size_t i = 0; i < 4 && i < key.size(); ++i) h += uint32_t(uint8_t(key[i])) << (8 * i);
    for (char c : key) sum += uint8_t(c);
    h += uint32_t(key.size()) * HashLengthPrime + sum * HashSumPrime;
    return h % ScramblePrime;
}

TScrambleKey::TScrambleKey(const std::string& key, uint32_t hash) : length_(key.size()), hash_(hash) {
    repeated_.resize(length_ + kPiece);
    // Stored complemented, so that Apply only adds or subtracts; k runs through the key and starts
    // over.
    for (size_t i = 0, k = 0; i < repeated_.size(); ++i, k = k + 1 == length_ ? 0 : k + 1)
        repeated_[i] = uint8_t(~uint8_t(key[k]));
}

template <bool Scrambling>
void TScrambleKey::Apply(const uint8_t* from, uint8_t* to, size_t n, int64_t position) const {
    size_t k, t;
    if (position == nextPosition_) {
        k = nextKey_;
        t = nextTable_;
    } else {
        k = size_t(uint64_t(position) % length_);
        t = size_t((uint64_t(position) + hash_) % ScramblePrime);
    }
    // Taken before the loop counts n down. The three next fields belong together and change even
    // though the method is const.
    nextPosition_ = position + int64_t(n);
    while (n > 0) {
        const size_t m = std::min(n, kPiece);
        const uint8_t* keys = repeated_.data() + k;
        const uint8_t* table = RepeatedTable.data() + t;
        size_t i = 0;
        // Sixteen bytes at a time through a copy, which the compiler does as one vector.
        for (; i + 16 <= m; i += 16) {
            uint8_t out[16];
            // Unscrambling undoes the steps in reverse order, modulo 256. Byte 0x10 with table
            // 0x03 and key 0xF0 becomes 0x13, then 0x03; back, 0x03 - 0xF0 is 0x13, and the XOR
            // restores 0x10.
            for (size_t j = 0; j < 16; ++j)
                out[j] = Scrambling ? uint8_t((from[i + j] ^ table[i + j]) + keys[i + j])
                                    : uint8_t(uint8_t(from[i + j] - keys[i + j]) ^ table[i + j]);
            for (size_t j = 0; j < 16; ++j) to[i + j] = out[j];
        }
        for (; i < m; ++i)
            to[i] = Scrambling ? uint8_t((from[i] ^ table[i]) + keys[i]) : uint8_t(uint8_t(from[i] - keys[i]) ^ table[i]);
        from += m;
        to += m;
        n -= m;
        // Both stay below their period: a short piece rarely wraps, so it rarely divides.
        k += m;
        // With length 10 and k at 7, a piece of 5 gives 12 and one subtraction leaves 2; a piece
        // of 512 gives 519 and needs the division, leaving 9.
        if (k >= length_) k = k - length_ < length_ ? k - length_ : k % length_;
        t += m;
        if (t >= ScramblePrime) t = t - ScramblePrime < ScramblePrime ? t - ScramblePrime : t % ScramblePrime;
    }
    nextKey_ = k;
    nextTable_ = t;
}

void TScrambleKey::Scramble(uint8_t* bytes, size_t n, int64_t position) const { Apply<true>(bytes, bytes, n, position); }
void TScrambleKey::Unscramble(uint8_t* bytes, size_t n, int64_t position) const {
    Apply<false>(bytes, bytes, n, position);
}
void TScrambleKey::UnscrambleCopy(const uint8_t* from, uint8_t* to, size_t n, int64_t position) const {
    Apply<false>(from, to, n, position);
}

// Builds the repeated key for this one call; for many pieces, keeping a TScrambleKey avoids
// repeating that.
void ScrambleBuffer(uint8_t* bytes, size_t n, const std::string& key, uint32_t hash, int64_t position) {
    TScrambleKey(key, hash).Scramble(bytes, n, position);
}

void UnscrambleBuffer(uint8_t* bytes, size_t n, const std::string& key, uint32_t hash, int64_t position) {
    TScrambleKey(key, hash).Unscramble(bytes, n, position);
}

}  // namespace Data
