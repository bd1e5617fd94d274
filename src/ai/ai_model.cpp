// The AI's records and the unit operations of tasks and armies.
#include "ai/ai_model.h"

#include "ai/ai_handler.h"

namespace AIHandler {

namespace {

// The stream holds only AI IDs, and each is looked up in the handler's unit list, so the handler's
// units must be loaded before the tasks and armies that name them.
void ReadUnitIDs(Platform::Stream& stream, TAIHandler* handler, TAIVirtualUnitList& units) {
    int32_t n = stream.ReadValue<int32_t>();
    // An ID takes 4 bytes, so 40 remaining bytes allow at most 10 IDs. A negative or larger count
    // is rejected before the loop starts.
    Data::CheckData(n >= 0 && int64_t(n) <= stream.Remaining() / 4);
    for (int32_t i = 0; i < n; ++i) {
        int32_t id = stream.ReadValue<int32_t>();
        TAIUnit* unit = handler ? handler->Units.FindByID(id) : nullptr;
        // A null handler ends here too, unless the count is 0.
        if (!unit) throw Data::EInvalidData("AIUnit with given ID not found.");
        units.Add(unit);
    }
}

// Writes the AI unit's own ID, not that of its game unit, as ReadUnitIDs searches by it.
void WriteUnitIDs(Platform::Stream& stream, const TAIVirtualUnitList& units) {
    stream.WriteValue<int32_t>(units.Count());
    for (const TAIUnit* u : units) stream.WriteValue<int32_t>(u->ID);
}

}  // namespace

// Fitness.

void TAIFitness::Assign(const Data::TDataObject& source) {
    // The reference cast throws std::bad_cast when the source is another kind of record. Handler
    // is left alone, and Header is copied as a plain pointer, so both records then score against
    // the same header.
    const auto& other = dynamic_cast<const TAIFitness&>(source);
    ID = other.ID;
    UnitID = other.UnitID;
    Header = other.Header;
}

void TAIFitness::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    // Header is not stored. It stays as it was until a task's header is set for scoring.
    UnitID = stream.ReadValue<int32_t>();
}

void TAIFitness::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    stream.WriteValue<int32_t>(UnitID);
}

void TAIFitness::Clear() {
    UnitID = 0;
    Header = nullptr;
}

// Target.

void TAITarget::Assign(const Data::TDataObject& source) {
    const auto& o = dynamic_cast<const TAITarget&>(source);
    ID = o.ID;
    ObjectID = o.ObjectID;
    ChasedID = o.ChasedID;
    Valid = o.Valid;
    TargetKind = o.TargetKind;
    ChasedKind = o.ChasedKind;
    Column = o.Column;
    Row = o.Row;
    Radius = o.Radius;
}

// The stored order differs from the fields' order.
void TAITarget::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    ObjectID = stream.ReadValue<int32_t>();
    TargetKind = stream.ReadValue<int32_t>();
    Column = stream.ReadValue<int32_t>();
    Row = stream.ReadValue<int32_t>();
    Radius = stream.ReadValue<int32_t>();
    ChasedID = stream.ReadValue<int32_t>();
    ChasedKind = stream.ReadValue<int32_t>();
    Valid = stream.ReadValue<uint8_t>();
}

// Order and widths must match LoadFromStream exactly, since the fields carry no tags.
void TAITarget::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    stream.WriteValue<int32_t>(ObjectID);
    stream.WriteValue<int32_t>(TargetKind);
    stream.WriteValue<int32_t>(Column);
    stream.WriteValue<int32_t>(Row);
    stream.WriteValue<int32_t>(Radius);
    stream.WriteValue<int32_t>(ChasedID);
    stream.WriteValue<int32_t>(ChasedKind);
    stream.WriteValue<uint8_t>(Valid);
}

void TAITarget::Clear() {
    ObjectID = ChasedID = 0;
    Valid = 0;
    TargetKind = ChasedKind = kTargetNone;
    Column = Row = -1;
    Radius = 0;
}

// Task header.

TAITaskHeader::TAITaskHeader(TAIHandler* handler) : Target(std::make_unique<TAITarget>(handler)) {}

// Copies into the existing target object instead of replacing it, so pointers to this header's
// target stay valid.
void TAITaskHeader::Assign(const Data::TDataObject& source) {
    const auto& o = dynamic_cast<const TAITaskHeader&>(source);
    ID = o.ID;
    Kind = o.Kind;
    Target->Assign(*o.Target);
}

