#pragma once
// The skins shop in the scene: the skins button on the start screen, the full-screen shop on the
// canvas (nine cells whose icons are drawn from the skins, the live preview, its own coin label,
// the back and unlock buttons) and the preview stage, a camera and the display character on a
// layer of their own far below the arena, drawn into a texture that the screen shows.
// The nine icons go into ShopData.SkinIcons. Build after the other screens and the shell, so the
// shop lies over everything while it is open.
#include "content/Layout.h"
#include "content/art/SkinIcons.h"

namespace content {

// The layer the preview character lives on; only the shop's camera sees it.
inline constexpr int PreviewLayer = 8;

// Registers the "shop" dump section: {"open", "cells": [{"owned", "selected", "highlighted",
// "scale"}], "preview": skin shown or -1, "unlockInteractable", "inputBlocked", "roulette"}.
void BuildShopContent(engine::Scene& scene, engine::SceneObject& canvas, engine::SceneObject& startScreen);

// Starts drawing the shop's skin icons on a worker thread (see DrawSkinIconsAhead, and wait for
// the drawing before main returns); the window calls it once its first frame is up, so neither
// the start nor the shop's opening waits for them.
[[nodiscard]] IconsDrawing DrawShopIconsAhead();

}  // namespace content
