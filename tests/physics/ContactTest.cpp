// Contacts: which pairs report, once per beginning, to whom, and hooks that change the scene.
#include "engine/core/SceneObject.h"
#include "tests/physics/Fixture.h"

using namespace engine;
using namespace engine::test;
using Names = std::vector<std::string>;

namespace {

// Builds small scenes of spheres and boxes, runs them one physics step per frame, and compares the
// names each object's ContactLog recorded with the names expected. A test adds its colliders and
// bodies first, then loads the scene, steps it, and usually moves something by its transform and
// steps again, since contacts are found while stepping. The logs add up over the whole test, so a
// later check repeats the earlier entries and shows a new contact as one more name. The later
// tests use the OnContact hook to destroy, deactivate or create objects while contacts are being
// handed out. References to objects and logs belong to the current scene and end with it, so the
// table-driven tests fetch new ones after each Fresh().
enum class Side { StaticSolid, StaticTrigger, Dynamic, DynamicTrigger, Kinematic };

struct PairCase {
    const char* Name;
    Side A, B;
    size_t Triggers, Collisions;  // heard by each side
};

TEST_F(PhysicsTest, WhichPairsReport) {
    const PairCase cases[] = {
        {"static with static", Side::StaticSolid, Side::StaticSolid, 0, 0},
        {"static trigger with static", Side::StaticTrigger, Side::StaticSolid, 0, 0},
        {"static triggers", Side::StaticTrigger, Side::StaticTrigger, 0, 0},
        {"dynamic with static", Side::Dynamic, Side::StaticSolid, 0, 1},
        {"dynamic with static trigger", Side::Dynamic, Side::StaticTrigger, 1, 0},
        {"kinematic with static trigger", Side::Kinematic, Side::StaticTrigger, 1, 0},
        {"kinematic with static", Side::Kinematic, Side::StaticSolid, 0, 1},
        {"kinematic with kinematic", Side::Kinematic, Side::Kinematic, 0, 1},
        {"dynamic with dynamic", Side::Dynamic, Side::Dynamic, 0, 1},
        {"trigger on a body with dynamic", Side::DynamicTrigger, Side::Dynamic, 1, 0},
        {"trigger on a body with kinematic", Side::DynamicTrigger, Side::Kinematic, 1, 0},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        // A side is static simply by getting no Rigidbody. Dynamic sides have gravity off, so the
        // pair stays where it was put instead of falling during the steps.
        auto make = [&](const char* name, Side side, glm::vec3 pos) -> ContactLog& {
            SceneObject& o = Object(name, pos);
            Sphere(o, 0.5f, side == Side::StaticTrigger || side == Side::DynamicTrigger);
            if (side == Side::Dynamic || side == Side::DynamicTrigger) Body(o, false);
            if (side == Side::Kinematic) Body(o).SetKinematic(true);
            return Log(o);
        };
        // The centres are 0.6 apart and the radii add up to 1, so the two spheres overlap by 0.4
        // from the first step on.
        ContactLog& a = make("a", c.A, {0, 1, 0});
        ContactLog& b = make("b", c.B, {0.6f, 1, 0});
        scene->Load();
        // Five steps rather than one, so that a pair reporting again on every step would show up
        // as extra names.
        Step(5);
        // The parentheses pick the vector constructor that takes a count: 1 gives {"b"} and 0
        // gives an empty list, so one line checks both hearing once and hearing nothing.
        EXPECT_EQ(a.Triggers, Names(c.Triggers, "b"));
        EXPECT_EQ(b.Triggers, Names(c.Triggers, "a"));
        EXPECT_EQ(a.Collisions, Names(c.Collisions, "b"));
        EXPECT_EQ(b.Collisions, Names(c.Collisions, "a"));
    }
}

TEST_F(PhysicsTest, PartsOfOneBodyNeverReportEachOther) {
    SceneObject& fighter = Object("fighter", {0, 1, 0});
    Sphere(fighter, 0.5f);
    Body(fighter, false);
    ContactLog& log = Log(fighter);
    // The trigger has no Rigidbody of its own and so belongs to the fighter's body. With radius 2
    // it covers both the fighter's sphere and the hand, so silence here cannot come from the
    // shapes missing each other.
    SceneObject& vision = Object("vision", {0.3f, 0, 0}, &fighter);
    Sphere(vision, 2, true);
    ContactLog& visionLog = Log(vision);
    // The hand also overlaps the fighter's solid sphere: 0.5 apart with radii of 0.5 and 0.3. It
    // needs no log, because a child collider's contacts also reach the object holding the body.
    Sphere(Object("hand", {0.5f, 0, 0}, &fighter), 0.3f);
    scene->Load();
    Step(5);
    EXPECT_TRUE(log.Triggers.empty());
    EXPECT_TRUE(log.Collisions.empty());
    EXPECT_TRUE(visionLog.Triggers.empty());
}

TEST_F(PhysicsTest, TriggerReportsOnceWhenEnteredAndAgainAfterLeaving) {
    SceneObject& zone = Object("zone", {0, 0, 0});
    Box(zone, {2, 2, 2}, true);
    ContactLog& zoneLog = Log(zone);
    // The zone reaches from -1 to 1 on each axis and the visitor's near side is at 4.5, so they
    // start well apart.
    SceneObject& visitor = Object("visitor", {5, 0, 0});
    Sphere(visitor, 0.5f);
    Body(visitor).SetKinematic(true);
    ContactLog& visitorLog = Log(visitor);
    scene->Load();
    Step(3);
    EXPECT_TRUE(zoneLog.Triggers.empty());
    visitor.GetTransform().SetPosition({0.5f, 0, 0});
    Step();
    EXPECT_EQ(zoneLog.Triggers, Names{"visitor"});
    EXPECT_EQ(visitorLog.Triggers, Names{"zone"});
    for (int i = 0; i < 10; ++i) {  // wandering about inside is still the same contact
        visitor.GetTransform().SetPosition({0.05f * i, 0.1f * (i % 3), 0});
        Step();
    }
    EXPECT_EQ(zoneLog.Triggers.size(), 1u);
    visitor.GetTransform().SetPosition({5, 0, 0});
    // Steps have to run while the visitor is outside. Moved out and back between two steps, it
    // would overlap in both and no new contact would begin.
    Step(2);
    visitor.GetTransform().SetPosition({0, 0, 0});
    Step(2);
    EXPECT_EQ(zoneLog.Triggers, (Names{"visitor", "visitor"}));
    EXPECT_EQ(visitorLog.Triggers, (Names{"zone", "zone"}));
    EXPECT_TRUE(zoneLog.Collisions.empty());
}

TEST_F(PhysicsTest, CollisionReportsOnceWithContactPointsSeenFromEachSide) {
    SceneObject& floor = Floor();
    ContactLog& floorLog = Log(floor);
    SceneObject& ball = Object("ball", {0, 2, 0});
    auto& ballCollider = Sphere(ball, 0.5f);
    Rigidbody& ballBody = Body(ball);
    ContactLog& ballLog = Log(ball);
    int landedAt = -1;
    // The log stores the collision before it calls the hook, so Hits.back() is the contact being
    // reported. The check on landedAt limits this to the first landing; the later drop is from
    // higher up and would not match the speed expected here.
    ballLog.OnContact = [&](ContactLog& self, Collider&) {
        if (landedAt >= 0) return;
        landedAt = static_cast<int>(Time::FrameCount());
        const Collision& c = self.Hits.back();
        EXPECT_EQ(c.ThisCollider, &ballCollider);
        // The floor is a collider without a Rigidbody, so there is no other body to name.
        EXPECT_EQ(c.OtherBody, nullptr);
        // Inside a lambda a failed ASSERT leaves just the lambda; the test itself runs on.
        ASSERT_FALSE(c.Contacts.empty());
        for (const ContactPoint& p : c.Contacts) {
            EXPECT_NEAR(p.Point.y, 0, 0.06f);  // within half a step of fall
            EXPECT_NEAR(p.Normal.y, 1, 1e-3f);  // pushes the ball up
        }
        // Fallen 1.5 m: it closes at about sqrt(2 g h).
        EXPECT_NEAR(c.RelativeVelocity.y, std::sqrt(2 * 9.81f * 1.5f), 0.3f);
    };
    // The same contact from the floor's side: the normal and the relative velocity change sign.
    // The ball sees about +5.4 m/s, the floor about -5.4.
    floorLog.OnContact = [&](ContactLog& self, Collider&) {
        if (self.Hits.size() > 1) return;
        const Collision& c = self.Hits.back();
        EXPECT_EQ(c.Other, &ballCollider);
        EXPECT_EQ(c.OtherBody, &ballBody);
        EXPECT_EQ(&c.OtherObject(), &ball);
        ASSERT_FALSE(c.Contacts.empty());
        EXPECT_NEAR(c.Contacts[0].Normal.y, -1, 1e-3f);
        EXPECT_LT(c.RelativeVelocity.y, -4);
    };
    scene->Load();
    Step(200);  // falls, lands and rests
    EXPECT_EQ(ballLog.Collisions, Names{"floor"});
    EXPECT_EQ(floorLog.Collisions, Names{"ball"});
    EXPECT_NEAR(landedAt, 28, 2);  // 1.5 m of free fall takes 0.55 s
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.02f);
    ball.GetTransform().SetPosition({0, 3, 0});  // lifted off and dropped again: a new contact
    Step(100);
    EXPECT_EQ(ballLog.Collisions, (Names{"floor", "floor"}));
}

