// The settings file as a player or another program may leave it: any bytes, read as the game
// reads them at start-up, then written back; the limits must hold and the file must read again.
// The volumes, taken as they stand, must combine with any percentage of the definitions without
// overflow.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/common/temp_folder.h"
#include "foundation/base.h"
#include "platform/exceptions.h"
#include "platform/ini.h"
#include "services/game_settings.h"
#include "services/game_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TestSupport::TempFolder temp;
    static const std::string folder = temp.Path();
    Base::ProgramFolder = folder;
    const std::string path = Main::SettingsFilePath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try {
        Main::LoadSettings();
        const Main::TGameSettings& s = Main::GameSettings;
        if (s.MovementSpeed < 0 || s.MovementSpeed > 4 || s.Difficulty < 0 || s.Difficulty > 2) std::abort();
        for (int32_t percent : {100, INT32_MAX, INT32_MIN})
            for (int32_t volume : {s.MusicVolume, s.SFXVolume, s.SpeechVolume}) (void)GameData::ScaleVolume(percent, volume);
        Main::SaveSettings();
        Main::TGameSettings again;
        Main::ReadSettings(Platform::IniFile(path), again);
        if (again.MusicVolume != s.MusicVolume || again.SFXVolume != s.SFXVolume ||
            again.SpeechVolume != s.SpeechVolume || again.MovementSpeed != s.MovementSpeed ||
            again.Difficulty != s.Difficulty || again.ConfirmEndTurn != s.ConfirmEndTurn ||
            again.CastInAutoCombat != s.CastInAutoCombat)
            std::abort();
    } catch (const Platform::Exception&) {
    }
    return 0;
}
