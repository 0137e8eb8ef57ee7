#pragma once
// Watches the scene loader for a scene that cannot be loaded. Headless, the run ends (the host's
// status turns non-zero) with the message on standard error; in the window a panel over everything
// names the file and what is wrong in it, with a button to quit (and one to go on when a scene is
// still running behind it).
#include <string>

#include "platform/runtime/Ref.h"
#include "platform/runtime/World.h"

namespace eng {
class SceneLoader;
class Text;
} // namespace eng

class LoadFailureWatch : public eng::System {
  public:
    LoadFailureWatch(eng::World& world, eng::SceneLoader& loader, bool headless);
    ~LoadFailureWatch() override;

    void Step(eng::World& world) override;
    // The message of the first failure; "" while every load has worked.
    const std::string& Message() const { return message_; }

  private:
    void ShowPanel(bool canGoOn);

    eng::World& world_;
    eng::SceneLoader& loader_;
    bool headless_;
    size_t seen_ = 0;
    std::string message_;
    eng::Ref<eng::SceneObject> panel_;
};
