#include "engine/dx_group.h"

#include <vector>

namespace DXWin {

TDXGroup::TDXGroup(TDXGroup* owner, TDXWindow* parent, uint32_t flags) : TDXControl(owner, parent, flags) {}

TDXGroup::~TDXGroup() {
    // The children must not call back into a group that is going away.
    for (TDXControl* child : Children)
        if (child) child->OwnerGroup = nullptr;
    Children.Clear();
}

void TDXGroup::Draw(Platform::Surface* surface, const TRect& rect) {
    if (OnDraw) OnDraw(surface, rect);
    for (int i = 0; i < Children.Count(); ++i) {
        TDXControl* child = Children[i];
        if (child && child->IsVisible()) child->Draw(surface, child->GetScreenRect());
    }
}

void TDXGroup::HandleMessage(uint32_t& message, uintptr_t& wParam, bool& handled, intptr_t& lParam) {
    TRoutingPass pass;
    bool childHandled = handled;
    TDXControl::HandleMessage(message, wParam, handled, lParam);
    // A handler may add or delete children: route over the children as they were, each once,
    // skipping those that have left the group meanwhile. A deleted child's storage outlives the
    // pass, so no new child can take its address and be taken for it.
    const std::vector<TDXControl*> children(Children.begin(), Children.end());
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TDXControl* child = *it;
        if (!child || Children.IndexOf(child) < 0) continue;
        if (ReceivesMessage(child, message)) child->HandleMessage(message, wParam, childHandled, lParam);
    }
}

void TDXGroup::Update() {
    if (OnUpdate) OnUpdate(this);
    for (int i = 0; i < Children.Count(); ++i) {
        TDXControl* child = Children[i];
        if (child && child->IsVisible()) child->Update();
    }
}

void TDXGroup::UnregisterTabStop() {
    TDXControl::UnregisterTabStop();
    for (int i = 0; i < Children.Count(); ++i)
        if (Children[i]) Children[i]->UnregisterTabStop();
}

void TDXGroup::RegisterTabStop() {
    TDXControl::RegisterTabStop();
    for (int i = 0; i < Children.Count(); ++i)
        if (Children[i]) Children[i]->RegisterTabStop();
}

TDXControl* TDXGroup::ControlAt(int screenX, int screenY) {
    if (!IsVisible()) return nullptr;
    const bool sized = Width != 0 && Height != 0;
    if (sized && !ContainsScreenPoint(screenX, screenY)) return nullptr;
    for (int i = Children.Count() - 1; i >= 0; --i)
        if (Children[i])
            if (TDXControl* hit = Children[i]->ControlAt(screenX, screenY)) return hit;
    // A group of size zero is transparent: only its children can be hit.
    return sized ? this : nullptr;
}

void TDXGroup::InsertControl(TDXControl* control) {
    Children.Add(control);
    control->OwnerGroup = this;
}

void TDXGroup::RemoveControl(TDXControl* control) {
    const int i = Children.IndexOf(control);
    if (i >= 0) Children.Extract(i);
    control->OwnerGroup = nullptr;
}

}  // namespace DXWin
