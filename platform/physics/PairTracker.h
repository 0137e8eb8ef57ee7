#pragma once
// Keeps which pairs of colliders overlap (or touch) from one physics step to the next and folds
// them into pairs of objects: an object pair begins when the first of its collider pairs does and
// ends when the last one does, so an object with several shapes gets one enter and one exit.
// An evaluation reports the pairs it looked at. In a full evaluation a pair left unreported has
// ended; in a partial one only the pairs of colliders marked as moved (and pairs last seen through a
// passing report) are looked at again, and the rest keep what they had, so resting pairs cost
// nothing. Forgetting a collider drops its pairs with no event, which is how deactivation,
// disabling and destruction end overlaps.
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
    // In a partial evaluation: every pair of collider `id` is looked at again, so one it does not
    // report has ended.
    void Moved(uint32_t id);
    // Reports a pair seen in this evaluation; reporting it twice keeps "overlapping" if either said
    // so. A `passing` report (a sweep went through it) holds only until the next evaluation.
    void Report(const Side& a, const Side& b, bool overlapping, bool passing = false);
    // Ends the evaluation: object pairs that began and ended since the previous one, each in
    // collider-pair order. `full`: every pair was reported, so an unreported one has ended.
    void End(std::vector<Change>& began, std::vector<Change>& ended, bool full);
    // Drops every pair of collider `id` with no event.
    void Forget(uint32_t id);
    void Clear();
    // Collider pairs overlapping as of the last evaluation.
    int OverlapCount() const { return overlapping_; }

  private:
    struct ObjectKey {
        const SceneObject* lo;
        const SceneObject* hi;
        bool operator==(const ObjectKey&) const = default;
    };
    struct ObjectKeyHash {
        size_t operator()(const ObjectKey& k) const;
    };
    struct Record {
        Side a, b;
        bool last = false;    // overlapping as of the last evaluation
        bool now = false;     // as reported in this one
        bool held = false;    // this one had a report that was not passing
        bool passing = false; // `last` came from passing reports only
        uint64_t seen = 0;
        uint64_t examined = 0; // the evaluation whose End last looked at it
    };
    // The collider pairs of one object pair that overlap.
    struct ObjectPair {
        ObjectKey key;
        std::vector<uint64_t> keys;
        uint64_t stamp = 0; // the evaluation that last changed it
        bool wasOn = false; // whether it overlapped before that evaluation
        Change before{};    // and its lowest pair then
    };

    static uint64_t Key(uint32_t a, uint32_t b);
    static ObjectKey ObjectsOf(const Record& r);
    Change Lowest(const ObjectPair& p) const;
    // Record `key` goes from overlapping to not, or the other way.
    void Flip(uint64_t key, const Record& r, bool on, std::vector<ObjectPair*>& changed);
    // Settles one record at the end of an evaluation; false when it ended and was erased.
    bool Settle(std::unordered_map<uint64_t, Record>::iterator it);
    void Unindex(uint64_t key, const Record& r);

    std::unordered_map<uint64_t, Record> records_;
    std::unordered_map<ObjectKey, ObjectPair, ObjectKeyHash> objects_;
    std::vector<uint32_t> moved_;
    std::vector<ObjectPair*> changed_;
    // What a partial evaluation looks at instead of every record: the pairs it reported, those last
    // seen through a passing report, and every pair of a moved collider.
    std::unordered_map<uint32_t, std::vector<uint64_t>> byId_;
    std::vector<uint64_t> reported_, passing_, look_;
    uint64_t evaluation_ = 0;
    int overlapping_ = 0;
};

} // namespace eng
