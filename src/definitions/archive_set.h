// The game's four data archives, the folder of saved games, and the life of the two definition
// objects built from them.
#pragma once

#include <string>

namespace Data {
class TArchive;
}

namespace Data2 {

class TMainData;
class TGlobalData;

extern Data::TArchive* GlobalsArchive;   // "globals": definition tables, "default.txt", "credits.txt"
extern Data::TArchive* GraphicsArchive;  // "graphics": sprite lists and fonts
extern Data::TArchive* ScenarioArchive;  // "scenario": scenario files
extern Data::TArchive* SoundsArchive;    // "sounds": audio lists
extern TMainData* MainData;
extern TGlobalData* GlobalData;

// Where saved games go: DataPath + "Save/"; the settings record starts from it.
extern std::string SaveFolder;

// Sets the save folder and opens "globals", "graphics", "scenario" and "sounds" in that order;
// a missing archive raises "Archive '%s' not found.".
void OpenArchives();
// Deletes the four archives in the same order.
void CloseArchives();

void CreateMainData();
void FreeMainData();
// Builds the game definitions; start-up runs it on a worker thread behind the loading screen.
void CreateGlobalData();
void FreeGlobalData();

// Runs CreateGlobalData on a worker thread, as the loading screen does, and waits for it; the
// worker's error is raised again here, on the calling thread, with its message.
void CreateGlobalDataOnWorker();

}  // namespace Data2
