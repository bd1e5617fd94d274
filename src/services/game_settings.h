// The player's settings: one record that most of the game reads (volumes, walking speed,
// difficulty, two options), kept in "thornvale.ini" beside the executable. The save folder comes
// from the data path at start-up and is never stored.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {
class IniFile;
}

namespace Main {

struct TGameSettings {
    std::string SaveFolder;
    int32_t MusicVolume = 100;
    int32_t SFXVolume = 100;
    int32_t SpeechVolume = 100;
    int32_t MovementSpeed = 2;  // 0 .. 4
    int32_t Difficulty = 1;     // 0 .. 2
    bool ConfirmEndTurn = true;
    bool CastInAutoCombat = true;
};

extern TGameSettings GameSettings;

constexpr const char* kSettingsFileName = "thornvale.ini";
constexpr const char* kSettingsSection = "Settings";

// The program folder + "thornvale.ini".
std::string SettingsFilePath();

// The seven values from the file; a missing file, key or number gives the default. MovementSpeed
// and Difficulty are limited to their ranges, the volumes are taken as they stand.
void LoadSettings();
// Writes the seven values into section "Settings"; everything else in the file stays.
void SaveSettings();

// The same on a file already open, for any record.
void ReadSettings(const Platform::IniFile& file, TGameSettings& settings);
void WriteSettings(Platform::IniFile& file, const TGameSettings& settings);

}  // namespace Main
