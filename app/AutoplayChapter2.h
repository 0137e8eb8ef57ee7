#pragma once
// What the bot knows of chapter 2 ("Game2"), as a player who has seen its map: sit out the intro,
// take the drone's remote, walk to the doctor; open the store with its button, carry the four
// syringes to his tray one at a time (the last behind the keypad door, its code read off the paper
// on the desk); in the lab mix each sleeping monster's colour on the machine's two columns, fill the
// syringe at the bottle, inject it and turn its lamp to the chart's colour by its switch; take the
// key card to the reader, and run through the jester's rooms to the tower room's finish. Each Step
// looks at the scene, picks the goal and acts on it for one frame.
#include <map>
#include <string>

class Autoplay;
namespace eng {
class SceneObject;
}

class AutoplayChapter2 {
  public:
    explicit AutoplayChapter2(Autoplay& bot) : bot_(bot) {}
    void Step();

  private:
    void Report();
    bool Syringes();
    bool Lab();
    void Towers(eng::SceneObject& finish);

    Autoplay& bot_;
    std::map<std::string, int> counts_;
    // The keypad's code as read off the paper; empty until read.
    std::string code_;
    // The player's body seen last, and since when: a new one is a scene put in order afresh.
    const eng::SceneObject* body_ = nullptr;
    double bodySince_ = 0;
};
