/*
 * Puts a DirectPlay-like interface over a Platform network session. Connection addresses are byte
 * strings of typed elements, built and parsed here. InitializeConnection must succeed before
 * sessions can be enumerated or hosted, and joining takes an index into the list left by the last
 * enumeration. Connections, Sessions and Players are snapshots that change only when they are
 * enumerated again, while the live state stays in session_. Most calls into the session go through
 * one wrapper that turns its network errors into EDirectPlayError.
 */
#include "frontend/dp_framework.h"

#include <cstring>

namespace DPFrame {

namespace {

// The game's own identifier: only its sessions are listed and joined.
constexpr TGuid kApplicationGUID = {0x54, 0x68, 0x6F, 0x72, 0x6E, 0x76, 0x61, 0x6C,
                                    0x65, 0x2D, 0x4E, 0x65, 0x74, 0x2D, 0x30, 0x31};

// A network failure as the framework reports it.
template <class F>
auto Call(F&& f) -> decltype(f()) {
    // Only NetError is translated; other exceptions pass through unchanged. The declared return
    // type follows f, so calls that return nothing work too.
    try {
        return f();
    } catch (const Platform::NetError& e) {
        throw EDirectPlayError(DirectPlayErrorName(e.Code()));
    }
}

// One element is 16 bytes of type, 4 bytes of little-endian length, then the data. A provider
// element therefore takes 16 + 4 + 16 = 36 bytes.
void AppendElement(std::vector<uint8_t>& out, const TGuid& type, const void* data, uint32_t size) {
    out.insert(out.end(), type.begin(), type.end());
    uint8_t length[4];
    Platform::WriteLE32(length, size);
    out.insert(out.end(), length, length + 4);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

}  // namespace

const TGuid DPSPGUID_TCPIP = {0x36, 0xE9, 0x5E, 0xE0, 0x77, 0x77, 0x4C, 0x1A,
                              0x9A, 0x3B, 0x51, 0x8C, 0x01, 0x10, 0x7A, 0x01};
const TGuid DPSPGUID_IPX = {0x68, 0x5B, 0xC4, 0x00, 0x9D, 0x2C, 0x4C, 0x1A,
                            0x9A, 0x3B, 0x51, 0x8C, 0x01, 0x10, 0x7A, 0x02};
// This and the next one mark the type of an address element, while the two above are values
// carried as a provider element's data.
const TGuid DPAID_ServiceProvider = {0x07, 0xD9, 0x16, 0x03, 0x1E, 0x4D, 0x4C, 0x1A,
                                     0x9A, 0x3B, 0x51, 0x8C, 0x01, 0x10, 0x7A, 0x03};
const TGuid DPAID_INet = {0xC4, 0xA5, 0x47, 0x1A, 0x5F, 0x2E, 0x4C, 0x1A,
                          0x9A, 0x3B, 0x51, 0x8C, 0x01, 0x10, 0x7A, 0x04};

TDPFramework* DPFramework = nullptr;
// Asked when a framework is built without a configuration of its own, so a replacement must be set
// before that. If it is emptied, a default NetConfig is used.
std::function<Platform::NetConfig()> NetworkConfig = [] { return Platform::NetConfig::FromEnvironment(); };

std::string DirectPlayErrorName(uint32_t code) { return Platform::NetResultName(code); }

// Returns only for code 0. Callers use it with a fixed error code as a guard and rely on it to
// throw.
void CheckDirectPlay(uint32_t code) {
    if (code != 0) throw EDirectPlayError(DirectPlayErrorName(code));
}

TDPFramework::TDPFramework() : TDPFramework(NetworkConfig ? NetworkConfig() : Platform::NetConfig()) {}

TDPFramework::TDPFramework(Platform::NetConfig config)
    : ApplicationGUID(kApplicationGUID), session_(std::move(config), kApplicationGUID) {
    EnumConnections();
}

TDPFramework::~TDPFramework() {
    // The link may already point to another framework, which must then keep it.
    if (GameData::NetworkLink() == this) GameData::SetNetworkLink(nullptr);
    session_.Close();
}

void TDPFramework::EnumConnections() {
    // IPX has no service provider here: only TCP/IP can be initialised.
    Connections.clear();
    TConnectionInfo tcp;
    tcp.ServiceProvider = DPSPGUID_TCPIP;
    // The empty host makes InitializeConnection leave enumTargets_ empty when it is given this
    // address.
    tcp.ConnectionData = CreateTCPIPAddress("");
    tcp.NameSize = 16;
    tcp.ShortName = "TCP/IP";
    tcp.LongName = "TCP/IP";
    Connections.push_back(std::move(tcp));
}

std::vector<uint8_t> TDPFramework::CreateTCPIPAddress(const std::string& host) {
    std::vector<uint8_t> address;
    AppendElement(address, DPAID_ServiceProvider, DPSPGUID_TCPIP.data(), 16);
    // The terminating zero is counted, so even an empty host has one byte of data: its element
    // takes 21 bytes and the whole address 57.
    AppendElement(address, DPAID_INet, host.c_str(), uint32_t(host.size() + 1));
    return address;
}

// Such an address can be built, but InitializeConnection refuses it with DPERR_UNAVAILABLE.
std::vector<uint8_t> TDPFramework::CreateIPXAddress() {
    std::vector<uint8_t> address;
    AppendElement(address, DPAID_ServiceProvider, DPSPGUID_IPX.data(), 16);
    return address;
}

// Works once per framework; a second call after success is refused. Elements may come in any
// order, unknown types are skipped, and if a type is repeated the last one counts.
void TDPFramework::InitializeConnection(const std::vector<uint8_t>& address) {
    if (initialized_) CheckDirectPlay(Platform::DPERR_ALREADYINITIALIZED);
    TGuid provider{};
    bool haveProvider = false;
    std::string host;
    size_t pos = 0;
    while (pos < address.size()) {
        // 20 bytes are the element's header: 16 of type and 4 of length.
        if (address.size() - pos < 20) CheckDirectPlay(Platform::DPERR_INVALIDPARAMS);
        TGuid type;
        std::memcpy(type.data(), address.data() + pos, 16);
        const uint32_t size = Platform::ReadLE32(address.data() + pos + 16);
        pos += 20;
        // Compared with what is left, so a huge length can neither wrap pos nor lead past the end
        // of the address.
        if (size > address.size() - pos) CheckDirectPlay(Platform::DPERR_INVALIDPARAMS);
        const uint8_t* data = address.data() + pos;
        if (type == DPAID_ServiceProvider && size == 16) {
            std::memcpy(provider.data(), data, 16);
            haveProvider = true;
        } else if (type == DPAID_INet && size > 0) {
            // Stops at the zero or at the element's end, so a host without its terminating zero is
            // still read within bounds.
            host.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
        }
        pos += size;
    }
    if (!haveProvider) CheckDirectPlay(Platform::DPERR_INVALIDPARAMS);
    if (provider != DPSPGUID_TCPIP) CheckDirectPlay(Platform::DPERR_UNAVAILABLE);
    enumTargets_.clear();
    // A named host is asked directly; an empty name asks the configured targets.
    if (!host.empty()) {
        Platform::NetEndpoint e;
        if (!Platform::ParseNetEndpoint(host, Platform::kNetDefaultDiscoveryPort, e))
            CheckDirectPlay(Platform::DPERR_INVALIDPARAMS);
        enumTargets_.push_back(e);
    }
    // Set last: an address refused above leaves the framework uninitialised, and another can be
    // tried.
    initialized_ = true;
}

void TDPFramework::EnumSessions(uint32_t timeout) {
    if (!initialized_) CheckDirectPlay(Platform::DPERR_UNINITIALIZED);
    // Emptied before asking, so a failed enumeration leaves no old entries to join. Indexes from
    // an earlier list mean nothing afterwards.
    Sessions.clear();
    Sessions = Call([&] { return session_.EnumSessions(timeout, enumTargets_); });
}

void TDPFramework::CancelSessionEnumeration() { session_.CancelEnumeration(); }

void TDPFramework::HostSession(const std::string& name, uint32_t flags, uint32_t maxPlayers, uint32_t user1,
                               uint32_t user2, uint32_t user3, uint32_t user4) {
    if (!initialized_) CheckDirectPlay(Platform::DPERR_UNINITIALIZED);
    IsHost = 1;
    TSessionDesc desc;
    desc.Flags = flags;
    desc.Application = ApplicationGUID;
    desc.MaxPlayers = maxPlayers;
    // A longer name is cut to the limit; substr leaves a shorter one whole.
    desc.Name = name.substr(0, Platform::kNetMaxName);
    desc.User[0] = user1;
    desc.User[1] = user2;
    desc.User[2] = user3;
    desc.User[3] = user4;
    Call([&] { session_.Host(desc); });
}

void TDPFramework::JoinSession(int index) {
    IsHost = 0;
    // The index refers to Sessions as it is now. The -1 that FindSession returns for an absent
    // session is refused here.
    if (index < 0 || size_t(index) >= Sessions.size()) CheckDirectPlay(Platform::DPERR_INVALIDPARAMS);
    Call([&] { session_.Join(Sessions[size_t(index)]); });
}

void TDPFramework::CloseSession() { session_.Close(); }

TSessionDesc TDPFramework::GetSessionDesc() {
    return Call([&] { return session_.GetSessionDesc(); });
}

void TDPFramework::SetSessionDesc(const TSessionDesc& desc) {
    Call([&] { session_.SetSessionDesc(desc); });
}

// Finds a known session again after a new enumeration, when its index may have changed.
int TDPFramework::FindSession(const TSessionDesc& desc) const {
    // By the session itself, not its name: two hosts may well have the same computer name.
    for (size_t i = 0; i < Sessions.size(); ++i)
        if (Sessions[i].Instance == desc.Instance) return int(i);
    return -1;
}

void TDPFramework::EnumPlayers(uint32_t) {
    Players.clear();
    // The wrapper returns the player list by value, and the loop keeps that temporary alive until
    // it ends.
    for (const Platform::NetPlayer& p : Call([&] { return session_.Players(); })) {
        TPlayerInfo info;
        info.ID = p.ID;
        info.NameSize = 16;
        info.ShortName = p.Name;
        // The two flags are independent: a local player on the hosting machine carries both.
        info.Flags = (p.Local ? DPPLAYER_LOCAL : 0) | (p.OnHost ? DPPLAYER_ONHOST : 0);
        Players.push_back(std::move(info));
    }
}

uint32_t TDPFramework::CreatePlayer(const std::string& name) {
    return Call([&] { return session_.CreatePlayer(name.substr(0, Platform::kNetMaxName)); });
}

void TDPFramework::DestroyPlayer(uint32_t id) {
    // Not passed through Call, since a failure is to be dropped here and not translated for the
    // caller.
    try {
        session_.DestroyPlayer(id);
    } catch (const std::exception&) {
        // The player goes with the session anyway.
    }
}

// The last argument is ignored, as it is in GetPlayerData.
void TDPFramework::SetPlayerData(uint32_t id, const void* data, size_t size, uint32_t) {
    Call([&] { session_.SetPlayerData(id, data, size); });
}

std::vector<uint8_t> TDPFramework::GetPlayerData(uint32_t id, uint32_t) {
    std::vector<uint8_t> data;
    Call([&] { session_.GetPlayerData(id, data); });
    return data;
}

// The third argument is ignored: whatever the caller passes there does not change how the message
// is sent.
void TDPFramework::Send(uint32_t from, uint32_t to, uint32_t, const void* data, size_t size) {
    Call([&] { session_.Send(from, to, data, size); });
}

bool TDPFramework::Receive(uint32_t to, uint32_t flags, uint32_t& sender, std::vector<uint8_t>& message) {
    // Without DPRECEIVE_TOPLAYER the `to` argument is ignored and the session is asked with 0.
    const uint32_t target = (flags & DPRECEIVE_TOPLAYER) ? to : 0;
    return Call([&] { return session_.Receive(target, sender, message); });
}

// Keeps the two global pointers in step; null clears both. The framework set before is not
// deleted, so its owner must see to that.
void SetNetworkFramework(TDPFramework* framework) {
    DPFramework = framework;
    GameData::SetNetworkLink(framework);
}

void DeleteNetworkFramework() {
    TDPFramework* framework = DPFramework;
    // Both pointers are cleared before the delete, so nothing can reach the framework through them
    // while it closes its session. Its destructor then finds the link no longer its own and leaves
    // it alone. With no framework set, the delete of null does nothing.
    SetNetworkFramework(nullptr);
    delete framework;
}

}  // namespace DPFrame
