// The scripts of the sample scenarios: the conversations that start the game, greet, warn,
// bargain and end the missions (every trigger kind among them), the quests given to the heroes and
// the objectives given to the player, with their condition scripts. Texts are Slovak, written
// here in UTF-8 and stored in code page 1250 as the game reads them.
#include "sample_scripts.h"

#include <stdexcept>

#include "platform/codepage.h"
#include "scenario_builder.h"
#include "sounds_catalog.h"
#include "world/conversation.h"
#include "world/quest_objective.h"
#include "world/area.h"
#include "world/city.h"
#include "world/group.h"
#include "world/location.h"
#include "world/unit.h"

namespace MkData::Scenarios {

using namespace GameData;

namespace {

constexpr int32_t kNeverFired = 99;  // reached only by CALL and as a final conversation
// The masks are 1 << player index, so 0x0002 is player 1 and 0x0004 player 2. Start builds the
// same kind of mask for several players at once.
constexpr uint16_t kHuman = 0x0002;  // player 1
constexpr uint16_t kDragonSide = 0x0004;  // player 2

// Unit sprite IDs of the speakers' faces: kind x 1000 + 1, the 80-pixel picture that the talk
// page frames (the 96-pixel portrait, + 2, runs out of its frame).
constexpr int32_t kBorisFace = 7001;
constexpr int32_t kVandaFace = 8001;
constexpr int32_t kKnightFace = 1001;

// Names that are looked up on the map must go through here as well as texts: MapBuilder stores
// names already converted to code page 1250, so comparing them with raw UTF-8 would miss those
// with accented letters.
std::string T(const std::string& utf8) { return Platform::Utf8ToCp1250(utf8); }
std::string N(int32_t value) { return std::to_string(value); }

// What Talk needs for one conversation, filled by position in the calls below, so the field order
// matters. A call that stops after the pages gets the human player, turn 0, no face and no speaker
// name. What `key` means follows from `kind`: a unit, city, building, area or merchant ID, or 0
// where the trigger has no target.
struct TalkSpec {
    int32_t id;
    const char* name;
    int32_t kind;
    int32_t key;
    std::vector<std::string> pages;
    uint16_t players = kHuman;
    int32_t turn = 0;
    int32_t face = 0;
    const char* speaker = "";
};

// Inserts by ID, so the calls need not come in ID order: mission three adds conversation 7 before
// 6. IDs start again at 1 in each scenario, and number 1 is taken by Start.
void Talk(TScenario& s, const TalkSpec& spec) {
    auto* c = new TConversation();
    c->ID = spec.id;
    c->Name = T(spec.name);
    c->OwnerType = spec.kind;
    c->OwnerID = spec.key;
    c->ActivationTurn = spec.turn;
    c->TargetPlayers = spec.players;
    c->FaceID = spec.face;  // the portraits' list is not open here: the ID is what is stored
    c->OwnerName = T(spec.speaker);
    for (const std::string& page : spec.pages) c->Pages.push_back(T(page));
    s.Conversations.List().AddSorted(c, Data::TDataList<TConversation>::CompareItemIDs);
}

// Quests and objectives go into one list sorted by ID and differ in `type`, so their numbers must
// not clash: quests here use 500 and up, objectives 600 and up. The record belongs to player 1.
// `finalConversation` must be the ID of a kNeverFired conversation of the same scenario, which
// then reads the state to tell success from failure.
void Record(TScenario& s, int32_t id, int32_t type, const char* name, const char* text,
            const std::vector<std::string>& checkLines, int32_t finalConversation) {
    auto* q = new TQuestObjective();
    q->ID = id;
    q->Type = type;
    q->Name = T(name);
    q->Text = T(text);
    q->Player = 1;
    q->FinalConversation = finalConversation;
    q->Check.SetLines(checkLines);
    s.Quests.List().AddSorted(q, Data::TDataList<TQuestObjective>::CompareItemIDs);
}

// The first conversation of every scenario: the victory flags of the players (a player's flag at
// 0 makes the highest such player the winner), then it deletes itself.
void Start(TScenario& s, int players, const std::string& more = {}) {
    // For three players the page sets GLOBAL0, GLOBAL1 and GLOBAL2 to 1, and the mask becomes (1
    // << 3) - 1 = 7, players 0 to 2. `more` goes in before the DELETE, so a scenario's own setup
    // runs in the same first conversation on turn 1.
    std::string page;
    for (int i = 0; i < players; ++i) page += "<SET(GLOBAL" + N(i) + ",1)>";
    Talk(s, {1, "Začiatok", kTriggerDay, 0, {"; vlajky víťazstva\n" + page + more + "<DELETE>"},
             uint16_t((1 << players) - 1), 1});
}

// The final conversation of the main objective: the player wins or loses the mission.
std::string MissionEnd(int32_t objective, const char* victory, const char* defeat) {
    // State 2 of the objective is taken as success and sets GLOBAL1 to 0, which makes player 1 the
    // winner; another state clears GLOBAL2 instead and player 2 wins. This relies on Start having
    // put the flags at 1. The flag is set before the text is shown.
    return "<GETOBJECTIVESTATE(" + N(objective) + ")><IFEQUAL(LOCAL0,2)><SET(GLOBAL1,0)><0><TEXT>" + victory +
           "<ENDTEXT><ELSE><SET(GLOBAL2,0)><0><TEXT>" + defeat + "<ENDTEXT><ENDIF>";
}

// Returns the first city of that name. A missing one throws, so renaming a city in the layout
// without changing the scripts stops the build of the data instead of leaving a script with a
// wrong ID.
TCity& CityNamed(TScenario& s, const char* name) {
    for (TMapObject* o : s.Objects)
        if (o->Kind == kMapObjectCity && static_cast<TCity*>(o)->Name == T(name)) return *static_cast<TCity*>(o);
    throw std::runtime_error(std::string("no city ") + name);
}

// Same search as CityNamed, for buildings. Cities have their own kind, so a city of the same name
// is not found here.
TMapObject& BuildingNamed(TScenario& s, const char* name) {
    for (TMapObject* o : s.Objects)
        if (o->Kind == kMapObjectBuilding && static_cast<TLocation*>(o)->Name == T(name)) return *o;
    throw std::runtime_error(std::string("no building ") + name);
}

// Scripts address a group through the ID of its leading unit, hence a unit is returned and not the
// group. The cell must be the one where the layout placed the group; moving the group there
// without changing the number here throws.
TUnit& LeaderAt(TScenario& s, int c, int r) {
    TGroup* g = s.FindGroupAt(c, r, nullptr);
    if (!g || !g->GetLeader()) throw std::runtime_error("no group at " + N(c) + ", " + N(r));
    return *g->GetLeader();
}

}  // namespace

// Must run after the layout, since it looks up IDs that the builder hands out while placing
// things. It relies on the ruin being the first area added. Conversation 2 hands out quest 500 and
// objective 600, and their ends lead to conversations 10 and 11.
void MissionOneScripts(TScenario& s) {
    const int32_t ruin = s.Areas[0]->ID;
    const int32_t lipovec = CityNamed(s, "Lipovec").ID;
    const int32_t tower = BuildingNamed(s, "Strážna veža").ID;
    // Merchant 0 of a city is the innkeeper; the order is fixed in MapBuilder::City.
    const int32_t innkeeper = CityNamed(s, "Brezová").Merchants[0]->ID;
    const int32_t skeletons = LeaderAt(s, 21, 11).ID;
    const int32_t tollman = LeaderAt(s, 24, 8).ID;

    // The reward is set once, under an alias for GLOBAL10, so the note in conversation 2 and the
    // payment in conversation 10 show and pay the same 200.
    Start(s, 3, "<SETALIAS(ODMENA,GLOBAL10)><SET(ODMENA,200)>");
    Talk(s, {2, "Rozkaz", kTriggerDay, 0,
             {"<1><TEXT>Zo zrúcaniny na severe vychádzajú v noci mŕtvi.<CRLF>Vyčistíme ju a potom sa pozrieme "
              "na Lipovec.<ENDTEXT><GIVEQUEST(500," + N(kBorisID) + ")><GIVEOBJECTIVE(600,1)>",
              "<NOTE(1)>Zrúcanina leží na sever od strážnej veže. Sedliaci sľúbili za jej vyčistenie "
              "<SHOWEXPRESSION(ODMENA)> zlatých.<ENDNOTE><DELETE>"},
             kHuman, 1, kBorisFace, "Boris Železný"});
    // The second page reads the choice made on the first. Paying needs more than 49 gold, so
    // exactly 50 is enough, and the sum moves from player 1 to player 2. Too little gold costs
    // nothing and leaves the relation alone; a refusal changes the relation between the two. The
    // DELETE stands after the last ENDIF, so the toll is asked once whatever the answer.
    Talk(s, {3, "Mýtnik", kTriggerTalk, tollman,
             {"<1><TEXT>Stoj! Cesta do Lipovca je mýtna. Zaplatíš päťdesiat zlatých?<ENDTEXT>"
              "<CHOICE>Zaplatím.<ENDCHOICE><CHOICE>Nezaplatím ani groš.<ENDCHOICE>",
              "<GETCHOSEN><IFEQUAL(LOCAL0,1)><GETMONEY(1)><IFGREATER(LOCAL0,49)><GIVEMONEY(-50,1)>"
              "<GIVEMONEY(50,2)><1><TEXT>Múdre rozhodnutie. Choď.<ENDTEXT><ELSE><1><TEXT>Bez peňazí sa "
              "nevracaj!<ENDTEXT><ENDIF><ELSE><CHANGERELATION(1,2,1)><2><TEXT>Tak si to vybojujeme!<ENDTEXT>"
              "<ENDIF><DELETE>"},
             kHuman, 0, kKnightFace, "Mýtnik z Lipovca"});
    Talk(s, {4, "Kostlivci", kTriggerGroupSeen, skeletons,
             {"<2><TEXT>Kostlivci! Do zbrane!<ENDTEXT><DELETE>"}});
    Talk(s, {5, "Lipovec", kTriggerPlaceSeen, lipovec,
             {"<NOTE(1)>Lipovec stráži posádka pána z Čiernej skaly.<ENDNOTE><0><TEXT>Na východe sa z hmly "
              "vynoril Lipovec.<ENDTEXT>"}});
    // The amount is kept in LOCAL1 so that the payment and the text agree. A roll of 0 gives 50
    // gold and a roll of 2 gives 150; the added 50 keeps a zero roll from giving an empty chest.
    Talk(s, {6, "Truhlica vo veži", kTriggerPlaceEntered, tower,
             {"<GETRANDOM(3)><SET(LOCAL1,LOCAL0*50+50)><GIVEMONEY(LOCAL1,1)><0><TEXT>Vo veži ste našli "
              "truhlicu so <SHOWEXPRESSION(LOCAL1)> zlatými.<ENDTEXT><DELETE>"}});
    Talk(s, {7, "Havrany", kTriggerAreaVisible, ruin,
             {"<0><TEXT>Nad zrúcaninou krúžia havrany.<ENDTEXT><DELETE>"}});
    // While the count is not 0 nothing is said and the conversation stays active. Once it is 0 the
    // text appears and the conversation switches itself off; the 8 in SETACTIVE is its own ID and
    // must change with it.
    Talk(s, {8, "V zrúcanine", kTriggerGroupInArea, ruin,
             {"<GETUNITSINAREA(" + N(ruin) + ",0)><IFEQUAL(LOCAL0,0)><2><TEXT>Je tu ticho ako v hrobe.<ENDTEXT>"
              "<SETACTIVE(8,0)><ENDIF>"}});
    Talk(s, {9, "Krčmár", kTriggerBuildingChosen, innkeeper,
             {"<0><TEXT>Krčmár šepká: v zrúcanine vraj kedysi ukryli poklad.<ENDTEXT>"}});
    // The end of quest 500 for both outcomes: state 2 pays the reward, the other branch tells of
    // Boris's fall.
    Talk(s, {10, "Zrúcanina", kNeverFired, 0,
             {"<GETQUESTSTATE(500)><IFEQUAL(LOCAL0,2)><GIVEMONEY(ODMENA,1)><0><TEXT>Zrúcanina je čistá. "
              "Sedliaci ti posielajú <SHOWEXPRESSION(ODMENA)> zlatých.<ENDTEXT><ELSE><0><TEXT>Boris padol. "
              "Zrúcanina zostala v moci mŕtvych.<ENDTEXT><ENDIF>"}});
    Talk(s, {11, "Koniec", kNeverFired, 0,
             {MissionEnd(600, "Víťazstvo! Lipovec je tvoj.", "Porážka. Bez Borisa sa stráž rozpadla.")}});

    // Fails when Boris is dead and succeeds when the count in the ruin is 0, the same count that
    // conversation 8 tests.
    Record(s, 500, kQuestType, "Zrúcanina", "<1>Vyčisti zrúcaninu<1> od nemŕtvych.",
           {"<LIVESUNIT(" + N(kBorisID) + ")><IFFALSE(LOCAL0)><SETRESULT(-1)><ENDIF>",
            "<GETUNITSINAREA(" + N(ruin) + ",0)><IFEQUAL(LOCAL0,0)><SET(LOCAL1,1)><SETRESULT(1)><ENDIF>"},
           10);
    // The numbered parts of the text pair with the locals of the same number, here and in the
    // other records: <2> Lipovec with LOCAL2, <3> Boris's survival with LOCAL3, which is 1 while
    // he lives and -1 once he is dead. LOCAL0 is left to the results of the queries.
    Record(s, 600, kObjectiveType, "Lipovec", "Obsaď <2>Lipovec<2>. <3>Boris musí prežiť.<3>",
           {"<GETCONTROLLER(" + N(lipovec) + ")><IFEQUAL(LOCAL0,1)><SET(LOCAL2,1)><SETRESULT(1)><ENDIF>",
            "<LIVESUNIT(" + N(kBorisID) + ")><IFFALSE(LOCAL0)><SET(LOCAL3,-1)><SETRESULT(-1)><ELSE>"
            "<SET(LOCAL3,1)><ENDIF>"},
           11);
}

// Needs the pass as the first area and the camp's group at 23, 15. The pass does two jobs:
// stepping into it springs the wolves of conversation 4, and Vanda being in it completes quest
// 501.
void MissionTwoScripts(TScenario& s) {
    const int32_t pass = s.Areas[0]->ID;
    const int32_t castle = CityNamed(s, "Čierna skala").ID;
    const int32_t shrine = BuildingNamed(s, "Svätyňa").ID;
    const int32_t camp = LeaderAt(s, 23, 15).ID;

    Start(s, 3);
    Talk(s, {2, "Vanda", kTriggerDay, 0,
             {"<CENTERVIEWTOUNIT(" + N(kVandaID) + ",0)><1><TEXT>Poznám chodník cez priesmyk. Vlky sa ho boja, "
              "keď horí oheň.<ENDTEXT><GIVEQUEST(501," + N(kVandaID) + ")><GIVEOBJECTIVE(601,1)><DELETE>"},
             kHuman, 1, kVandaFace, "Vanda z Brezovej"});
    // Has no DELETE because it must roll again each turn. A roll of 0 sets weather state 0; the
    // other rolls set state 1.
    Talk(s, {3, "Počasie", kTriggerEveryTurn, 0,
             {"; každý deň iné počasie\n<GETRANDOM(4)><IFEQUAL(LOCAL0,0)><SETWEATHERSTATE(0)><ELSE>"
              "<SETWEATHERSTATE(1)><ENDIF>"}});
    // Without the DELETE the wolves would be placed again when the trigger fires once more.
    Talk(s, {4, "Vlčia zasada", kTriggerGroupInArea, pass,
             {"<PLAYSOUND(" + N(kAmbienceWind) + ")><PLACEUNITOFPROTOTYPE(0," + N(ukWolf) + ",2,15,13)>"
              "<2><TEXT>Z kosodreviny vyskočili ďalšie vlky!<ENDTEXT><DELETE>"}});
    Talk(s, {5, "Tábor", kTriggerGroupSeen, camp,
             {"<CENTERVIEWTOUNIT(" + N(camp) + ")><0><TEXT>Pod priesmykom horia ohne tábora Čiernej "
              "skaly.<ENDTEXT><DELETE>"}});
    Talk(s, {6, "Svätyňa", kTriggerPlaceSeen, shrine,
             {"<NOTE(1)>Vo svätyni pod horou sa dá načerpať mana.<ENDNOTE>"}});
    // The experience is granted in the success branch, so it goes to a living Vanda; the other
    // branch is the narrator's.
    Talk(s, {7, "Za priesmykom", kNeverFired, 0,
             {"<GETQUESTSTATE(501)><IFEQUAL(LOCAL0,2)><CHANGEPROPERTY(" + N(kVandaID) + ",EXPERIENCES,50)>"
              "<1><TEXT>Sme na druhej strane. Čierna skala je na dohľad.<ENDTEXT><ELSE><0><TEXT>Vanda padla "
              "v priesmyku.<ENDTEXT><ENDIF>"},
             kHuman, 0, kVandaFace, "Vanda z Brezovej"});
    Talk(s, {8, "Koniec", kNeverFired, 0,
             {MissionEnd(601, "Víťazstvo! Hrad Čierna skala padol.", "Porážka. Boris padol pod hradom.")}});

    // Vanda herself has to be in the area; another unit of the player there does not count.
    Record(s, 501, kQuestType, "Priesmyk", "Preveď <1>Vandu cez priesmyk<1>.",
           {"<LIVESUNIT(" + N(kVandaID) + ")><IFFALSE(LOCAL0)><SETRESULT(-1)><ENDIF>",
            "<UNITINAREA(" + N(pass) + "," + N(kVandaID) + ")><IFTRUE(LOCAL0)><SET(LOCAL1,1)><SETRESULT(1)>"
            "<ENDIF>"},
           7);
    Record(s, 601, kObjectiveType, "Čierna skala", "Dobi <1>hrad Čierna skala<1>.",
           {"<GETCONTROLLER(" + N(castle) + ")><IFEQUAL(LOCAL0,1)><SET(LOCAL1,1)><SETRESULT(1)><ENDIF>",
            "<LIVESUNIT(" + N(kBorisID) + ")><IFFALSE(LOCAL0)><SETRESULT(-1)><ENDIF>"},
           8);
}

// Its heroes may be absent, so the steps that depend on them first ask LIVESUNIT. The dragon is
// looked up as the leader of the group at 33, 24 and the skeletons at 24, 18.
void MissionThreeScripts(TScenario& s) {
    const int32_t keepArea = s.Areas[0]->ID;
    const int32_t keep = CityNamed(s, "Dračí hrad").ID;
    const int32_t dragon = LeaderAt(s, 33, 24).ID;

    // The heroes come with the army from the mission before; a map played on its own has none,
    // and then neither Boris's fall nor Vanda's quest can count. GLOBAL11: Boris came along.
    Start(s, 3, "<LIVESUNIT(" + N(kBorisID) + ")><SET(GLOBAL11,LOCAL0)>");
    // The objective is given in any case, but quest 502 only when Vanda is alive on the map, so it
    // is not handed to a hero who never came.
    Talk(s, {2, "Prvý sneh", kTriggerDay, 0,
             {"<1><TEXT>Drak spí v hrade za hrebeňom. Keď padne, jeho sluhovia sa rozpŕchnu.<ENDTEXT>"
              "<GIVEOBJECTIVE(602,1)><LIVESUNIT(" + N(kVandaID) + ")><IFTRUE(LOCAL0)><GIVEQUEST(502," +
                  N(kVandaID) + ")><ENDIF><DELETE>"},
             kHuman, 1, kBorisFace, "Boris Železný"});
    Talk(s, {3, "Drak", kTriggerGroupSeen, dragon,
             {"<CENTERVIEWTOUNIT(" + N(dragon) + ",10)><0><TEXT>Nad hradbami sa rozprestreli obrovské "
              "krídla.<ENDTEXT><DELETE>"}});
    Talk(s, {4, "Hradby", kTriggerAreaVisible, keepArea,
             {"<0><TEXT>Pred tebou sa týči Dračí hrad.<ENDTEXT><DELETE>"}});
    // There is no ELSE: if Vanda died, the quest ends without a word. The aftereffect is cleared,
    // given its defence bonus and then attached to Vanda, so the three tags must keep this order.
    Talk(s, {5, "Zima", kNeverFired, 0,
             {"<GETQUESTSTATE(502)><IFEQUAL(LOCAL0,2)><LEARNSPELL(" + N(kVandaID) + ",3)><CLEARAFTEREFFECT>"
              "<SETPROPERTY(0,DEFENCE,2)><ADDAFTEREFFECT(" + N(kVandaID) + ",5,5001)><1><TEXT>Prežila som "
              "zimu a naučila sa nové kúzlo.<ENDTEXT><ENDIF>"},
             kHuman, 0, kVandaFace, "Vanda z Brezovej"});
    // With the dragon dead, its skeletons flee off the ridge into the wolves' path, where the
    // army by the keep sees them fight it out without it.
    const int32_t skeleton = LeaderAt(s, 24, 18).ID;
    // Runs on player 2's turns and does nothing while the dragon lives. Each query overwrites
    // LOCAL0, so its IF must follow at once. The group moves to 29, 17 and a wolf appears beside
    // it on 28, 17. The DELETE belongs to the outermost IF: after the dragon's death the
    // conversation goes away even when the skeletons are dead or the square is taken, and the
    // flight is not tried again.
    Talk(s, {7, "Rozpŕchnutí sluhovia", kTriggerEveryTurn, 0,
             {"<LIVESUNIT(" + N(dragon) + ")><IFFALSE(LOCAL0)><LIVESUNIT(" + N(skeleton) + ")><IFTRUE(LOCAL0)>"
              "<SQUAREEMPTY(29,17)><IFTRUE(LOCAL0)><MOVEGROUP(29,17," + N(skeleton) + ")>"
              "<PLACEUNITOFPROTOTYPE(0," + N(ukWolf) + ",1,28,17)><CHANGERELATION(0,2,1)>"
              "<ENDIF><ENDIF><DELETE><ENDIF>"},
             kDragonSide});
    Talk(s, {6, "Koniec", kNeverFired, 0,
             {MissionEnd(602, "Víťazstvo! Drak je porazený a Dračí hrad je tvoj.",
                         "Porážka. Zima a drak boli silnejší.")}});

    // Turn 20 is not yet enough: the test is greater than 20, so the quest succeeds on turn 21 at
    // the earliest.
    Record(s, 502, kQuestType, "Zima", "<1>Vanda<1> musí prežiť dvadsať dní zimy.",
           {"<LIVESUNIT(" + N(kVandaID) + ")><IFFALSE(LOCAL0)><SETRESULT(-1)><ENDIF>",
            "<GETTURN><IFGREATER(LOCAL0,20)><SET(LOCAL1,1)><SETRESULT(1)><ENDIF>"},
           5);
    // Success needs both flags: a dead dragon gives LOCAL1 = 1, the keep held by player 1 gives
    // LOCAL2 = 1, and the sum must be 2, so the third line has to follow the first two. The last
    // line compares GLOBAL11 with Boris's life: 1 > 0 is a defeat when he came and fell, while 0 >
    // 0 is none when he was never there.
    Record(s, 602, kObjectiveType, "Dračí hrad", "Poraz <1>draka<1> a obsaď <2>Dračí hrad<2>.",
           {"<LIVESUNIT(" + N(dragon) + ")><IFFALSE(LOCAL0)><SET(LOCAL1,1)><ENDIF>",
            "<GETCONTROLLER(" + N(keep) + ")><IFEQUAL(LOCAL0,1)><SET(LOCAL2,1)><ENDIF>",
            "<IFEQUAL(LOCAL1+LOCAL2,2)><SETRESULT(1)><ENDIF>",
            "<LIVESUNIT(" + N(kBorisID) + ")><IFGREATER(GLOBAL11,LOCAL0)><SETRESULT(-1)><ENDIF>"},
           6);
}

// Needs a unit in reserve, the first of which conversation 2 hands to player 1 as an army. No hero
// is tied to the objective.
void StandAloneScripts(TScenario& s) {
    const int32_t castle = CityNamed(s, "Čierna skala").ID;
    const int32_t lipovec = CityNamed(s, "Lipovec").ID;
    const int32_t archer = s.ReserveUnits[0]->ID;
    Start(s, 3);
    Talk(s, {2, "Posol", kTriggerDay, 0,
             {"<1><TEXT>Knieža, pán z Čiernej skaly zbiera vojsko. Lipovec sa zatiaľ nepridal k nikomu.<CRLF>"
              "Priviedol som ti lukostrelca z Brezovej.<ENDTEXT><GIVEARMY(1,9,26," + N(archer) + ",0)>"
              "<GIVEOBJECTIVE(603,1)>"},
             kHuman, 1, kKnightFace, "Posol"});
    // Entering the city is enough to own it; no fight is needed.
    Talk(s, {3, "Lipovec", kTriggerPlaceEntered, lipovec,
             {"<SETCITYOWNER(" + N(lipovec) + ",1,1)><0><TEXT>Lipovec sa ti otvoril a pridal sa k tebe.<ENDTEXT>"
              "<DELETE>"}});
    Talk(s, {4, "Koniec", kNeverFired, 0,
             {MissionEnd(603, "Víťazstvo! Čierna skala padla.", "Porážka. Kniežatstvo padlo.")}});
    // Defeat comes when player 1 has no units left, in place of the death of a named hero in the
    // missions.
    Record(s, 603, kObjectiveType, "Čierna skala", "Dobi <1>Čiernu skalu<1>.",
           {"<GETCONTROLLER(" + N(castle) + ")><IFEQUAL(LOCAL0,1)><SET(LOCAL1,1)><SETRESULT(1)><ENDIF>",
            "<GETUNITS(1)><IFEQUAL(LOCAL0,0)><SETRESULT(-1)><ENDIF>"},
           4);
}

// The flags are set for as many players as the map has, four giving the mask 15. No objective is
// added, so no script here clears a flag to name the winner.
void NetworkScripts(TScenario& s) { Start(s, s.Players.Count()); }

}  // namespace MkData::Scenarios
