// SDL2 audio output. Only the audio subsystem is touched here; the window side of SDL lives elsewhere.
#include <SDL.h>

#include <cstring>

#include "platform/sound_device.h"

namespace Platform {

namespace {

class SdlSoundSystem : public SoundSystem {
public:
    ~SdlSoundSystem() override {
        ReleaseDevice();
        if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::vector<SoundDeviceInfo> EnumerateDevices() override {
        std::vector<SoundDeviceInfo> list;
        if (!audioInitialised_) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return list;  // no driver: no device
            audioInitialised_ = true;
        }
        names_.clear();
        SoundDeviceInfo primary;
        primary.Description = "Primary Sound Driver";
        primary.Module = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
        primary.Primary = true;
        list.push_back(primary);
        names_.push_back("");
        int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, 0);
            if (!name) continue;
            SoundDeviceInfo d;
            d.Description = name;
            d.Module = primary.Module;
            // A stable, non-zero identifier: the device's position and a hash of its name.
            uint32_t h = 2166136261u;
            for (const char* p = name; *p; ++p) h = (h ^ uint8_t(*p)) * 16777619u;
            d.Guid[0] = uint8_t(i + 1);
            std::memcpy(d.Guid + 4, &h, 4);
            list.push_back(d);
            names_.push_back(name);
        }
        return list;
    }

    int32_t CreateDevice(int deviceIndex) override {
        ReleaseDevice();
        if (!audioInitialised_) return DSERR_NODRIVER;
        auto mixer = std::make_shared<Mixer>(44100);
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlSoundSystem::Callback;
        want.userdata = mixer.get();
        SDL_AudioSpec have{};
        const char* name = nullptr;
        if (deviceIndex > 0 && size_t(deviceIndex) < names_.size()) name = names_[size_t(deviceIndex)].c_str();
        // No changes allowed: SDL converts our 44100 Hz stereo to whatever the hardware takes.
        device_ = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
        if (device_ == 0) return DSERR_NODRIVER;
        mixer_ = std::move(mixer);
        // The device runs from the start and plays silence while no buffer plays.
        SDL_PauseAudioDevice(device_, 0);
        return DS_OK;
    }

    int32_t SetPrimaryFormat(const PcmFormat& format) override {
        if (!device_) return DSERR_INVALIDCALL;
        if (format.SampleRate < 1 || format.SampleRate > 96000) return DSERR_BADFORMAT;
        return DS_OK;
    }

    int32_t PlayPrimary() override {
        return device_ ? DS_OK : DSERR_INVALIDCALL;
    }

    void ReleaseDevice() override {
        if (device_) {
            SDL_CloseAudioDevice(device_);  // waits for the callback to finish
            device_ = 0;
        }
        mixer_.reset();
    }

private:
    static void Callback(void* user, Uint8* stream, int len) {
        static_cast<Mixer*>(user)->Mix(reinterpret_cast<int16_t*>(stream), len / 4);
    }

    bool audioInitialised_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<SoundSystem> CreateSdlSoundSystem() { return std::make_unique<SdlSoundSystem>(); }

}  // namespace Platform
