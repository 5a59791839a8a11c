#pragma once
// A scene per test with one overlay canvas at the reference resolution (one canvas unit = one
// pixel, the canvas centre at (540, 960)), helpers that build rects and images, and a probe that
// records the pointer events it hears.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "engine/systems/DefaultSystems.h"

namespace engine::test {

inline std::vector<std::string>& Heard() {
    static std::vector<std::string> h;
    return h;
}

// Logs "<Id>.<Event>" for each pointer event it receives.
class Probe : public ComponentT<Probe>,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IBeginDragHandler,
              public IDragHandler,
              public IEndDragHandler {
public:
    Probe() = default;
    explicit Probe(std::string id) : Id(std::move(id)) {}
    std::string Id;
    std::vector<PointerEventData> Drags;
    void OnPointerDown(const PointerEventData&) override { Heard().push_back(Id + ".Down"); }
    void OnPointerUp(const PointerEventData&) override { Heard().push_back(Id + ".Up"); }
    void OnPointerClick(const PointerEventData&) override { Heard().push_back(Id + ".Click"); }
    void OnBeginDrag(const PointerEventData&) override { Heard().push_back(Id + ".BeginDrag"); }
    void OnDrag(const PointerEventData& e) override {
        Heard().push_back(Id + ".Drag");
        Drags.push_back(e);
    }
    void OnEndDrag(const PointerEventData&) override { Heard().push_back(Id + ".EndDrag"); }
};

class UiTest : public ::testing::Test {
public:  // case tables drive the fixture from outside
    static constexpr glm::vec2 Centre{540, 960};

    void SetUp() override {
        Heard().clear();
        engine::ResetEngineRun();
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<Scene>();
        engine::DefaultSystems(*scene);
        canvasObject = &scene->CreateObject("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvas = &canvasObject->AddComponent<Canvas>();
    }
    void TearDown() override {
        scene.reset();
        engine::ResetEngineRun();
    }

    // A rect centred on its anchor point, `pos` canvas units from it.
    RectTransform& AddRect(SceneObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        SceneObject& o = parent.AddChild(name);
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(pos);
        return rt;
    }
    // An image with a probe named after the object.
    SceneObject& AddTarget(SceneObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        SceneObject& o = AddRect(parent, name, pos, size).GetSceneObject();
        o.AddComponent<Image>();
        o.AddComponent<Probe>(name);
        return o;
    }

    void Frame() {
        scene->Frame(1.0f / 60);
        Input::EndFrame();
    }
    void Tap(glm::vec2 p, int id = 0) {
        Input::FingerDown(id, p);
        Frame();
        Input::FingerUp(id);
        Frame();
    }
    std::vector<std::string> Take() {
        auto h = Heard();
        Heard().clear();
        return h;
    }

    std::unique_ptr<Scene> scene;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace engine::test
