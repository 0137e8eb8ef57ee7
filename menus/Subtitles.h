#pragma once
// Spoken lines in the player's language, with their text on screen while they play. It watches the
// scene's voice sources: when one starts a line it knows (in any language), the line is switched to
// the selected language's voice and its text shows in the HUD until the source falls silent.
// Whoever plays a line just plays the clip the content gave it.
#include <vector>

#include "menus/DataVoice.h"
#include "platform/content/Declaration.h"
#include "platform/media/AudioSource.h"
#include "platform/media/LocalizedText.h"

class Subtitles : public eng::Component {
    FACILITY_DECLARE(Subtitles)
  public:
    // The lines it knows.
    std::vector<DataVoice> voiceLines;
    // The sources that speak them (a doctor's voice, the tutorials' mission source).
    std::vector<eng::Ref<eng::AudioSource>> sources;
    // Shown while a line with text plays; its binding shows the line's entry.
    eng::Ref<eng::SceneObject> panel;
    eng::Ref<eng::LocalizedText> localizeStringEvent;

    // The line whose voice (in any language) is `clip`, or null.
    const DataVoice* LineOf(const eng::AudioClip* clip) const;
    // The line showing now, or null.
    const DataVoice* Showing() const { return showing_; }

    void OnFirstActivate() override;
    void OnFrame() override;

  private:
    void Show(const DataVoice* line);
    const DataVoice* showing_ = nullptr;
};
