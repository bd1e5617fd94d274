// Page 3 of the main menu: the three volumes with their live previews, the movement speed, the
// difficulty and the two options; confirming writes the settings file, cancelling puts the
// values back as they were when the page opened.
#include <cstdio>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/dx_group.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "frontend/main_menu.h"
#include "platform/codepage.h"
#include "sound/audio_list.h"
#include "sound/ds_framework.h"
#include "widgets/sprite_button.h"

namespace Main {

namespace {

constexpr int kMenuMusic = 0;       // of the definitions' music IDs
constexpr int kEffectsPreview = 6;  // of the definitions' interface sounds
constexpr uint32_t kSpeechPreviewID = 1;
constexpr int32_t kSpeechPreviewFrame = 121250;
constexpr int kLabelX = 135;

// Literals in this source are UTF-8, while captions and drawn text are code page 1250 bytes, so
// they are converted on the way.
std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

// Null when there is no sound. The page must still work then, so each use below tests the pointer
// first.
DSFrame::TDSFramework* Sound() { return DSFrame::DSFramework; }

}  // namespace

// The result is already in code page 1250, so it can be joined to converted text and must not go
// through Cp again. A level outside 0 to 2 gives an empty name.
std::string TMainMenu::DifficultyName(int32_t level) {
    switch (level) {
        case 0: return Cp("Ľahká");
        case 1: return Cp("Normálna");
        case 2: return Cp("Ťažká");
        default: return "";
    }
}

// Builds the controls once and leaves the group hidden; ShowSettingsPage fills in the values and
// shows it. The captions are not controls but are painted by DrawSettingsPage, each 32 pixels
// above its slider (music: slider at 134, caption at 102), so a slider and its caption have to be
// moved together.
void TMainMenu::CreateSettingsPage() {
    DXWin::TDXGroup* group = PageGroups[mpSettings];
    auto slider = [&](int y, int maximum, uint32_t repeat) {
        auto* bar = new TSpriteScrollBar(group, false, 26, 52);
        bar->SetPosition(130, y);
        bar->SetSize(300, 15);
        bar->Minimum = 0;
        bar->Maximum = maximum;
        bar->RepeatInterval = repeat;
        return bar;
    };
    MusicSlider = slider(134, 100, 2);
    EffectsSlider = slider(184, 100, 2);
    SpeechSlider = slider(234, 100, 2);
    SpeedSlider = slider(299, 4, 20);
    // The positions 0 to 2 are the levels DifficultyName knows; a larger maximum needs a new case
    // there, or the caption ends after the colon.
    DifficultySlider = slider(349, 2, 20);
    // Only the volume sliders have change handlers, because they must be heard while being
    // dragged. Speed, difficulty and the two boxes are read when ApplySettings runs.
    MusicSlider->OnChange = [this](DXWin::TDXControl*) { OnMusicVolumeChange(); };
    EffectsSlider->OnChange = [this](DXWin::TDXControl*) { OnEffectsVolumeChange(); };
    SpeechSlider->OnChange = [this](DXWin::TDXControl*) { OnSpeechVolumeChange(); };
    auto checkBox = [&](int y, const char* caption) {
        auto* box = new TMenuCheckBox(group, this);
        box->SetPosition(134, y);
        box->MenuCaption = Cp(caption);
        return box;
    };
    ConfirmEndTurnBox = checkBox(389, "Potvrdzovanie konca kola");
    CastInAutoCombatBox = checkBox(426, "Kúzlenie v automatickom boji");
    SettingsConfirmButton = NewButton(group, "OK", "Potvrdiť zmeny", 136, 532, false);
    SettingsCancelButton = NewButton(group, "ZRUŠIŤ", "Zrušiť zmeny", 336, 532, false);
    SettingsConfirmButton->OnClick = [this](DXWin::TDXControl*) { ApplySettings(); };
    SettingsCancelButton->OnClick = [this](DXWin::TDXControl*) { RestoreSettings(); };
    group->OnDraw = [this](Platform::Surface* s, const TRect&) { DrawSettingsPage(s); };
    group->Hide();
}

void TMainMenu::ShowSettingsPage() {
    ShowMainPage();
    OpenSubPage(mpSettings, SettingsButton);
    // The backup has to be taken before the player can move a slider, since the volume handlers
    // write straight into GameSettings and RestoreSettings has nothing else to go back to.
    SettingsBackup = TSettingsBlock::Of(GameSettings);
    SettingsToControls();
    PageGroups[mpSettings]->Show();
    // The menu music runs on the music track even at volume 0, so that raising the slider makes
    // it heard.
    if (Sound() && !Sound()->IsPlaying(0))
        Sound()->PlayTrack(0, &Data2::GlobalData->MusicList(), uint32_t(Data2::GlobalData->MusicIDs[kMenuMusic]),
                           GameSettings.MusicVolume, 0, false, true);
}

// Copies GameSettings into the controls, the reverse of ApplySettings. Without sound the volume
// sliders are disabled and show 0, but the stored volumes stay as they are.
void TMainMenu::SettingsToControls() {
    auto set = [](TSpriteScrollBar* bar, int32_t value) {
        bar->Position = value;
        bar->UpdatePosition(false);
    };
    set(SpeedSlider, GameSettings.MovementSpeed);
    set(DifficultySlider, GameSettings.Difficulty);
    ConfirmEndTurnBox->Checked = GameSettings.ConfirmEndTurn;
    CastInAutoCombatBox->Checked = GameSettings.CastInAutoCombat;
    const bool sound = Sound() != nullptr;
    for (auto [bar, volume] : {std::pair{MusicSlider, GameSettings.MusicVolume}, std::pair{EffectsSlider, GameSettings.SFXVolume},
                               std::pair{SpeechSlider, GameSettings.SpeechVolume}}) {
        if (sound)
            bar->Enable();
        else
            bar->Disable();
        set(bar, sound ? volume : 0);
    }
}

// The value goes into GameSettings at once, not on confirmation; cancelling undoes it from
// SettingsBackup. Track 0 already plays from ShowSettingsPage, so setting its volume is enough and
// no preview has to be started.
void TMainMenu::OnMusicVolumeChange() {
    GameSettings.MusicVolume = MusicSlider->Position;
    if (Sound()) Sound()->SetVolume(0, GameSettings.MusicVolume);
}

void TMainMenu::OnEffectsVolumeChange() {
    GameSettings.SFXVolume = EffectsSlider->Position;
    if (!Sound()) return;
    // While the preview still plays, only its volume changes, so dragging does not restart it at
    // every step. Once it has ended, the next change plays it again, except at volume 0 or when
    // the definitions hold no such sound.
    if (Sound()->IsPlaying(1))
        Sound()->SetVolume(1, GameSettings.SFXVolume);
    else if (GameSettings.SFXVolume > 0 && Data2::GlobalData->Sounds[kEffectsPreview])
        Sound()->PlayStream(1, Data2::GlobalData->Sounds[kEffectsPreview], GameSettings.SFXVolume, 0, false, false);
}

// Works like the effects preview, but on track 2 and with a recording from the speech list,
// started at a fixed frame instead of at 0 as the music is.
void TMainMenu::OnSpeechVolumeChange() {
    GameSettings.SpeechVolume = SpeechSlider->Position;
    if (!Sound()) return;
    if (Sound()->IsPlaying(2))
        Sound()->SetVolume(2, GameSettings.SpeechVolume);
    else if (GameSettings.SpeechVolume > 0)
        Sound()->PlayTrack(2, &Data2::GlobalData->SpeechList(), kSpeechPreviewID, GameSettings.SpeechVolume,
                           kSpeechPreviewFrame, false, false);
}

void TMainMenu::ApplySettings() {
    // Without sound the sliders stand at 0 only because SettingsToControls put them there. Copying
    // them would overwrite the player's stored volumes with silence, so they are left out.
    if (Sound()) {
        GameSettings.MusicVolume = MusicSlider->Position;
        GameSettings.SFXVolume = EffectsSlider->Position;
        GameSettings.SpeechVolume = SpeechSlider->Position;
    }
    GameSettings.MovementSpeed = SpeedSlider->Position;
    GameSettings.Difficulty = DifficultySlider->Position;
    GameSettings.ConfirmEndTurn = ConfirmEndTurnBox->Checked;
    GameSettings.CastInAutoCombat = CastInAutoCombatBox->Checked;
    // Saving comes after all the controls have been copied, so that the file gets the new values.
    SaveSettings();
    if (Sound()) {
        // Music at volume 0 was kept running only so that the slider could bring it back; leaving
        // the page ends that need. Audible music plays on, while the previews on tracks 1 and 2
        // are stopped in either case.
        if (GameSettings.MusicVolume == 0) Sound()->StopTrackLocked(0);
        Sound()->StopTrackLocked(1);
        Sound()->StopTrackLocked(2);
    }
    BackFromSubPage();
}

// Undoes the page in two steps: the settings come back from the backup, then the running sound is
// brought into line with them.
void TMainMenu::RestoreSettings() {
    SettingsBackup.ApplyTo(GameSettings);
    if (Sound()) {
        // The music may still play at the slider's last volume. If the page opened at 60 and the
        // slider was dragged to 20, GameSettings holds 60 again by now and this line makes track 0
        // follow. The previews need no such step, as they are stopped below.
        Sound()->SetVolume(0, GameSettings.MusicVolume);
        if (GameSettings.MusicVolume == 0) Sound()->StopTrackLocked(0);
        Sound()->StopTrackLocked(1);
        Sound()->StopTrackLocked(2);
    }
    BackFromSubPage();
}

void TMainMenu::DrawSettingsPage(Platform::Surface* surface) {
    // A missing sprite or font only leaves its part of the page undrawn.
    if (Sprites[7]) Sprites[7]->Draw(surface, 0, 70, 39, nullptr);
    Gfx::TFont* font = Fonts[4];
    if (!font) return;
    font->DrawText(surface, kLabelX, nullptr, 0, Cp("Hlasitosť hudby:"), 102);
    font->DrawText(surface, kLabelX, nullptr, 0, Cp("Hlasitosť zvukových efektov:"), 152);
    font->DrawText(surface, kLabelX, nullptr, 0, Cp("Hlasitosť reči:"), 202);
    font->DrawText(surface, kLabelX, nullptr, 0, Cp("Rýchlosť pohybu:"), 267);
    // The name follows the slider and not GameSettings.Difficulty, which keeps the old level until
    // confirmation. At position 1 the line reads "Obtiažnosť: Normálna" as soon as the slider gets
    // there.
    const std::string difficulty = Cp("Obtiažnosť") + ": " + DifficultyName(DifficultySlider->Position);
    font->DrawText(surface, kLabelX, nullptr, 0, difficulty, 317);
}

}  // namespace Main
