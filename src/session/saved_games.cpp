// Saving and loading games. Nothing is lost on the way: a save is written whole to a file of its
// own beside the old one and takes the old one's place only when complete, and a load reads the
// whole file into objects of its own before the running game is given up for it.
#include "definitions/screen_size.h"
#include "session/saved_games.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ai/ai_handler_maker.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/d3d_framework.h"
#include "foundation/data_object.h"
#include "foundation/sub_stream.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "session/front_end.h"
#include "session/game.h"
#include "services/game_settings.h"
#include "session/save_header.h"
#include "world/city.h"
#include "world/group.h"
#include "world/network_link.h"
#include "world/player.h"
#include "world/scenario.h"

namespace Main {

namespace {

using namespace GameData;

int64_t& FailurePoint() {
    static int64_t point = -1;
    return point;
}

// The save's stream as it goes to the file, counting what was written (and failing where a test
// asks it to).
class TSaveStream : public Platform::Stream {
public:
    explicit TSaveStream(Platform::Stream& file) : file_(file) {}
    int64_t Read(void* buffer, int64_t count) override { return file_.Read(buffer, count); }
    int64_t Write(const void* buffer, int64_t count) override {
        const int64_t limit = FailurePoint();
        if (limit >= 0 && written_ + count > limit) {
            written_ += file_.Write(buffer, limit - written_);
            throw Platform::EWriteError();
        }
        const int64_t done = file_.Write(buffer, count);
        written_ += done;
        return done;
    }
    int64_t Seek(int64_t offset, Platform::SeekOrigin origin) override { return file_.Seek(offset, origin); }
    void SetSize(int64_t size) override { file_.SetSize(size); }
    int64_t GetSize() override { return file_.GetSize(); }
    int64_t Written() const { return written_; }

private:
    Platform::Stream& file_;
    int64_t written_ = 0;
};

// The campaign's scenario file of a mission (counted from 1), checked against the list.
std::string CampaignMission(int32_t mission) {
    const Data2::TCampaign* campaign = Data2::GlobalData ? &Data2::GlobalData->Campaign : nullptr;
    Data::CheckData(campaign && mission >= 1 && mission <= campaign->Count);
    return campaign->Names[mission - 1];
}

// The scenario's texts as the mission's scenario file holds them: pages, faces and owners of the
// conversations, scripts and texts of the quests. Records the file does not hold keep what was
// saved.
void RestoreTexts(TScenario& scenario, const TScenario& source) {
    for (TConversation* conversation : scenario.Conversations) {
        const TConversation* from = source.Conversations.FindByID(conversation->ID);
        if (!from) continue;
        conversation->Pages = from->Pages;
        conversation->SetFace(from->FaceID);
        conversation->OwnerName = from->OwnerName;
        conversation->OwnerType = from->OwnerType;
        conversation->OwnerID = from->OwnerID;
        conversation->TargetPlayers = from->TargetPlayers;
    }
    for (TQuestObjective* quest : scenario.Quests) {
        const TQuestObjective* from = source.Quests.FindByID(quest->ID);
        if (!from) continue;
        quest->Check.Script = from->Check.Script;
        quest->Text = from->Text;
        quest->Hidden = from->Hidden;
        quest->FinalConversation = from->FinalConversation;
    }
}

void MoveUnits(Data::TDataList<TUnit>& from, Data::TDataList<TUnit>& to) {
    while (from.Count() > 0) to.Add(from.List().Extract(0));
}

}  // namespace

std::string MissionStartSaveName(int32_t mission) {
    char name[32];
    std::snprintf(name, sizeof name, "auto%02d", int(mission));
    return std::string(name) + ".sav";
}

void SetSaveFailurePoint(int64_t byte) { FailurePoint() = byte; }

void ReadSavedGame(Platform::Stream& stream, TSaveHeader& header, TTransfer& transfer, TScenario& scenario) {
    header.LoadFromStream(stream);
    if (header.Transfer) transfer.LoadFromStream(stream);
    scenario.LoadFromStream(stream);
    scenario.AfterLoad();
}

void TGame::SaveGame(const std::string& fileName, bool missionStart, bool transfer) {
    if (!Scenario) throw Platform::Exception("No game to save.");
    TScenario& scenario = *Scenario;
    const std::string folder = GameSettings.SaveFolder;
    // A new game's first save finds no folder yet.
    Platform::CreateFolder(folder);
    const std::string path = folder + fileName;
    const std::string temporary = path + kSaveTemporaryExtension;

    if (!missionStart)
        if (TPlayer* current = scenario.GetCurrentPlayer())
            if (TCity* city = current->GetSelectedCity())
                if (city->StandingGroup && city->StandingGroup->GetUnitCount() > 0) city->DisbandGroup();

    TSaveHeader header;
    header.Mission = Mission;
    const size_t title = std::min(scenario.Description.size(), size_t(kSaveTitleSize - 1));
    std::memcpy(header.ScenarioName, scenario.Description.data(), title);
    header.Round = scenario.Day;
    header.Gold = scenario.Players.Count() > 1 ? scenario.Players[1]->Gold : 0;
    header.MissionStart = missionStart ? 1 : 0;
    header.Transfer = transfer ? 1 : 0;
    if (const uint8_t* thumbnail = FrontEnd ? FrontEnd->Thumbnail() : nullptr)
        std::memcpy(header.Thumbnail, thumbnail, kThumbnailBytes);

    try {
        // What an earlier run left half written goes first.
        Platform::DeleteFile(temporary);
        {
            // Scrambled with the final name's key: the file is read under that name.
            Data::TCryptoStream file(temporary, Platform::FileMode::Create, fileName);
            TSaveStream stream(file);
            header.SaveToStream(stream);
            if (transfer) Transfer.SaveToStream(stream);
            scenario.SaveToStream(stream);
            if (FailurePoint() >= 0 && FailurePoint() >= stream.Written()) throw Platform::EWriteError();
        }
        // The whole file is on the disk before it takes the slot's name, and the new name after:
        // a crash of the system leaves the old save or the new one, never a short one.
        if (!Platform::FlushFile(temporary) || !Platform::FlushFolder(folder)) throw Platform::EWriteError();
        if (!Platform::RenameFile(temporary, path)) throw Platform::EWriteError();
        if (!Platform::FlushFolder(folder)) throw Platform::EWriteError();
    } catch (...) {
        Platform::DeleteFile(temporary);
        throw;
    }
    scenario.AfterSave();
    AddMessage(Platform::Utf8ToCp1250("Hra uložená."));
}

namespace {

// The map of a scenario not yet shown, as the map window will first show it: ground and every
// object, the view where the file left it. Null without a display.
Platform::SurfacePtr DrawOpeningMap(TScenario* scenario) {
    if (!scenario || !D3DFrame::D3DFramework) return nullptr;
    Platform::SurfacePtr surface =
        D3DFrame::D3DFramework->CreateOffscreenSurface(kScreenWidth, kScreenHeight, Platform::SCAPS_3DDEVICE);
    if (!surface) return nullptr;
    const Platform::TRect view{0, 0, kScreenWidth, kScreenHeight};
    scenario->DrawPicture(surface.get(), scenario->ScrollX, kDrawAll, view, scenario->ScrollY);
    return surface;
}

}  // namespace

void TGame::LoadGame(const std::string& fileName) {
    Data::TCryptoStream stream(GameSettings.SaveFolder + fileName, Platform::FileMode::OpenRead);
    // Everything is read before the running game is given up.
    TSaveHeader header;
    auto transfer = std::make_unique<TTransfer>();
    auto scenario = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
    ReadSavedGame(stream, header, *transfer, *scenario);
    const std::string sourceName = CampaignMission(header.Mission);
    // The texts come from the mission's own file; a game of another map (one saved from a
    // network game, say) keeps its own rather than take another map's.
    {
        auto source = std::make_unique<TScenario>(0, AIHandler::MakeAIHandler);
        source->LoadFromArchive(*Data2::ScenarioArchive, sourceName);
        if (source->Description == scenario->Description) RestoreTexts(*scenario, *source);
    }
    // A player of another machine has nobody to play it here: the computer takes it over.
    if (!NetworkLink())
        for (TPlayer* player : scenario->Players)
            if (player->Controller == kControllerRemote) player->Controller = kControllerComputer;

    CloseScenario();
    Scenario = std::move(scenario);
    AttachScenario(Scenario.get());
    Mission = header.Mission;
    if (header.Transfer) {
        Transfer.Clear();
        MoveUnits(transfer->AvailableUnits, Transfer.AvailableUnits);
        MoveUnits(transfer->TransferredUnits, Transfer.TransferredUnits);
    }
    // A mission-start save begins its mission through StartGame, which attaches the windows.
    if (!header.MissionStart) AddMessage(Platform::Utf8ToCp1250("Hra načítaná."));
}

void TGame::AutoSave() {
    if (FrontEnd) FrontEnd->CaptureThumbnail(nullptr);
    try {
        SaveGame(kAutoSaveName, false, false);
    } catch (const std::exception&) {
        // The game goes on; the player learns that this turn has no autosave.
        AddMessage(Platform::Utf8ToCp1250("Hru sa nepodarilo uložiť."));
    }
}

void TGame::SaveMissionStart() {
    // The mission is saved before it is first shown, while the screen still holds the loading
    // screen's last frame: its picture is the mission's map as it opens, drawn aside.
    if (FrontEnd && FrontEnd->Thumbnail()) {
        const Platform::SurfacePtr map = DrawOpeningMap(Scenario.get());
        FrontEnd->CaptureThumbnail(map.get());
    }
    SaveGame(MissionStartSaveName(Mission), true, Mission > 2);
}

}  // namespace Main