// Switch is called with false before the visitor enters the zone and with true while it is inside,
// so each entry must undo exactly what it turned off.
struct SilenceCase {
    const char* Name;
    std::function<void(SceneObject& zone, SceneObject& visitor, bool on)> Switch;
};

TEST_F(PhysicsTest, DisabledCollidersAndInactiveObjectsReportNothing) {
    const SilenceCase cases[] = {
        {"zone collider disabled", [](SceneObject& z, SceneObject&, bool on) { z.GetComponent<Collider>()->SetEnabled(on); }},
        {"visitor collider disabled", [](SceneObject&, SceneObject& v, bool on) { v.GetComponent<Collider>()->SetEnabled(on); }},
        {"zone inactive", [](SceneObject& z, SceneObject&, bool on) { z.SetActive(on); }},
        {"visitor inactive", [](SceneObject&, SceneObject& v, bool on) { v.SetActive(on); }},
        {"visitor's parent inactive", [](SceneObject&, SceneObject& v, bool on) { v.Parent()->SetActive(on); }},
    };
    for (const SilenceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        SceneObject& zone = Object("zone", {0, 0, 0});
        Box(zone, {2, 2, 2}, true);
        ContactLog& zoneLog = Log(zone);
        // Gives the visitor a parent to deactivate. It sits at the origin, so the visitor's local
        // and world positions are the same.
        SceneObject& holder = Object("holder", {0, 0, 0});
        SceneObject& visitor = Object("visitor", {5, 0, 0}, &holder);
        Sphere(visitor, 0.5f);
        Body(visitor).SetKinematic(true);
        ContactLog& visitorLog = Log(visitor);
        scene->Load();
        Step();
        // Switched off before the move, so that no contact can begin on the way in.
        c.Switch(zone, visitor, false);
        visitor.GetTransform().SetPosition({0, 0, 0});
        Step(3);
        EXPECT_TRUE(zoneLog.Triggers.empty());
        EXPECT_TRUE(visitorLog.Triggers.empty());
        RaycastHit hit;  // queries see the zone exactly when it takes part
        // The ray comes down onto the zone's top at y = 1, above the visitor's sphere inside it.
        // With the zone off the ray may still hit the visitor, so the name is compared and not
        // just whether something was hit.
        bool hitZone = Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit) && hit.Hit->GetSceneObject().Name() == "zone";
        EXPECT_EQ(hitZone, zone.GetComponent<Collider>()->IsActiveAndEnabled());
        c.Switch(zone, visitor, true);  // back on, still overlapping: now it begins
        Step(2);
        EXPECT_EQ(zoneLog.Triggers, Names{"visitor"});
        EXPECT_EQ(visitorLog.Triggers, Names{"zone"});
    }
}

