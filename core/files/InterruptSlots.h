#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>

// For the operating-system file layer's implementation files only.
namespace corva::os {

// The temporary files an interruption removes, in a table of fixed size that the interruption's
// handler reads without a lock or memory (a signal handler on POSIX, a thread of its own on
// Windows). A slot is taken, then its name written, then it is published with its mark (what the
// system needs beside the name; any value but kUnpublished); the handler reads only published slots.
template <typename TChar, std::size_t kNameLength, typename TMark, TMark kUnpublished>
class CInterruptSlots {
public:
    static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<TMark>::is_always_lock_free);

    // Whether a name of that many characters has room, with its terminating null.
    static constexpr bool Fits(std::size_t nLength) { return nLength < kNameLength; }

    // The slot taken for the null-terminated name, or -1 when every slot is taken.
    int Take(const TChar* pszName, std::size_t nLength, TMark mark)
    {
        for (int n = 0; n < kSlots; ++n) {
            SSlot& slot = m_slots[n];
            if (!slot.bTaken.exchange(true)) {
                std::copy_n(pszName, nLength + 1, slot.szName);
                slot.mark.store(mark);
                return n;
            }
        }
        return -1;
    }

    void Free(int nSlot)
    {
        m_slots[nSlot].mark.store(kUnpublished);
        m_slots[nSlot].bTaken.store(false);
    }

    // Calls remove(mark, name) for each published slot; safe in a signal handler when remove is.
    template <typename TRemove>
    void RemovePublished(TRemove remove)
    {
        for (SSlot& slot : m_slots) {
            const TMark mark = slot.mark.load();
            if (mark != kUnpublished) {
                remove(mark, slot.szName);
            }
        }
    }

private:
    // An extract holds eight row files, its project and its folder's lock at once.
    static constexpr int kSlots = 16;
    struct SSlot {
        std::atomic<bool> bTaken{false};
        std::atomic<TMark> mark{kUnpublished};
        TChar szName[kNameLength] = {};
    };
    SSlot m_slots[kSlots];
};

}  // namespace corva::os
