/*
 * Keeps the global pointers to the archives and to the two definition objects, with paired
 * functions that make and delete them. OpenArchives has to run before CreateGlobalData, whose
 * object reads from the globals, graphics and sounds archives while it is built. The close and
 * free functions null what they delete, so a second call deletes nothing.
 */
#include "definitions/archive_set.h"

#include <chrono>
#include <memory>
#include <thread>

#include "engine/action_thread.h"
#include "foundation/archive.h"
#include "foundation/base.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"

namespace Data2 {

Data::TArchive* GlobalsArchive = nullptr;
Data::TArchive* GraphicsArchive = nullptr;
Data::TArchive* ScenarioArchive = nullptr;
Data::TArchive* SoundsArchive = nullptr;
TMainData* MainData = nullptr;
TGlobalData* GlobalData = nullptr;
std::string SaveFolder;

void OpenArchives() {
    SaveFolder = Data::DataPath + "Save";
    Base::AddTrailingBackslash(SaveFolder);
    // Opened one by one so that a missing archive leaves the ones before it to CloseArchives.
    GlobalsArchive = new Data::TArchive("globals");
    GraphicsArchive = new Data::TArchive("graphics");
    ScenarioArchive = new Data::TArchive("scenario");
    SoundsArchive = new Data::TArchive("sounds");
}

void CloseArchives() {
    // Walks the addresses of the globals so that the globals themselves become null; deleting one
    // that was never opened does nothing.
    for (Data::TArchive** archive : {&GlobalsArchive, &GraphicsArchive, &ScenarioArchive, &SoundsArchive}) {
        delete *archive;
        *archive = nullptr;
    }
}

void CreateMainData() { MainData = new TMainData(); }

void FreeMainData() {
    delete MainData;
    MainData = nullptr;
}

void CreateGlobalData() { GlobalData = new TGlobalData(); }

void FreeGlobalData() {
    delete GlobalData;
    GlobalData = nullptr;
}

void CreateGlobalDataOnWorker() {
    DXApp::TActionThread thread;
    thread.SetAction(&CreateGlobalData);
    thread.Start();
    while (thread.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Only the text of the worker's error comes across, so callers catch a Platform::Exception
    // whatever type was thrown there.
    if (!thread.Success()) throw Platform::Exception(thread.ErrorText());
}

}  // namespace Data2
