/*
 * Watches the voice sources each frame, swaps a playing clip for the selected language's one and
 * shows the matching subtitle. LineOf finds a line by any of its clips, so a swapped clip still
 * leads to the same line on the next frame.
 */
#include "menus/Subtitles.h"

#include "platform/media/Localization.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(Subtitles, eng::Component) {
    d.Field("voiceLines", &Subtitles::voiceLines);
    d.Field("sources", &Subtitles::sources);
    d.Field("panel", &Subtitles::panel);
    d.Field("localizeStringEvent", &Subtitles::localizeStringEvent);
}

// The result points into voiceLines and showing_ keeps it between frames, so that vector must not
// change while a line is shown.
const DataVoice* Subtitles::LineOf(const eng::AudioClip* clip) const {
    if (!clip) return nullptr;
    for (const auto& line : voiceLines)
        for (const auto& c : line.clips)
            if (c.get() == clip) return &line;
    return nullptr;
}

void Subtitles::OnFirstActivate() {
    for (size_t i = 0; i < voiceLines.size(); ++i)
        if (voiceLines[i].clips.empty())
            eng::Log::ErrorF("Subtitles on ", Object().Path(), ": voiceLines[", i, "] (", voiceLines[i].entry,
                             ") has no clips");
    Show(nullptr);
}

void Subtitles::OnFrame() {
    const DataVoice* speaking = nullptr;
    const int locale = eng::Localization::Get().SelectedIndex();
    for (auto& ref : sources) {
        eng::AudioSource* source = ref.Get();
        if (!source || !source->IsPlaying()) continue;
        const DataVoice* line = LineOf(source->clip.get());
        if (!line) continue;
        // The content names one language's file; the player hears their own, from the start.
        if (locale >= 0 && locale < static_cast<int>(line->clips.size()) && line->clips[locale] &&
            line->clips[locale] != source->clip) {
            // Runs once per start of a foreign clip: afterwards the source holds the locale's
            // clip, and the next frame does not restart it.
            source->SetClip(line->clips[locale]);
            source->Play();
        }
        // If several sources speak at once, the last one in the list with showText wins; if none
        // does, the null hides the panel.
        if (line->showText) speaking = line;
    }
    if (speaking != showing_) Show(speaking);
}

void Subtitles::Show(const DataVoice* line) {
    showing_ = line;
    if (line && localizeStringEvent) localizeStringEvent->SetEntry(line->table, line->entry);
    if (panel) panel->SetActive(line != nullptr);
}
