/*
 * Stores the pairs in a vector and maps each key to its position there through a hash index.
 * Lookups go through the index, while enumeration and comparison read the vector alone. Every
 * change must keep both in step: index_[pairs_[i].first] equals i.
 */
#pragma once
// A dictionary that enumerates its pairs in insertion order (a removed key leaves no gap).
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace golf {

template <class K, class V>
class Dictionary {
public:
    using Pair = std::pair<K, V>;
    size_t Count() const { return pairs_.size(); }
    bool ContainsKey(const K& k) const { return index_.count(k) > 0; }
    // Adds a new key; false when the key is there already.
    bool Add(const K& k, V v) {
        if (ContainsKey(k)) return false;
        // The size before the append is the position the new pair will get.
        index_[k] = pairs_.size();
        pairs_.emplace_back(k, std::move(v));
        return true;
    }
    // Sets or adds.
    V& operator[](const K& k) {
        // The returned reference, like a pointer from Find, can dangle once another key is added
        // or removed.
        auto it = index_.find(k);
        if (it != index_.end()) return pairs_[it->second].second;
        index_[k] = pairs_.size();
        pairs_.emplace_back(k, V{});
        return pairs_.back().second;
    }
    const V* Find(const K& k) const {
        auto it = index_.find(k);
        return it == index_.end() ? nullptr : &pairs_[it->second].second;
    }
    V* Find(const K& k) {
        auto it = index_.find(k);
        return it == index_.end() ? nullptr : &pairs_[it->second].second;
    }
    bool TryGetValue(const K& k, V& out) const {
        if (const V* v = Find(k)) {
            out = *v;
            return true;
        }
        return false;
    }
    bool Remove(const K& k) {
        auto it = index_.find(k);
        if (it == index_.end()) return false;
        // Removing B from A, B, C moves C from position 2 to 1, so the index is rebuilt, at a cost
        // linear in the size.
        pairs_.erase(pairs_.begin() + static_cast<long>(it->second));
        index_.clear();
        for (size_t i = 0; i < pairs_.size(); ++i) index_[pairs_[i].first] = i;
        return true;
    }
    void Clear() {
        pairs_.clear();
        index_.clear();
    }
    auto begin() const { return pairs_.begin(); }
    auto end() const { return pairs_.end(); }
    // Order counts: the same pairs added in another order compare unequal.
    bool operator==(const Dictionary& o) const { return pairs_ == o.pairs_; }

private:
    std::vector<Pair> pairs_;
    std::unordered_map<K, size_t> index_;
};

}  // namespace golf
