// The shortcuts of the trigger overlap test and the touching-pair set. A shortcut may only ever
// answer what the general test would: on which side of 0 (overlap) and of the contact margin
// (touching) a pair's distance lies, for pairs placed around both thresholds at every turn.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/PhysicsInternal.h"

namespace engine::test {
namespace {

using detail::Piece;
using detail::Verdict;

std::unique_ptr<btConvexShape> Hull(const std::vector<btVector3>& p) {
    auto hull = std::make_unique<btConvexHullShape>(reinterpret_cast<const btScalar*>(p.data()),
                                                    static_cast<int>(p.size()), static_cast<int>(sizeof(btVector3)));
    hull->setMargin(0);
    hull->initializePolyhedralFeatures();
    return hull;
}

std::unique_ptr<btConvexShape> Box(btVector3 half, btScalar margin) {
    auto box = std::make_unique<btBoxShape>(half);
    box->setMargin(margin);
    box->initializePolyhedralFeatures();
    return box;
}

struct ShapeCase {
    std::string Name;
    std::unique_ptr<btConvexShape> (*Make)();
};

// The shapes the game's triggers meet: vision and pickup spheres, fighters' capsules (on each
// axis), boxes with the thin-plate margin, hulls (a wedge like a border piece, a lopsided one
// like a cut half).
const ShapeCase kShapes[] = {
    {"sphere", [] { return std::unique_ptr<btConvexShape>(new btSphereShape(0.7f)); }},
    {"big sphere", [] { return std::unique_ptr<btConvexShape>(new btSphereShape(5.0f)); }},
    {"capsule y", [] { return std::unique_ptr<btConvexShape>(new btCapsuleShape(0.35f, 1.1f)); }},
    {"capsule x", [] { return std::unique_ptr<btConvexShape>(new btCapsuleShapeX(0.2f, 0.6f)); }},
    {"capsule z", [] { return std::unique_ptr<btConvexShape>(new btCapsuleShapeZ(0.5f, 0.0f)); }},
    {"box", [] { return Box({0.5f, 0.15f, 0.5f}, 0.04f); }},
    {"thin box", [] { return Box({1.0f, 0.01f, 2.0f}, 0.005f); }},
    {"wedge hull", [] {
         std::vector<btVector3> p;
         for (float a : {0.0f, 0.4f})
             for (float r : {9.0f, 10.0f})
                 for (float y : {-1.0f, 2.0f}) p.emplace_back(std::sin(a) * r, y, std::cos(a) * r);
         return Hull(p);
     }},
    {"lopsided hull", [] {
         return Hull({{0, 0, 0}, {1.2f, 0, 0.1f}, {0.2f, 0.9f, 0}, {0.1f, 0.2f, 0.7f}, {0.8f, 0.6f, 0.5f},
                      {-0.3f, 0.4f, 0.2f}});
     }},
};

btQuaternion RandomTurn(std::mt19937& rng) {
    std::normal_distribution<float> n;
    btQuaternion q(n(rng), n(rng), n(rng), n(rng));
    return q.normalized();
}

// Places b at a chosen distance from a along a random direction, measured by the general test
// itself, so that the cases crowd around the thresholds rather than land anywhere.
btTransform PlaceAt(const Piece& a, Piece b, float gap, std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1, 1);
    btVector3 dir(u(rng), u(rng), u(rng));
    if (dir.length2() < 1e-6f) dir = {1, 0, 0};
    dir.normalize();
    // Walk out from the centre until the distance passes the wanted gap, then halve the step.
    float lo = 0, hi = 40;
    for (int i = 0; i < 40; ++i) {
        float mid = (lo + hi) / 2, d = 0;
        b.World.setOrigin(a.World.getOrigin() + dir * mid);
        if (!detail::Separation(a, b, d) || d < gap) lo = mid;
        else hi = mid;
    }
    b.World.setOrigin(a.World.getOrigin() + dir * hi);
    return b.World;
}

int Side(float d) { return d <= 0 ? 0 : d <= detail::ContactMargin ? 1 : 2; }

TEST(OverlapShortcut, AgreesWithTheGeneralTestAroundBothThresholds) {
    // -2 puts the smaller piece at the larger's centre (the search never finds a distance that
    // deep), where a big sphere holds the other wholly inside.
    const float gaps[] = {-2.0f, -0.5f, -0.01f, -0.001f, 0.0f, 0.0005f, 0.005f, 0.0195f, 0.02f, 0.021f, 0.05f, 0.3f, 3.0f};
    std::mt19937 rng(12);
    int decided = 0, apart = 0;
    for (const ShapeCase& sa : kShapes)
        for (const ShapeCase& sb : kShapes) {
            auto shapeA = sa.Make(), shapeB = sb.Make();
            for (float gap : gaps)
                for (int turn = 0; turn < 6; ++turn) {
                    Piece a{shapeA.get(), btTransform(RandomTurn(rng), btVector3(3, 0.5f, -7)), nullptr};
                    Piece b{shapeB.get(), btTransform(RandomTurn(rng), btVector3(0, 0, 0)), nullptr};
                    b.World = PlaceAt(a, b, gap, rng);
                    float general = 0, quick = 0;
                    const bool told = detail::Separation(a, b, general);
                    const Verdict v = detail::Judge(a, b, quick);
                    const std::string what = sa.Name + " / " + sb.Name + " gap " + std::to_string(gap);
                    if (v == Verdict::Apart) {
                        ++apart;
                        EXPECT_TRUE(!told || general > detail::ContactMargin) << what << ": general " << general;
                    } else if (v == Verdict::Known) {
                        ++decided;
                        ASSERT_TRUE(told) << what;
                        EXPECT_EQ(Side(quick), Side(general)) << what << ": quick " << quick << " general " << general;
                    }
                }
        }
    // Both shortcuts really answer here, or the checks above would prove nothing.
    EXPECT_GT(decided, 200);
    EXPECT_GT(apart, 200);
}

TEST(PairSet, InsertsOnceAndFindsWhatWasInserted) {
    struct Case {
        const char* Name;
        std::vector<uint64_t> Keys;
    };
    std::vector<uint64_t> many, clashing;
    for (uint64_t i = 1; i <= 5000; ++i) many.push_back(i * 2654435761ull);
    for (uint64_t i = 1; i <= 300; ++i) clashing.push_back(i << 40);  // low bits all equal
    const Case cases[] = {{"one", {7}}, {"pair keys", {(1ull << 32) | 2, (2ull << 32) | 1, (1ull << 32) | 3}},
                          {"many (grows)", many}, {"same low bits", clashing}};
    for (const Case& c : cases) {
        detail::PairSet set;
        for (uint64_t k : c.Keys) EXPECT_TRUE(set.Insert(k)) << c.Name << " " << k;
        for (uint64_t k : c.Keys) EXPECT_FALSE(set.Insert(k)) << c.Name << " again " << k;
        EXPECT_EQ(set.Size(), c.Keys.size()) << c.Name;
        for (uint64_t k : c.Keys) EXPECT_TRUE(set.Contains(k)) << c.Name << " " << k;
        EXPECT_FALSE(set.Contains(c.Keys.back() + 1)) << c.Name;
        set.Clear();
        EXPECT_EQ(set.Size(), 0u) << c.Name;
        for (uint64_t k : c.Keys) EXPECT_FALSE(set.Contains(k)) << c.Name << " after clear " << k;
        EXPECT_TRUE(set.Insert(c.Keys.front())) << c.Name << " after clear";
    }
}

TEST(PairSet, SwapTradesContents) {
    detail::PairSet now, next;
    for (uint64_t k : {3, 5, 8}) now.Insert(k);
    next.Insert(13);
    now.Swap(next);
    EXPECT_TRUE(now.Contains(13));
    EXPECT_FALSE(now.Contains(3));
    EXPECT_EQ(now.Size(), 1u);
    for (uint64_t k : {3, 5, 8}) EXPECT_TRUE(next.Contains(k));
    EXPECT_FALSE(next.Contains(13));
}

}  // namespace
}  // namespace engine::test
