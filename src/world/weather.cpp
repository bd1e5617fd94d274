#include "world/weather.h"

namespace GameData {

void TRainDrop::LoadFromStream(Platform::Stream&) {}
void TRainDrop::SaveToStream(Platform::Stream&) const {}
void TRainDrop::Clear() {}
void TSnowFlake::LoadFromStream(Platform::Stream&) {}
void TSnowFlake::SaveToStream(Platform::Stream&) const {}
void TSnowFlake::Clear() {}
void TSandSeed::LoadFromStream(Platform::Stream&) {}
void TSandSeed::SaveToStream(Platform::Stream&) const {}
void TSandSeed::Clear() {}

}  // namespace GameData
