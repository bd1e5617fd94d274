// Pages 1 (save) and 2 (load) of the main menu, and the menu's picture of the running game.
#include <cstdio>
#include <cstring>

#include "engine/d3d_framework.h"
#include "engine/dx_group.h"
#include "engine/font.h"
#include "engine/graphics_state.h"
#include "engine/list_box.h"
#include "engine/pixel_rows.h"
#include "engine/sprite.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "frontend/menu_session.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/pixel_format.h"
#include "widgets/game_widgets.h"
#include "widgets/sprite_button.h"

namespace Main {

namespace {

constexpr int kListX = 120, kListY = 201, kListRows = 4, kRowHeight = 66, kRowWidth = 410;
constexpr int kThumbnailX = 261, kThumbnailY = 73;
constexpr int kRowFont = 6;
constexpr uint32_t kRowColor = 0xABCDEF, kAutoRowColor = 0xB8B8B8, kDateColor = 0x909090;

std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }


}  // namespace

// Builds both pages in one loop, as they differ only in texts and in what confirming does. The
// handlers copy confirm and save, which are locals of the loop and gone by the time a click
// arrives.
void TMainMenu::CreateSaveLoadPages() {
    for (uint8_t page : {uint8_t(mpSave), uint8_t(mpLoad)}) {
        DXWin::TDXGroup* group = PageGroups[page];
        auto* bar = new TSpriteScrollBar(group, true, 26, 52);
        bar->SetSize(15, kListRows * kRowHeight);
        auto* list = new DXWin::TDXListBox(group, kRowWidth, kRowHeight, bar);
        list->Rows = kListRows;
        list->SetPosition(kListX, kListY);
        list->UpdateLayout();
        list->OnDrawItem = [this](Platform::Surface* s, const TRect& r, bool hot, bool selected, int row) {
            DrawSaveRow(s, r, hot, selected, row);
        };
        const bool save = page == mpSave;
        TMenuButton* confirm = NewButton(group, "OK", save ? "Uložiť hru" : "Načítať zvolenú hru", 136, 532, false);
        TMenuButton* cancel = NewButton(group, "ZRUŠIŤ", save ? "Zrušiť ukladanie" : "Zrušiť nahrávanie", 336, 532, false);
        TMenuButton* remove = NewButton(group, "ZMAZAŤ", "Zmazať zvolenú pozíciu", 536, 532, false);
        // The double click obeys the confirm button's state, which keeps it from overwriting an
        // automatic save.
        list->OnDblClick = [this, confirm, save](int button, uint32_t, int, int) {
            if (button != DXWin::mbLeft || !confirm->IsEnabled()) return;
            if (save)
                SaveSelected();
            else
                LoadSelected();
        };
        confirm->OnClick = [this, save](DXWin::TDXControl*) {
            if (save)
                SaveSelected();
            else
                LoadSelected();
        };
        cancel->OnClick = [this](DXWin::TDXControl*) { BackFromSubPage(); };
        remove->OnClick = [this](DXWin::TDXControl*) { DeleteSelected(); };
        group->OnDraw = [this](Platform::Surface* s, const TRect&) { DrawSaveLoadPage(s); };
        group->Hide();
        if (save) {
            SaveScrollBar = bar, SaveListBox = list;
            SaveConfirmButton = confirm, SaveCancelButton = cancel, SaveDeleteButton = remove;
        } else {
            LoadScrollBar = bar, LoadListBox = list;
            LoadConfirmButton = confirm, LoadCancelButton = cancel, LoadDeleteButton = remove;
        }
    }
}

DXWin::TDXListBox* TMainMenu::OpenList() const {
    return Page == mpSave ? SaveListBox : Page == mpLoad ? LoadListBox : nullptr;
}

// While a slot is free, the save page begins with a row for a new save: row 0 gives item -1 and
// row 1 gives item 0. With all slots taken, and on the load page, rows and items are the same.
// Code that reaches into SaveList has to go through this method.
int TMainMenu::RowToItem(int row) const {
    if (Page == mpSave && FirstFreeSlot != -1) return row - 1;
    if (Page == mpSave || Page == mpLoad) return row;
    return -1;
}

