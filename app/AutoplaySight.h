#pragma once
// What the bot sees of the scene: the active components of the kinds it asks about, looked up
// afresh every few frames (as a player's glance would) rather than by a walk over the whole world
// for every question. Held as weak handles, so an object destroyed in between is just gone.
#include <limits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "missions/DoorManager.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/SceneObject.h"
#include "platform/runtime/World.h"

class AutoplaySight {
  public:
    explicit AutoplaySight(eng::World& world) : world_(world) {}

    // Called once a frame; every `kFrames` frames the next question walks the world again.
    void NextFrame() {
        if (++frame_ % kFrames == 0) Forget();
    }
    void Forget() {
        seen_.clear();
        body_ = nullptr;
        bodyLooked_ = false;
    }

    template <class T> std::vector<T*> All() {
        auto& refs = seen_[std::type_index(typeid(T))];
        if (!refs.looked) {
            refs.looked = true;
            for (T* c : world_.FindObjectsOfType<T>())
                refs.list.emplace_back(c);
        }
        std::vector<T*> out;
        for (auto& r : refs.list)
            if (auto* c = static_cast<T*>(r.Get()); c && c->Object().ActiveInHierarchy()) out.push_back(c);
        return out;
    }
    // The nearest active T to `from` that `pred` accepts, or null.
    template <class T, class Pred> T* Nearest(const glm::vec3& from, Pred pred) {
        T* best = nullptr;
        float bestD = std::numeric_limits<float>::max();
        for (T* item : All<T>()) {
            if (!pred(*item)) continue;
            float d = glm::length(item->GetTransform().Position() - from);
            if (d < bestD) bestD = d, best = item;
        }
        return best;
    }
    // Whether the door at `path` stands open, as a player sees it.
    static bool DoorOpen(eng::World& world, const char* path) {
        eng::SceneObject* o = world.FindByPath(path);
        DoorManager* d = o ? o->GetComponent<DoorManager>() : nullptr;
        return d && d->isOpen;
    }
    template <class T> T* First() {
        auto all = All<T>();
        return all.empty() ? nullptr : all.front();
    }

    // The player's body (the object tagged Player).
    eng::SceneObject* Body() {
        if (!bodyLooked_) {
            bodyLooked_ = true;
            body_ = world_.FindWithTag("Player");
        }
        return body_.Get();
    }

  private:
    static constexpr int kFrames = 10;
    struct Seen {
        bool looked = false;
        std::vector<eng::Ref<eng::Component>> list;
    };
    eng::World& world_;
    long frame_ = 0;
    std::unordered_map<std::type_index, Seen> seen_;
    eng::Ref<eng::SceneObject> body_;
    bool bodyLooked_ = false;
};
