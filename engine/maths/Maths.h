#pragma once
// The simulation's transcendental functions, computed by this file's own code from +, -, *, /,
// sqrt and floor alone, so that every build of the game (the native one over one C library,
// the page over another, the physics library in both) gets the same bits from the same
// arguments. The C libraries' sin, exp, atan2... differ in their last bits from one another,
// and one bit in a bot's yaw is a different fight a few hundred frames later.
//
// The float versions are computed in double and rounded once: within half a float ulp but for
// arguments within 2^-29 ulp of a rounding boundary (2^-20 for sin, cos, tan, asin, acos, atan
// and atan2, whose shorter float kernels are good to 2^-45 in double). The double versions are within a few double
// ulps (the measured bounds are in tests/maths). Special values follow the C standard's annex F
// (signed zeros, infinities, NaN). Sin, Cos and Tan reduce any finite argument exactly (2/pi to
// 1,344 bits), so huge arguments give the true result, not noise.
//
// Drawing and sound may keep the standard functions; whatever the simulation reads, or the state
// dump holds, goes through these.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::maths {

double Sin(double x);
double Cos(double x);
double Tan(double x);
double Asin(double x);
double Acos(double x);
double Atan(double x);
double Atan2(double y, double x);
double Exp(double x);
double Log(double x);
double Hypot(double x, double y);

float Sin(float x);
float Cos(float x);
float Tan(float x);
float Asin(float x);
float Acos(float x);
float Atan(float x);
float Atan2(float y, float x);
float Exp(float x);
float Exp2(float x);
float Log(float x);
float Log2(float x);
float Pow(float x, float y);
float Hypot(float x, float y);

// glm's quaternion helpers call the C library; these are the same operations over ours.
// A rotation of `angle` radians about the unit `axis` (glm::angleAxis).
glm::quat AngleAxis(float angle, glm::vec3 axis);
// Spherical interpolation the short way round, linear when the two are nearly equal (glm::slerp).
glm::quat Slerp(glm::quat a, glm::quat b, float t);

}  // namespace engine::maths

// The same float functions for C code and for the physics library, whose btScalar.h is patched
// to call them (tools/deps/bullet).
extern "C" {
float buzzcut_sinf(float x);
float buzzcut_cosf(float x);
float buzzcut_tanf(float x);
float buzzcut_asinf(float x);
float buzzcut_acosf(float x);
float buzzcut_atanf(float x);
float buzzcut_atan2f(float y, float x);
float buzzcut_expf(float x);
float buzzcut_logf(float x);
float buzzcut_powf(float x, float y);
}
