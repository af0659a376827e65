/*
 * Generates a dinosaur's animation clips from formulas instead of recorded motion. FromModel reads
 * joint paths and leg offsets from a built model; each clip method then describes its motion as a
 * function from time to DinoPose and hands it to Sample. Sample evaluates that function at even
 * steps, turns the angles into quaternions, solves both legs so the ankles reach their targets,
 * and writes one track per joint. Walk and Run share Gait and add step events afterwards, while
 * Growl and Bite add one sound event each. Lengths are scaled by the leg reach, so the same
 * formulas fit models of different sizes.
 */
#include "DinoClips.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace dinoassets {

namespace {

constexpr float PI = 3.14159265358979f;

// Clamped ease from 0 at e0 to 1 at e1, flat at both ends. The two edges must differ, since their
// distance is the divisor.
float Smooth(float e0, float e1, float x) {
    float t = glm::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// 0 before t0, rising to 1 at t1, holding until t2, falling back to 0 at t3.
float Bump(float t, float t0, float t1, float t2, float t3) {
    // t1 and t2 may be equal, which gives a peak without a hold, but t0 and t1 must differ, and so
    // must t2 and t3.
    return Smooth(t0, t1, t) * (1.0f - Smooth(t2, t3, t));
}

// Applies roll first, then pitch, then yaw. The pitch is negated because a positive turn about +x
// takes +z towards -y, which would lower the nose, whereas poses count nose up as positive.
glm::quat FromAngles(glm::vec3 degrees) {
    glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(-r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// The vector holds (y, z), so the angle runs from +y towards +z. That is the direction of a
// positive turn about +x, which lets the solver use its plane angles directly in angleAxis.
float AngleYZ(glm::vec2 v) {
    return std::atan2(v.y, v.x);
}

glm::vec2 RotateYZ(glm::vec2 v, float angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

std::vector<float> QuatValue(glm::quat q) {
    q = glm::normalize(q);
    if (q.w < 0.0f) {
        q = -q;  // one sign for the same rotation keeps neighbouring keys close
    }
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

// Builds the part lists that Sample walks. A part needs an entry in `paths` as well as its place
// in a list, because Sample looks the path up with at(), which throws when it is missing.
DinoRig DinoRig::FromModel(const ModelBuilder& model, int tailSegments) {
    DinoRig rig;
    auto add = [&](const std::string& name) { rig.paths[name] = model.PathOf(name); };
    add("Hips");
    rig.hipsRest = model.Translation("Hips");
    for (const char* name :
         {"Spine", "Neck", "Head", "Jaw", "ArmL", "ForearmL", "ArmR", "ForearmR"}) {
        add(name);
        rig.upper.push_back(name);
    }
    for (int side = 0; side < 2; ++side) {
        const char* s = side == 0 ? "L" : "R";
        Leg& leg = rig.legs[side];
        leg.thigh = std::string("Thigh") + s;
        leg.shin = std::string("Shin") + s;
        leg.foot = std::string("Foot") + s;
        for (const std::string& name : {leg.thigh, leg.shin, leg.foot}) {
            add(name);
        }
        leg.hip = model.Translation(leg.thigh);
        leg.knee = model.Translation(leg.shin);
        leg.ankle = model.Translation(leg.foot);
        leg.ankleRest = model.JointPosition(leg.foot);
    }
    // The left leg alone sets the scale for both sides. Adding the two offsets gives hip to ankle
    // only if the joints rest unturned, which the solver in Sample relies on too.
    rig.legReach = glm::length(rig.legs[0].knee + rig.legs[0].ankle);
    for (int i = 1; i <= tailSegments; ++i) {
        std::string name = "Tail" + std::to_string(i);
        add(name);
        rig.tail.push_back(name);
    }
    return rig;
}

DinoClips::DinoClips(std::string prefix, DinoRig rig, MotionStyle style, SoundOperations operations)
    : _prefix(std::move(prefix)),
      _rig(std::move(rig)),
      _style(style),
      _operations(std::move(operations)) {}

// [SECTION] sampling and the leg solver

ClipBuilder DinoClips::Sample(const std::string& name, float length, float rate, bool loop,
                              const std::function<DinoPose(float)>& pose) const {
    // One key more than there are intervals, so that both ends are keyed: 1.4 s at 25 keys a
    // second gives 35 intervals and 36 keys. The minimum of two keeps the division by keys - 1
    // valid for very short clips.
    int keys = std::max(2, static_cast<int>(std::lround(length * rate)) + 1);
    std::vector<float> times;
    std::map<std::string, std::vector<std::vector<float>>> rotations;
    std::vector<std::vector<float>> hipsPositions;
    for (int k = 0; k < keys; ++k) {
        float t = length * static_cast<float>(k) / (keys - 1);
        // a looping clip ends exactly where it starts
        DinoPose p = pose(loop && k == keys - 1 ? 0.0f : t);
        times.push_back(t);

        glm::vec3 hipsPosition = _rig.hipsRest + p.hipsOffset;
        glm::quat hips = FromAngles(p.hipsAngles);
        hipsPositions.push_back({hipsPosition.x, hipsPosition.y, hipsPosition.z});
        rotations["Hips"].push_back(QuatValue(hips));
        // A part the pose doesn't mention is keyed unturned, so its list still gets one entry per
        // time.
        for (const std::string& part : _rig.upper) {
            auto found = p.angles.find(part);
            glm::vec3 a = found == p.angles.end() ? glm::vec3(0.0f) : found->second;
            rotations[part].push_back(QuatValue(FromAngles(a)));
        }
        for (const std::string& part : _rig.tail) {
            auto found = p.angles.find(part);
            glm::vec3 a = found == p.angles.end() ? glm::vec3(0.0f) : found->second;
            rotations[part].push_back(QuatValue(FromAngles(a)));
        }
        for (int side = 0; side < 2; ++side) {
            const DinoRig::Leg& leg = _rig.legs[side];
            // target of the ankle, seen from the hip joint in the hips' frame
            glm::vec3 hipJoint = hipsPosition + hips * leg.hip;
            // The target is set in the model's frame and doesn't follow the hips, which is what
            // keeps a planted foot still while the body moves.
            glm::vec3 target = _rig.legs[side].ankleRest + p.ankleOffset[side];
            glm::vec3 local = glm::conjugate(hips) * (target - hipJoint);
            // Thigh and shin only hinge about x, so the sideways part of the target is dropped.
            glm::vec2 d(local.y, local.z);
            glm::vec2 a(leg.knee.y, leg.knee.z);
            glm::vec2 b(leg.ankle.y, leg.ankle.z);
            float la = glm::length(a);
            float lb = glm::length(b);
            // Two bones can only span distances between the difference and the sum of their
            // lengths. With bones of 0.5 and 0.4, a target 1.0 away is treated as 0.89999 away:
            // the leg stretches towards it and the ankle falls short.
            float reach = glm::clamp(glm::length(d), std::abs(la - lb) + 1e-5f, la + lb - 1e-5f);
            float rest = AngleYZ(b) - AngleYZ(a);
            // Wraps the difference into -180 to 180 degrees. A bone pointing down lies at 180
            // degrees, where atan2 jumps, so bones at 170 and -170 differ by -340 degrees before
            // the wrap and 20 after it.
            rest = std::atan2(std::sin(rest), std::cos(rest));
            // Law of cosines for the angle between the two bones, 0 meaning a straight leg. With
            // both bones 1 long and a reach of 1, c is -0.5 and the bend 120 degrees.
            float c = (reach * reach - la * la - lb * lb) / (2.0f * la * lb);
            // acos only yields the size of the bend; the sign comes from the rest pose, so the
            // knee keeps folding the way it was modelled.
            float bend = (rest >= 0.0f ? 1.0f : -1.0f) * std::acos(glm::clamp(c, -1.0f, 1.0f));
            // The shin's key is a turn away from rest, so the bend already present in the model is
            // taken off. At the rest distance this comes to 0.
            float knee = bend - rest;
            // Where the ankle would be with the knee bent and the thigh unturned; the thigh then
            // turns by the angle left between that and the target. A full turn too many does no
            // harm, as QuatValue settles the sign.
            glm::vec2 reached = a + RotateYZ(b, knee);
            float thigh = AngleYZ(d) - AngleYZ(reached);
            glm::quat thighQ = glm::angleAxis(thigh, glm::vec3(1, 0, 0));
            glm::quat shinQ = glm::angleAxis(knee, glm::vec3(1, 0, 0));
            glm::quat footWorld = FromAngles({p.footPitch[side], 0.0f, 0.0f});
            // Undoes the turns of hips, thigh and shin, so the foot's pitch is measured against
            // the ground and a planted foot stays flat however the leg folds.
            glm::quat footQ = glm::conjugate(hips * thighQ * shinQ) * footWorld;
            rotations[leg.thigh].push_back(QuatValue(thighQ));
            rotations[leg.shin].push_back(QuatValue(shinQ));
            rotations[leg.foot].push_back(QuatValue(footQ));
        }
    }

    // The joints are written in a fixed order, and all rotation tracks share the same key times.
    ClipBuilder clip(_prefix + "_" + name, length);
    clip.AddTrack(_rig.paths.at("Hips"), "position", times, hipsPositions);
    auto addRotation = [&](const std::string& part) {
        clip.AddTrack(_rig.paths.at(part), "rotation", times, rotations.at(part));
    };
    addRotation("Hips");
    for (const std::string& part : _rig.upper) {
        addRotation(part);
    }
    for (const DinoRig::Leg& leg : _rig.legs) {
        addRotation(leg.thigh);
        addRotation(leg.shin);
        addRotation(leg.foot);
    }
    for (const std::string& part : _rig.tail) {
        addRotation(part);
    }
    return clip;
}

// One instant of a walking or running gait on the spot: each foot slides back along the ground
// for the `stance` share of the stride and swings forward through the air for the rest. The left
// foot lands at a quarter of each period, the right one at three quarters.
DinoPose DinoClips::Gait(float t, float period, float stance, float stride, float lift, float bob,
                         float crouch, float lean) const {
    DinoPose p;
    const float reach = _rig.legReach;
    const float phase = t / period;
    for (int side = 0; side < 2; ++side) {
        // Time since this foot landed, as a share of the period; floor wraps negative values too,
        // so a phase of 0 gives the left foot 0.75.
        float u = phase - (side == 0 ? 0.25f : 0.75f);
        u -= std::floor(u);
        if (u < stance) {
            float s = u / stance;
            // The slide has constant speed, from `stride` leg reaches ahead to as many behind. In
            // Walk that is 0.48 reaches within 0.62 of the period, and a body moved at another
            // speed would show its feet skating.
            p.ankleOffset[side] = {0.0f, 0.0f, stride * reach * (1.0f - 2.0f * s)};
            p.footPitch[side] = 0.0f;
        } else {
            float s = (u - stance) / (1.0f - stance);
            // The cosine starts at -stride and ends at +stride, where the slide ends and begins,
            // so the foot doesn't jump at lift-off or landing.
            p.ankleOffset[side] = {0.0f, lift * reach * std::sin(PI * s),
                                   -stride * reach * std::cos(PI * s)};
            // Toes point down in the air. A lean above 4 degrees marks a run here and below: Walk
            // passes 1 and Run 12.
            p.footPitch[side] = -(lean > 4.0f ? 28.0f : 14.0f) * std::sin(PI * s);
        }
    }
    // lowest where the weight lands (mid-stance for a run), two bobs a stride
    float low = 0.25f + (stance < 0.5f ? 0.5f * stance : 0.0f);
    // w makes one turn per stride. Terms in w differ between the left and right step, while terms
    // in 2w repeat on each step.
    float w = 2.0f * PI * phase;
    p.hipsOffset.y = -reach * (crouch + bob * std::cos(2.0f * w - 4.0f * PI * low));
    p.hipsAngles = {-lean + 1.5f * std::cos(2.0f * w), 3.0f * std::sin(w - 0.5f * PI),
                    2.0f * std::sin(w)};
    p.angles["Spine"] = {1.5f * std::sin(2.0f * w), -1.5f * std::sin(w - 0.5f * PI), 0.0f};
    // Neck and head together give back the forward lean of the hips, so the gaze stays level: in a
    // run the hips pitch -12 degrees, the neck adds 7.2 and the head 4.8.
    p.angles["Neck"] = {0.6f * lean - 2.0f * std::sin(2.0f * w + 0.6f), 0.0f, 0.0f};
    p.angles["Head"] = {0.4f * lean + 1.5f * std::sin(2.0f * w + 1.2f),
                        -1.5f * std::sin(w - 0.5f * PI), 0.0f};
    p.angles["Jaw"] = {-2.0f - 1.0f * std::sin(2.0f * w), 0.0f, 0.0f};
    float arms = _style.armSwing * (lean > 4.0f ? 0.6f : 1.0f);
    // The arms swing against each other around a common forward angle that grows with the lean.
    p.angles["ArmL"] = {lean * 2.0f + arms * std::sin(w), 0.0f, 0.0f};
    p.angles["ArmR"] = {lean * 2.0f - arms * std::sin(w), 0.0f, 0.0f};
    p.angles["ForearmL"] = {8.0f + 0.5f * arms * std::sin(w + 0.8f), 0.0f, 0.0f};
    p.angles["ForearmR"] = {8.0f - 0.5f * arms * std::sin(w + 0.8f), 0.0f, 0.0f};
    // walking, the tail swings wide from side to side; running, it is held stiff and straight
    // out and bounces up and down with the body
    const bool running = lean > 4.0f;
    float sway = running ? 2.0f : 6.0f;
    float bounce = running ? 4.0f : 1.5f;
    // Each segment lags the one before it, so the swing travels along the tail as a wave, and its
    // sideways size grows towards the tip.
    for (size_t i = 0; i < _rig.tail.size(); ++i) {
        float fi = static_cast<float>(i);
        p.angles[_rig.tail[i]] = {0.5f * lean + bounce * std::sin(2.0f * w - 0.6f * fi),
                                  -sway * (0.5f + 0.25f * fi) * std::sin(w - 0.5f * PI - 0.7f * fi),
                                  0.0f};
    }
    return p;
}

// A sampling rate of at least `least` keys a second that puts a key on every quarter period, so
// that the footfall frames are keys and a foot is exactly down on them.
float QuarterRate(float period, float least) {
    // For a period of 0.56 s and at least 24 keys a second, 3.36 keys per quarter round up to 4,
    // giving 16 keys a stride or about 28.6 a second.
    return 4.0f * std::ceil(least * period / 4.0f) / period;
}

// The 0.25 and 0.75 must match the landing phases in Gait, or the step sounds drift from the feet.
// A period of 1.2 s with two cycles steps at 0.3, 0.9, 1.5 and 2.1 s.
void DinoClips::AddFootfalls(ClipBuilder& clip, float period, int cycles) const {
    for (int n = 0; n < cycles; ++n) {
        clip.AddEvent(period * (n + 0.25f), _operations.step);
        clip.AddEvent(period * (n + 0.75f), _operations.step);
    }
}

// [SECTION] the clips

ClipBuilder DinoClips::Idle() const {
    const float length = _style.idleLength;
    const MotionStyle s = _style;
    const std::vector<std::string> tail = _rig.tail;
    const float reach = _rig.legReach;
    return Sample("idle", length, 10.0f, true, [=](float t) {
        // One turn over the whole clip. The terms below use only w and 2w, so they come back to
        // their start at the end; a factor such as 1.5 would make the loop jump.
        float w = 2.0f * PI * t / length;
        DinoPose p;
        // breathing: the chest rises, the hips settle a little onto the bent legs
        p.hipsOffset.y = -0.006f * reach * (1.0f - std::cos(w));
        p.hipsAngles = {0.4f * std::sin(w), 0.8f * std::sin(w + 1.0f), 0.0f};
        p.angles["Spine"] = {s.breath * std::sin(w), 0.0f, 0.0f};
        p.angles["Neck"] = {-0.6f * s.breath * std::sin(w) + 1.0f * std::sin(2.0f * w),
                            0.5f * s.look * std::sin(w + 0.5f), 0.0f};
        p.angles["Head"] = {1.5f * std::sin(2.0f * w + 0.3f), s.look * std::sin(w),
                            1.5f * std::sin(w + 2.0f)};
        p.angles["Jaw"] = {-2.0f - 2.0f * (0.5f + 0.5f * std::sin(w)), 0.0f, 0.0f};
        p.angles["ArmL"] = {3.0f * std::sin(w + 0.4f), 0.0f, 0.0f};
        p.angles["ArmR"] = {3.0f * std::sin(w + 0.9f), 0.0f, 0.0f};
        p.angles["ForearmL"] = {6.0f + 3.0f * std::sin(2.0f * w), 0.0f, 0.0f};
        p.angles["ForearmR"] = {6.0f + 3.0f * std::sin(2.0f * w + 1.0f), 0.0f, 0.0f};
        for (size_t i = 0; i < tail.size(); ++i) {
            float fi = static_cast<float>(i);
            p.angles[tail[i]] = {0.8f * std::sin(w - 0.5f * fi),
                                 s.tailSway * (0.6f + 0.3f * fi) * std::sin(w - 0.7f * fi), 0.0f};
        }
        return p;
    });
}

// With a stance of 0.62 both feet are down together for 0.24 of each stride.
ClipBuilder DinoClips::Walk() const {
    const float period = _style.walkPeriod;
    ClipBuilder clip = Sample("walk", period * _style.walkCycles, QuarterRate(period, 20.0f), false,
                              [this, period](float t) {
                                  return Gait(t, period, 0.62f, 0.24f, 0.16f, 0.022f, 0.02f, 1.0f);
                              });
    AddFootfalls(clip, period, _style.walkCycles);
    return clip;
}

// With a stance of 0.5 one foot lifts just as the other lands, and the lean of 12 selects the
// running variants in Gait.
ClipBuilder DinoClips::Run() const {
    const float period = _style.runPeriod;
    ClipBuilder clip = Sample(
        "run", period * _style.runCycles, QuarterRate(period, 24.0f), false,
        [this, period](float t) { return Gait(t, period, 0.5f, 0.4f, 0.4f, 0.05f, 0.1f, 12.0f); });
    AddFootfalls(clip, period, _style.runCycles);
    return clip;
}

// Overlapping bumps drive the whole body, and each has returned to 0 by 2.25 s, so the clip ends
// in the pose it began with. No ankle offset is set, so the feet stay planted while the legs
// absorb the hips' movement.
ClipBuilder DinoClips::Growl() const {
    const MotionStyle s = _style;
    const std::vector<std::string> tail = _rig.tail;
    const float reach = _rig.legReach;
    ClipBuilder clip = Sample("growl", 2.4f, 20.0f, false, [=](float t) {
        float wind = Bump(t, 0.0f, 0.3f, 0.3f, 0.6f);    // gathers itself, head low
        float rear = Bump(t, 0.35f, 0.7f, 1.7f, 2.25f);  // throws the head up and holds
        float jaw = Bump(t, 0.4f, 0.62f, 1.6f, 1.95f);   // mouth wide open while it roars
        float shake = Bump(t, 0.7f, 0.85f, 1.45f, 1.65f) * std::sin(2.0f * PI * 4.5f * (t - 0.7f));
        float tremble = jaw * std::sin(2.0f * PI * 11.0f * t);
        DinoPose p;
        p.hipsOffset = {0.0f, reach * (-0.05f * wind + 0.02f * rear), -0.04f * reach * rear};
        p.hipsAngles = {-2.0f * wind + 6.0f * rear, 0.0f, 0.0f};
        p.angles["Spine"] = {-3.0f * wind + 4.0f * rear, 0.0f, 0.0f};
        p.angles["Neck"] = {-10.0f * wind + s.growlNeck * rear, 3.0f * shake, 0.0f};
        p.angles["Head"] = {-6.0f * wind + s.growlHead * rear, 8.0f * shake, 6.0f * shake};
        p.angles["Jaw"] = {-2.0f - s.growlJaw * jaw - 2.5f * tremble, 0.0f, 0.0f};
        p.angles["ArmL"] = {30.0f * rear + 6.0f * shake, 0.0f, -8.0f * rear};
        p.angles["ArmR"] = {30.0f * rear - 6.0f * shake, 0.0f, 8.0f * rear};
        p.angles["ForearmL"] = {25.0f * rear, 0.0f, 0.0f};
        p.angles["ForearmR"] = {25.0f * rear, 0.0f, 0.0f};
        for (size_t i = 0; i < tail.size(); ++i) {
            float fi = static_cast<float>(i);
            // the tail stays up against the rearing body, and lashes
            p.angles[tail[i]] = {(2.0f * wind - 2.0f * rear) * (1.0f + 0.3f * fi),
                                 4.0f * (0.5f + 0.3f * fi) * shake, 0.0f};
        }
        return p;
    });
    // The jaw begins to open at 0.4 s, so the sound starts just after it. The pose doesn't read
    // ROAR_TIME; moving one means moving the other.
    clip.AddEvent(ROAR_TIME, _operations.growl);
    return clip;
}

// SNAP_TIME is when the jaws have closed, the lunge peaks and the sound event fires, so all three
// move together. It has to stay between 0.38 and 0.7 s to keep the bumps' edges in order. At 25
// keys a second, 0.48 s is key 12, so the snap is keyed exactly.
ClipBuilder DinoClips::Bite() const {
    const MotionStyle s = _style;
    const std::vector<std::string> tail = _rig.tail;
    const float reach = _rig.legReach;
    ClipBuilder clip = Sample("bite", 1.4f, 25.0f, false, [=](float t) {
        float draw = Bump(t, 0.0f, 0.3f, 0.3f, 0.5f);         // pulls back, head up
        float open = Bump(t, 0.05f, 0.3f, 0.38f, SNAP_TIME);  // jaws open, then snap shut
        float lunge = Bump(t, 0.3f, SNAP_TIME, 0.7f, 1.25f);  // strikes forward and down
        float tug = Bump(t, 0.5f, 0.58f, 0.82f, 0.95f) * std::sin(2.0f * PI * 5.0f * (t - 0.5f));
        DinoPose p;
        // The hips first draw back by 0.08 of the leg reach, then drive forward by 0.22 while the
        // feet stay in place.
        p.hipsOffset = {0.0f, -0.05f * reach * lunge, reach * (-0.08f * draw + 0.22f * lunge)};
        p.hipsAngles = {3.0f * draw - 5.0f * lunge, 0.0f, 0.0f};
        p.angles["Spine"] = {3.0f * draw - 6.0f * lunge, 0.0f, 0.0f};
        p.angles["Neck"] = {8.0f * draw - 12.0f * lunge, 2.0f * tug, 0.0f};
        p.angles["Head"] = {10.0f * draw - 4.0f * lunge, 10.0f * tug, 4.0f * tug};
        p.angles["Jaw"] = {-2.0f - s.biteJaw * open, 0.0f, 0.0f};
        p.angles["ArmL"] = {20.0f * lunge, 0.0f, 0.0f};
        p.angles["ArmR"] = {20.0f * lunge, 0.0f, 0.0f};
        p.angles["ForearmL"] = {15.0f * lunge, 0.0f, 0.0f};
        p.angles["ForearmR"] = {15.0f * lunge, 0.0f, 0.0f};
        for (size_t i = 0; i < tail.size(); ++i) {
            float fi = static_cast<float>(i);
            p.angles[tail[i]] = {(-2.0f * draw + 3.0f * lunge) * (1.0f + 0.3f * fi),
                                 -3.0f * (0.5f + 0.3f * fi) * tug, 0.0f};
        }
        return p;
    });
    clip.AddEvent(SNAP_TIME, _operations.bite);
    return clip;
}

}  // namespace dinoassets
