/*
 * Loads, saves, gives and resets the record of a quest or objective, together with the condition
 * script embedded in it. TQuestObjective streams its own fields and hands the middle of the stream
 * to its TCheck, so the order of reads and writes is one format shared by both classes. The
 * scenario pointer reaches the check through SetScenario; it supplies hero lookup and new serials,
 * and without it giving still changes the state but leaves the serial alone.
 */
#include "world/quest_objective.h"

#include "world/scenario.h"

namespace GameData {

namespace {

constexpr const char* kLineSeparator = "<CRLF>";

}  // namespace

TCheck::TCheck(TQuestObjective* owner) : Owner(owner) {}
TCheck::~TCheck() = default;

void TCheck::LoadFromStream(Platform::Stream& stream) {
    // Result is not in the stream, so this is what returns it to 0 on a load.
    Clear();
    for (int32_t& local : Locals) local = stream.ReadValue<int32_t>();
    Data::ReadString(stream, Script);
}

void TCheck::SaveToStream(Platform::Stream& stream) const {
    for (int32_t local : Locals) stream.WriteValue<int32_t>(local);
    Data::WriteString(stream, Script);
}

void TCheck::Clear() {
    for (int32_t& local : Locals) local = 0;
    Script.clear();
    Result = 0;
}

TQuestObjective::TQuestObjective() = default;
TQuestObjective::~TQuestObjective() = default;

void TQuestObjective::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    Data::ReadString(stream, Name);
    Type = stream.ReadValue<int32_t>();
    HeroID = stream.ReadValue<int32_t>();
    State = stream.ReadValue<int32_t>();
    Player = stream.ReadValue<int32_t>();
    Hidden = stream.ReadValue<uint8_t>();
    Data::ReadString(stream, Text);
    FinalConversation = stream.ReadValue<int32_t>();
    Check.LoadFromStream(stream);
    Data::ReadString(stream, HeroName);
    Serial = stream.ReadValue<int32_t>();
    // The check's part of the stream carries no ID, so it borrows the record's.
    Check.ID = ID;
}

void TQuestObjective::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    Data::WriteString(stream, Name);
    stream.WriteValue<int32_t>(Type);
    stream.WriteValue<int32_t>(HeroID);
    stream.WriteValue<int32_t>(State);
    stream.WriteValue<int32_t>(Player);
    stream.WriteValue<uint8_t>(Hidden);
    Data::WriteString(stream, Text);
    stream.WriteValue<int32_t>(FinalConversation);
    Check.SaveToStream(stream);
    Data::WriteString(stream, HeroName);
    stream.WriteValue<int32_t>(Serial);
}

void TQuestObjective::Clear() {
    Type = 1;
    HeroID = 0;
    State = kQuestNotGiven;
    Player = 1;
    Hidden = 0;
    FinalConversation = 0;
    Serial = 0;
    Text.clear();
    Name.clear();
    HeroName.clear();
    Check.Clear();
}

void TQuestObjective::UpdatePlayer(bool raise) {
    if (Type != 1 || !Scenario) return;
    if (TUnit* hero = Scenario->Units.FindByID(HeroID)) {
        TPlayer* owner = hero->GetPlayer();
        // An ownerless hero gives -1, as does an owner missing from the scenario's player list.
        Player = owner ? Scenario->PlayerIndex(owner) : -1;
    } else if (raise) {
        throw Platform::Exception("Hero not in scenario! ID=" + std::to_string(HeroID));
    }
}

void TQuestObjective::GiveToHero(int32_t heroID) {
    HeroID = heroID;
    State = kQuestActive;
    for (int32_t& local : Check.Locals) local = 0;
    if (Scenario) {
        // An unknown ID leaves the earlier HeroName standing, yet the quest still becomes active
        // and gets a serial.
        if (TUnit* hero = Scenario->Units.FindByID(heroID)) HeroName = hero->Name;
        Serial = Scenario->NewID();
    }
}

void TQuestObjective::GiveToPlayer(int32_t playerIndex) {
    Player = playerIndex;
    State = kQuestActive;
    if (Scenario) Serial = Scenario->NewID();
}

void TQuestObjective::Reset() {
    HeroID = 0;
    State = kQuestNotGiven;
    Player = 0;
    HeroName.clear();
    Serial = 0;
}

void TQuestObjective::SetScenario(TScenario* scenario) {
    Scenario = scenario;
    Check.SetScenario(scenario);
}

std::vector<std::string> TCheck::GetLines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    const size_t separator = std::string(kLineSeparator).size();
    while (start < Script.size()) {
        size_t at = Script.find(kLineSeparator, start);
        if (at == std::string::npos) at = Script.size();
        lines.push_back(Script.substr(start, at - start));
        // With no separator left, at is the script's size and this step passes the end, which
        // stops the loop. For "a<CRLF>b<CRLF>", 14 characters long, start runs 0, 7, 14 and the
        // lines are a and b.
        start = at + separator;
    }
    return lines;
}

void TCheck::SetLines(const std::vector<std::string>& lines) {
    Script.clear();
    for (const std::string& line : lines) AddLine(line);
}

void TCheck::AddLine(const std::string& line) { Script += Script.empty() ? line : kLineSeparator + line; }

}  // namespace GameData
