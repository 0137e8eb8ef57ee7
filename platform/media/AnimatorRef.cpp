/*
 * Passes calls on to the animator that the weak reference finds at that moment. With none, setters
 * do nothing and getters return false, 0 or an empty string. Most calls go through Use, which logs
 * the miss; Speed and CurrentState read the reference directly and stay silent.
 */
#include "platform/media/AnimatorRef.h"

#include "platform/runtime/Log.h"

namespace eng {

Animator* AnimatorRef::Use(const std::string& name, const char* call) const {
    if (Animator* a = ref_.Get()) return a;
    // The key is the name alone: once SetTrigger("Open") has warned, Play("Open") on this
    // reference logs nothing.
    if (warned_.insert(name).second)
        Log::WarningF("empty animator reference: ", call, "(\"", name, "\") does nothing");
    return nullptr;
}

void AnimatorRef::SetTrigger(const std::string& name) {
    if (auto* a = Use(name, "SetTrigger")) a->SetTrigger(name);
}
void AnimatorRef::ResetTrigger(const std::string& name) {
    if (auto* a = Use(name, "ResetTrigger")) a->ResetTrigger(name);
}
void AnimatorRef::SetBool(const std::string& name, bool value) {
    if (auto* a = Use(name, "SetBool")) a->SetBool(name, value);
}
bool AnimatorRef::GetBool(const std::string& name) const {
    auto* a = Use(name, "GetBool");
    return a && a->GetBool(name);
}
void AnimatorRef::SetFloat(const std::string& name, float value) {
    if (auto* a = Use(name, "SetFloat")) a->SetFloat(name, value);
}
float AnimatorRef::GetFloat(const std::string& name) const {
    auto* a = Use(name, "GetFloat");
    return a ? a->GetFloat(name) : 0.0f;
}
void AnimatorRef::Play(const std::string& state) {
    if (auto* a = Use(state, "Play")) a->Play(state);
}
void AnimatorRef::SetSpeed(float speed) {
    // No name is passed in, so the fixed key "speed" limits this to one warning.
    if (auto* a = Use("speed", "SetSpeed")) a->speed = speed;
}
float AnimatorRef::Speed() const {
    Animator* a = ref_.Get();
    return a ? a->speed : 0.0f;
}
std::string AnimatorRef::CurrentState() const {
    Animator* a = ref_.Get();
    return a ? a->CurrentState() : "";
}

} // namespace eng
