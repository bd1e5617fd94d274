// The settings reader on hostile files: reading keys as strings, numbers and switches (the
// video-memory budget among them), then writing one and reading it back unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../tests/common/temp_folder.h"
#include "platform/display.h"
#include "platform/exceptions.h"
#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TestSupport::TempFolder temp;
    static const std::string path = temp.Path() + "thornvale.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Platform::IniFile ini(path);
    ini.SectionExists("Settings");
    ini.ValueExists("Main", "DataPath");
    ini.ReadString("Main", "DataPath", "x");
    ini.ReadInteger("Settings", "MusicVolume", 100);
    ini.ReadBool("Settings", "ConfirmEndTurn", true);
    Platform::ReadVideoMemoryBudget(ini);
    try {
        ini.WriteString("Settings", "Difficulty", "2");
        ini.WriteInteger("Fuzz", "Value", -17);
    } catch (const Platform::Exception&) {
        return 0;
    }
    Platform::IniFile again(path);
    if (again.ReadInteger("Fuzz", "Value", 0) != -17 || again.ReadString("Settings", "Difficulty", "") != "2") std::abort();
    return 0;
}
