/*
 * Plays sound cues and music on three separate sources, so an effect, a mission line and music can
 * sound together. Cue types are turned into clips through one shared table, and each play call
 * ends in PlayOn.
 */
#include "core/AudioManager.h"

AudioManager* AudioManager::ins = nullptr;

FACILITY_REGISTER(AudioManager, eng::Component) {
    d.Field("audioSoundFx", &AudioManager::audioSoundFx);
    d.Field("audioMusic", &AudioManager::audioMusic);
    d.Field("audioMission", &AudioManager::audioMission);
    d.Field("allAudioExtra", &AudioManager::allAudioExtra);
    d.Field("allSounds", &AudioManager::allSounds);
}

namespace {

// The first matching row wins, so a later duplicate has no effect; an unknown type gives null.
eng::AudioClipPtr ClipOf(const std::vector<AllSound>& table, TypeSound type) {
    for (auto& row : table)
        if (row.typeSound == type) return row.audioClip;
    return nullptr;
}

void PlayOn(const eng::Ref<eng::AudioSource>& source, eng::AudioClipPtr clip) {
    if (!source) return;
    // A cue without a clip silences the source rather than replaying the last cue.
    source->SetClip(clip);
    if (clip)
        source->Play();
    else
        source->Stop();
}

} // namespace

void AudioManager::OnCreate() {
    ins = this;
}

// A newer service may already have taken ins, and destroying the old one must not clear it.
void AudioManager::OnDestroy() {
    if (ins == this) ins = nullptr;
}

eng::AudioClipPtr AudioManager::GetSoundFx(TypeSound type) const {
    return ClipOf(allSounds, type);
}

eng::AudioClipPtr AudioManager::GetAudioMission(TypeSound type) const {
    return ClipOf(allSounds, type);
}

void AudioManager::PlaySoundFx(TypeSound type) {
    PlayOn(audioSoundFx, GetSoundFx(type));
}

void AudioManager::PlayMission(TypeSound type) {
    PlayOn(audioMission, GetAudioMission(type));
}

void AudioManager::PlayMusic(eng::AudioClipPtr clip) {
    PlayOn(audioMusic, std::move(clip));
}

// Does nothing when no service exists, so callers need no check.
void AudioManager::PlayCue(TypeSound type) {
    if (ins) ins->PlaySoundFx(type);
}
