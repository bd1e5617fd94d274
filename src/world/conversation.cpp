/*
 * Keeps a conversation's saved data and the state of one run of it. Loading and saving walk the
 * same fields in the same order, so a change to one needs the same change in the other. SetFace
 * holds at most one reference of the global sprite cache, and the destructor and Clear give it
 * back by passing 0. A run goes from BeginRun through SetAnswer to EndRun or AbortRun; these only
 * set fields, and the caller does the showing and the removal.
 */
#include "world/conversation.h"

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/sprite_list.h"

namespace GameData {

namespace {

// Speakers' faces come from the global sprite cache.
Gfx::TSpriteList* FaceList() { return Data2::GlobalData ? &Data2::GlobalData->UnitSpriteList() : nullptr; }

// A count of items of at least minimum bytes each, checked against what the stream still holds.
int32_t ReadCount(Platform::Stream& stream, int64_t minimum) {
    int32_t n = stream.ReadValue<int32_t>();
    // Dividing what is left, rather than multiplying the count, cannot overflow. With 40 bytes
    // left and a minimum of 8, a count of 5 passes and 6 is refused.
    Data::CheckData(n >= 0 && int64_t(n) <= stream.Remaining() / minimum);
    return n;
}

}  // namespace

TConversation::TConversation() = default;

TConversation::~TConversation() { SetFace(0); }

void TConversation::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    Data::ReadString(stream, Name);
    OwnerType = stream.ReadValue<int32_t>();
    OwnerID = stream.ReadValue<int32_t>();
    SetFace(stream.ReadValue<int32_t>());
    Data::ReadString(stream, OwnerName);
    ActivationTurn = stream.ReadValue<int32_t>();
    TargetPlayers = stream.ReadValue<uint16_t>();
    for (int32_t& local : Locals) local = stream.ReadValue<int32_t>();
    Active = stream.ReadValue<uint8_t>();
    // An alias takes at least eight bytes: four for its index and four for its string, the same
    // least size the page count below uses.
    for (int32_t i = 0, n = ReadCount(stream, 8); i < n; ++i) {
        int32_t index = stream.ReadValue<int32_t>();
        // Scripts index the 32 locals with it.
        Data::CheckData(index >= 0 && index < kConversationLocals);
        LocalAliases.Add(Data::ReadString(stream), index);
    }
    int32_t pages = ReadCount(stream, 4);
    Pages.reserve(size_t(pages));
    for (int32_t i = 0; i < pages; ++i) Pages.push_back(Data::ReadString(stream));
}

void TConversation::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    Data::WriteString(stream, Name);
    stream.WriteValue<int32_t>(OwnerType);
    stream.WriteValue<int32_t>(OwnerID);
    stream.WriteValue<int32_t>(FaceID);
    Data::WriteString(stream, OwnerName);
    stream.WriteValue<int32_t>(ActivationTurn);
    stream.WriteValue<uint16_t>(TargetPlayers);
    for (int32_t local : Locals) stream.WriteValue<int32_t>(local);
    stream.WriteValue<uint8_t>(Active);
    stream.WriteValue<int32_t>(LocalAliases.Count());
    for (const TAlias& alias : LocalAliases.Items) {
        stream.WriteValue<int32_t>(alias.Index);
        Data::WriteString(stream, alias.Name);
    }
    stream.WriteValue<int32_t>(int32_t(Pages.size()));
    for (const std::string& page : Pages) Data::WriteString(stream, page);
}

void TConversation::Clear() {
    Pages.clear();
    LocalAliases.Clear();
    SetFace(0);
    OwnerType = OwnerID = ActivationTurn = 0;
    TargetPlayers = 0;
    for (int32_t& local : Locals) local = 0;
    DeleteFlag = 0;
    ChosenAnswer = 0;
    Group = nullptr;
    Name.clear();
    OwnerName.clear();
    Active = 1;
    Running = 0;
}

void TConversation::SetFace(int32_t spriteID) {
    Gfx::TSpriteList* list = FaceList();
    if (Face && list) list->Release(Face);
    Face = nullptr;
    // The ID is kept even when there is no sprite cache, so SaveToStream still writes it.
    FaceID = spriteID;
    if (spriteID != 0 && list) Face = list->Get(uint32_t(spriteID));
}

bool TConversation::IsTargetPlayer(int32_t playerIndex) const {
    // The range test comes first because a shift by a negative count is undefined. A mask of 5
    // (bits 0 and 2) names players 0 and 2.
    return playerIndex >= 0 && playerIndex < 16 && (TargetPlayers >> playerIndex & 1) != 0;
}

int32_t TConversation::FindLocalAlias(const std::string& name) const {
    int i = LocalAliases.IndexOf(name);
    // Gives the slot in Locals, not the alias's place in the list.
    return i < 0 ? -1 : LocalAliases.Items[size_t(i)].Index;
}

void TConversation::BeginRun(TGroup* group) {
    Running = 1;
    SetGroup(group);
}

bool TConversation::IsShownPage(const std::string& text) {
    return !text.empty() && text != "<0>" && text != "<1>" && text != "<2>";
}

void TConversation::SetAnswer(int32_t dialogResult) {
    // A result of 2000 becomes answer 1 and 2002 becomes 3, which leaves 0 for a dialog closed
    // without an answer.
    ChosenAnswer = dialogResult >= kFirstAnswerResult ? dialogResult - kFirstAnswerResult + 1 : 0;
}

bool TConversation::EndRun() {
    Running = 0;
    return DeleteFlag != 0;
}

void TConversation::AbortRun() { Running = 0; }

}  // namespace GameData