void TAITaskHeader::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    Kind = stream.ReadValue<int32_t>();
    Target->LoadFromStream(stream);
}

void TAITaskHeader::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    stream.WriteValue<int32_t>(Kind);
    Target->SaveToStream(stream);
}

// The target is emptied but never dropped, because TAITask::Target() dereferences it without a
// check.
void TAITaskHeader::Clear() {
    Kind = 0;
    Target->Clear();
}

// AI unit.

TAIUnit::TAIUnit(TAIHandler* handler) : Handler(handler), Fitness(std::make_unique<TAIFitness>(handler)) {}

void TAIUnit::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    Taken = stream.ReadValue<uint8_t>();
    Score = stream.ReadValue<int32_t>();
    Valid = stream.ReadValue<uint8_t>();
    Fitness->LoadFromStream(stream);
    InArmy = stream.ReadValue<uint8_t>();
    // The army ID is in the stream only when InArmy is set; reading it regardless would shift
    // every later field. Only the number is kept here, and the Army pointer has to be linked
    // afterwards.
    ArmyID = InArmy ? stream.ReadValue<int32_t>() : 0;
}

void TAIUnit::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    stream.WriteValue<uint8_t>(Taken);
    stream.WriteValue<int32_t>(Score);
    stream.WriteValue<uint8_t>(Valid);
    Fitness->SaveToStream(stream);
    stream.WriteValue<uint8_t>(InArmy);
    // The linked army's ID comes first because TAIArmy::AddUnit sets Army but not ArmyID. The
    // number as read serves while the army is not linked yet.
    if (InArmy) stream.WriteValue<int32_t>(Army ? Army->ID : ArmyID);
}

// Resets the unit's side only. Tasks and armies that list the unit are not told, and the ID stays.
void TAIUnit::Clear() {
    Fitness->Clear();
    Taken = InArmy = 0;
    Army = nullptr;
    ArmyID = 0;
    Valid = 0;
    Score = 0;
}

// Task.

TAITask::TAITask(TAIHandler* handler) : Handler(handler), Header(std::make_unique<TAITaskHeader>(handler)) {}
TAITask::~TAITask() = default;

// Replaces the header object, so call it before any unit's fitness points at the old one. Without
// assignID the ID is left for LoadFromStream to fill.
void TAITask::Init(TAIHandler* handler, bool assignID) {
    Handler = handler;
    Header = std::make_unique<TAITaskHeader>(handler);
    if (assignID && handler) ID = handler->NewID();
}

// The copy takes over the source's ID and lists the same unit objects. Their Taken flags are not
// changed.
void TAITask::Assign(const Data::TDataObject& source) {
    const auto& o = dynamic_cast<const TAITask&>(source);
    Header->Assign(*o.Header);
    CommittedStrength = o.CommittedStrength;
    RequiredStrength = o.RequiredStrength;
    Priority = o.Priority;
    Reserved = o.Reserved;
    Name = o.Name;
    Active = o.Active;
    ID = o.ID;
    for (TAIUnit* u : o.Units) Units.Add(u);
}

void TAITask::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    Data::ReadString(stream, Name);
    Header->LoadFromStream(stream);
    Reserved = stream.ReadValue<int32_t>();
    Priority = stream.ReadValue<int32_t>();
    CommittedStrength = stream.ReadValue<int32_t>();
    RequiredStrength = stream.ReadValue<int32_t>();
    Active = stream.ReadValue<uint8_t>();
    // The Taken flags are not set here, as each unit's own record carries its flag.
    ReadUnitIDs(stream, Handler, Units);
}

void TAITask::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    Data::WriteString(stream, Name);
    Header->SaveToStream(stream);
    stream.WriteValue<int32_t>(Reserved);
    stream.WriteValue<int32_t>(Priority);
    stream.WriteValue<int32_t>(CommittedStrength);
    stream.WriteValue<int32_t>(RequiredStrength);
    stream.WriteValue<uint8_t>(Active);
    WriteUnitIDs(stream, Units);
}

void TAITask::Clear() {
    Header->Clear();
    Units.Clear();
    Priority = CommittedStrength = RequiredStrength = 0;
    Name.clear();
    Active = 1;
}