TEST_F(PhysicsTest, ChildColliderReportsToItsObjectAndToItsBodysObject) {
    SceneObject& zone = Object("zone", {0, 0, 0});
    Box(zone, {2, 2, 2}, true);
    ContactLog& zoneLog = Log(zone);
    // This object has a body but no collider. Whatever its log hears must come from the hand.
    SceneObject& body = Object("body", {6, 0, 0});
    Body(body).SetKinematic(true);
    ContactLog& bodyLog = Log(body);
    // A second log on the same object, disabled, shows that hearing is decided for each component
    // and not for the object as a whole.
    ContactLog& muted = Log(body);
    muted.SetEnabled(false);
    SceneObject& hand = Object("hand", {1, 0, 0}, &body);
    Sphere(hand, 0.25f);
    ContactLog& handLog = Log(hand);
    SceneObject& bystander = Object("bystander", {20, 0, 0});
    ContactLog& bystanderLog = Log(bystander);
    scene->Load();
    Step();
    // Puts the hand at x = 0.5, inside the zone, from x = 7. The zone then names the hand, the
    // object of the collider that touched, and not the body.
    body.GetTransform().SetPosition({-0.5f, 0, 0});
    Step();
    EXPECT_EQ(handLog.Triggers, Names{"zone"});
    EXPECT_EQ(bodyLog.Triggers, Names{"zone"});
    EXPECT_EQ(zoneLog.Triggers, Names{"hand"});
    EXPECT_TRUE(muted.Triggers.empty());
    EXPECT_TRUE(bystanderLog.Triggers.empty());
    EXPECT_EQ(hand.GetComponent<Collider>()->AttachedRigidbody(), body.GetComponent<Rigidbody>());
    EXPECT_EQ(zone.GetComponent<Collider>()->AttachedRigidbody(), nullptr);
}

