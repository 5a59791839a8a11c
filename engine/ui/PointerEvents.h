#pragma once
// Pointer events: what the EventSystem tells UI elements about a finger. A component receives an
// event by inheriting the matching interface (next to its ComponentT base); the EventSystem finds
// the receiver by walking up from the element hit by the finger to the first object that has an
// enabled component implementing it. Only components that are enabled on active objects hear
// anything.
//
// One finger's sequence: Enter (element under it) - Down - [BeginDrag - Drag... ] - Up - Click
// (only if released over the pressed element and no drag took the press away) - EndDrag - Exit.
// Drag and Up go to the objects that took the press, wherever the finger is by then.
#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace engine {

class SceneObject;

struct PointerEventData {
    int PointerId = 0;               // the finger id from Input
    glm::vec2 Position{0};           // screen pixels, origin bottom left
    glm::vec2 Delta{0};              // movement since the last event of this finger
    glm::vec2 PressPosition{0};
    Ref<SceneObject> PointerPress;   // the object that took the press (down or click handler)
    Ref<SceneObject> PointerDrag;    // the object that receives drags
    Ref<SceneObject> PointerEnter;   // the element under the finger, if any
    Ref<SceneObject> RawPointerPress;  // the element hit at the press
    bool Dragging = false;
    bool EligibleForClick = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};

}  // namespace engine
