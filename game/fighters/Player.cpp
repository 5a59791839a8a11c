#include "game/fighters/Player.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/core/GameController.h"
#include "game/core/GameLog.h"
#include "game/core/Grower.h"
#include "game/fighters/Joystick.h"
#include "game/core/Touch.h"
#include "game/persistence/ShopData.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/services/AudioSystem.h"
#include "game/fighters/Skins.h"
#include "game/slicing/SlicedObject.h"
#include "game/services/Vibrator.h"
#include "engine/maths/Maths.h"

namespace game {

Grower* Player::GetGrower() const { return m_Grower.Get(); }
SlicedObject* Player::Sliced() const { return m_Sliced.Get(); }
Joystick* Player::GetJoystick() const { return m_Joystick.Get(); }
SawCollector* Player::GetSawCollector() const { return m_SawCollector.Get(); }
engine::Animator* Player::GetAnimator() const { return m_Animator.Get(); }
engine::Rigidbody* Player::Body() const { return m_RB.Get(); }

void Player::Init(engine::Ref<Joystick> joystick, int, engine::Ref<engine::SceneObject> sawTutorial) {
    m_Joystick = joystick;
    m_RB = GetComponent<engine::Rigidbody>();
    // Binds the animator that the movement step and the victory dance play on.
    UpdateSkin();
    m_SawCollector->SetSawTutorial(sawTutorial.Get());
    m_Sliced->Sliced.Subscribe(this, &Player::OnSliced);
    GameController::Instance()->LevelPassed.Subscribe(this, &Player::OnLevelPassed);
    m_Subscribed = true;
}

void Player::UpdateSkin() {
    m_Animator = m_Skins->Init(ShopData::Instance()->PlayerSkin());
    m_Animator->Play("Idle", 0, 0);
    m_Sliced->UpdateMesh();  // a later cut shows the skin now on show
}

void Player::OnDestroy() {
    if (!m_Subscribed) return;
    if (GameController* gc = GameController::Instance()) gc->LevelPassed.Unsubscribe(this, &Player::OnLevelPassed);
}

void Player::Update() {
    if (m_Falling && !m_FallShown) ShowFall();
    if (m_Falling || !GameController::Instance()->CanPlayPlayer()) return;
    FireStep();
    MoveStep();
}

void Player::FireStep() {
    // Any finger anywhere arms the throw; the saw leaves when the last one lifts.
    if (Touch::HasInput()) {
        m_CanFire = true;
    } else if (m_CanFire) {
        m_SawCollector->FireSaw();
        m_CanFire = false;
    }
}

void Player::MoveStep() {
    glm::vec2 d = m_Joystick->Direction();
    if (d.x == 0 && d.y == 0) {
        if (m_WasInput) {
            m_RB->SetVelocity(glm::vec3(0));
            m_Animator->Play("Idle", 0, 0);
            m_WasInput = false;
        }
        return;
    }
    if (!m_WasInput) m_Animator->Play("Run", 0, 0);
    m_WasInput = true;
    if (Saw* saw = m_SawCollector->Saw()) saw->SetMoved(true);
    // No smoothing: the fighter faces the stick at once (stick right = world +x, up = +z).
    float yaw = glm::degrees(engine::maths::Atan2(d.x, d.y));
    engine::Transform& t = GetTransform();
    t.SetRotation(engine::Transform::FromEuler({0, yaw, 0}));
    m_RB->SetVelocity(t.Forward() * Speed);
}

// Off the arena the fighter is seen to fall: the ring that marks where he stands goes, and he
// pitches forward off his feet over the fall's half second (the model tumbles; the body, which
// the border cuts, keeps its upright frame).
void Player::ShowFall() {
    m_FallShown = true;
    if (engine::SceneObject* circle = m_Circle.Get()) circle->SetActive(false);
    if (engine::Animator* a = m_Animator.Get()) {
        a->Play("Idle", 0, 0);  // legs still, not running on air
        engine::Transform& model = a->GetTransform();
        engine::Tween::LocalRotate(model, model.LocalRotation() * engine::maths::AngleAxis(glm::radians(FallPitch), glm::vec3(1, 0, 0)),
                                   FallTumble);
    }
}

void Player::OnSliced() {
    GameLog::Record("Dead", GetSceneObject().Name());
    if (AudioSystem* audio = AudioSystem::Instance()) audio->PlayDeath();
    // Raised before the level is lost, so listeners such as the crown keeper handle the death
    // first.
    m_Dead.Raise(this);
    GameController::Instance()->LoseLevel();
    Vibrator::Instance()->Vibrate(true);
}

void Player::OnLevelPassed() {
    m_Circle->SetActive(false);
    // A kinematic body is no longer driven by forces or its last velocity, so the turn and scale
    // tweens below have the transform to themselves.
    m_RB->SetKinematic(true);
    m_Collider->SetEnabled(false);
    engine::Transform& t = GetTransform();
    engine::Tween::Rotate(t, glm::vec3(0, 180, 0), 1, engine::RotateMode::Fast);
    // The target is a plain 1, whatever level the fighter had grown to.
    engine::Tween::Scale(t, 1.0f, 1);
    m_Animator->Play("Dancing", 0, 0);
    m_Crown->SetActive(false);
    m_SawCollector->Hide();
}

}  // namespace game