TEST_F(PhysicsTest, EachPartOfABodyEntersATriggerOnItsOwn) {
    SceneObject& zone = Object("zone", {0, 0, 0});
    Box(zone, {2, 2, 2}, true);
    ContactLog& zoneLog = Log(zone);
    SceneObject& body = Object("dumbbell", {10, 0, 0});
    Body(body).SetKinematic(true);
    ContactLog& bodyLog = Log(body);
    Sphere(Object("left", {-1.5f, 0, 0}, &body), 0.25f);
    Sphere(Object("right", {1.5f, 0, 0}, &body), 0.25f);
    scene->Load();
    Step();
    // The ends are now at -3.5 and -0.5 with radius 0.25, and the zone begins at -1.
    body.GetTransform().SetPosition({-2, 0, 0});  // only the right end reaches in
    Step(2);
    EXPECT_EQ(zoneLog.Triggers, Names{"right"});
    // The ends are now at -1, across the zone's edge, and at 2, clear of it. One part enters as
    // the other leaves, so the body as a whole never stops touching the zone, yet the left end
    // still counts as a new contact.
    body.GetTransform().SetPosition({0.5f, 0, 0});  // the left end follows, the right one is out
    Step(2);
    EXPECT_EQ(zoneLog.Triggers, (Names{"right", "left"}));
    // The body's log has one entry for each part that entered, though both name the same zone.
    EXPECT_EQ(bodyLog.Triggers, (Names{"zone", "zone"}));
    body.GetTransform().SetPosition({-0.5f, 0, 0});  // back in on the right
    Step(2);
    EXPECT_EQ(zoneLog.Triggers, (Names{"right", "left", "right"}));
}

