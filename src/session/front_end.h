// What the game asks of the front end around it: the main menu it returns to and the picture a
// save carries, the loading screen the next mission loads behind, and the credits after the won
// campaign. The front end implements it and the program installs it with the interface; without
// one the menu is not shown, a save's picture stays blank and a mission loads at once.
#pragma once

#include <cstdint>
#include <functional>

namespace Platform {
class Surface;
}

namespace Main {

class TFrontEnd {
public:
    virtual ~TFrontEnd() = default;
    // The main menu's page `page`, over the game.
    virtual void ShowMainMenu(int page) = 0;
    // Takes the picture that the next save carries: from the source, or the screen as it stands.
    virtual void CaptureThumbnail(Platform::Surface* source) = 0;
    // The picture taken last (kThumbnailBytes); null when there is none to take.
    virtual const uint8_t* Thumbnail() const = 0;
    // Runs the job behind the loading screen, or at once where there is none; its error comes
    // back to the caller.
    virtual void RunLoading(const std::function<void()>& job) = 0;
    // The credits, until they end or the player leaves them.
    virtual void RollCredits() = 0;
};

// Null until the program made the interface.
extern TFrontEnd* FrontEnd;

}  // namespace Main
