// The scrambling of every data and save file. These constants define the file formats: change
// any of them and every data set and saved game ever written becomes unreadable. The game and
// the data tool share this one definition, and a golden file in the tests guards it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Data {

// Seed of the generator that fills the table.
constexpr uint32_t ScrambleSeed = 0x54564C31u;
// The prime M: table positions and key hashes are taken modulo it.
constexpr uint32_t ScramblePrime = 1021u;
// The primes of HashFileName: one for the key's length, one for the sum of its bytes.
constexpr uint32_t HashLengthPrime = 7919u;
constexpr uint32_t HashSumPrime = 131u;

// The table generator: a 32-bit linear congruential step; each byte is bits 16..23 of the state.
constexpr std::array<uint8_t, 1024> MakeScrambleTable() {
    std::array<uint8_t, 1024> table{};
    uint32_t state = ScrambleSeed;
    for (auto& b : table) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 16);
    }
    return table;
}

inline constexpr std::array<uint8_t, 1024> ScrambleTable = MakeScrambleTable();

// The key of a file: its name without folder, A to Z folded to lower case.
std::string ScrambleKey(const std::string& fileName);

// (c0 + c1 * 2^8 + c2 * 2^16 + c3 * 2^24 + length * HashLengthPrime + sum of bytes * HashSumPrime)
// mod 2^32 mod ScramblePrime, with the key's bytes taken unsigned (missing characters are 0).
uint32_t HashFileName(const std::string& key);

// A key made ready for scrambling: its complemented bytes repeated for one piece past its
// period, so that a run of bytes finds its key bytes and its table bytes side by side, and the
// formula costs no division per byte. The key must not be empty.
class TScrambleKey {
public:
    TScrambleKey(const std::string& key, uint32_t hash);
    // Scramble or unscramble n bytes that sit at absolute file position `position` onwards.
    void Scramble(uint8_t* bytes, size_t n, int64_t position) const;
    void Unscramble(uint8_t* bytes, size_t n, int64_t position) const;
    // The same, from bytes that stay as they are (a mapped file) into `to`.
    void UnscrambleCopy(const uint8_t* from, uint8_t* to, size_t n, int64_t position) const;

private:
    template <bool Scrambling>
    void Apply(const uint8_t* from, uint8_t* to, size_t n, int64_t position) const;

    std::vector<uint8_t> repeated_;
    size_t length_;
    uint32_t hash_;
    // Where the last piece ended and the key and table positions there: a stream reads on from
    // there, so the next piece needs no division (tables are read a byte at a time).
    mutable int64_t nextPosition_ = -1;
    mutable size_t nextKey_ = 0, nextTable_ = 0;
};

// The same for one piece, with a key made for it.
void ScrambleBuffer(uint8_t* bytes, size_t n, const std::string& key, uint32_t hash, int64_t position);
void UnscrambleBuffer(uint8_t* bytes, size_t n, const std::string& key, uint32_t hash, int64_t position);

}  // namespace Data
