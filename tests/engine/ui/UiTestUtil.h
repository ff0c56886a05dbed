/*
 * Builds canvases, anchored boxes and tagged images, so that a test can state its layout in canvas
 * units.
 */
#pragma once
// Small builders shared by the UI tests.
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace uitest {

using namespace engine;

inline GameObject* MakeCanvas(const char* name = "Canvas", int order = 0, bool scaler = true) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<engine::Canvas>()->sortingOrder = order;
    // On a 1080 by 1920 screen this makes one canvas unit one pixel.
    if (scaler) go->AddComponent<CanvasScaler>()->referenceResolution = {1080, 1920};
    go->AddComponent<GraphicRaycaster>();
    return go;
}

inline GameObject* Box(const char* name, GameObject* parent, Vector2 pos, Vector2 size, Vector2 anchor = {0.5f, 0.5f}) {
    GameObject* go = GameObject::Create(name, parent->GetTransform());
    auto* rt = EnsureRect(go);
    // Equal anchors mean no stretching with the parent, so sizeDelta is the box's real size.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}

inline Image* ImageBox(const char* name, GameObject* parent, Vector2 pos, Vector2 size, const char* tag = nullptr) {
    GameObject* go = Box(name, parent, pos, size);
    if (tag) go->SetTag(tag);
    return go->AddComponent<Image>();
}

}  // namespace uitest