TEST_F(PhysicsTest, DestroyingObjectsInsideContactHooksIsSafe) {
    SceneObject& floor = Floor();
    ContactLog& floorLog = Log(floor);
    // The balls are destroyed during the test, so they are held by Ref, which turns false once its
    // object is gone; a plain reference could not be tested for that.
    std::vector<Ref<SceneObject>> balls;
    for (int i = 0; i < 3; ++i) {
        // The balls are 2 apart and 1 across, so they touch the floor but not each other.
        SceneObject& b = Object("ball" + std::to_string(i), {i * 2.0f, 1, 0});
        Sphere(b, 0.5f);
        Body(b);
        // A ball that hears the floor first destroys itself; the floor destroys whatever lands.
        Log(b).OnContact = [](ContactLog& self, Collider&) { Destroy(self.GetSceneObject()); };
        balls.emplace_back(&b);
    }
    size_t floorHeard = 0;
    floorLog.OnContact = [&](ContactLog&, Collider& other) {
        ++floorHeard;
        Destroy(other.GetSceneObject());
    };
    scene->Load();
    // Falling 0.5 m takes about 0.32 s, some 16 steps; 60 is a limit that ends the loop if a ball
    // is never destroyed.
    for (int i = 0; i < 60 && (balls[0] || balls[1] || balls[2]); ++i) Step();
    for (auto& b : balls) EXPECT_FALSE(b);
    // All three landed in the same step. A ball that destroyed itself has left the simulation,
    // so the floor hears only those that had not.
    EXPECT_LE(floorHeard, 3u);
    ASSERT_NE(PhysicsWorld::Find(), nullptr);
    EXPECT_EQ(PhysicsWorld::Find()->BodyCount(), 0u);
    EXPECT_EQ(PhysicsWorld::Find()->ColliderCount(), 1u);  // the floor
    EXPECT_EQ(PhysicsWorld::Find()->DanglingContacts(), 0u);
    // Steps on after the removals, so that anything still kept for the destroyed balls would be
    // used here.
    Step(10);
}

TEST_F(PhysicsTest, ObjectDeactivatedByAnEarlierHookHearsNothingMore) {
    SceneObject& a = Object("a", {0, 0, 0});
    Sphere(a, 0.5f);
    Body(a).SetKinematic(true);
    SceneObject& b = Object("b", {5, 0, 0});
    Sphere(b, 0.5f);
    Body(b).SetKinematic(true);
    int heard = 0;
    // Both objects carry this hook, and whichever hears first switches the other off. The second
    // report of the same contact must then be dropped, even though the contact was found while
    // both were active.
    auto silenceOther = [&](ContactLog&, Collider& other) {
        ++heard;
        other.GetSceneObject().SetActive(false);
    };
    Log(a).OnContact = silenceOther;
    Log(b).OnContact = silenceOther;
    scene->Load();
    Step();
    b.GetTransform().SetPosition({0.5f, 0, 0});
    Step(3);
    EXPECT_EQ(heard, 1);
    // Exactly one is left active. Which one is not fixed, because the test does not rely on the
    // order of reporting.
    EXPECT_NE(a.ActiveSelf(), b.ActiveSelf());
}

TEST_F(PhysicsTest, BodiesMadeInsideAHookJoinTheNextStep) {
    SceneObject& floor = Floor();
    SceneObject& ball = Object("ball", {0, 1, 0});
    Sphere(ball, 0.5f);
    Body(ball);
    Ref<SceneObject> made;
    Log(floor).OnContact = [&](ContactLog&, Collider& other) {
        // One piece is enough: later contacts with the floor, the piece's own included, must not
        // make more.
        if (made) return;
        // As a cut does: the hit object goes off, a new piece with its own body is pushed away.
        other.GetSceneObject().SetActive(false);
        SceneObject& piece = scene->CreateObject("piece");
        piece.GetTransform().SetPosition({0, 1, 0});
        piece.AddComponent<CapsuleCollider>().SetRadius(0.1f);
        Rigidbody& r = piece.AddComponent<Rigidbody>();
        // The force is given before the new body has been through a step, and has to be kept until
        // then. If it were lost, the piece would fall from y = 1 and never pass the 1.5 checked at
        // the end.
        r.AddRelativeForce({0, 1000, 0});
        made = Ref<SceneObject>(&piece);
    };
    scene->Load();
    // The ball lands after about 16 steps, which leaves the piece roughly 14 to rise.
    Step(30);
    ASSERT_TRUE(made);
    EXPECT_FALSE(ball.ActiveSelf());
    EXPECT_GT(made->GetTransform().Position().y, 1.5f);
}

}  // namespace
