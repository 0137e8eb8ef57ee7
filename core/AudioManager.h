#pragma once
// The scene's sound service: cues on one effects source (a new cue cuts off the last), music on a
// music source, voice and tutorial lines on a mission source.
#include <vector>

#include "core/AllSound.h"
#include "platform/content/Declaration.h"
#include "platform/media/AudioSource.h"

class AudioManager : public eng::Component {
    FACILITY_DECLARE(AudioManager)
  public:
    // The newest scene's audio service; cleared when it is destroyed.
    static AudioManager* ins;

    eng::Ref<eng::AudioSource> audioSoundFx;
    eng::Ref<eng::AudioSource> audioMusic;
    eng::Ref<eng::AudioSource> audioMission;
    // Ambient and creature sources that follow the effects mute setting.
    std::vector<eng::Ref<eng::AudioSource>> allAudioExtra;
    // The cue table.
    std::vector<AllSound> allSounds;

    // Puts the cue's clip on the effects source and plays it from the start; a cue without a clip
    // leaves the source silent.
    void PlaySoundFx(TypeSound type);
    // The clip of the first cue-table row for `type`, or null.
    eng::AudioClipPtr GetSoundFx(TypeSound type) const;
    // Puts `clip` on the music source and plays it.
    void PlayMusic(eng::AudioClipPtr clip);
    // As PlaySoundFx, on the mission source.
    void PlayMission(TypeSound type);
    eng::AudioClipPtr GetAudioMission(TypeSound type) const;

    // Plays cue `type` on the scene's audio service, if the scene has one.
    static void PlayCue(TypeSound type);

    void OnCreate() override;
    void OnDestroy() override;
};
