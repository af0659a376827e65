#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "ClipBuilder.h"
#include "ModelBuilder.h"

namespace dinoassets {

// Names of the operations a dinosaur's clips call through their events.
struct SoundOperations {
    std::string step;
    std::string growl;
    std::string bite;
};

// How one species moves: timings and the size of its gestures (angles in degrees).
struct MotionStyle {
    float idleLength = 3.0f;
    float breath = 2.0f;      // chest rise and fall
    float look = 5.0f;        // head turn while resting
    float tailSway = 4.5f;    // tail swing per segment while resting
    float walkPeriod = 1.2f;  // one full stride (two steps)
    int walkCycles = 2;
    float runPeriod = 0.56f;
    int runCycles = 3;
    float growlNeck = 22.0f;
    float growlHead = 18.0f;
    float growlJaw = 38.0f;  // with the tremble, the mouth opens to about 40-45 degrees
    float biteJaw = 32.0f;
    float armSwing = 10.0f;
};

// A model's joints as the clips drive them: paths of the parts below the root and the leg
// geometry the planted-foot solver needs.
struct DinoRig {
    struct Leg {
        std::string thigh, shin, foot;
        glm::vec3 hip{0.0f};        // thigh joint in the hips' frame
        glm::vec3 knee{0.0f};       // shin joint in the thigh's frame
        glm::vec3 ankle{0.0f};      // foot joint in the shin's frame
        glm::vec3 ankleRest{0.0f};  // foot joint in the model's frame
    };
    std::map<std::string, std::string> paths;  // part name → path below the root
    glm::vec3 hipsRest{0.0f};
    Leg legs[2];  // left, right
    std::vector<std::string> tail;
    std::vector<std::string> upper;  // turned by the clips directly: spine, neck, head, jaw, arms
    float legReach = 0.0f;           // hip joint to ankle at rest

    // Reads the rig of a model built with the usual part names (Hips, Spine, Neck, Head, Jaw,
    // ArmL/ForearmL, ArmR/ForearmR, ThighL/ShinL/FootL, ThighR/ShinR/FootR, Tail1..Tail<n>).
    static DinoRig FromModel(const ModelBuilder& model, int tailSegments);
};

// The pose of a dinosaur at one instant: angles per part (x: pitch, nose or leg up/forward
// positive; y: yaw, turning to the animal's left positive; z: roll), the hips' offset from rest,
// and where each ankle is, relative to where it rests, with the foot's pitch. The legs are solved
// so that the ankles reach their targets: feet on the ground stay planted whatever the body does.
struct DinoPose {
    glm::vec3 hipsOffset{0.0f};
    glm::vec3 hipsAngles{0.0f};
    std::map<std::string, glm::vec3> angles;
    glm::vec3 ankleOffset[2] = {glm::vec3(0.0f), glm::vec3(0.0f)};
    float footPitch[2] = {0.0f, 0.0f};
};

// The five clips of a dinosaur: idle (loops), walk, run, growl and bite, with footfalls calling
// the step operation, the roar calling the growl one and the snap of the jaws the bite one.
class DinoClips {
public:
    DinoClips(std::string prefix, DinoRig rig, MotionStyle style, SoundOperations operations);

    ClipBuilder Idle() const;
    ClipBuilder Walk() const;
    ClipBuilder Run() const;
    ClipBuilder Growl() const;
    ClipBuilder Bite() const;

    // Times of the events, for the tests of the generator itself.
    static constexpr float ROAR_TIME = 0.45f;
    static constexpr float SNAP_TIME = 0.48f;

private:
    // Samples `pose` at `rate` keys a second over `length` into a clip keying every joint of the
    // rig (the same joints in every clip, so that blends between clips never leave a part behind).
    ClipBuilder Sample(const std::string& name, float length, float rate, bool loop,
                       const std::function<DinoPose(float)>& pose) const;
    DinoPose Gait(float t, float period, float stance, float stride, float lift, float bob,
                  float crouch, float lean) const;
    void AddFootfalls(ClipBuilder& clip, float period, int cycles) const;

    std::string _prefix;
    DinoRig _rig;
    MotionStyle _style;
    SoundOperations _operations;
};

}  // namespace dinoassets
