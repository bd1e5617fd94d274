// What goes over the wire between the machines of a network session: length-prefixed frames on
// the session's TCP connections and the UDP datagrams of session discovery, little-endian, field
// by field. Every reader takes bytes from a peer: it checks sizes and kinds and refuses (false)
// whatever does not read exactly as the frame of its kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

using NetGuid = std::array<uint8_t, 16>;

constexpr uint32_t kNetProtocolVersion = 1;
// The most bytes of one frame after its length word, of a player's message, of player data and
// of a name; the most players in a session.
constexpr uint32_t kNetMaxFrameBody = 1024;
constexpr uint32_t kNetMaxMessage = 512;
constexpr uint32_t kNetMaxPlayerData = 512;
constexpr uint32_t kNetMaxName = 255;
constexpr uint32_t kNetMaxPlayers = 8;
// Discovery datagrams: a probe is padded to this size, so that no answer is larger than the
// question that asked for it.
constexpr size_t kNetProbeSize = 512;

// Session flags.
constexpr uint32_t kNetSessionNewPlayersDisabled = 0x0001;
constexpr uint32_t kNetSessionMigrateHost = 0x0004;
constexpr uint32_t kNetSessionKeepAlive = 0x0020;
constexpr uint32_t kNetSessionJoinDisabled = 0x0080;
constexpr uint32_t kNetSessionReliableProtocol = 0x4000;

// System messages (sender 0): the first 32-bit word is the type, the second the player it
// concerns where there is one.
constexpr uint32_t kNetSysCreatePlayer = 0x0003;
constexpr uint32_t kNetSysDestroyPlayer = 0x0005;
constexpr uint32_t kNetSysSessionLost = 0x0031;
constexpr uint32_t kNetSysHost = 0x0101;
constexpr uint32_t kNetSysSetPlayerData = 0x0102;
constexpr uint32_t kNetSysSetSessionDesc = 0x0104;

struct NetSessionDesc {
    uint32_t Flags = 0;
    NetGuid Instance{};
    NetGuid Application{};
    uint32_t MaxPlayers = 0;
    uint32_t CurrentPlayers = 0;
    std::string Name;
    std::string Password;
    uint32_t User[4] = {};
    // Where the session's host listens (IPv4 and TCP port, host order); filled by discovery.
    uint32_t Address = 0;
    uint16_t Port = 0;
};

enum class NetFrame : uint16_t {
    Hello = 1,      // client: magic, version, application, instance
    Welcome,        // host: the session and its players
    Refused,        // host: the result code
    CreatePlayer,   // client: request number, name
    PlayerCreated,  // host: request number, result code, player ID
    DestroyPlayer,  // client: player ID
    PlayerAdded,    // host: a player of another machine
    PlayerRemoved,  // host: player ID
    SetPlayerData,  // client: player ID, data
    PlayerData,     // host: player ID, data
    Message,        // both: from, to, data
    SessionDesc,    // host: the session
    Ping,
    Pong,
    Bye,            // both: the machine leaves (the host: the session ends)
};

struct NetPlayerRecord {
    uint32_t ID = 0;
    bool OnHost = false;
    std::string Name;
    std::vector<uint8_t> Data;
};

// One decoded frame; only the fields of its kind are meaningful.
struct NetFrameData {
    NetFrame Kind = NetFrame::Ping;
    uint32_t Magic = 0, Version = 0;
    NetGuid Application{}, Instance{};
    NetSessionDesc Session;
    std::vector<NetPlayerRecord> Players;
    uint32_t Code = 0;
    uint32_t Request = 0;
    uint32_t Player = 0;
    uint32_t From = 0, To = 0;
    std::string Name;
    std::vector<uint8_t> Data;
};

constexpr uint32_t kNetHelloMagic = 0x544E5654;  // "TVNT"
constexpr uint32_t kNetProbeMagic = 0x51445654;  // "TVDQ"
constexpr uint32_t kNetReplyMagic = 0x52445654;  // "TVDR"

// A whole frame, its length word included.
std::vector<uint8_t> EncodeFrame(const NetFrameData& frame);
// The body of a frame (kind and payload, without the length word).
bool DecodeFrameBody(const uint8_t* body, size_t size, NetFrameData& frame);

// Cuts a byte stream into frame bodies. A length outside 2 .. kNetMaxFrameBody breaks the
// stream for good.
class NetFrameSplitter {
public:
    void Append(const uint8_t* data, size_t size);
    // The next whole body, or false when none is complete (or the stream is broken).
    bool Next(std::vector<uint8_t>& body);
    bool Broken() const { return broken_; }
    size_t Pending() const { return buffer_.size() - start_; }

private:
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    bool broken_ = false;
};

struct NetProbe {
    uint32_t Version = kNetProtocolVersion;
    NetGuid Application{};
    uint32_t Nonce = 0;
};
std::vector<uint8_t> EncodeProbe(const NetProbe& probe);
bool DecodeProbe(const uint8_t* data, size_t size, NetProbe& probe);

struct NetProbeReply {
    uint32_t Nonce = 0;
    NetSessionDesc Session;  // Address stays 0: the receiver takes the datagram's source
};
std::vector<uint8_t> EncodeProbeReply(const NetProbeReply& reply);
bool DecodeProbeReply(const uint8_t* data, size_t size, NetProbeReply& reply);

// A name from a peer as the game may keep it: at most kNetMaxName bytes, no NUL.
bool IsValidNetName(const std::string& name);

uint32_t ReadLE32(const uint8_t* p);
void WriteLE32(uint8_t* p, uint32_t value);

}  // namespace Platform
