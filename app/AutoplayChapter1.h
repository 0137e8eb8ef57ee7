#pragma once
// What the bot knows of chapter 1 ("Game1"), as a player who has seen its map: take the remote and
// the two batteries, fly the drone into the door, run from the kangaroo to the disk room and sort
// the disks, carry the boxes and ducks onto their spots, then board the train. Each Step looks at the
// scene, picks the goal and acts on it for one frame.
#include <map>
#include <string>

class Autoplay;
namespace eng {
class SceneObject;
}

class AutoplayChapter1 {
  public:
    explicit AutoplayChapter1(Autoplay& bot) : bot_(bot) {}
    void Step();

  private:
    void Report();

    Autoplay& bot_;
    std::map<std::string, int> counts_;
    double flownAt_ = -100;
};
