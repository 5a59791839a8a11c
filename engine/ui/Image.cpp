/*
 * Sizes an image's rect to its sprite and works out which part of the rect the picture covers.
 */
#include "engine/ui/Image.h"

#include "engine/core/SceneObject.h"

namespace engine {

void Image::SetNativeSize() {
    RectTransform* rt = GetRectTransform();
    // Without a rect or a sprite the current size is kept.
    if (!rt || !m_Sprite) return;
    rt->SetSizeWithCurrentAnchors(Axis::Horizontal, m_Sprite->Size.x);
    rt->SetSizeWithCurrentAnchors(Axis::Vertical, m_Sprite->Size.y);
}

RectF Image::DrawnRect() const {
    RectTransform* rt = GetRectTransform();
    if (!rt) return {};
    RectF r = rt->Rect();
    // The size checks keep the divisions below away from zero.
    if (m_PreserveAspect && m_Sprite && m_Sprite->Size.x > 0 && m_Sprite->Size.y > 0 && r.Width > 0 &&
        r.Height > 0) {
        float spriteAspect = m_Sprite->Size.x / m_Sprite->Size.y;
        glm::vec2 c = r.Center();
        // The longer side shrinks: a square sprite in a 200 x 100 rect is drawn 100 x 100, moved
        // back to the old centre below.
        if (r.Width / r.Height > spriteAspect) r.Width = r.Height * spriteAspect;
        else r.Height = r.Width / spriteAspect;
        r.X = c.x - r.Width * 0.5f;
        r.Y = c.y - r.Height * 0.5f;
    }
    if (m_Type == ImageType::Filled && m_FillMethod != FillMethod::Radial360) {
        bool horizontal = m_FillMethod == FillMethod::Horizontal;
        float& extent = horizontal ? r.Width : r.Height;
        float& start = horizontal ? r.X : r.Y;
        // Applied after the aspect fit, so the fill is a share of the visible picture. Width 200
        // at fill 0.25 cuts 150; with origin 1, X moves right by 150 and the last 50 remain.
        float cut = extent * (1 - m_FillAmount);
        if (m_FillOrigin == 1) start += cut;  // filling from the right / top
        extent -= cut;
    }
    return r;
}

}  // namespace engine
