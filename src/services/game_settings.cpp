/*
 * Carries the settings record between memory and its INI file. LoadSettings and SaveSettings open
 * the file and pass it with the shared GameSettings to ReadSettings and WriteSettings, which must
 * agree on section and keys. Base::ProgramFolder has to be set before the first load or save,
 * since the path is built from it on each call.
 */
#include "services/game_settings.h"

#include <algorithm>

#include "foundation/base.h"
#include "platform/ini.h"

namespace Main {

TGameSettings GameSettings;

// No separator is added, so the folder must already end with one.
std::string SettingsFilePath() { return Base::ProgramFolder + kSettingsFileName; }

void ReadSettings(const Platform::IniFile& file, TGameSettings& settings) {
    // Defaults come from a fresh record, so a missing key resets its field instead of keeping the
    // old value. SaveFolder is not touched.
    const TGameSettings defaults;
    auto integer = [&](const char* key, int32_t def) { return file.ReadInteger(kSettingsSection, key, def); };
    settings.MusicVolume = integer("MusicVolume", defaults.MusicVolume);
    settings.SFXVolume = integer("SFXVolume", defaults.SFXVolume);
    settings.SpeechVolume = integer("SpeechVolume", defaults.SpeechVolume);
    // A stored 9 becomes 4 and a stored -1 becomes 0.
    settings.MovementSpeed = std::clamp(integer("MovementSpeed", defaults.MovementSpeed), 0, 4);
    settings.Difficulty = std::clamp(integer("Difficulty", defaults.Difficulty), 0, 2);
    settings.ConfirmEndTurn = file.ReadBool(kSettingsSection, "ConfirmEndTurn", defaults.ConfirmEndTurn);
    settings.CastInAutoCombat = file.ReadBool(kSettingsSection, "CastInAutoCombat", defaults.CastInAutoCombat);
}

void WriteSettings(Platform::IniFile& file, const TGameSettings& settings) {
    file.WriteInteger(kSettingsSection, "MusicVolume", settings.MusicVolume);
    file.WriteInteger(kSettingsSection, "SFXVolume", settings.SFXVolume);
    file.WriteInteger(kSettingsSection, "SpeechVolume", settings.SpeechVolume);
    file.WriteInteger(kSettingsSection, "MovementSpeed", settings.MovementSpeed);
    file.WriteInteger(kSettingsSection, "Difficulty", settings.Difficulty);
    file.WriteBool(kSettingsSection, "ConfirmEndTurn", settings.ConfirmEndTurn);
    file.WriteBool(kSettingsSection, "CastInAutoCombat", settings.CastInAutoCombat);
}

void LoadSettings() { ReadSettings(Platform::IniFile(SettingsFilePath()), GameSettings); }

void SaveSettings() {
    Platform::IniFile file(SettingsFilePath());
    WriteSettings(file, GameSettings);
}

}  // namespace Main
