/*
 * Turns frames and discovery datagrams into bytes and back, with every number little-endian. A
 * frame is a four-byte length, a two-byte kind and that kind's fields; the length counts
 * everything after itself. For input, NetFrameSplitter cuts the TCP stream into frame bodies and
 * DecodeFrameBody reads one of them; probes and their replies are whole datagrams without a
 * length. Writer and Reader share the field formats, so a change to one side, or to the order of
 * fields in an encoder, needs the same change in its counterpart.
 */
#include "platform/net_wire.h"

#include <algorithm>
#include <cstring>

namespace Platform {

// Put together byte by byte, so p needs no alignment and the machine's own byte order does not
// matter.
uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// 0x12345678 is written as 78 56 34 12.
void WriteLE32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

// The limit counts bytes, not characters. An embedded zero is refused because C string code would
// see the name end there.
bool IsValidNetName(const std::string& name) {
    return name.size() <= kNetMaxName && name.find('\0') == std::string::npos;
}

namespace {

class Writer {
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i)));
    }
    void Guid(const NetGuid& g) { bytes.insert(bytes.end(), g.begin(), g.end()); }
    // Names longer than a peer accepts are cut here rather than refused there.
    void Text(const std::string& s) {
        const size_t n = std::min<size_t>(s.size(), kNetMaxName);
        // One byte holds the length, so kNetMaxName may not exceed 255.
        U8(uint8_t(n));
        bytes.insert(bytes.end(), s.begin(), s.begin() + n);
    }
    void Blob(const std::vector<uint8_t>& b) {
        // Two bytes hold the length, so a blob must stay below 65536 bytes.
        U16(uint16_t(b.size()));
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    // Port is not part of this; EncodeProbeReply adds it after the description.
    void Session(const NetSessionDesc& d) {
        U32(d.Flags);
        Guid(d.Instance);
        Guid(d.Application);
        U32(d.MaxPlayers);
        U32(d.CurrentPlayers);
        // The password stays on the host: nobody asks for one, and it goes out to no one.
        Text(d.Name);
        for (uint32_t u : d.User) U32(u);
    }
    std::vector<uint8_t> bytes;
};

