// TDXGroup: a control that owns child controls, draws them over itself and routes messages to
// them. Later children lie on top of earlier ones.
#pragma once

#include "engine/dx_control.h"
#include "foundation/containers.h"

namespace DXWin {

class TDXGroup : public TDXControl {
public:
    TDXGroup(TDXGroup* owner, TDXWindow* parent, uint32_t flags);
    ~TDXGroup() override;

    void Draw(Platform::Surface* surface, const TRect& rect) override;
    void HandleMessage(uint32_t& message, uintptr_t& wParam, bool& handled, intptr_t& lParam) override;
    void Update() override;
    void UnregisterTabStop() override;
    void RegisterTabStop() override;
    TDXControl* ControlAt(int screenX, int screenY) override;

    void InsertControl(TDXControl* control);
    void RemoveControl(TDXControl* control);

    Data::TObjectList<TDXControl> Children{true};
};

}  // namespace DXWin
