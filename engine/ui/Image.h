#pragma once
// Image: a sprite (or, without one, a plain rectangle of its colour) stretched over its rect.
//   Simple   the whole sprite over the rect (PreserveAspect fits it inside, centred).
//   Sliced   9-slice: the sprite's Border margins keep their size, the middle stretches.
//   Filled   only FillAmount (0..1) of it is shown: Horizontal from the left (FillOrigin 0) or
//            the right (1); Vertical from the bottom (0) or the top (1); Radial360 as a pie
//            starting at the top, clockwise unless FillClockwise is false.
// A progress bar is a Filled Horizontal image whose FillAmount the game moves.
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image final : public ComponentT<Image, Graphic> {
public:
    const SpritePtr& GetSprite() const { return m_Sprite; }
    void SetSprite(SpritePtr s) { m_Sprite = std::move(s); }
    ImageType Type() const { return m_Type; }
    void SetType(ImageType t) { m_Type = t; }
    FillMethod GetFillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod m) { m_FillMethod = m; }
    float FillAmount() const { return m_FillAmount; }
    void SetFillAmount(float f) { m_FillAmount = glm::clamp(f, 0.0f, 1.0f); }
    int FillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int o) { m_FillOrigin = o; }
    bool FillClockwise() const { return m_FillClockwise; }
    void SetFillClockwise(bool c) { m_FillClockwise = c; }
    bool PreserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool p) { m_PreserveAspect = p; }

    // Sizes the rect to the sprite's pixel size (with the current anchors).
    void SetNativeSize();
    // The part of Rect() the picture covers: the whole rect, or the centred fit of the sprite
    // when PreserveAspect is set, or the filled part of a Filled Horizontal/Vertical image.
    // (A Radial360 fill covers a pie of the drawn rect; the renderer cuts it.)
    RectF DrawnRect() const;

private:
    SpritePtr m_Sprite;
    ImageType m_Type = ImageType::Simple;
    FillMethod m_FillMethod = FillMethod::Horizontal;
    float m_FillAmount = 1.0f;
    int m_FillOrigin = 0;
    bool m_FillClockwise = true;
    bool m_PreserveAspect = false;
};

}  // namespace engine
