#pragma once
// Upper-casing of UTF-32 text by the Unicode 13.0 mappings, including the full mappings that
// produce several code points (U+00DF to "SS").

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lorimo {

// Three-level lookup table from code point to Entry for code points 0 to MaxCodePoint. Level 1
// has 32 entries, a level-2 block 2^Level2Bits entries, a level-3 block 64. All blocks live in
// one index array (-1: absent); level-3 slots point into the entry array.
template <class Entry, uint32_t MaxCodePoint, unsigned Level2Bits>
class CodePointTrie {
public:
    static constexpr unsigned kLevel3Bits = 6;
    static constexpr unsigned kLevel1Shift = kLevel3Bits + Level2Bits;
    static constexpr int32_t kLevel1Size = 32;
    static_assert((MaxCodePoint >> kLevel1Shift) < uint32_t(kLevel1Size), "level 1 too small");

    CodePointTrie() : m_index(kLevel1Size, -1) {}

    // Stores the entry; false (storing nothing) for a code point beyond the table's range.
    bool Insert(uint32_t codePoint, const Entry& entry) {
        if (codePoint > MaxCodePoint) {
            return false;
        }
        size_t slot = codePoint >> kLevel1Shift;
        slot = size_t(Descend(slot, int32_t(1) << Level2Bits)) + ((codePoint >> kLevel3Bits) & kLevel2Mask);
        slot = size_t(Descend(slot, int32_t(1) << kLevel3Bits)) + (codePoint & kLevel3Mask);
        if (m_index[slot] < 0) {
            m_index[slot] = int32_t(m_entries.size());
            m_entries.push_back(Entry{});
        }
        m_entries[size_t(m_index[slot])] = entry;
        return true;
    }

    // The entry of the code point, null when it has none.
    const Entry* Find(uint32_t codePoint) const {
        if (codePoint > MaxCodePoint) {
            return nullptr;
        }
        int32_t at = m_index[codePoint >> kLevel1Shift];
        if (at < 0) return nullptr;
        at = m_index[size_t(at) + ((codePoint >> kLevel3Bits) & kLevel2Mask)];
        if (at < 0) return nullptr;
        at = m_index[size_t(at) + (codePoint & kLevel3Mask)];
        if (at < 0) return nullptr;
        return &m_entries[size_t(at)];
    }

    size_t EntryCount() const { return m_entries.size(); }
    size_t IndexSize() const { return m_index.size(); }

private:
    static constexpr uint32_t kLevel2Mask = (1u << Level2Bits) - 1;
    static constexpr uint32_t kLevel3Mask = (1u << kLevel3Bits) - 1;

    // The block start stored at slot, appending a fresh block of blockSize when there is none.
    int32_t Descend(size_t slot, int32_t blockSize) {
        if (m_index[slot] < 0) {
            int32_t start = int32_t(m_index.size());
            m_index.resize(m_index.size() + size_t(blockSize), -1);
            m_index[slot] = start;
        }
        return m_index[slot];
    }

    std::vector<int32_t> m_index;
    std::vector<Entry> m_entries;
};

// Simple mappings: one code point each, code points up to 0x1FFFF.
using SimpleUpperCaseTrie = CodePointTrie<uint32_t, 0x1FFFF, 6>;
// Full mappings: up to four code points (unused ones 0), code points up to 0xFFFF.
using SpecialUpperCaseTrie = CodePointTrie<std::array<uint32_t, 4>, 0xFFFF, 5>;

// The text in upper case. Georgian Mkhedruli letters become Mtavruli capitals only when
// upperCaseGeorgian is true; code points without a mapping are copied unchanged.
std::wstring UnicodeToUpper(const std::wstring& text, bool upperCaseGeorgian);

}  // namespace lorimo
