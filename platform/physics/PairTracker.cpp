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

void PairTracker::Begin() {
    ++evaluation_;
}

const bool* PairTracker::Last(uint32_t a, uint32_t b) const {
    auto it = records_.find(Key(a, b));
    return it == records_.end() ? nullptr : &it->second.last;
}

void PairTracker::Report(const Side& a, const Side& b, bool overlapping) {
    Record& r = records_[Key(a.id, b.id)];
    if (r.seen != evaluation_) {
        // The lower id is always side a, so an object pair's representative is stable.
        r.a = a.id < b.id ? a : b;
        r.b = a.id < b.id ? b : a;
        r.seen = evaluation_;
        r.now = false;
    }
    r.now = r.now || overlapping;
}

void PairTracker::Fold(bool useNow, ObjectPairs& out) const {
    out.clear();
    for (auto& [key, r] : records_) {
        if (!(useNow ? (r.seen == evaluation_ && r.now) : r.last)) continue;
        ObjectKey ok =
            r.a.object < r.b.object ? ObjectKey{r.a.object, r.b.object} : ObjectKey{r.b.object, r.a.object};
        auto [it, fresh] = out.try_emplace(ok, Change{r.a.collider, r.b.collider, key});
        // The lowest collider pair speaks for the object pair.
        if (!fresh && key < it->second.order) it->second = Change{r.a.collider, r.b.collider, key};
    }
}

void PairTracker::End(std::vector<Change>& began, std::vector<Change>& ended) {
    ObjectPairs now;
    Fold(true, now);
    size_t b0 = began.size(), e0 = ended.size();
    for (auto& [k, c] : now)
        if (!previous_.count(k)) began.push_back(c);
    for (auto& [k, c] : previous_)
        if (!now.count(k)) ended.push_back(c);
    auto byOrder = [](const Change& x, const Change& y) { return x.order < y.order; };
    std::sort(began.begin() + b0, began.end(), byOrder);
    std::sort(ended.begin() + e0, ended.end(), byOrder);
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->second.seen != evaluation_) {
            it = records_.erase(it);
            continue;
        }
        it->second.last = it->second.now;
        ++it;
    }
    previous_ = std::move(now);
}

void PairTracker::Forget(uint32_t id) {
    bool any = false;
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->second.a.id == id || it->second.b.id == id) {
            it = records_.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    if (any) Fold(false, previous_);
}

void PairTracker::Clear() {
    records_.clear();
    previous_.clear();
}

int PairTracker::OverlapCount() const {
    int n = 0;
    for (auto& [k, r] : records_)
        n += r.last ? 1 : 0;
    return n;
}

} // namespace eng
