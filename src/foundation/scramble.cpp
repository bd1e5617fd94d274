#include "foundation/scramble.h"

#include "platform/paths.h"

namespace Data {

std::string ScrambleKey(const std::string& fileName) {
    return Platform::LowerCaseAscii(Platform::ExtractFileName(fileName));
}

uint32_t HashFileName(const std::string& key) {
    uint32_t h = 0, sum = 0;
    for (size_t i = 0; i < 4 && i < key.size(); ++i) h += uint32_t(uint8_t(key[i])) << (8 * i);
    for (char c : key) sum += uint8_t(c);
    h += uint32_t(key.size()) * HashLengthPrime + sum * HashSumPrime;
    return h % ScramblePrime;
}

void ScrambleBuffer(uint8_t* bytes, size_t n, const std::string& key, uint32_t hash, int64_t position) {
    const uint64_t length = key.size();
    for (size_t i = 0; i < n; ++i) {
        uint64_t p = uint64_t(position) + i;
        uint8_t k = uint8_t(~uint8_t(key[p % length]));
        uint8_t t = ScrambleTable[(p + hash) % ScramblePrime];
        bytes[i] = uint8_t((bytes[i] ^ t) + k);
    }
}

void UnscrambleBuffer(uint8_t* bytes, size_t n, const std::string& key, uint32_t hash, int64_t position) {
    const uint64_t length = key.size();
    for (size_t i = 0; i < n; ++i) {
        uint64_t p = uint64_t(position) + i;
        uint8_t k = uint8_t(~uint8_t(key[p % length]));
        uint8_t t = ScrambleTable[(p + hash) % ScramblePrime];
        bytes[i] = uint8_t(uint8_t(bytes[i] - k) ^ t);
    }
}

}  // namespace Data
