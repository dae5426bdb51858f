#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace corva {

// What reading files found, each result kept for its key (a file as it was then, and what it was
// read for), shared by every dialog of the process and by the threads that fill it. Opening a
// project makes the dialog, and its logic, anew; the files it names are often the ones read a
// moment before. A result replaces the one in the same slot (the same file, the same row) and,
// once the cache is full, the oldest.
template <typename Key, typename Value>
class CFileResultCache {
public:
    using SameSlot = bool (*)(const Key&, const Key&);

    CFileResultCache(std::size_t nKept, SameSlot sameSlot) : m_nKept(nKept), m_sameSlot(sameSlot) {}

    std::optional<Value> Find(const Key& key) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_found.begin(), m_found.end(), [&](const auto& found) { return found.first == key; });
        return it == m_found.end() ? std::nullopt : std::optional<Value>(it->second);
    }

    void Store(const Key& key, Value value)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::erase_if(m_found, [&](const auto& found) { return m_sameSlot(found.first, key); });
        if (m_found.size() == m_nKept) {
            m_found.erase(m_found.begin());
        }
        m_found.emplace_back(key, std::move(value));
    }

private:
    const std::size_t m_nKept;
    const SameSlot m_sameSlot;
    mutable std::mutex m_mutex;
    std::vector<std::pair<Key, Value>> m_found;
};

}  // namespace corva
