// What a scenario's designer gives a computer player in the sample maps: tasks, an army and
// orders queued by scripts, so that its stored record holds every part.
#pragma once

namespace GameData {
class TCity;
class TScenario;
}

namespace MkData::Scenarios {

// The player's units become its AI units; its first city is guarded by an army of its defenders
// and the rest of its garrison, its groups are sent to the first city of an enemy (a task that a
// queued order wakes), and an order for the army waits in the queue.
void GiveStandingOrders(GameData::TScenario& scenario, int player);
// The player's groups march on the city: an active go-to-city task without units, which the
// computer player's recruiting fills from the groups nearest to it.
void SendAgainstCity(GameData::TScenario& scenario, int player, const GameData::TCity& target);
// Every player's computer brain learns the units that follow the player, as the world tells it
// of every unit that joins a group or city of the player while the map is made.
void RegisterUnitsWithAI(GameData::TScenario& scenario);

}  // namespace MkData::Scenarios
