/*
 * Looks up three controls under the canvas once, at registration, and hands the state dump a
 * callback that reads the insets and the controls' rects afresh whenever it runs.
 */
#include "content/SafeAreaContent.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "game/diagnostics/StateDump.h"

namespace content {

namespace {

// The rect at a path of child names under the canvas ("Settings/SettingsButton").
engine::RectTransform* Find(engine::SceneObject& from, const std::string& path) {
    engine::SceneObject* at = &from;
    size_t begin = 0;
    while (at && begin <= path.size()) {
        // With no further slash, find gives npos and min cuts it to the path's size: for
        // "CoinsPanel" end is 10, begin becomes 11 and the loop stops.
        const size_t end = std::min(path.find('/', begin), path.size());
        const std::string name = path.substr(begin, end - begin);
        // The first child of that name wins; with none, this stays null and ends the walk.
        engine::SceneObject* next = nullptr;
        for (const auto& c : at->Children())
            if (c->Name() == name) { next = c.get(); break; }
        at = next;
        begin = end + 1;
    }
    return at ? at->GetComponent<engine::RectTransform>() : nullptr;
}

// Rounds in double, so 12.34f gives 12.3 without the stray digits of a widened float.
double Tenth(float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; }

}  // namespace

void RegisterSafeAreaDump(engine::SceneObject& canvas) {
    struct Control {
        const char* Name;
        engine::Ref<engine::RectTransform> Rect;
    };
    std::vector<Control> controls = {{"settingsButton", Find(canvas, "Settings/SettingsButton")},
                                      {"coins", Find(canvas, "CoinsPanel")},
                                      {"progress", Find(canvas, "LevelProgress")}};
    // The list is captured by value, since the local one is gone once this function returns.
    game::StateDump::Register("safeArea", [controls] {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        const glm::vec4 in = engine::SafeArea::Insets();
        j["insets"] = {Tenth(in.x), Tenth(in.y), Tenth(in.z), Tenth(in.w)};
        for (const auto& c : controls) {
            if (!c.Rect) continue;
            const engine::RectF r = c.Rect->GetScreenRect();
            j[c.Name] = {Tenth(r.X), Tenth(r.Y), Tenth(r.Width), Tenth(r.Height)};
        }
        return j;
    });
}

}  // namespace content