// Failure sticks: after one bad read Has is false for any size, and the number reads return 0
// without moving. Decoders can therefore read field after field and ask once at the end.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    // pos_ never passes n_, so the subtraction cannot wrap; pos_ + k could for a huge k.
    bool Has(size_t k) const { return ok_ && n_ - pos_ >= k; }
    uint8_t U8() {
        if (!Has(1)) return Fail();
        return p_[pos_++];
    }
    uint16_t U16() {
        if (!Has(2)) return Fail();
        const uint16_t v = uint16_t(p_[pos_] | p_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    uint32_t U32() {
        if (!Has(4)) return Fail();
        const uint32_t v = ReadLE32(p_ + pos_);
        pos_ += 4;
        return v;
    }
    void Guid(NetGuid& g) {
        if (!Has(16)) {
            Fail();
            return;
        }
        std::memcpy(g.data(), p_ + pos_, 16);
        pos_ += 16;
    }
    void Text(std::string& s) {
        // If the length byte itself is missing, n is 0, but Has(0) is false after the failure, so
        // nothing is copied.
        const size_t n = U8();
        if (!Has(n)) {
            Fail();
            return;
        }
        s.assign(reinterpret_cast<const char*>(p_ + pos_), n);
        pos_ += n;
        if (!IsValidNetName(s)) Fail();
    }
    void Blob(std::vector<uint8_t>& b, size_t max) {
        const size_t n = U16();
        // The field's own limit is tested before anything is copied, even if all the bytes are
        // there.
        if (n > max || !Has(n)) {
            Fail();
            return;
        }
        b.assign(p_ + pos_, p_ + pos_ + n);
        pos_ += n;
    }
    void Session(NetSessionDesc& d) {
        d.Flags = U32();
        Guid(d.Instance);
        Guid(d.Application);
        d.MaxPlayers = U32();
        d.CurrentPlayers = U32();
        Text(d.Name);
        for (uint32_t& u : d.User) u = U32();
        // A description beyond the player limit fails the whole frame or reply, not just this
        // field.
        if (d.MaxPlayers > kNetMaxPlayers || d.CurrentPlayers > kNetMaxPlayers) Fail();
    }
    // Everything read, nothing left over.
    bool Done() const { return ok_ && pos_ == n_; }
    uint8_t Fail() {
        ok_ = false;
        return 0;
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace

// The caller fills in only the fields its kind uses; the others are not sent.
std::vector<uint8_t> EncodeFrame(const NetFrameData& f) {
    Writer w;
    // Holds the place of the length, which is known only at the end. A ping comes to six bytes:
    // the length 2, then the kind.
    w.U32(0);
    w.U16(uint16_t(f.Kind));
    switch (f.Kind) {
        case NetFrame::Hello:
            w.U32(f.Magic);
            w.U32(f.Version);
            w.Guid(f.Application);
            w.Guid(f.Instance);
            break;
        case NetFrame::Welcome:
            w.Session(f.Session);
            w.U8(uint8_t(f.Players.size()));
            for (const NetPlayerRecord& p : f.Players) {
                w.U32(p.ID);
                w.U8(p.OnHost ? 1 : 0);
                w.Text(p.Name);
                w.Blob(p.Data);
            }
            break;
        case NetFrame::Refused: w.U32(f.Code); break;
        case NetFrame::CreatePlayer:
            w.U32(f.Request);
            w.Text(f.Name);
            break;
        case NetFrame::PlayerCreated:
            w.U32(f.Request);
            w.U32(f.Code);
            w.U32(f.Player);
            break;
        case NetFrame::DestroyPlayer:
        case NetFrame::PlayerRemoved: w.U32(f.Player); break;
        case NetFrame::PlayerAdded:
            w.U32(f.Player);
            // The flag has no field of its own in NetFrameData and travels in the first player
            // record; without a record it goes out as 0.
            w.U8(f.Players.empty() ? 0 : f.Players[0].OnHost ? 1 : 0);
            w.Text(f.Name);
            break;
        case NetFrame::SetPlayerData:
        case NetFrame::PlayerData:
            w.U32(f.Player);
            w.Blob(f.Data);
            break;
        case NetFrame::Message:
            w.U32(f.From);
            w.U32(f.To);
            w.Blob(f.Data);
            break;
        case NetFrame::SessionDesc: w.Session(f.Session); break;
        case NetFrame::Ping:
        case NetFrame::Pong:
        case NetFrame::Bye: break;
    }
    WriteLE32(w.bytes.data(), uint32_t(w.bytes.size() - 4));
    return std::move(w.bytes);
}

// Takes a body without its length prefix. On false, f may be partly filled and must not be used.
bool DecodeFrameBody(const uint8_t* body, size_t size, NetFrameData& f) {
    if (size < 2 || size > kNetMaxFrameBody) return false;
    f = NetFrameData{};
    Reader r(body, size);
    const uint16_t kind = r.U16();
    if (kind < uint16_t(NetFrame::Hello) || kind > uint16_t(NetFrame::Bye)) return false;
    f.Kind = NetFrame(kind);
    switch (f.Kind) {
        case NetFrame::Hello:
            f.Magic = r.U32();
            f.Version = r.U32();
            r.Guid(f.Application);
            r.Guid(f.Instance);
            break;
        case NetFrame::Welcome: {
            r.Session(f.Session);
            const uint8_t n = r.U8();
            if (n > kNetMaxPlayers) return false;
            // Stops as soon as the bytes run out, so a count of 8 with two records behind it does
            // not add six empty ones; the size check below then refuses the frame.
            for (int i = 0; i < n && r.Has(1); ++i) {
                NetPlayerRecord p;
                p.ID = r.U32();
                const uint8_t onHost = r.U8();
                if (onHost > 1) r.Fail();
                p.OnHost = onHost == 1;
                r.Text(p.Name);
                r.Blob(p.Data, kNetMaxPlayerData);
                // 0 stands for all players as a receiver and for the system as a sender, so no
                // player may have it.
                if (p.ID == 0) r.Fail();
                f.Players.push_back(std::move(p));
            }
            if (f.Players.size() != n) return false;
            break;
        }
        case NetFrame::Refused: f.Code = r.U32(); break;
        case NetFrame::CreatePlayer:
            f.Request = r.U32();
            r.Text(f.Name);
            break;
        case NetFrame::PlayerCreated:
            f.Request = r.U32();
            f.Code = r.U32();
            f.Player = r.U32();
            break;
        case NetFrame::DestroyPlayer:
        case NetFrame::PlayerRemoved: f.Player = r.U32(); break;
        case NetFrame::PlayerAdded: {
            f.Player = r.U32();
            const uint8_t onHost = r.U8();
            if (onHost > 1) return false;
            r.Text(f.Name);
            // Mirrors what EncodeFrame expects: the record carries OnHost, and repeats the ID and
            // name that are also in f.
            NetPlayerRecord p;
            p.ID = f.Player;
            p.OnHost = onHost == 1;
            p.Name = f.Name;
            f.Players.push_back(std::move(p));
            break;
        }
        case NetFrame::SetPlayerData:
        case NetFrame::PlayerData:
            f.Player = r.U32();
            r.Blob(f.Data, kNetMaxPlayerData);
            break;
        case NetFrame::Message:
            f.From = r.U32();
            f.To = r.U32();
            r.Blob(f.Data, kNetMaxMessage);
            break;
        case NetFrame::SessionDesc: r.Session(f.Session); break;
        case NetFrame::Ping:
        case NetFrame::Pong:
        case NetFrame::Bye: break;
    }
    // Bytes left over are refused just like missing ones.
    return r.Done();
}

void NetFrameSplitter::Append(const uint8_t* data, size_t size) {
    if (broken_) return;
    // Drop what was taken before growing, so the buffer holds at most one unread stretch.
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 65536) {
        // Moving the unread rest costs time, so it waits until more than 64 KiB has been taken.
        // With 70000 of 80000 bytes taken, 10000 move to the front.
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

// Takes one frame per call; call it until it returns false. An incomplete frame stays in the
// buffer for the next Append.
bool NetFrameSplitter::Next(std::vector<uint8_t>& body) {
    if (broken_ || Pending() < 4) return false;
    const uint32_t length = ReadLE32(buffer_.data() + start_);
    // Judged before the body has arrived, so an oversized frame is refused at once instead of
    // being collected. Without a valid length the next frame cannot be found, so the splitter
    // stays broken.
    if (length < 2 || length > kNetMaxFrameBody) {
        broken_ = true;
        return false;
    }
    if (Pending() < 4 + size_t(length)) return false;
    const uint8_t* p = buffer_.data() + start_ + 4;
    body.assign(p, p + length);
    start_ += 4 + length;
    return true;
}

std::vector<uint8_t> EncodeProbe(const NetProbe& probe) {
    Writer w;
    w.U32(kNetProbeMagic);
    w.U32(probe.Version);
    w.Guid(probe.Application);
    w.U32(probe.Nonce);
    // Zeros fill the probe up to the one size that DecodeProbe accepts.
    w.bytes.resize(kNetProbeSize, 0);
    return std::move(w.bytes);
}

bool DecodeProbe(const uint8_t* data, size_t size, NetProbe& probe) {
    if (size != kNetProbeSize) return false;
    Reader r(data, size);
    if (r.U32() != kNetProbeMagic) return false;
    // The version is handed on unchecked, so judging it is up to the caller; DecodeProbeReply, in
    // contrast, refuses any version but its own.
    probe.Version = r.U32();
    r.Guid(probe.Application);
    probe.Nonce = r.U32();
    return r.Has(0);
}

std::vector<uint8_t> EncodeProbeReply(const NetProbeReply& reply) {
    Writer w;
    w.U32(kNetReplyMagic);
    w.U32(kNetProtocolVersion);
    w.U32(reply.Nonce);
    w.Session(reply.Session);
    w.U16(reply.Session.Port);
    return std::move(w.bytes);
}

bool DecodeProbeReply(const uint8_t* data, size_t size, NetProbeReply& reply) {
    if (size > kNetProbeSize) return false;
    Reader r(data, size);
    // The two reads run left to right, so the second U32 is the version that follows the magic
    // number.
    if (r.U32() != kNetReplyMagic || r.U32() != kNetProtocolVersion) return false;
    reply = NetProbeReply{};
    reply.Nonce = r.U32();
    r.Session(reply.Session);
    reply.Session.Port = r.U16();
    // Port 0 is refused because nobody could connect to it.
    return r.Done() && reply.Session.Port != 0;
}

}  // namespace Platform
