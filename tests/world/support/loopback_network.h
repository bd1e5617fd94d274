// The network of several machines inside one process: every message sent to all players reaches
// every other network player's queue, in order; tests add system messages and damage as they need.
#pragma once

#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "world/network_link.h"
#include "world/player_action.h"

namespace WorldTest {

class LoopbackNetwork : public GameData::TNetworkLink {
public:
    struct Message {
        uint32_t sender;
        std::vector<uint8_t> bytes;
    };

    // The network players that exist; installed as the game's link while it lives.
    explicit LoopbackNetwork(std::vector<uint32_t> players) {
        for (uint32_t p : players) queues_[p];
        GameData::SetNetworkLink(this);
    }
    ~LoopbackNetwork() override { GameData::SetNetworkLink(nullptr); }

    void Send(uint32_t from, uint32_t to, uint32_t, const void* data, size_t size) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (failSends) throw std::runtime_error("The network is down.");
        const auto* p = static_cast<const uint8_t*>(data);
        for (auto& [player, queue] : queues_)
            if (player != from && (to == GameData::kNetAllPlayers || to == player))
                queue.push_back(Message{from, std::vector<uint8_t>(p, p + size)});
        ++sent;
    }

    bool Receive(uint32_t to, uint32_t, uint32_t& sender, std::vector<uint8_t>& message) override {
        std::lock_guard<std::mutex> guard(lock_);
        ++asks;
        if (failReceives) throw std::runtime_error("The network card is on fire.");
        auto& queue = queues_[to];
        if (queue.empty()) return false;
        sender = queue.front().sender;
        message = std::move(queue.front().bytes);
        queue.pop_front();
        return true;
    }

    bool IsConnected(uint32_t player) override {
        std::lock_guard<std::mutex> guard(lock_);
        return queues_.count(player) > 0 && !gone_.count(player);
    }
    // The player's machine leaves the network (its queue stays for what was sent before).
    void Leave(uint32_t player) {
        std::lock_guard<std::mutex> guard(lock_);
        gone_.insert(player);
    }

    // What another machine's player sends: an action with its sender's sequence number.
    void Deliver(uint32_t from, uint32_t to, uint32_t sequence, const GameData::TPlayerAction& action) {
        uint8_t bytes[GameData::kNetActionMessageSize];
        GameData::WriteNetActionMessage(GameData::MakeNetActionMessage(sequence, action), bytes);
        DeliverBytes(from, to, std::vector<uint8_t>(bytes, bytes + sizeof bytes));
    }
    void DeliverBytes(uint32_t from, uint32_t to, std::vector<uint8_t> bytes) {
        std::lock_guard<std::mutex> guard(lock_);
        queues_[to].push_back(Message{from, std::move(bytes)});
    }
    void DeliverSystem(uint32_t to, uint32_t type) {
        std::vector<uint8_t> bytes(8, 0);
        std::memcpy(bytes.data(), &type, 4);
        DeliverBytes(GameData::kNetSystemSender, to, std::move(bytes));
    }
    size_t Waiting(uint32_t to) {
        std::lock_guard<std::mutex> guard(lock_);
        return queues_[to].size();
    }

    std::atomic<bool> failSends{false};
    std::atomic<bool> failReceives{false};
    std::atomic<int> sent{0};
    std::atomic<int> asks{0};  // calls of Receive: a worker that waits for a message keeps asking

private:
    std::mutex lock_;
    std::map<uint32_t, std::deque<Message>> queues_;
    std::set<uint32_t> gone_;
};

}  // namespace WorldTest
