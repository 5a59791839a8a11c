#pragma once
// Text: a label. The string may hold line breaks ("\n"); each line is aligned inside the rect by
// Alignment. FontSize is in canvas units. Labels do not catch pointers unless RaycastTarget is
// set (it starts false, so a label over a button never steals its press).
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text final : public ComponentT<Text, Graphic> {
public:
    Text() { SetRaycastTarget(false); }
    explicit Text(std::string s) : Text() { m_Text = std::move(s); }

    const std::string& GetText() const { return m_Text; }
    void SetText(std::string s) { m_Text = std::move(s); }
    float FontSize() const { return m_FontSize; }
    void SetFontSize(float s) { m_FontSize = s; }
    TextAnchor Alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor a) { m_Alignment = a; }
    bool Bold() const { return m_Bold; }
    void SetBold(bool b) { m_Bold = b; }
    float LineSpacing() const { return m_LineSpacing; }  // multiple of FontSize between baselines
    void SetLineSpacing(float s) { m_LineSpacing = s; }
    // A rim round the glyphs (none by default): its width a share of FontSize (drawn at least a
    // pixel wide), its colour's alpha how strongly it shows. It lies under the glyphs' own colour.
    float OutlineWidth() const { return m_OutlineWidth; }
    glm::vec4 OutlineColor() const { return m_OutlineColor; }
    void SetOutline(glm::vec4 color, float widthShare) {
        m_OutlineColor = color;
        m_OutlineWidth = widthShare;
    }

    // Shrinks the drawn size, where a line would be wider than the rect, until the widest line
    // fits the rect's width (never grows it): a label whose words change keeps to its rect.
    bool ShrinkToFit() const { return m_ShrinkToFit; }
    void SetShrinkToFit(bool v) { m_ShrinkToFit = v; }

    // The string split at line breaks; "" gives one empty line, a trailing break an empty last line.
    std::vector<std::string> Lines() const;

private:
    std::string m_Text;
    float m_FontSize = 40.0f;
    TextAnchor m_Alignment = TextAnchor::MiddleCenter;
    bool m_Bold = false;
    float m_LineSpacing = 1.2f;
    float m_OutlineWidth = 0;
    bool m_ShrinkToFit = false;
    glm::vec4 m_OutlineColor{0, 0, 0, 1};
};

}  // namespace engine
