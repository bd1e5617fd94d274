// TMapObject: the base of everything that stands on the adventure map. It holds the position,
// name, draw layer and selection, the stored base record, and the virtual slots through which the
// scenario draws, ticks, hit-tests and stamps every object without knowing its kind.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/sprite.h"
#include "foundation/data_object.h"
#include "platform/pixel_format.h"
#include "world/world_constants.h"

namespace Platform {
class Bitmap;
class Surface;
}  // namespace Platform

namespace GameData {

class TScenario;

// A coordinate of an object's place, read as the number it holds. Every write is counted, so that
// what is kept by place (the map view's index of the objects) can tell when to look again.
class TPlaceCoordinate {
public:
    constexpr TPlaceCoordinate() = default;
    constexpr TPlaceCoordinate(int16_t value) : value_(value) {}
    TPlaceCoordinate(const TPlaceCoordinate&) = default;
    TPlaceCoordinate& operator=(const TPlaceCoordinate& other) { return *this = other.value_; }
    TPlaceCoordinate& operator=(int16_t value) {
        value_ = value;
        writes_.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    constexpr operator int16_t() const { return value_; }

    // The writes of every object's coordinates so far.
    static uint64_t Writes() { return writes_.load(std::memory_order_relaxed); }

private:
    int16_t value_ = 0;
    static inline std::atomic<uint64_t> writes_{0};
};

class TMapObject : public Data::TDataObject {
public:
    explicit TMapObject(TScenario* scenario);
    ~TMapObject() override;
    TMapObject(const TMapObject&) = delete;
    TMapObject& operator=(const TMapObject&) = delete;

    int16_t Kind = kMapObjectNone;
    TPlaceCoordinate X = 0;
    TPlaceCoordinate Y = 0;
    uint8_t Selected = 0;
    uint8_t ForceRedraw = 0;
    // The map view's draw count when the object was last drawn within the view; the stored draw
    // state below is that of the last draw only when this is the last draw's count. Kept beside
    // the position: the view reads both of every object each draw.
    uint32_t DrawnSerial = 0;
    std::string DisplayName;
    TScenario* Scenario = nullptr;  // not owned
    Platform::TRect LastDrawnExtent;
    int32_t LastDrawnFrame = 0;
    Gfx::TSprite* LastDrawnSprite = nullptr;
    uint8_t LastDrawnSelection = 0;
    int16_t DrawLayer = kDefaultDrawLayer;

    // Slots in their order.
    void Assign(const Data::TDataObject& source) override;
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
    virtual Gfx::TSprite* GetSprite() const = 0;
    virtual int32_t GetFrame() const;
    virtual void ApplyToMap();
    virtual void Tick();
    virtual Platform::TRect GetBounds() const;
    virtual Platform::TRect GetSelectionBounds() const;
    virtual bool HitTest(int32_t x, int32_t y) const;
    virtual void DrawOnBitmap(Platform::Bitmap& target, int32_t viewLeft, const Platform::TRect& clip,
                              int32_t viewTop);
    virtual void DrawOnSurface(Platform::Surface* target, int32_t viewLeft, const Platform::TRect& clip,
                               int32_t viewTop);
    virtual void DrawMarkerOnBitmap(Platform::Bitmap& target, int32_t viewLeft, const Platform::TRect& clip,
                                    int32_t viewTop);
    virtual void DrawMarkerOnSurface(Platform::Surface* target, int32_t viewLeft, const Platform::TRect& clip,
                                     int32_t viewTop);
    virtual void DrawOverlayOnBitmap(Platform::Bitmap& target, int32_t viewLeft, const Platform::TRect& clip,
                                     int32_t viewTop);
    virtual void DrawOverlayOnSurface(Platform::Surface* target, int32_t viewLeft, const Platform::TRect& clip,
                                      int32_t viewTop);
    // Whether the kind draws a selection overlay at all (the classes that override the two above).
    bool DrawsOverlay() const { return Kind == kMapObjectGroup || Kind == kMapObjectCity; }
    virtual void Select();
    virtual void Deselect();

    // The sprite's rectangle around the hot spot; empty without a sprite.
    Platform::TRect GetSpriteRect() const {
        const Gfx::TSprite* s = GetSprite();
        if (!s) return {};
        const int32_t left = X - s->HotX, top = Y - s->HotY;
        return {left, top, left + s->Width, top + s->Height};
    }
    // The sprite rectangle, with the selection bounds when selected or a group. Inline: the map
    // view asks it of every object at every draw.
    Platform::TRect GetDrawnExtent() const {
        return Selected || Kind == kMapObjectGroup ? GetSelectedExtent() : GetSpriteRect();
    }
    bool IntersectsRect(const Platform::TRect& rect) const;
    // What the map view draws of the object: worked out once a draw and compared with, then
    // stored as, the state last drawn.
    struct TDrawState {
        Platform::TRect Extent;
        int32_t Frame = 0;
        Gfx::TSprite* Sprite = nullptr;
    };
    void StoreDrawState(const TDrawState& state);
    bool NeedsRedraw(const TDrawState& state) const;
    bool IsOnMap() const;

    int32_t Column() const { return X / 40; }
    int32_t Row() const { return Y / 40; }

private:
    // The sprite rectangle with the selection bounds.
    Platform::TRect GetSelectedExtent() const;
};

// The facing of a step by the signs of dx and dy; 0 for the same position.
int GetStepDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The facing by angle: each facing covers the 45-degree sector centred on it.
int GetDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace GameData