// Taken keeps a unit from joining a second task through this method. Army units are refused
// because they join as a whole, through AddArmy.
bool TAITask::AddUnit(TAIUnit* unit) {
    if (unit->Taken || unit->InArmy) return false;
    unit->Taken = 1;
    Units.Add(unit);
    return true;
}

// Clears Taken without checking that the unit is on this task, so callers must know that it is.
// Membership in an army is not affected.
void TAITask::ReleaseUnit(TAIUnit* unit) {
    unit->Taken = 0;
    Units.Remove(unit);
}

bool TAITask::UnassignUnit(TAIUnit* unit) {
    if (unit->InArmy || !unit->Taken) return false;
    ReleaseUnit(unit);
    return true;
}

// Sets the flag and the list directly, since AddUnit refuses units that are in an army.
void TAITask::AddArmy(TAIArmy* army) {
    for (TAIUnit* u : army->Units) {
        u->Taken = 1;
        Units.Add(u);
    }
}

bool TAITask::RemoveArmy(TAIArmy* army) {
    for (int i = army->Units.Count() - 1; i >= 0; --i) {
        TAIUnit* u = army->Units[i];
        // Taken alone could mean that another task has the unit, so the task's own list is
        // searched as well.
        if (!u->Taken || !HoldsUnit(u)) return false;
        ReleaseUnit(u);
    }
    return true;
}

void TAITask::ReleaseAll() {
    // Runs from the end because ReleaseUnit takes the unit out of the list being walked.
    for (int i = Units.Count() - 1; i >= 0; --i) ReleaseUnit(Units[i]);
}

bool TAITask::HoldsUnit(const TAIUnit* unit) const { return Units.IndexOf(unit) >= 0; }

bool TAITask::HoldsUnitOfArmy(const TAIArmy* army) const {
    for (const TAIUnit* u : Units)
        if (u->InArmy && u->Army == army) return true;
    return false;
}

void TAITask::SetGoToArea(int32_t column, int32_t row, int32_t radius) {
    // Clearing first drops the old object and whatever was chased, so nothing of the former aim
    // outlives the change. The task's units stay.
    Header->Clear();
    Header->Kind = tkGoToArea;
    TAITarget& t = *Header->Target;
    t.TargetKind = kTargetCell;
    t.ObjectID = 0;
    t.Valid = 1;
    t.Column = column;
    t.Row = row;
    t.Radius = radius;
}

// Army.

void TAIArmy::Init(TAIHandler* handler, bool assignID) {
    Handler = handler;
    if (assignID && handler) ID = handler->NewID();
}

void TAIArmy::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    Data::ReadString(stream, Name);
    ReadUnitIDs(stream, Handler, Units);
}

void TAIArmy::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    Data::WriteString(stream, Name);
    WriteUnitIDs(stream, Units);
}

void TAIArmy::Clear() {
    RemoveAll();
    Units.Clear();  // a damaged record may list units that name another army
    Name.clear();
}

// A unit that joins an army already on a task must join that task too, or the army would be split
// between working and free units.
bool TAIArmy::AddUnit(TAIUnit* unit) {
    if (unit->InArmy || unit->Taken) return false;
    // With no unit taken, the army is on no task and the search through the tasks is spared.
    if (AnyUnitTaken() && Handler)
        for (TAITask* task : Handler->Tasks)
            if (task->HoldsUnitOfArmy(this)) {
                // This has to come before InArmy is set below, because TAITask::AddUnit refuses a
                // unit that is in an army.
                task->AddUnit(unit);
                break;
            }
    unit->Army = this;
    unit->InArmy = 1;
    Units.Add(unit);
    return true;
}

// Taken is left as it is, so a unit that leaves an army on a task remains on that task.
bool TAIArmy::RemoveUnit(TAIUnit* unit) {
    if (unit->Army != this) return false;
    unit->Army = nullptr;
    unit->InArmy = 0;
    Units.Remove(unit);
    return true;
}

void TAIArmy::RemoveAll() {
    // Counting down suits a list that shrinks, and the loop also ends when RemoveUnit refuses a
    // unit that names another army.
    for (int i = Units.Count() - 1; i >= 0; --i) RemoveUnit(Units[i]);
}

bool TAIArmy::Contains(const TAIUnit* unit) const { return Units.IndexOf(unit) >= 0; }

bool TAIArmy::AnyUnitTaken() const {
    for (const TAIUnit* u : Units)
        if (u->Taken) return true;
    return false;
}

}  // namespace AIHandler
