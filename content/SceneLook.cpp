/*
 * Builds the light and backdrop under one root object, whose name doubles as the marker that they
 * exist. One sky description feeds both the light's background colours and the dome mesh.
 */
#include "content/SceneLook.h"

#include "content/art/EngineAdapters.h"
#include "content/art/Sky.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/Renderers.h"

namespace content {

using namespace engine;

void AddSceneLook(Scene& scene) {
    // Only root objects are searched, so a SceneLook parented under another object would not stop
    // a second set.
    for (const auto& r : scene.Roots())
        if (r->Name() == "SceneLook") return;
    SceneObject& look = scene.CreateObject("SceneLook");

    // A high sun from behind the camera's left shoulder: faces read lit, shadows fall away.
    SceneObject& sun = look.AddChild("Sun");
    sun.GetTransform().SetEulerAngles({58, 28, 0});
    Light& light = sun.AddComponent<Light>();
    const SkyDesc sky = MakeSkyDesc();
    light.BackgroundTop = glm::vec3(sky.Top);
    light.BackgroundBottom = glm::vec3(sky.Horizon);

    // Both meshes are built on the first call and shared by later scenes, so the dome keeps that
    // call's sky description.
    static const MeshPtr dome = std::make_shared<Mesh>(MakeSkyDomeMesh(sky));
    static const MeshPtr clouds = std::make_shared<Mesh>(MakeCloudsMesh());
    SceneObject& skyObj = look.AddChild("Sky");
    skyObj.AddComponent<MeshFilter>().SharedMesh = dome;
    MeshRenderer& skyR = skyObj.AddComponent<MeshRenderer>();
    skyR.Materials = {ToEngine(SkyMaterial())};
    skyR.ShadowCasting = false;

    SceneObject& cloudObj = look.AddChild("Clouds");
    cloudObj.AddComponent<MeshFilter>().SharedMesh = clouds;
    MeshRenderer& cloudR = cloudObj.AddComponent<MeshRenderer>();
    cloudR.Materials = {ToEngine(CloudMaterial())};
    cloudR.ShadowCasting = false;
}

}  // namespace content
