#pragma once
// How game components hold an animator set in content ("aniDoor"): a weak reference whose calls
// do nothing when it is empty or its animator is gone, logging one warning per name, so a greybox
// level that leaves an animator out never crashes the game.
//   AnimatorRef aniDoor;     d.Field("aniDoor", &Door::aniDoor);     aniDoor.SetTrigger("Open");
#include <set>
#include <string>

#include "platform/content/Declaration.h"
#include "platform/media/Animator.h"

namespace eng {

class AnimatorRef {
  public:
    AnimatorRef() = default;
    AnimatorRef(Animator* animator) : ref_(animator) {}

    // The animator, or null when empty or destroyed.
    Animator* Get() const { return ref_.Get(); }
    explicit operator bool() const { return static_cast<bool>(ref_); }
    Ref<Animator>& GetRef() { return ref_; }

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void Play(const std::string& state);
    // Sets the animator's playback speed.
    void SetSpeed(float speed);
    float Speed() const;
    // "" when empty.
    std::string CurrentState() const;

  private:
    // The animator, or null after warning once for `name`.
    Animator* Use(const std::string& name, const char* call) const;
    Ref<Animator> ref_;
    mutable std::set<std::string> warned_;
};

// Written in content as the path of the object that carries the animator, or null.
template <> struct Codec<AnimatorRef> {
    static bool Read(const Json& j, AnimatorRef& v, LoadContext& ctx, const std::string& p) {
        return Codec<Ref<Animator>>::Read(j, v.GetRef(), ctx, p);
    }
    static Json Write(const AnimatorRef& v) { return Codec<Ref<Animator>>::Write(Ref<Animator>(v.Get())); }
    static FieldKind Kind() { return FieldKind::Reference; }
    static std::string Expected() { return Codec<Ref<Animator>>::Expected(); }
};

} // namespace eng
