#pragma once
// One engine service of type T per world: systems register when built and leave when destroyed, and
// Of(world) answers the newest one still alive. Tests run several worlds in one process.
#include <algorithm>
#include <utility>
#include <vector>

namespace eng {

class World;

template <class T> class PerWorld {
  public:
    static void Add(const World& world, T* service) { Entries().emplace_back(&world, service); }
    static void Remove(const T* service) {
        std::erase_if(Entries(), [service](const auto& e) { return e.second == service; });
    }
    static T* Of(const World& world) {
        auto& r = Entries();
        for (auto it = r.rbegin(); it != r.rend(); ++it)
            if (it->first == &world) return it->second;
        return nullptr;
    }

  private:
    static std::vector<std::pair<const World*, T*>>& Entries() {
        static std::vector<std::pair<const World*, T*>> r;
        return r;
    }
};

} // namespace eng
