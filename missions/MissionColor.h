#pragma once
// The colour potion mission (chapter 2, mission 1): a potion is mixed from one colour of each of the
// machine's two columns, taken from the bottle as a syringe and injected into a sleeping monster. A
// wrong colour wakes the monster and ends the run; a right one starts a countdown over the monster,
// before which its light must be set to its colour. Once every monster is done the doctor hands out
// the key card in a short closing scene. The component also carries the lab's entrance volume (the
// one-time room preview).
#include <vector>

#include "core/MissionManager.h"
#include "missions/DataColor.h"
#include "platform/content/MeshRenderer.h"
#include "platform/content/SpriteRenderer.h"
#include "platform/media/AnimatorRef.h"

class DoctorMission;
class DoorManager;
class ItemMissionColor;
class ColorSymbol;

class MissionColor : public MissionManager {
    FACILITY_DECLARE(MissionColor)
  public:
    // Seconds from choosing the second colour to the potion in the bottle.
    static constexpr float kMixSeconds = 1;
    // Seconds the room preview camera stays on.
    static constexpr float kPreviewSeconds = 2;
    // Stored 1 once the room preview has been shown (once per install).
    static constexpr const char* kKeyTutorial = "TutorialMissionThuocColor";
    // Popup child of the auto-inject offer, opened by every use of the bottle.
    static constexpr int kPopupAutoTiem = 3;
    // Wrong colour: seconds to the monster's attack, and from there to the lose panel.
    static constexpr float kWrongAttackDelay = 1;
    static constexpr float kWrongLoseDelay = 2;
    // Closing scene: seconds before the camera, before the talk, of the talk, of the farewell.
    static constexpr float kFinishStartDelay = 1;
    static constexpr float kFinishCameraDelay = 1;
    static constexpr float kFinishTalkSeconds = 7;
    static constexpr float kFinishCardSeconds = 2;

    // The potion colours: 0..2 one colour chosen in both columns, 3 = 0 + 1, 4 = 0 + 2, 5 = 1 + 2.
    std::vector<DataColor> dataColors;
    // Colour chosen in each column, -1 for none.
    int color1 = -1;
    int color2 = -1;
    // The machine's colour display.
    eng::Ref<eng::SpriteRenderer> spriteColor;
    // The filled bottle and the machine's filled tube, hidden while no potion waits.
    eng::Ref<eng::MeshRenderer> meshBinhThuoc;
    eng::Ref<eng::MeshRenderer> meshVoiThuoc;
    // The bottle; bool "Run".
    eng::AnimatorRef aniBinhThuoc;
    // The column buttons by colour index; bool "Select".
    std::vector<eng::AnimatorRef> aniButtonSelect1;
    std::vector<eng::AnimatorRef> aniButtonSelect2;
    // Both colours are chosen: the potion mixes, then waits in the bottle.
    bool isFinishMakeColor = false;
    // The potion syringe in the player's hand; its parent object is shown and hidden.
    eng::Ref<eng::MeshRenderer> kimTiemColor;
    // Colour of the last mixed potion.
    int idColorNow = 0;
    // The player holds a potion syringe.
    bool isCanTiem = false;
    // Seconds to set a monster's light after an injection (under 10 for a two-digit countdown).
    float timeSelectLight = 0;
    // Monsters done, and to do.
    int countItemKimTiem = 0;
    int allFinishMission = 0;
    // The room preview's camera.
    eng::Ref<eng::SceneObject> camTut;
    eng::Ref<DoorManager> aniDoor;
    // The closing scene's camera.
    eng::Ref<eng::SceneObject> cameraFinishMission;
    // The mission doctor, who speaks the closing line and hands out the card.
    eng::Ref<DoctorMission> doctorMission;
    // The jester mission's set-up, shown at the end.
    eng::Ref<eng::SceneObject> jesterStartMission3;
    // The corridor lights, switched on at the end; the flickering one and the corridor's kangaroo go.
    std::vector<eng::Ref<eng::SceneObject>> lightHanhLang;
    eng::Ref<eng::SceneObject> lightHanhLangNhay;
    eng::Ref<eng::SceneObject> chuotTuiHanhLang1;
    // The key card handed out at the end.
    eng::Ref<eng::SceneObject> keyCard;
    bool isFinishMission = false;
    // Every monster's animator, for the replay.
    std::vector<eng::AnimatorRef> aniMonster;
    // The monsters in the order the offer injects them.
    std::vector<eng::Ref<ItemMissionColor>> itemMissionColorIsMonster;
    bool isStartMission = false;
    // The symbol of the potion in the bottle (none while it is empty).
    eng::Ref<ColorSymbol> symbolBinhThuoc;

    // A colour button: chooses (or, pressed again, clears) colour `_idColor` of column `_column`
    // (1, or anything else for column 2); with both chosen the potion mixes. Ignored while one waits.
    void MakeColor(int _column, int _idColor);
    // The reset button: clears both columns and the bottle, and calls off a mix under way.
    void EventReset();
    // The bottle: a waiting potion goes into the player's hand as a syringe.
    void EventGetKimTiem();
    // Injects the held potion into `monster`; a wrong colour (with isTiem) starts the losing
    // sequence. The monster's countdown starts either way.
    void EventTiemMonster(bool isTiem, ItemMissionColor& monster);
    // The offer's reward: the next monster not yet injected is done without a countdown.
    void AutoTiem();
    // Starts the closing scene, once.
    void EventFinishMission();
    // The replay: the lab in its finished state, without progress.
    void FinishMissionRevive();

    // Counts `monster` as done, once, while the chapter is played; the last one starts the closing
    // scene. Called by the monster's countdown and by the offer.
    void CountMonster(ItemMissionColor& monster);
    // The potion of the two column colours: the colour itself when both are equal, else c1 + c2 + 2.
    static int PotionColor(int c1, int c2);
    // Potion colour `id` is in dataColors (logged when not).
    bool IsPotionColor(int id) const;
    // The material of potion colour `id`, or null (logged) when the list has no such colour.
    eng::MaterialPtr PotionMaterial(int id) const;
    // A potion is in the bottle (mixed, not yet taken).
    bool IsPotionReady() const { return isPotionReady_; }

    void OnCreate() override;
    void OnFirstActivate() override;
    // The player entering the lab for the first time on this install sees the room preview.
    void OnTriggerEnter(eng::Collider& other) override;

  protected:
    // 1 s, then the potion of (c1, c2) fills the bottle.
    eng::Sequence RunMakeColor(int c1, int c2);
    eng::Sequence RunPreview();
    // 0 s play ends; 1 s "NgoiDay" and the monster's attack; 3 s the lose panel.
    eng::Sequence RunWrongColor(eng::Ref<ItemMissionColor> monster);
    // 0 s done; 1 s cut-scene camera; 2 s the doctor's talk; 9 s the key card; 11 s hand-back.
    eng::Sequence RunEventFinishMission();

  private:
    // The mission's end in play: corridor lit, counter hidden, progress and the next hint.
    void FinishMission();
    // What the end and the replay share: corridor lit, its kangaroo gone, the counter hidden.
    void ShowFinishedLab();
    // True (and the scene's camera off) once play has ended during the closing scene.
    bool FinishSceneCut();
    void SelectColumn(std::vector<eng::AnimatorRef>& buttons, int selected);
    void ShowHandSyringe(bool shown);
    void ShowPotion(int id);
    bool isPotionReady_ = false;
    eng::SequenceHandle mixing_;
};
