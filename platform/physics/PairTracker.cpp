#include "platform/physics/PairTracker.h"

#include <algorithm>
#include <functional>

namespace eng {

uint64_t PairTracker::Key(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

size_t PairTracker::ObjectKeyHash::operator()(const ObjectKey& k) const {
    size_t h = std::hash<const void*>()(k.lo);
    return h ^ (std::hash<const void*>()(k.hi) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

PairTracker::ObjectKey PairTracker::ObjectsOf(const Record& r) {
    return r.a.object < r.b.object ? ObjectKey{r.a.object, r.b.object} : ObjectKey{r.b.object, r.a.object};
}

void PairTracker::Begin() {
    ++evaluation_;
    moved_.clear();
}

void PairTracker::Moved(uint32_t id) {
    moved_.push_back(id);
}

void PairTracker::Report(const Side& a, const Side& b, bool overlapping, bool passing) {
    Record& r = records_[Key(a.id, b.id)];
    if (r.seen != evaluation_) {
        // The lower id is always side a, so an object pair's representative is stable.
        r.a = a.id < b.id ? a : b;
        r.b = a.id < b.id ? b : a;
        r.seen = evaluation_;
        r.now = false;
        r.held = false;
    }
    r.now = r.now || overlapping;
    if (overlapping && !passing) r.held = true;
}

PairTracker::Change PairTracker::Lowest(const ObjectPair& p) const {
    uint64_t key = *std::min_element(p.keys.begin(), p.keys.end());
    const Record& r = records_.at(key);
    return Change{r.a.collider, r.b.collider, key};
}

void PairTracker::Flip(uint64_t key, const Record& r, bool on, std::vector<ObjectPair*>& changed) {
    const ObjectKey ok = ObjectsOf(r);
    ObjectPair& p = objects_[ok];
    if (p.stamp != evaluation_) {
        p.key = ok;
        p.stamp = evaluation_;
        p.wasOn = !p.keys.empty();
        if (p.wasOn) p.before = Lowest(p);
        changed.push_back(&p);
    }
    if (on) {
        p.keys.push_back(key);
        ++overlapping_;
    } else {
        p.keys.erase(std::find(p.keys.begin(), p.keys.end(), key));
        --overlapping_;
    }
}

void PairTracker::End(std::vector<Change>& began, std::vector<Change>& ended, bool full) {
    size_t b0 = began.size(), e0 = ended.size();
    changed_.clear();
    for (auto it = records_.begin(); it != records_.end();) {
        Record& r = it->second;
        const bool seen = r.seen == evaluation_;
        // A resting pair keeps what it had; so does one neither of whose colliders moved.
        if (!seen && !full && !r.passing && !MovedNow(r.a.id) && !MovedNow(r.b.id)) {
            ++it;
            continue;
        }
        const bool now = seen && r.now;
        if (now != r.last) Flip(it->first, r, now, changed_);
        // An unreported pair is gone from the broad phase.
        if (!seen) {
            it = records_.erase(it);
            continue;
        }
        r.last = now;
        r.passing = now && !r.held;
        ++it;
    }
    for (ObjectPair* p : changed_) {
        const bool isOn = !p->keys.empty();
        if (isOn && !p->wasOn) began.push_back(Lowest(*p));
        if (!isOn && p->wasOn) ended.push_back(p->before);
        if (!isOn) objects_.erase(p->key);
    }
    auto byOrder = [](const Change& x, const Change& y) { return x.order < y.order; };
    std::sort(began.begin() + b0, began.end(), byOrder);
    std::sort(ended.begin() + e0, ended.end(), byOrder);
}

void PairTracker::Forget(uint32_t id) {
    for (auto it = records_.begin(); it != records_.end();) {
        Record& r = it->second;
        if (r.a.id != id && r.b.id != id) {
            ++it;
            continue;
        }
        if (r.last) {
            auto o = objects_.find(ObjectsOf(r));
            if (o != objects_.end()) {
                auto& keys = o->second.keys;
                keys.erase(std::find(keys.begin(), keys.end(), it->first));
                if (keys.empty()) objects_.erase(o);
            }
            --overlapping_;
        }
        it = records_.erase(it);
    }
}

void PairTracker::Clear() {
    records_.clear();
    objects_.clear();
    overlapping_ = 0;
}

} // namespace eng