std::string TMainMenu::GetSaveFileName(int item) const {
    // An item in the list keeps its file name, so saving there overwrites it. For the new row the
    // name comes from the free slot with two digits: slot 7 gives "07.sav", which SaveSlotOfName
    // reads back as 7.
    if (item >= 0 && item < SaveList.Count()) return SaveList[item]->FileName;
    char name[16];
    std::snprintf(name, sizeof name, "%.2d%s", FirstFreeSlot, kSaveExtension);
    return name;
}

bool TMainMenu::IsAutoSaveRow(int row) const {
    if (Page != mpSave && Page != mpLoad) return false;
    const int item = RowToItem(row);
    return item >= 0 && item < SaveList.Count() && SaveList[item]->MissionStart == 1;
}

void TMainMenu::ScanSaveGames() { ScanSaveFolder(GameSettings.SaveFolder, SaveList, FirstFreeSlot); }

void TMainMenu::ShowSavePage() {
    ShowMainPage();
    // Page is set before OpenListPage because RowToItem and UpdateSaveLoadButtons go by it.
    Page = mpSave;
    ScanSaveGames();
    // The scan comes first, since it sets both numbers used here: three saves and a free slot make
    // four rows.
    OpenListPage(mpSave, SaveButton, SaveListBox, SaveList.Count() + (FirstFreeSlot != -1 ? 1 : 0));
}

void TMainMenu::ShowLoadPage() {
    ShowMainPage();
    Page = mpLoad;
    ScanSaveGames();
    OpenListPage(mpLoad, LoadButton, LoadListBox, SaveList.Count());
}

void TMainMenu::OpenListPage(uint8_t page, TMenuButton* button, DXWin::TDXListBox* list, int items) {
    OpenSubPage(page, button);
    list->ItemCount = items;
    list->TopRow = 0;
    list->Selected = 0;
    list->UpdateLayout();
    // The buttons are worked out from ItemCount and Selected, so both are set before this call.
    UpdateSaveLoadButtons();
    PageGroups[page]->Show();
}

void TMainMenu::UpdateSaveLoadButtons() {
    auto set = [](TMenuButton* b, bool enabled) {
        if (enabled)
            b->Enable();
        else
            b->Disable();
    };
    // An automatic save can be loaded but neither overwritten nor deleted. The new row can be
    // saved to but has nothing to delete, and an empty list disables both buttons. The result
    // depends on the selected row, so this has to run again when the selection changes.
    if (Page == mpSave) {
        const bool items = SaveListBox->ItemCount > 0;
        const int row = SaveListBox->Selected;
        const bool autoRow = IsAutoSaveRow(row);
        set(SaveConfirmButton, items && !autoRow);
        set(SaveDeleteButton, items && !autoRow && RowToItem(row) != -1);
    } else if (Page == mpLoad) {
        const bool items = LoadListBox->ItemCount > 0;
        set(LoadConfirmButton, items);
        set(LoadDeleteButton, items && !IsAutoSaveRow(LoadListBox->Selected));
    }
}

void TMainMenu::SaveSelected() {
    const std::string name = GetSaveFileName(RowToItem(SaveListBox->Selected));
    if (!MenuSession.SaveGame) throw Platform::Exception("Games cannot be saved.");
    // If saving throws, ReturnToGame is not reached and the menu does not close over a failed
    // save.
    MenuSession.SaveGame(name, false, false);
    ReturnToGame();
}

