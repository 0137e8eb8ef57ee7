#pragma once
// The scene's camera shake: jitters a transform's local x and y around its rest position for a
// while, then puts it back. Creatures use it for impacts and attacks.
#include <memory>
#include <vector>

#include "platform/content/Declaration.h"

class CameraShake : public eng::Component {
    FACILITY_DECLARE(CameraShake)
  public:
    // The scene's instance; cleared when it is destroyed.
    static CameraShake* ins;

    // The transform shaken last.
    eng::Ref<eng::SceneObject> cameraNow;
    // Rest position (local) of cameraNow, restored when its shakes end.
    eng::vec3 orignalPosition{0};
    // Centre of the random offsets (the rest position).
    eng::vec3 copyOrignalPosition{0};

    // Shakes `cameraNow` for `duration` seconds of game time with offsets of up to `magnitude` units on
    // its local x and y. A shake already running goes on; a transform keeps the rest position it had
    // when its first running shake began, and is back there once its last shake ends.
    void EffectCamera(eng::SceneObject& cameraNow, float duration, float magnitude);
    // Transforms shaken now.
    int ShakingCount() const;

    void OnCreate() override;
    void OnDestroy() override;

  protected:
    struct Rest {
        eng::Ref<eng::SceneObject> target;
        eng::vec3 position{0};
        int running = 0;
    };
    // The shake sequence of one call.
    eng::Sequence Shake(std::shared_ptr<Rest> rest, float duration, float magnitude);

  private:
    std::vector<std::shared_ptr<Rest>> rests_;
};
