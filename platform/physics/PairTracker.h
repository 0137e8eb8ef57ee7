#pragma once
// Keeps which pairs of colliders overlap (or touch) from one physics step to the next and folds
// them into pairs of objects: an object pair begins when the first of its collider pairs does and
// ends when the last one does, so an object with several shapes gets one enter and one exit. Each
// evaluation reports every pair it can see; a pair left unreported has ended. Forgetting a collider
// drops its pairs with no event, which is how deactivation, disabling and destruction end overlaps.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

class Collider;
class SceneObject;

class PairTracker {
  public:
    struct Side {
        uint32_t id; // collider slot id
        Collider* collider;
        SceneObject* object;
    };
    // An object pair that began or ended: `a` is the collider of one object, `b` of the other.
    struct Change {
        Collider* a;
        Collider* b;
        uint64_t order; // the collider pair's key, for a stable order
    };

    // Starts an evaluation.
    void Begin();
    // The state a collider pair had at the previous evaluation, or null when it was not tracked then.
    const bool* Last(uint32_t a, uint32_t b) const;
    // Reports a pair seen in this evaluation; reporting it twice keeps "overlapping" if either said so.
    void Report(const Side& a, const Side& b, bool overlapping);
    // Ends the evaluation: object pairs that began and ended since the previous one, each in
    // collider-pair order.
    void End(std::vector<Change>& began, std::vector<Change>& ended);
    // Drops every pair of collider `id` with no event.
    void Forget(uint32_t id);
    void Clear();
    // Collider pairs overlapping as of the last evaluation.
    int OverlapCount() const;

  private:
    struct Record {
        Side a, b;
        bool last = false;
        bool now = false;
        uint64_t seen = 0;
    };
    struct ObjectKey {
        const SceneObject* lo;
        const SceneObject* hi;
        bool operator==(const ObjectKey&) const = default;
    };
    struct ObjectKeyHash {
        size_t operator()(const ObjectKey& k) const;
    };
    using ObjectPairs = std::unordered_map<ObjectKey, Change, ObjectKeyHash>;

    static uint64_t Key(uint32_t a, uint32_t b);
    void Fold(bool useNow, ObjectPairs& out) const;

    std::unordered_map<uint64_t, Record> records_;
    ObjectPairs previous_;
    uint64_t evaluation_ = 0;
};

} // namespace eng