void TMainMenu::LoadSelected() {
    const int row = LoadListBox->Selected;
    const int item = RowToItem(row);
    if (item < 0 || item >= SaveList.Count()) return;
    // The name and the kind of save are taken while Page and SaveList still describe the chosen
    // row, before the menu is hidden.
    const std::string name = SaveList[item]->FileName;
    const bool missionStart = IsAutoSaveRow(row);
    HideMenu();
    try {
        // The loading screen runs the method while it shows its picture; the name is copied into
        // it. On failure the menu comes back before the error goes on to the caller with a general
        // text.
        LoadingScreen->RunMethod([this, name] { LoadSaveFile(name); });
    } catch (const std::exception&) {
        Show(mpMain);
        throw Platform::Exception("Error loading game!");
    }
    if (missionStart) {
        // The mission begins anew from the state it was saved in at its start.
        ShowMainPage();
        try {
            if (!MenuSession.StartGame) throw Platform::Exception("The game cannot be started.");
            MenuSession.StartGame();
        } catch (const std::exception&) {
            Show(mpMain);
            throw Platform::Exception("Error loading game!");
        }
        if (MenuSession.Activate) MenuSession.Activate();
    } else {
        // An ordinary save goes on from where it was made, so the game is resumed without being
        // started anew.
        ReturnToGame();
    }
}

void TMainMenu::LoadSaveFile(const std::string& fileName) {
    if (!MenuSession.LoadGame) throw Platform::Exception("Saved games cannot be loaded.");
    MenuSession.LoadGame(fileName);
}

void TMainMenu::DeleteSelected() {
    DXWin::TDXListBox* list = OpenList();
    if (!list) return;
    const int item = RowToItem(list->Selected);
    // The row for a new save gives -1 and ends here, as there is no file behind it.
    if (item < 0 || item >= SaveList.Count()) return;
    // A file that cannot be deleted leaves the list without its row anyway.
    Platform::DeleteFile(GameSettings.SaveFolder + SaveList[item]->FileName);
    // The entry goes after the path has been built from its file name. FirstFreeSlot stays as it
    // was scanned, so the rows of the open page keep their offset.
    SaveList.Delete(item);
    // Both pages show the one SaveList, so both counts drop, whichever page is open.
    for (DXWin::TDXListBox* l : {SaveListBox, LoadListBox}) {
        if (l->ItemCount > 0) --l->ItemCount;
        l->UpdateLayout();
    }
    UpdateSaveLoadButtons();
}

// --- drawing

void TMainMenu::DrawSaveLoadPage(Platform::Surface* surface) {
    if (Sprites[6]) Sprites[6]->Draw(surface, 0, 70, 137, nullptr);
    if (Sprites[5]) Sprites[5]->Draw(surface, 0, 235, 47, nullptr);
    DXWin::TDXListBox* list = OpenList();
    if (!list || list->ItemCount <= 0) return;
    const int item = RowToItem(list->Selected);
    // A saved game shows the picture from its header. The new row has none yet and shows the
    // picture last captured from the running game.
    if (item >= 0 && item < SaveList.Count())
        DrawThumbnail(SaveList[item]->Header.Thumbnail, kThumbnailX, kThumbnailY);
    else if (Page == mpSave)
        DrawThumbnail(Thumbnail, kThumbnailX, kThumbnailY);
}

void TMainMenu::DrawSaveRow(Platform::Surface* surface, const TRect& rect, bool hot, bool selected, int row) {
    Gfx::TFont* font = GlobalFont(kRowFont);
    const int item = RowToItem(row);
    // Item -1 is the row for a new save only on the save page; other items outside the list get a
    // frame without text.
    if (font && item == -1 && Page == mpSave) {
        font->DrawText(surface, rect.left + 6, &rect, Gfx::PackRGB565(kRowColor), Cp("Nová pozícia"), rect.top + 4);
    } else if (font && item >= 0 && item < SaveList.Count()) {
        const TSaveGame& save = *SaveList[item];
        const uint16_t color = Gfx::PackRGB565(save.MissionStart ? kAutoRowColor : kRowColor);
        char text[256];
        std::snprintf(text, sizeof text, "Level: %d. %s", save.Header.Mission, save.Header.ScenarioName);
        std::string title = text;
        font->ShortenToWidth(title, rect.Width() - 12, -1);
        font->DrawText(surface, rect.left + 6, &rect, color, title, rect.top + 4);
        std::string round;
        if (save.MissionStart) {
            round = Cp("[automatická pozícia]");
        } else {
            std::snprintf(text, sizeof text, "%d", save.Header.Round);
            // The buffer is copied into round before the next snprintf writes over it. A save from
            // the start of a mission shows its marker in place of the turn number.
            round = Cp("Ťah: ") + text;
        }
        std::snprintf(text, sizeof text, "%s  Zlato: %d", round.c_str(), save.Header.Gold);
        font->DrawText(surface, rect.left + 6, &rect, color, text, rect.top + 22);
        font->DrawText(surface, rect.left + 6, &rect, Gfx::PackRGB565(kDateColor), SaveTimeText(save.FileTime),
                       rect.top + 40);
    }
    DrawRowFrame(surface, rect, hot, selected);
}

