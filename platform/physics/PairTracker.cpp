/*
 * Keeps a record per collider pair and counts an object pair as overlapping while it holds at
 * least one overlapping collider pair. An evaluation runs as Begin, then Moved and Report in
 * either order, then End, which settles the records and only afterwards compares each changed
 * object pair with its earlier state. An index from collider id to pair keys lets a partial
 * evaluation and Forget find a collider's pairs without walking every record.
 */
#include "platform/physics/PairTracker.h"

#include <algorithm>
#include <functional>

namespace eng {

// Argument order does not matter: (7, 3) and (3, 7) both give 3 << 32 | 7. With the lower id in
// the high half, sorting by key goes by lower id first, then by the higher.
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
    reported_.clear();
}

void PairTracker::Moved(uint32_t id) {
    moved_.push_back(id);
}

void PairTracker::Report(const Side& a, const Side& b, bool overlapping, bool passing) {
    const uint64_t key = Key(a.id, b.id);
    auto [it, added] = records_.try_emplace(key);
    Record& r = it->second;
    if (added) {
        byId_[a.id].push_back(key);
        byId_[b.id].push_back(key);
    }
    // First report of this pair in this evaluation. Comparing the stamp saves Begin from resetting
    // every record; flags left from an earlier evaluation are cleared here instead.
    if (r.seen != evaluation_) {
        reported_.push_back(key);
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
    // Only the first flip in an evaluation saves the earlier state, while the records behind the
    // pair's keys still exist. Once the last key is gone, Lowest has nothing left to name the
    // ended pair by.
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

void PairTracker::Unindex(uint64_t key, const Record& r) {
    for (uint32_t id : {r.a.id, r.b.id}) {
        auto list = byId_.find(id);
        if (list == byId_.end()) continue;
        auto& keys = list->second;
        keys.erase(std::find(keys.begin(), keys.end(), key));
        if (keys.empty()) byId_.erase(list);
    }
}

bool PairTracker::Settle(std::unordered_map<uint64_t, Record>::iterator it) {
    Record& r = it->second;
    const bool seen = r.seen == evaluation_;
    const bool now = seen && r.now;
    // This must come before the record is erased, since Flip reads its sides and may look it up
    // through Lowest.
    if (now != r.last) Flip(it->first, r, now, changed_);
    // An unreported pair is gone from the broad phase.
    if (!seen) {
        Unindex(it->first, r);
        records_.erase(it);
        return false;
    }
    r.last = now;
    r.passing = now && !r.held;
    // A pair held up by passing reports alone is queued for the next partial evaluation; if
    // unreported then, it ends even though neither collider moved.
    if (r.passing) passing_.push_back(it->first);
    return true;
}

void PairTracker::End(std::vector<Change>& began, std::vector<Change>& ended, bool full) {
    size_t b0 = began.size(), e0 = ended.size();
    changed_.clear();
    if (full) {
        passing_.clear();
        for (auto it = records_.begin(); it != records_.end();) {
            // Settle may erase this record, which would invalidate its iterator, so the next one
            // is taken first.
            auto next = std::next(it);
            Settle(it);
            it = next;
        }
    } else {
        // A resting pair keeps what it had; so does one neither of whose colliders moved.
        look_.clear();
        // Takes the pairs queued last time and leaves passing_ empty for Settle to refill.
        look_.swap(passing_);
        look_.insert(look_.end(), reported_.begin(), reported_.end());
        for (uint32_t id : moved_)
            if (auto list = byId_.find(id); list != byId_.end())
                look_.insert(look_.end(), list->second.begin(), list->second.end());
        for (uint64_t key : look_) {
            auto it = records_.find(key);
            // A key can be listed twice, as reported and as a moved collider's pair; the stamp
            // lets it settle once, so passing_ gets no duplicates.
            if (it == records_.end() || it->second.examined == evaluation_) continue;
            it->second.examined = evaluation_;
            Settle(it);
        }
    }
    for (ObjectPair* p : changed_) {
        const bool isOn = !p->keys.empty();
        // When one shape's pair ends as another pair of the same two objects begins, both flags
        // are true and no event is given.
        if (isOn && !p->wasOn) began.push_back(Lowest(*p));
        if (!isOn && p->wasOn) ended.push_back(p->before);
        if (!isOn) objects_.erase(p->key);
    }
    auto byOrder = [](const Change& x, const Change& y) { return x.order < y.order; };
    std::sort(began.begin() + b0, began.end(), byOrder);
    std::sort(ended.begin() + e0, ended.end(), byOrder);
}

void PairTracker::Forget(uint32_t id) {
    auto list = byId_.find(id);
    if (list == byId_.end()) return;
    const std::vector<uint64_t> keys = std::move(list->second);
    byId_.erase(list);
    for (uint64_t key : keys) {
        auto it = records_.find(key);
        if (it == records_.end()) continue;
        Record& r = it->second;
        // Out of the other collider's list as well.
        const uint32_t other = r.a.id == id ? r.b.id : r.a.id;
        if (auto o = byId_.find(other); o != byId_.end()) {
            auto& ks = o->second;
            ks.erase(std::find(ks.begin(), ks.end(), key));
            if (ks.empty()) byId_.erase(o);
        }
        // Only pairs overlapping as of the last End are in objects_ and in the count, so other
        // records have nothing to undo here.
        if (r.last) {
            auto o = objects_.find(ObjectsOf(r));
            if (o != objects_.end()) {
                auto& keys = o->second.keys;
                keys.erase(std::find(keys.begin(), keys.end(), it->first));
                if (keys.empty()) objects_.erase(o);
            }
            --overlapping_;
        }
        records_.erase(it);
    }
}

void PairTracker::Clear() {
    records_.clear();
    objects_.clear();
    byId_.clear();
    reported_.clear();
    passing_.clear();
    overlapping_ = 0;
}

} // namespace eng