void TMainMenu::DrawThumbnail(const uint8_t* pixels, int x, int y) {
    D3DFrame::TD3DFramework* display = D3DFrame::D3DFramework;
    if (!ThumbnailSurface || !display || !display->GetBackBuffer()) return;
    Platform::SurfaceDesc desc;
    if (Platform::Failed(ThumbnailSurface->Lock(nullptr, desc, Platform::LOCK_WAIT))) return;
    // The saves hold 565 pixels whatever the display uses.
    if (Gfx::DisplayIs565)
        for (int row = 0; row < kThumbnailHeight; ++row)
            std::memcpy(static_cast<uint8_t*>(desc.surface) + size_t(row) * size_t(desc.pitch),
                        pixels + row * kThumbnailPitch, kThumbnailPitch);
    else
        Gfx::ConvertRect565To555(pixels, desc.surface, kThumbnailWidth, kThumbnailHeight, kThumbnailPitch, desc.pitch);
    // The surface has to be unlocked before the Blt below: DirectDraw does not copy from a locked
    // surface.
    ThumbnailSurface->Unlock();
    const TRect to{x, y, x + kThumbnailWidth, y + kThumbnailHeight};
    display->GetBackBuffer()->Blt(&to, ThumbnailSurface.get(), nullptr, Platform::BLT_WAIT, nullptr);
}

void TMainMenu::CaptureThumbnail(Platform::Surface* source) {
    // The capture reads the back buffer: only the main thread draws into it. A call from a
    // loading worker would take the loading picture halfway drawn, so it does nothing.
    if (std::this_thread::get_id() != mainThread_) return;
    // Cleared first, so a capture that fails further down leaves a black picture and not one of an
    // earlier moment.
    std::memset(Thumbnail, 0, sizeof Thumbnail);
    D3DFrame::TD3DFramework* display = D3DFrame::D3DFramework;
    // Without a source the back buffer is taken. The pointer is borrowed, and the display goes on
    // owning the surface.
    if (!source && display) source = display->GetBackBuffer().get();
    if (!ThumbnailSurface || !source) return;
    // Empty rectangles mean the whole surfaces, so this one copy also shrinks the screen to the
    // thumbnail's size.
    ThumbnailSurface->Blt(nullptr, source, nullptr, Platform::BLT_WAIT, nullptr);
    Platform::SurfaceDesc desc;
    if (Platform::Failed(ThumbnailSurface->Lock(nullptr, desc, Platform::LOCK_WAIT))) return;
    for (int row = 0; row < kThumbnailHeight; ++row) {
        uint8_t* target = Thumbnail + row * kThumbnailPitch;
        const auto* source = static_cast<const uint8_t*>(desc.surface) + size_t(row) * size_t(desc.pitch);
        std::memcpy(target, source, kThumbnailPitch);
        // Saves hold 565 pixels, so a row from a 565 display is finished here. Pixels from a 555
        // display are converted in place, and memcpy moves the two bytes without asking for an
        // aligned address.
        if (Gfx::DisplayIs565) continue;
        for (int i = 0; i < kThumbnailWidth; ++i) {
            uint16_t p = 0;
            std::memcpy(&p, target + 2 * i, 2);
            p = Gfx::PackRGB565(Gfx::UnpackRGB555(p));
            std::memcpy(target + 2 * i, &p, 2);
        }
    }
    ThumbnailSurface->Unlock();
}

}  // namespace Main
